#pragma once
// A component through which code hears the application's idle, activate and
// deactivate events. Any number may exist; each gets every event, in the order
// they were made. Needs a live Application.
#include "gui/Component.h"
#include "gui/Messages.h"

namespace n5::gui {

class ApplicationEvents : public Component {
 public:
  explicit ApplicationEvents(Component* owner = nullptr);
  ~ApplicationEvents() override;

  NotifyEvent OnIdle;        // the message queue has become empty
  NotifyEvent OnActivate;    // the application has become the active one
  NotifyEvent OnDeactivate;  // another application has become active
};

}  // namespace n5::gui
