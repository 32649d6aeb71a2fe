#pragma once
// Finding windows of other processes and reading what a user would see.
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace n5::probe {

inline constexpr DWORD kDefaultTimeoutMs = 10000;

// Polls until ready() holds (true) or timeoutMs have passed (false).
bool WaitUntil(DWORD timeoutMs, const std::function<bool()>& ready);

// "0x1A2B" or decimal; a usage error for anything else.
HWND ParseHandle(const std::wstring& text);
// The same, and a failure for a handle that names no window.
HWND ParseWindow(const std::wstring& text);

// What the window answers to WM_GETTEXT (an edit field's content, too).
std::wstring WindowText(HWND window);
// The text the system keeps for the window: never waits for its program.
std::wstring WindowTitle(HWND window);
std::wstring WindowClass(HWND window);
DWORD WindowProcess(HWND window);

// Visible top-level windows, front to back.
std::vector<HWND> VisibleTopLevelWindows();
// Every descendant window, in the order the system enumerates them.
std::vector<HWND> DescendantWindows(HWND window);

// The first visible top-level window whose title starts with titlePrefix and,
// when className is not empty, whose class is className; null when none.
HWND FindTopLevel(const std::wstring& titlePrefix, const std::wstring& className);
// The same, waited for; fails when none appears in time.
HWND WaitForTopLevel(const std::wstring& titlePrefix, const std::wstring& className, DWORD timeoutMs);

// Captions match with and without their "&" accelerator marks.
bool CaptionMatches(const std::wstring& text, const std::wstring& caption);

}  // namespace n5::probe
