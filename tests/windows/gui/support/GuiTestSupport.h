#pragma once
// Helpers for tests of windows built on the window layer.
#include "gui/Application.h"

#include <functional>
#include <string>
#include <vector>

namespace n5::gui::testing {

// Handles messages (and idle events) until done() holds or maxRounds rounds have
// passed; a round without messages waits briefly for one, so the pump never
// hangs. Returns done() at the end. Not a timing assertion: a generous bound.
bool PumpUntil(Application& app, const std::function<bool()>& done, int maxRounds = 1000);

// Handles what is waiting now, idle events included.
void PumpPending(Application& app);

// Takes the application's error reports in place of the message box while it lives.
class ErrorReports {
 public:
  explicit ErrorReports(Application& app);
  ErrorReports(const ErrorReports&) = delete;
  ErrorReports& operator=(const ErrorReports&) = delete;
  ~ErrorReports();
  const std::vector<std::wstring>& Messages() const noexcept { return messages_; }

 private:
  Application& app_;
  std::function<void(const ErrorReport&)> previous_;
  std::vector<std::wstring> messages_;
};

}  // namespace n5::gui::testing
