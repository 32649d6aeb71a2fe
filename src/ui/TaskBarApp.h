#pragma once
// The task-bar module: the main window carries its own task-bar button in place
// of the application window, minimises and restores itself, and on activation
// brings a system dialog of the application (a message box) to the front.
// TaskBarAppUnit, owned by the program entry, makes the one TTaskBarApp and
// frees it when it goes.
#include "core/Errors.h"
#include "gui/ApplicationEvents.h"
#include "gui/WindowProcHook.h"

#include <windows.h>

#include <memory>
#include <string>

namespace n5 {

class ETaskBarApp : public Exception {
 public:
  explicit ETaskBarApp(std::wstring message) : Exception(std::move(message)) {}
};

class TTaskBarApp : public gui::Component {
 public:
  // Throws ETaskBarApp when the application has no main form yet.
  explicit TTaskBarApp(gui::Component* owner);
  // Also gives the main window its previous window procedure back.
  ~TTaskBarApp() override;

  void MainFormWindowProc(gui::Message& message);
  void AppActivate(gui::Component& sender);
  void AppDeactivate(gui::Component& sender);
  // EnumWindows callback; found: the address of a window handle. Stops at a
  // system dialog ("#32770") whose parent is the application window.
  static BOOL CALLBACK FindAppDialog(HWND window, LPARAM found) noexcept;

 private:
  gui::ApplicationEvents* appEvents_ = nullptr;  // owned as a component
  std::unique_ptr<gui::WindowProcHook> oldWindowProc_;
};

class TaskBarAppUnit {
 public:
  TaskBarAppUnit() = default;
  TaskBarAppUnit(const TaskBarAppUnit&) = delete;
  TaskBarAppUnit& operator=(const TaskBarAppUnit&) = delete;
  ~TaskBarAppUnit() = default;

  // Makes the single TTaskBarApp, without owner, unless it exists. Call it after
  // the main window exists, just before the message loop.
  TTaskBarApp& CreateTaskBarApp();
  TTaskBarApp* Instance() const noexcept { return taskBarApp_.get(); }

 private:
  std::unique_ptr<TTaskBarApp> taskBarApp_;
};

}  // namespace n5
