/*
 * Finds windows of other processes and reads their titles, classes, texts and owning processes.
 * Enumeration collects handles through Collect into a vector. FindTopLevel filters the visible
 * top-level windows by class and by title prefix. WaitForTopLevel repeats that search through
 * WaitUntil until a timeout, then Fails. Text is read with WM_GETTEXT under a timeout, falling
 * back to the title the system keeps, so a hung target costs the probe only the bounded message
 * waits.
 */
#include "WindowQuery.h"

#include "Output.h"

#include <cwchar>

namespace n5::probe {
namespace {

// How long WaitUntil sleeps between checks.
constexpr DWORD kPollMs = 50;
// A target stuck outside its message loop still answers through the text the
// system keeps; it must not hang the probe.
constexpr UINT kMessageTimeoutMs = 1000;

// Callbacks run inside a system frame: nothing may be thrown out of them.
BOOL CALLBACK Collect(HWND window, LPARAM param) {
  // push_back may throw while memory runs out. Returning FALSE stops the enumeration, and the
  // caller gets the handles collected so far.
  try {
    reinterpret_cast<std::vector<HWND>*>(param)->push_back(window);
    return TRUE;
  } catch (...) {
    return FALSE;
  }
}

// Each & is dropped and the character after it is kept as it is. So &&x gives &x, &Copy gives
// Copy, and a trailing & stays.
std::wstring WithoutAmpersands(const std::wstring& text) {
  std::wstring out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == L'&' && i + 1 < text.size()) ++i;
    out += text[i];
  }
  return out;
}

}  // namespace

// ready() is checked at least once, even when timeoutMs is 0. The unsigned subtraction still gives
// the elapsed time when GetTickCount wraps around.
bool WaitUntil(DWORD timeoutMs, const std::function<bool()>& ready) {
  const DWORD start = ::GetTickCount();
  for (;;) {
    if (ready()) return true;
    if (::GetTickCount() - start >= timeoutMs) return false;
    ::Sleep(kPollMs);
  }
}

// Base 0 accepts 0x hex, a leading-0 octal number or decimal. A leading minus is refused because
// wcstoul would negate the value. Trailing characters are refused as well. The empty check must
// come before text[0] is read.
HWND ParseHandle(const std::wstring& text) {
  if (text.empty()) UsageError(L"a window handle is needed");
  wchar_t* end = nullptr;
  const unsigned long value = std::wcstoul(text.c_str(), &end, 0);
  if (text[0] == L'-' || end == text.c_str() || *end != L'\0') UsageError(L"not a window handle: " + text);
  return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(value));
}

// A zero handle or a stale one is a failure (exit 1), not a usage error.
HWND ParseWindow(const std::wstring& text) {
  const HWND window = ParseHandle(text);
  if (window == nullptr || !::IsWindow(window)) Fail(L"no window " + text);
  return window;
}

// The buffer is length + 1 so it has room for the terminator. The resize to wcslen drops whatever
// the reported length overstated. If either message fails or times out, the system-kept title is
// returned instead.
std::wstring WindowText(HWND window) {
  DWORD_PTR length = 0;
  if (::SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, kMessageTimeoutMs, &length)) {
    std::wstring text(length + 1, L'\0');
    DWORD_PTR copied = 0;
    if (::SendMessageTimeoutW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                              SMTO_ABORTIFHUNG, kMessageTimeoutMs, &copied)) {
      text.resize(std::wcslen(text.c_str()));
      return text;
    }
  }
  return WindowTitle(window);
}

// Titles longer than 4095 characters are cut off. An empty or failed read gives an empty string.
std::wstring WindowTitle(HWND window) {
  wchar_t buffer[4096] = {};
  const int copied = ::GetWindowTextW(window, buffer, 4096);
  return std::wstring(buffer, copied > 0 ? copied : 0);
}

std::wstring WindowClass(HWND window) {
  wchar_t buffer[256] = {};
  const int length = ::GetClassNameW(window, buffer, 256);
  return std::wstring(buffer, length > 0 ? length : 0);
}

// Stays 0 when the handle names no window.
DWORD WindowProcess(HWND window) {
  DWORD process = 0;
  ::GetWindowThreadProcessId(window, &process);
  return process;
}

// Keeps the order in which EnumWindows reports the windows and drops those that are not visible.
std::vector<HWND> VisibleTopLevelWindows() {
  std::vector<HWND> all;
  ::EnumWindows(Collect, reinterpret_cast<LPARAM>(&all));
  std::vector<HWND> visible;
  for (HWND window : all)
    if (::IsWindowVisible(window)) visible.push_back(window);
  return visible;
}

// EnumChildWindows also visits children of children, so this is every descendant, not only the
// direct children.
std::vector<HWND> DescendantWindows(HWND window) {
  std::vector<HWND> children;
  ::EnumChildWindows(window, Collect, reinterpret_cast<LPARAM>(&children));
  return children;
}

// The class is compared without regard to case; the title prefix is compared with it. An empty
// prefix matches the first visible window that passes the class test.
HWND FindTopLevel(const std::wstring& titlePrefix, const std::wstring& className) {
  for (HWND window : VisibleTopLevelWindows()) {
    if (!className.empty() && _wcsicmp(WindowClass(window).c_str(), className.c_str()) != 0) continue;
    if (WindowTitle(window).compare(0, titlePrefix.size(), titlePrefix) == 0) return window;
  }
  return nullptr;
}

// The lambda stores each search result in found, so found still holds the last result after the
// wait. Example message: no visible window titled "Probe..." within 10000 ms.
HWND WaitForTopLevel(const std::wstring& titlePrefix, const std::wstring& className, DWORD timeoutMs) {
  HWND found = nullptr;
  WaitUntil(timeoutMs, [&] { return (found = FindTopLevel(titlePrefix, className)) != nullptr; });
  if (found == nullptr) {
    std::wstring what = L"no visible window titled \"" + titlePrefix + L"...\"";
    if (!className.empty()) what += L" of class " + className;
    Fail(what + L" within " + std::to_wstring(timeoutMs) + L" ms");
  }
  return found;
}

// Case-sensitive. For example, &Copy matches Copy, and C&opy matches &Copy.
bool CaptionMatches(const std::wstring& text, const std::wstring& caption) {
  return text == caption || WithoutAmpersands(text) == WithoutAmpersands(caption);
}

}  // namespace n5::probe
