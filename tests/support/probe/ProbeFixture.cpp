// A plain window for testing the probe: buttons, a label, an edit field, a
// hidden and a disabled control, a modal message box, and keys handled the way
// the product handles them (Ctrl+C copies, Esc closes).
#include <windows.h>

#include <string>

namespace {

constexpr int kCopyId = 101;
constexpr int kAskId = 102;
constexpr int kResultId = 103;
constexpr int kDisabledId = 104;
constexpr int kHiddenId = 105;
constexpr int kEditId = 106;
constexpr int kKeyId = 107;
constexpr int kBlockId = 108;

HWND mainWindow = nullptr;

void SetClipboardText(HWND owner, const std::wstring& text) {
  if (!::OpenClipboard(owner)) return;
  ::EmptyClipboard();
  const SIZE_T bytes = (text.size() + 1) * sizeof(wchar_t);
  if (HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, bytes)) {
    if (void* target = ::GlobalLock(memory)) {
      ::CopyMemory(target, text.c_str(), bytes);
      ::GlobalUnlock(memory);
      if (!::SetClipboardData(CF_UNICODETEXT, memory)) ::GlobalFree(memory);
    } else {
      ::GlobalFree(memory);
    }
  }
  ::CloseClipboard();
}

void SetChildText(int id, const std::wstring& text) { ::SetDlgItemTextW(mainWindow, id, text.c_str()); }

void AddChild(HWND parent, const wchar_t* className, const wchar_t* text, DWORD style, int x, int y, int w, int h, int id) {
  ::CreateWindowExW(0, className, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent,
                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ::GetModuleHandleW(nullptr), nullptr);
}

void CreateChildren(HWND window) {
  AddChild(window, L"BUTTON", L"&Copy", BS_PUSHBUTTON | WS_TABSTOP, 10, 10, 100, 25, kCopyId);
  AddChild(window, L"BUTTON", L"Ask...", BS_PUSHBUTTON | WS_TABSTOP, 120, 10, 100, 25, kAskId);
  AddChild(window, L"STATIC", L"Result: none", 0, 10, 45, 200, 20, kResultId);
  AddChild(window, L"BUTTON", L"Disabled", BS_PUSHBUTTON | WS_DISABLED, 230, 10, 100, 25, kDisabledId);
  AddChild(window, L"STATIC", L"Hidden\tlabel", 0, 10, 70, 200, 20, kHiddenId);
  ::ShowWindow(::GetDlgItem(window, kHiddenId), SW_HIDE);
  AddChild(window, L"EDIT", L"edit \u00e4\u00f6\u00fc \u4e2d", WS_BORDER | ES_AUTOHSCROLL, 10, 95, 200, 22, kEditId);
  AddChild(window, L"STATIC", L"Key: none", 0, 10, 125, 300, 20, kKeyId);
  AddChild(window, L"BUTTON", L"Block", BS_PUSHBUTTON, 230, 45, 100, 25, kBlockId);
}

std::wstring ReleaseFile() {
  wchar_t path[MAX_PATH + 1] = {};
  const DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring file(path, length);
  return file.substr(0, file.find_last_of(L'\\') + 1) + L"probe-fixture-release";
}

// Stops pumping messages, as the product does while it waits for the driver
// installer, until the test creates the release file (or five minutes pass).
void Block() {
  SetChildText(kResultId, L"Result: blocked");
  const std::wstring release = ReleaseFile();
  for (int i = 0; i < 6000 && ::GetFileAttributesW(release.c_str()) == INVALID_FILE_ATTRIBUTES; ++i) ::Sleep(50);
  ::DeleteFileW(release.c_str());
  SetChildText(kResultId, L"Result: unblocked");
}

void OnCommand(HWND window, int id) {
  if (id == kBlockId) Block();
  if (id == kCopyId) SetClipboardText(window, L"copied \u00fcn\u00ef\r\nsecond line");
  if (id == kAskId) {
    // A modal loop in the target: the probe must still reach its buttons.
    const int answer = ::MessageBoxW(window, L"Proceed with the test?", L"Probe question", MB_OKCANCEL | MB_ICONQUESTION);
    SetChildText(kResultId, answer == IDOK ? L"Result: OK" : L"Result: Cancel");
  }
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      CreateChildren(window);
      return 0;
    case WM_COMMAND:
      OnCommand(window, LOWORD(wParam));
      return 0;
    case WM_DESTROY:
      ::PostQuitMessage(0);
      return 0;
    default:
      return ::DefWindowProcW(window, message, wParam, lParam);
  }
}

// Keys are seen before the focused control gets them, as a form with key
// preview sees them; the modifiers come from the key state, as the product reads them.
bool PreviewKey(const MSG& msg) {
  if (msg.message != WM_KEYDOWN || (msg.hwnd != mainWindow && !::IsChild(mainWindow, msg.hwnd))) return false;
  const bool ctrl = ::GetKeyState(VK_CONTROL) < 0;
  const bool shift = ::GetKeyState(VK_SHIFT) < 0;
  if (msg.wParam == VK_ESCAPE) {
    ::DestroyWindow(mainWindow);
    return true;
  }
  std::wstring seen = L"Key: ";
  if (ctrl) seen += L"Ctrl+";
  if (shift) seen += L"Shift+";
  seen += static_cast<wchar_t>(msg.wParam);
  SetChildText(kKeyId, seen);
  if (ctrl && msg.wParam == 'C') SetClipboardText(mainWindow, L"ctrl+c pressed");
  return true;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = L"N5ProbeFixture";
  if (!::RegisterClassW(&windowClass)) return 1;
  mainWindow = ::CreateWindowExW(0, L"N5ProbeFixture", L"Probe fixture \u2013 \u00fcn\u00ef", WS_OVERLAPPEDWINDOW,
                                 100, 80, 400, 220, nullptr, nullptr, instance, nullptr);
  if (mainWindow == nullptr) return 1;
  ::ShowWindow(mainWindow, show);
  MSG msg;
  while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (PreviewKey(msg)) continue;
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
  return 0;
}
