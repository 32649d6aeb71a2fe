#pragma once
// The application: the hidden top-level window that owns the forms (and carries
// the task-bar button until someone moves it), the message loop, the forms on
// screen, the events of ApplicationEvents components, timers, and the standard
// error report. Exactly one exists at a time; the program entry (or a test)
// owns it, and every other part of the layer finds it through Current().
#include "gui/Control.h"
#include "gui/Screen.h"
#include "gui/logic/FontDescription.h"
#include "win/Handles.h"

#include <windows.h>

#include <exception>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace n5::gui {

class ApplicationEvents;
class Form;
class Timer;

// What the error report is told about one failure.
struct ErrorReport {
  std::wstring Message;      // the text the user sees
  std::exception_ptr Error;  // the exception itself
};

class Application {
 public:
  explicit Application(HINSTANCE instance = ::GetModuleHandleW(nullptr));
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;
  ~Application();

  static Application* Current() noexcept;
  // Throws n5::Exception when there is no application.
  static Application& Instance();

  HWND Handle() const noexcept { return handle_.Get(); }
  const std::wstring& Title() const noexcept { return title_; }
  void SetTitle(std::wstring title);
  // The first form created; Run shows it, closing it ends the application.
  Form* MainForm() const noexcept { return mainForm_; }
  gui::Screen& Screen() noexcept { return screen_; }
  const gui::Screen& Screen() const noexcept { return screen_; }
  // The description new fonts start from ("MS Sans Serif", -11 at start).
  FontDescription& DefaultFont() noexcept { return defaultFont_; }
  const FontDescription& DefaultFont() const noexcept { return defaultFont_; }
  gui::BiDiMode BiDiMode() const noexcept { return biDiMode_; }
  void SetBiDiMode(gui::BiDiMode mode) noexcept { biDiMode_ = mode; }

  const std::wstring& HelpFile() const noexcept { return helpFile_; }
  void SetHelpFile(std::wstring file) { helpFile_ = std::move(file); }
  // Asks OnHelp for the topic, with the active form's help file (or the
  // application's); false when nobody shows help.
  bool HelpContext(int context);
  std::function<bool(const std::wstring& helpFile, int context)> OnHelp;

  // Shows the main form and handles messages until Terminate.
  void Run();
  // The loops end once the message being handled now is done.
  void Terminate() noexcept;
  bool Terminated() const noexcept { return terminated_; }
  // Handles every message waiting, without idle processing.
  void ProcessMessages();
  // Handles one message; with none waiting, runs the idle event and waits.
  void HandleMessage();
  // The two halves of HandleMessage, for loops that must not wait (tests):
  // handles one waiting message (false when there is none) / runs the idle event.
  bool ProcessMessage();
  void Idle();
  bool Active() const noexcept { return active_; }

  // Top-most forms step back while another application is active (counted).
  void NormalizeTopMosts();
  void RestoreTopMosts();

  // A system message box owned by the application window, the other windows
  // disabled meanwhile.
  int MessageBox(const std::wstring& text, const std::wstring& caption, UINT flags);

  // The standard error report: OnException when set, else ShowException.
  // The program goes on running afterwards.
  void HandleException(std::exception_ptr error) noexcept;
  // A message box with the title as caption, an error icon and the message.
  void ShowException(const std::wstring& message);
  // Replaces the standard report (to rate-limit a failure that repeats, or
  // to observe reports in tests); it may call ShowException itself.
  std::function<void(const ErrorReport&)> OnException;
  // The user-visible text of an error: Message() of the program's own errors.
  static std::wstring MessageOf(const std::exception_ptr& error);

 private:
  friend class ApplicationEvents;
  friend class Form;
  friend class Timer;

  static LRESULT CALLBACK WindowProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);
  LRESULT HandleAppMessage(UINT msg, WPARAM wParam, LPARAM lParam);
  bool PreTranslateMessage(MSG& msg);
  void SetActive(bool active);
  void FireEvent(NotifyEvent ApplicationEvents::*event);
  static BOOL CALLBACK CollectTopMost(HWND window, LPARAM self) noexcept;

  void AddForm(Form* form);
  void RemoveForm(Form* form) noexcept;
  void ShowApplicationWindow();
  void AddEvents(ApplicationEvents* events) { events_.push_back(events); }
  void RemoveEvents(ApplicationEvents* events) noexcept;
  UINT_PTR AddTimer(Timer* timer);
  void RemoveTimer(UINT_PTR id) noexcept { timers_.erase(id); }

  win::UniqueModule commonControls_;
  win::UniqueWindow handle_;
  std::wstring title_;
  Form* mainForm_ = nullptr;
  gui::Screen screen_;
  FontDescription defaultFont_;
  gui::BiDiMode biDiMode_ = gui::BiDiMode::LeftToRight;
  std::wstring helpFile_;
  bool terminated_ = false;
  bool active_ = false;
  std::vector<ApplicationEvents*> events_;
  std::map<UINT_PTR, Timer*> timers_;
  UINT_PTR nextTimerId_ = 1;
  int topMostLevel_ = 0;
  std::vector<HWND> topMosts_;
};

}  // namespace n5::gui
