/*
 * PumpUntil alternates one message, idle processing and a wait of up to 20 ms, checking done()
 * between steps. ErrorReports swaps OnException for a recorder and restores the previous handler
 * when it is destroyed.
 */
#include "GuiTestSupport.h"

#include <windows.h>

namespace n5::gui::testing {

bool PumpUntil(Application& app, const std::function<bool()>& done, int maxRounds) {
  for (int round = 0; round < maxRounds; ++round) {
    if (done()) return true;
    if (app.ProcessMessage()) continue;
    app.Idle();
    if (done()) return true;
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  }
  return done();
}

void PumpPending(Application& app) {
  while (app.ProcessMessage()) {
  }
  app.Idle();
}

ErrorReports::ErrorReports(Application& app) : app_(app), previous_(app.OnException) {
  app.OnException = [this](const ErrorReport& report) { messages_.push_back(report.Message); };
}

ErrorReports::~ErrorReports() { app_.OnException = previous_; }

}  // namespace n5::gui::testing
