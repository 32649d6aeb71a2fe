#include "Commands.h"

#include "KeyPress.h"
#include "Output.h"
#include "WindowQuery.h"

#include "core/Text.h"

namespace n5::probe {
namespace {

constexpr DWORD kClipboardWaitMs = 2000;

RECT RectInClientOf(HWND window, HWND top) {
  RECT rect{};
  ::GetWindowRect(window, &rect);
  ::MapWindowPoints(nullptr, top, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

std::wstring ControlLine(HWND control, HWND top) {
  return HandleText(control) + L"\t" + Escaped(WindowClass(control)) + L"\t" + Escaped(WindowText(control)) + L"\t" +
         (::IsWindowVisible(control) ? L"visible" : L"hidden") + L"\t" +
         (::IsWindowEnabled(control) ? L"enabled" : L"disabled") + L"\t" +
         std::to_wstring(::GetDlgCtrlID(control)) + L"\t" + RectText(RectInClientOf(control, top));
}

std::wstring TopLevelLine(HWND window) {
  RECT rect{};
  ::GetWindowRect(window, &rect);
  return HandleText(window) + L"\t" + Escaped(WindowClass(window)) + L"\t" + Escaped(WindowTitle(window)) + L"\t" +
         RectText(rect);
}

// Clicking as a user can: only a button that shows and is enabled.
std::wstring WhyNotClickable(HWND button) {
  if (!::IsWindowVisible(button)) return L"hidden";
  if (!::IsWindowEnabled(button)) return L"disabled";
  return {};
}

void PostClick(HWND button) {
  // Posted, not sent: the target may sit in a modal loop of its own.
  if (!::PostMessageW(button, BM_CLICK, 0, 0)) Fail(L"could not post the click to " + HandleText(button));
}

void ClickCaption(const std::wstring& titlePrefix, const std::wstring& caption, DWORD timeoutMs) {
  HWND found = nullptr;
  std::wstring lastReason = L"no window titled \"" + titlePrefix + L"...\"";
  WaitUntil(timeoutMs, [&] {
    for (HWND top : VisibleTopLevelWindows()) {
      if (WindowTitle(top).compare(0, titlePrefix.size(), titlePrefix) != 0) continue;
      lastReason = L"no button \"" + caption + L"\" in \"" + WindowTitle(top) + L"\"";
      for (HWND child : DescendantWindows(top)) {
        if (!CaptionMatches(WindowText(child), caption)) continue;
        const std::wstring why = WhyNotClickable(child);
        if (why.empty()) {
          found = child;
          return true;
        }
        lastReason = L"button \"" + caption + L"\" is " + why;
      }
    }
    return false;
  });
  if (found == nullptr) Fail(lastReason + L" within " + std::to_wstring(timeoutMs) + L" ms");
  PostClick(found);
}

}  // namespace

void WaitWindow(const Arguments& args) {
  if (!args.Positional().empty()) UsageError(L"wait-window takes options only");
  const HWND window = WaitForTopLevel(args.Required(L"title-prefix"), args.Option(L"class"), args.TimeoutMs());
  PrintLine(HandleText(window) + L"\t" + Escaped(WindowTitle(window)));
}

void ListControls(const Arguments& args) {
  const HWND top = ParseWindow(args.Single(L"window handle"));
  for (HWND control : DescendantWindows(top)) PrintLine(ControlLine(control, top));
}

void Text(const Arguments& args) { PrintLine(WindowText(ParseWindow(args.Single(L"window handle")))); }

void Click(const Arguments& args) {
  if (args.Has(L"window") || args.Has(L"button")) {
    if (!args.Positional().empty()) UsageError(L"click takes a handle or --window and --button, not both");
    ClickCaption(args.Required(L"window"), args.Required(L"button"), args.TimeoutMs());
    return;
  }
  const HWND button = ParseWindow(args.Single(L"window handle"));
  const std::wstring why = WhyNotClickable(button);
  if (!why.empty()) Fail(L"window " + HandleText(button) + L" is " + why);
  PostClick(button);
}

void Key(const Arguments& args) {
  const std::vector<std::wstring>& words = args.Positional();
  if (words.empty()) UsageError(L"key needs a key");
  KeyChord chord;
  chord.VirtualKey = ParseVirtualKey(words.front());
  for (std::size_t i = 1; i < words.size(); ++i) {
    const std::wstring modifier = UpperAscii(words[i]);
    if (modifier == L"CTRL") chord.Ctrl = true;
    else if (modifier == L"SHIFT") chord.Shift = true;
    else if (modifier == L"ALT") chord.Alt = true;
    else UsageError(L"not a modifier: " + words[i] + L" (ctrl, shift, alt)");
  }
  const DWORD timeoutMs = args.TimeoutMs();
  PressKey(WaitForTopLevel(args.Required(L"window"), L"", timeoutMs), chord, timeoutMs);
}

void Clipboard(const Arguments& args) {
  if (!args.Positional().empty()) UsageError(L"clipboard takes no arguments");
  if (!WaitUntil(kClipboardWaitMs, [] { return ::OpenClipboard(nullptr) != 0; }))
    Fail(L"the clipboard is held by another program");
  std::wstring text;
  bool hasText = false;
  if (HANDLE data = ::GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* chars = static_cast<const wchar_t*>(::GlobalLock(data))) {
      const std::size_t limit = ::GlobalSize(data) / sizeof(wchar_t);
      std::size_t length = 0;
      while (length < limit && chars[length] != L'\0') ++length;
      text.assign(chars, length);
      hasText = true;
      ::GlobalUnlock(data);
    }
  }
  ::CloseClipboard();
  if (!hasText) Fail(L"the clipboard holds no text");
  PrintLine(text);
}

void Rect(const Arguments& args) {
  RECT rect{};
  ::GetWindowRect(ParseWindow(args.Single(L"window handle")), &rect);
  PrintLine(RectText(rect));
}

void Close(const Arguments& args) {
  const HWND window = ParseWindow(args.Single(L"window handle"));
  if (!::PostMessageW(window, WM_CLOSE, 0, 0)) Fail(L"could not post WM_CLOSE to " + HandleText(window));
}

void WaitGone(const Arguments& args) {
  const HWND window = ParseHandle(args.Single(L"window handle"));
  const DWORD timeoutMs = args.TimeoutMs();
  if (!WaitUntil(timeoutMs, [&] { return !::IsWindow(window) || !::IsWindowVisible(window); }))
    Fail(L"window " + HandleText(window) + L" still shows after " + std::to_wstring(timeoutMs) + L" ms");
}

void Windows(const Arguments& args) {
  if (!args.Positional().empty()) UsageError(L"windows takes options only");
  const bool onePid = args.Has(L"pid");
  const DWORD pid = onePid ? args.Number(L"pid") : 0;
  for (HWND window : VisibleTopLevelWindows())
    if (!onePid || WindowProcess(window) == pid) PrintLine(TopLevelLine(window));
}

void Pid(const Arguments& args) { PrintLine(std::to_wstring(WindowProcess(ParseWindow(args.Single(L"window handle"))))); }

}  // namespace n5::probe
