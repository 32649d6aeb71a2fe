/*
 * Runs the installer from command line to exit code: parses the arguments, opens the window, then
 * installs on a worker thread while this thread pumps the window's messages. The two threads share
 * one Work record: the worker posts each step to the window and writes Outcome or Unexpected,
 * which the main thread reads only once the thread has ended. Without a window or a thread, the
 * installation runs on the calling thread.
 */
#include "installer/InstallerProgram.h"

#include "installer/InstallerWindow.h"
#include "installer/SetupApiSystem.h"
#include "win/Handles.h"

#include <optional>

namespace n5::installer {
namespace {

// Only a nonempty all-digit value up to 0x7FFFFFFF counts: 1500 gives 1500 ms, while 15s, -1 or
// sixteen or more characters give none.
std::optional<unsigned> CloseAfterMs() {
  wchar_t buffer[16];
  const DWORD length = ::GetEnvironmentVariableW(L"N5_INSTALLER_CLOSE_MS", buffer, 16);
  if (length == 0 || length >= 16) return std::nullopt;
  unsigned long long value = 0;
  for (DWORD i = 0; i < length; ++i) {
    if (buffer[i] < L'0' || buffer[i] > L'9') return std::nullopt;
    value = value * 10 + static_cast<unsigned>(buffer[i] - L'0');
    if (value > 0x7FFFFFFF) return std::nullopt;
  }
  return static_cast<unsigned>(value);
}

// The device-installation functions want a full path; a relative one is taken
// from the working directory the installer was started in.
std::wstring FullPath(const std::wstring& path) {
  wchar_t buffer[MAX_PATH + 1];
  const DWORD length = ::GetFullPathNameW(path.c_str(), MAX_PATH + 1, buffer, nullptr);
  // If the call fails or the full path would not fit in MAX_PATH, the path is kept as given.
  return length == 0 || length > MAX_PATH ? path : std::wstring(buffer, length);
}

// Window and Arguments are set before the worker starts; Outcome and Unexpected are written by it.
struct Work {
  HWND Window = nullptr;
  InstallerArguments Arguments;
  InstallOutcome Outcome;
  bool Unexpected = false;
};

DWORD WINAPI InstallThread(void* parameter) {
  auto& work = *static_cast<Work*>(parameter);
  try {
    SetupApiSystem system(work.Window);
    work.Outcome = InstallDriver(system, work.Arguments, [&work](InstallStep step) {
      // Posted rather than sent, so the worker never waits for the window; without a window the
      // steps are dropped.
      if (work.Window) ::PostMessageW(work.Window, InstallerWindow::kStepMessage, static_cast<WPARAM>(step), 0);
    });
  } catch (...) {
    work.Unexpected = true;
  }
  return 0;
}

InstallOutcome UnexpectedOutcome() {
  InstallOutcome outcome;
  outcome.Code = ExitCode::Failed;
  outcome.Headline = L"The installer stopped because of an unexpected error.";
  outcome.Detail = L"The driver may not be installed. Please start the installation again.";
  return outcome;
}

void DispatchWaiting(InstallerWindow& window) {
  MSG message;
  // Stops once the window is gone, since IsDialogMessageW needs its handle.
  while (window.Handle() && ::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (!::IsDialogMessageW(window.Handle(), &message)) {
      ::TranslateMessage(&message);
      ::DispatchMessageW(&message);
    }
  }
}

// Runs the window until it is closed; the installation ends before that.
void RunWindow(InstallerWindow& window, HANDLE thread, const Work& work, std::optional<unsigned> closeAfterMs) {
  while (window.Handle()) {
    const DWORD count = thread ? 1 : 0;
    const DWORD woken = ::MsgWaitForMultipleObjects(count, thread ? &thread : nullptr, FALSE, INFINITE, QS_ALLINPUT);
    // The outcome is shown once; clearing thread makes later waits watch messages only.
    if (thread && woken == WAIT_OBJECT_0) {
      window.ShowOutcome(work.Unexpected ? UnexpectedOutcome() : work.Outcome, closeAfterMs);
      thread = nullptr;
    } else if (woken == WAIT_FAILED) {
      return;
    }
    DispatchWaiting(window);
  }
}

// The thread works on data of the caller's frame: it must end before that frame does.
class JoinedThread {
 public:
  explicit JoinedThread(HANDLE handle) : handle_(handle) {}
  JoinedThread(const JoinedThread&) = delete;
  JoinedThread& operator=(const JoinedThread&) = delete;
  // Waits for the worker even when Run leaves by an exception, so Work on Run's frame outlives it.
  ~JoinedThread() {
    if (handle_) ::WaitForSingleObject(handle_.Get(), INFINITE);
  }
  HANDLE Get() const { return handle_.Get(); }

 private:
  win::UniqueHandle handle_;
};

int Run(HINSTANCE instance, std::wstring_view commandLine) {
  const ParsedArguments parsed = ParseInstallerArguments(ArgumentsOf(commandLine));
  const std::optional<unsigned> closeAfterMs = CloseAfterMs();
  InstallerWindow window(instance);
  // The window is made even for bad arguments, so that the error can be shown.
  const bool shown = parsed.Arguments ? window.Create(parsed.Arguments->X, parsed.Arguments->Y)
                                      : window.Create(std::nullopt, std::nullopt);

  if (!parsed.Arguments) {
    const InstallOutcome outcome = BadArgumentsOutcome(parsed.Error);
    if (shown) {
      window.ShowOutcome(outcome, closeAfterMs);
      RunWindow(window, nullptr, Work{}, closeAfterMs);
    }
    // Without a window the bad-arguments code is returned with nothing shown.
    return static_cast<int>(outcome.Code);
  }

  Work work;
  work.Window = window.Handle();
  work.Arguments = *parsed.Arguments;
  work.Arguments.InfPath = FullPath(work.Arguments.InfPath);
  if (!shown) {
    // No window: the installation runs here and only the exit code reports it.
    InstallThread(&work);
  } else {
    window.ShowWhat(work.Arguments.HardwareId, work.Arguments.InfPath);
    const JoinedThread thread(::CreateThread(nullptr, 0, &InstallThread, &work, 0, nullptr));
    if (!thread.Get()) {
      // The window cannot follow the steps then, but it still shows the outcome.
      InstallThread(&work);
      window.ShowOutcome(work.Unexpected ? UnexpectedOutcome() : work.Outcome, closeAfterMs);
    }
    RunWindow(window, thread.Get(), work, closeAfterMs);
  }
  return static_cast<int>(work.Unexpected ? ExitCode::Failed : work.Outcome.Code);
}

}  // namespace

int RunInstallerProgram(HINSTANCE instance, std::wstring_view commandLine) noexcept {
  try {
    return Run(instance, commandLine);
  } catch (...) {
    return static_cast<int>(ExitCode::Failed);
  }
}

}  // namespace n5::installer
