/*
 * Runs the program's message loop around one application window, reached through the file-wide
 * current pointer by WindowProc, Current, Instance and ReportCurrentException. Messages are peeked
 * one at a time: keyboard messages go first to the root Form's KeyDown and to IsDialogMessageW,
 * and the rest are translated and dispatched. The application window takes timer ticks, activation
 * changes, which it turns into posted private messages so the events fire later, and close
 * requests. An exception becomes a message text and goes to OnException or to an error box. Calls
 * to NormalizeTopMosts and RestoreTopMosts must come in pairs; nested pairs are counted.
 */
#include "gui/Application.h"

#include "core/Errors.h"
#include "gui/ApplicationEvents.h"
#include "gui/Dispatch.h"
#include "gui/Form.h"
#include "gui/TaskWindows.h"
#include "gui/Timer.h"
#include "win/DllSearch.h"
#include "win/Files.h"

#include <algorithm>
#include <new>

namespace n5::gui {
namespace {

constexpr wchar_t kWindowClass[] = L"N5Application";
// Activation events run after Windows has finished activating, not inside it.
constexpr UINT kCmActivate = WM_APP + 0x3B10;
constexpr UINT kCmDeactivate = WM_APP + 0x3B11;

// Set only at the end of a successful constructor, so messages sent while the window is being
// created go to DefWindowProcW.
Application* current = nullptr;

// Example: "C:\Apps\Tool.exe" gives "Tool"; with no separator, npos + 1 wraps to 0 and nothing is
// erased; a dot in a folder name is already gone before the extension is cut.
std::wstring DefaultTitle() {
  std::wstring name = win::ProgramFilePath();
  name.erase(0, name.find_last_of(L"\\/") + 1);
  if (const auto dot = name.find_last_of(L'.'); dot != std::wstring::npos) name.erase(dot);
  return name;
}

void RegisterApplicationClass(HINSTANCE instance, WNDPROC procedure) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = procedure;
  windowClass.hInstance = instance;
  windowClass.hIcon = ::LoadIconW(instance, L"MAINICON");
  windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  windowClass.lpszClassName = kWindowClass;
  // An existing class is accepted, so a later Application in the same process can register again.
  if (!::RegisterClassExW(&windowClass) && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
    throw Exception(L"Error creating window class " + std::wstring(kWindowClass));
}

// Loaded from the system folder at run time rather than imported, like every DLL
// that is not a known system DLL; under the program's manifest this is version 6.
win::UniqueModule InitCommonControls() {
  win::UniqueModule module(win::LoadSystemLibrary(L"comctl32.dll"));
  // The module is returned even when the export is missing; the object keeps it in commonControls_
  // for its lifetime.
  if (auto init = win::ProcAddress<void(WINAPI*)()>(module.Get(), "InitCommonControls")) init();
  return module;
}

}  // namespace

// Meant for use inside a catch handler; outside one the error pointer is null and the generic text
// is shown. Without an Application, a task-modal box with no owner is shown instead.
void ReportCurrentException() noexcept {
  const std::exception_ptr error = std::current_exception();
  if (Application* app = Application::Current()) {
    app->HandleException(error);
    return;
  }
  try {
    ::MessageBoxW(nullptr, Application::MessageOf(error).c_str(), nullptr, MB_OK | MB_ICONERROR | MB_TASKMODAL);
  } catch (...) {
  }
}

// title_ is set before the window needs it. current is set last, so a constructor that throws
// leaves any earlier state unchanged.
Application::Application(HINSTANCE instance) : title_(DefaultTitle()) {
  if (current) throw Exception(L"Only one Application object may exist");
  commonControls_ = InitCommonControls();
  RegisterApplicationClass(instance, &WindowProc);
  handle_ = win::UniqueWindow(::CreateWindowExW(
      0, kWindowClass, title_.c_str(), WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX,
      ::GetSystemMetrics(SM_CXSCREEN) / 2, ::GetSystemMetrics(SM_CYSCREEN) / 2, 0, 0, nullptr, nullptr, instance,
      nullptr));
  if (!handle_) throw Exception(L"Error creating window");
  current = this;
}

Application::~Application() {
  // Timers are killed by id while the window still exists.
  for (const auto& [id, timer] : timers_) ::KillTimer(handle_.Get(), id);
  handle_.Reset();
  current = nullptr;
}

Application* Application::Current() noexcept { return current; }

Application& Application::Instance() {
  if (!current) throw Exception(L"No Application object exists");
  return *current;
}

void Application::SetTitle(std::wstring title) {
  title_ = std::move(title);
  ::SetWindowTextW(handle_.Get(), title_.c_str());
}

bool Application::HelpContext(int context) {
  std::wstring file = helpFile_;
  // The active form's own help file takes precedence over the application's help file.
  if (const Form* active = screen_.ActiveForm(); active && !active->HelpFile().empty()) file = active->HelpFile();
  if (!OnHelp) return false;
  // The copy keeps the call intact if the handler replaces OnHelp.
  const auto help = OnHelp;
  return help(file, context);
}

void Application::AddForm(Form* form) {
  screen_.AddForm(form);
  // The first form added becomes the main form; removing it leaves no main form, and no successor
  // is chosen.
  if (!mainForm_) mainForm_ = form;
}

void Application::RemoveForm(Form* form) noexcept {
  screen_.RemoveForm(form);
  if (mainForm_ == form) mainForm_ = nullptr;
}

void Application::ShowApplicationWindow() {
  if (!::IsWindowVisible(handle_.Get())) ::ShowWindow(handle_.Get(), SW_SHOWNOACTIVATE);
}

void Application::RemoveEvents(ApplicationEvents* events) noexcept { std::erase(events_, events); }

// Only maps an id to its timer; ids are never reused, and WM_TIMER with an unknown id is ignored.
UINT_PTR Application::AddTimer(Timer* timer) {
  const UINT_PTR id = nextTimerId_++;
  timers_[id] = timer;
  return id;
}

void Application::Run() {
  if (mainForm_) mainForm_->Show();
  while (!terminated_) HandleMessage();
}

void Application::Terminate() noexcept {
  terminated_ = true;
  // Wakes a loop that waits for a message.
  ::PostMessageW(handle_.Get(), WM_NULL, 0, 0);
}

void Application::ProcessMessages() {
  while (!terminated_ && ProcessMessage()) {
  }
}

void Application::HandleMessage() {
  if (ProcessMessage()) return;
  Idle();
  // Skipped when an idle handler terminated, so Run can return without waiting for a message.
  if (!terminated_) ::WaitMessage();
}

bool Application::ProcessMessage() {
  MSG msg{};
  if (!::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) return false;
  if (msg.message == WM_QUIT) {
    // Returns true so the caller keeps going, but every loop checks terminated_ and stops.
    terminated_ = true;
    return true;
  }
  if (!PreTranslateMessage(msg)) {
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
  return true;
}

bool Application::PreTranslateMessage(MSG& msg) {
  if (msg.message < WM_KEYFIRST || msg.message > WM_KEYLAST) return false;
  auto* form = dynamic_cast<Form*>(WinControl::FromHandle(::GetAncestor(msg.hwnd, GA_ROOT)));
  if (!form || !form->HandleAllocated()) return false;
  if (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) {
    auto key = static_cast<WORD>(msg.wParam);
    const bool aimedAtForm = msg.hwnd == form->Handle();
    Dispatch([&] { form->KeyDown(key, ShiftState::Current(), aimedAtForm); });
    // A key of 0 after KeyDown swallows the message: it is neither translated nor dispatched. Any
    // other value replaces wParam.
    if (key == 0) return true;
    msg.wParam = key;
  }
  // Tab, Enter, Esc and the "&" accelerators of the form's controls.
  return ::IsDialogMessageW(form->Handle(), &msg) != FALSE;
}

void Application::Idle() { FireEvent(&ApplicationEvents::OnIdle); }

void Application::SetActive(bool active) {
  // Events are posted only when the state changes; repeated WM_ACTIVATEAPP messages with the same
  // state fire nothing.
  if (active == active_) return;
  active_ = active;
  ::PostMessageW(handle_.Get(), active ? kCmActivate : kCmDeactivate, 0, 0);
}

void Application::FireEvent(NotifyEvent ApplicationEvents::*event) {
  // Handlers may make or free event components while this runs.
  const std::vector<ApplicationEvents*> snapshot = events_;
  for (ApplicationEvents* events : snapshot) {
    // A component freed by an earlier handler in this round is skipped; one added during the round
    // is not called until the next event.
    if (std::find(events_.begin(), events_.end(), events) == events_.end()) continue;
    const NotifyEvent handler = events->*event;
    if (handler) Dispatch([&] { handler(*events); });
  }
}

LRESULT CALLBACK Application::WindowProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  Application* app = current;
  // Messages for other windows, or arriving before current is set, get default handling.
  if (!app || app->handle_.Get() != window) return ::DefWindowProcW(window, msg, wParam, lParam);
  LRESULT result = 0;
  Dispatch([&] { result = app->HandleAppMessage(msg, wParam, lParam); });
  return result;
}

LRESULT Application::HandleAppMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_TIMER:
      if (const auto timer = timers_.find(wParam); timer != timers_.end()) timer->second->Tick();
      return 0;
    case WM_ACTIVATEAPP:
      SetActive(wParam != FALSE);
      // Falls through to DefWindowProcW after the state is recorded.
      break;
    case kCmActivate:
      FireEvent(&ApplicationEvents::OnActivate);
      return 0;
    case kCmDeactivate:
      FireEvent(&ApplicationEvents::OnDeactivate);
      return 0;
    case WM_CLOSE:
      // Closing the main form takes the place of default handling, so DefWindowProcW never
      // destroys the application window; without a main form the loop ends.
      if (mainForm_)
        mainForm_->Close();
      else
        Terminate();
      return 0;
    default:
      break;
  }
  return ::DefWindowProcW(handle_.Get(), msg, wParam, lParam);
}

void Application::NormalizeTopMosts() {
  // Only the outermost call collects and demotes windows; RestoreTopMosts raises them again only
  // when the count returns to zero.
  if (topMostLevel_++ > 0) return;
  topMosts_.clear();
  ::EnumThreadWindows(::GetCurrentThreadId(), &CollectTopMost, reinterpret_cast<LPARAM>(this));
  for (HWND window : topMosts_)
    ::SetWindowPos(window, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void Application::RestoreTopMosts() {
  // A surplus call at level zero does nothing. Windows destroyed in the meantime are skipped.
  if (topMostLevel_ == 0 || --topMostLevel_ > 0) return;
  for (auto it = topMosts_.rbegin(); it != topMosts_.rend(); ++it) {
    if (::IsWindow(*it)) ::SetWindowPos(*it, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  topMosts_.clear();
}

BOOL CALLBACK Application::CollectTopMost(HWND window, LPARAM self) noexcept {
  Dispatch([&] {
    auto* app = reinterpret_cast<Application*>(self);
    const bool isMainForm = app->mainForm_ && app->mainForm_->HandleAllocated() && app->mainForm_->Handle() == window;
    // Collects visible top-most windows of this thread that the application window owns, leaving
    // out the main form. Returning TRUE continues the enumeration.
    if (::GetWindow(window, GW_OWNER) == app->Handle() && !isMainForm && ::IsWindowVisible(window) &&
        (::GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOPMOST))
      app->topMosts_.push_back(window);
  });
  return TRUE;
}

int Application::MessageBox(const std::wstring& text, const std::wstring& caption, UINT flags) {
  const HWND active = ::GetActiveWindow();
  int result = 0;
  {
    // The guard lives only as long as the box.
    const DisabledTaskWindows disabled(nullptr);
    result = ::MessageBoxW(handle_.Get(), text.c_str(), caption.c_str(), flags);
  }
  // Focus goes back to the window that was active before, if it still exists.
  if (active && ::IsWindow(active)) ::SetActiveWindow(active);
  return result;
}

// Exception gives its own text and bad_alloc gives a fixed text; anything else, or a null pointer,
// gives the generic text.
std::wstring Application::MessageOf(const std::exception_ptr& error) {
  try {
    if (error) std::rethrow_exception(error);
  } catch (const Exception& e) {
    return e.Message();
  } catch (const std::bad_alloc&) {
    return L"Out of memory";
  } catch (...) {
  }
  return L"An unexpected error occurred";
}

void Application::HandleException(std::exception_ptr error) noexcept {
  try {
    // Any mouse capture is cancelled before the report appears.
    if (HWND capture = ::GetCapture()) ::SendMessageW(capture, WM_CANCELMODE, 0, 0);
    const ErrorReport report{MessageOf(error), error};
    if (OnException) {
      // The hook is copied so that the call in progress survives a handler that reassigns
      // OnException.
      const auto hook = OnException;
      hook(report);
    } else {
      ShowException(report.Message);
    }
  } catch (...) {
    // The report itself failed; there is nobody left to tell.
  }
}

// The box uses the application title as its caption.
void Application::ShowException(const std::wstring& message) { MessageBox(message, title_, MB_OK | MB_ICONERROR); }

}  // namespace n5::gui
