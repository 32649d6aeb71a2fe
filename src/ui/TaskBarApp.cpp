/*
 * Gives the main form its own task-bar button in place of the application window, and takes over
 * the form's minimise and restore commands through a window-procedure hook. The constructor swaps
 * the extended styles of the two windows, subscribes to application activation and installs the
 * hook. On activation, a dialog owned by the application window, when one is found, wins over the
 * active or main form, and top-most windows are restored; on deactivation they are normalised. The
 * destructor frees the owned components before the hook.
 */
#include "ui/TaskBarApp.h"

#include "gui/Application.h"
#include "gui/Form.h"

#include <cwchar>

namespace n5 {
namespace {

// The remove bits are cleared and the add bits set in one write, so every other extended style is
// kept.
void SetExStyle(HWND window, DWORD remove, DWORD add) {
  const auto style = static_cast<DWORD>(::GetWindowLongPtrW(window, GWL_EXSTYLE));
  ::SetWindowLongPtrW(window, GWL_EXSTYLE, static_cast<LONG_PTR>((style & ~remove) | add));
}

}  // namespace

TTaskBarApp::TTaskBarApp(gui::Component* owner) : gui::Component(owner) {
  gui::Application& app = gui::Application::Instance();
  gui::Form* mainForm = app.MainForm();
  if (!mainForm)
    throw ETaskBarApp(
        L"Application MainForm parameter not set - create this TTaskBarApp object just before Application.Run "
        L"call");
  appEvents_ = &Create<gui::ApplicationEvents>();
  appEvents_->OnDeactivate = [this](gui::Component& sender) { AppDeactivate(sender); };
  appEvents_->OnActivate = [this](gui::Component& sender) { AppActivate(sender); };

  // Re-showing lets the shell drop the application window's button; it must not
  // take the activation from the program's own windows.
  const HWND appWindow = app.Handle();
  if (::IsWindowVisible(appWindow)) {
    ::ShowWindow(appWindow, SW_HIDE);
    SetExStyle(appWindow, WS_EX_APPWINDOW, WS_EX_TOOLWINDOW);
    ::ShowWindow(appWindow, SW_SHOWNA);
  } else {
    SetExStyle(appWindow, WS_EX_APPWINDOW, WS_EX_TOOLWINDOW);
  }
  // The main form gets the opposite swap, so it alone carries the task-bar button.
  SetExStyle(mainForm->Handle(), WS_EX_TOOLWINDOW, WS_EX_APPWINDOW);
  oldWindowProc_ =
      std::make_unique<gui::WindowProcHook>(*mainForm, [this](gui::Message& message) { MainFormWindowProc(message); });
}

TTaskBarApp::~TTaskBarApp() {
  DestroyComponents();
  oldWindowProc_.reset();
}

void TTaskBarApp::MainFormWindowProc(gui::Message& message) {
  auto* mainForm = dynamic_cast<gui::WinControl*>(oldWindowProc_->Target());
  if (mainForm && message.Msg == WM_SYSCOMMAND) {
    // The system uses the low four bits of the command, so they are masked off before the
    // comparison.
    const WPARAM command = message.WParam & 0xFFF0;
    if (command == SC_MINIMIZE || command == SC_RESTORE) {
      ::ShowWindow(mainForm->Handle(), command == SC_MINIMIZE ? SW_MINIMIZE : SW_RESTORE);
      // Minimise and restore are carried out on the main form here and never reach the previous
      // procedure. All other messages go on to it.
      message.Result = 0;
      return;
    }
  }
  oldWindowProc_->CallPrevious(message);
}

void TTaskBarApp::AppActivate(gui::Component&) {
  gui::Application& app = gui::Application::Instance();
  // The active form, or the main form when no shown form has been active.
  HWND window = nullptr;
  if (const gui::Form* active = app.Screen().ActiveForm(); active && ::IsWindowVisible(active->Handle()))
    window = active->Handle();
  else if (const gui::Form* mainForm = app.MainForm(); mainForm && ::IsWindowVisible(mainForm->Handle()))
    window = mainForm->Handle();
  ::EnumWindows(&FindAppDialog, reinterpret_cast<LPARAM>(&window));
  if (window) ::SetActiveWindow(window);
  app.RestoreTopMosts();
}

void TTaskBarApp::AppDeactivate(gui::Component&) { gui::Application::Instance().NormalizeTopMosts(); }

// Returning FALSE stops the enumeration. With no current application it stops at once and writes
// nothing.
BOOL CALLBACK TTaskBarApp::FindAppDialog(HWND window, LPARAM found) noexcept {
  const gui::Application* app = gui::Application::Current();
  if (!app) return FALSE;
  wchar_t className[48] = {};
  if (::GetClassNameW(window, className, 48) > 0 && std::wcscmp(className, L"#32770") == 0 &&
      ::GetParent(window) == app->Handle()) {
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
  }
  return TRUE;
}

TTaskBarApp& TaskBarAppUnit::CreateTaskBarApp() {
  // A constructor that throws leaves taskBarApp_ empty, so a later call tries again. Otherwise
  // every call returns the same object.
  if (!taskBarApp_) taskBarApp_ = std::make_unique<TTaskBarApp>(nullptr);
  return *taskBarApp_;
}

}  // namespace n5
