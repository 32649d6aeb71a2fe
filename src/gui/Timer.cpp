/*
 * Drives one window timer on the application's window: the application hands out the id, Update
 * kills any running timer and starts one from Enabled and Interval, and Tick runs OnTimer.
 */
#include "gui/Timer.h"

#include "gui/Application.h"

namespace n5::gui {

Timer::Timer(Component* owner) : Component(owner), id_(Application::Instance().AddTimer(this)) { Update(); }

Timer::~Timer() {
  // Without an application there is no window whose timer could be killed or whose list holds the
  // id.
  if (Application* app = Application::Current()) {
    if (running_) ::KillTimer(app->Handle(), id_);
    app->RemoveTimer(id_);
  }
}

void Timer::SetInterval(unsigned milliseconds) {
  if (milliseconds == interval_) return;
  interval_ = milliseconds;
  Update();
}

void Timer::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  Update();
}

void Timer::Update() {
  const Application* app = Application::Current();
  if (!app) return;
  if (running_) ::KillTimer(app->Handle(), id_);
  // A zero interval or a failed SetTimer leaves running_ false, so Update and the destructor kill
  // nothing later.
  running_ = enabled_ && interval_ > 0 && ::SetTimer(app->Handle(), id_, interval_, nullptr) != 0;
}

void Timer::Tick() {
  if (!enabled_ || !OnTimer) return;
  const NotifyEvent handler = OnTimer;  // the handler may replace OnTimer
  handler(*this);
}

}  // namespace n5::gui
