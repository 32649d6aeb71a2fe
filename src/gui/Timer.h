#pragma once
// A window timer: OnTimer runs every Interval milliseconds while Enabled, also
// inside modal loops and while an earlier tick's dialog is still open.
#include "gui/Component.h"
#include "gui/Messages.h"

#include <windows.h>

namespace n5::gui {

class Timer : public Component {
 public:
  explicit Timer(Component* owner);
  ~Timer() override;

  unsigned Interval() const noexcept { return interval_; }
  void SetInterval(unsigned milliseconds);
  bool Enabled() const noexcept { return enabled_; }
  void SetEnabled(bool enabled);

  NotifyEvent OnTimer;
  void Tick();

 private:
  void Update();

  unsigned interval_ = 1000;
  bool enabled_ = true;
  bool running_ = false;
  UINT_PTR id_;
};

}  // namespace n5::gui
