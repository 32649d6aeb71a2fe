/*
 * Each events component registers with the application when made and unregisters when destroyed,
 * if an application still exists.
 */
#include "gui/ApplicationEvents.h"

#include "gui/Application.h"

namespace n5::gui {

ApplicationEvents::ApplicationEvents(Component* owner) : Component(owner) { Application::Instance().AddEvents(this); }

ApplicationEvents::~ApplicationEvents() {
  if (Application* app = Application::Current()) app->RemoveEvents(this);
}

}  // namespace n5::gui
