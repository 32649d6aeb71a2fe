#include "installer/InstallerWindow.h"

#include "installer/Placement.h"

namespace n5::installer {
namespace {

constexpr wchar_t kClassName[] = L"N5VavedeDriverInstaller";
constexpr wchar_t kTitle[] = L"Bathycorder N5 driver installer";
constexpr UINT_PTR kCloseTimer = 1;
constexpr int kClientWidthUnits = 34;
constexpr int kMargin = 1;  // in units

HFONT MessageFont(bool bold) {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  if (!::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) return nullptr;
  if (bold) metrics.lfMessageFont.lfWeight = FW_BOLD;
  return ::CreateFontIndirectW(&metrics.lfMessageFont);
}

int FontHeight(HFONT font) {
  HDC dc = ::GetDC(nullptr);
  const HGDIOBJ old = ::SelectObject(dc, font ? static_cast<HGDIOBJ>(font) : ::GetStockObject(DEFAULT_GUI_FONT));
  TEXTMETRICW metrics{};
  ::GetTextMetricsW(dc, &metrics);
  ::SelectObject(dc, old);
  ::ReleaseDC(nullptr, dc);
  return metrics.tmHeight > 0 ? metrics.tmHeight : 16;
}

ScreenRect WorkAreaNear(std::optional<int> x, std::optional<int> y) {
  RECT area{};
  ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  if (x && y) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (::GetMonitorInfoW(::MonitorFromPoint(POINT{*x, *y}, MONITOR_DEFAULTTONEAREST), &info)) area = info.rcWork;
  }
  return {area.left, area.top, area.right, area.bottom};
}

bool RegisterWindowClass(HINSTANCE instance, WNDPROC proc) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  if (::GetClassInfoExW(instance, kClassName, &windowClass)) return true;
  windowClass.lpfnWndProc = proc;
  windowClass.hInstance = instance;
  windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hIcon = ::LoadIconW(nullptr, IDI_APPLICATION);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = kClassName;
  return ::RegisterClassExW(&windowClass) != 0;
}

}  // namespace

InstallerWindow::InstallerWindow(HINSTANCE instance) : instance_(instance) {}

InstallerWindow::~InstallerWindow() {
  if (window_) ::DestroyWindow(window_);
  if (boldFont_) ::DeleteObject(boldFont_);
  if (font_) ::DeleteObject(font_);
}

bool InstallerWindow::Create(std::optional<int> x, std::optional<int> y) {
  if (!RegisterWindowClass(instance_, &WindowProc)) return false;
  font_ = MessageFont(false);
  boldFont_ = MessageFont(true);
  unit_ = FontHeight(font_);

  constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
  constexpr DWORD kExStyle = WS_EX_CONTROLPARENT;
  RECT frame{0, 0, kClientWidthUnits * unit_, 12 * unit_};
  ::AdjustWindowRectEx(&frame, kStyle, FALSE, kExStyle);
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  const ScreenRect place = PlaceWindow(x, y, width, height, WorkAreaNear(x, y));

  window_ = ::CreateWindowExW(kExStyle, kClassName, kTitle, kStyle, place.Left, place.Top, width, height, nullptr,
                              nullptr, instance_, this);
  if (!window_) return false;
  CreateControls();
  ::ShowWindow(window_, SW_SHOWNORMAL);
  ::UpdateWindow(window_);
  return true;
}

HWND InstallerWindow::AddControl(const wchar_t* className, DWORD style, int id, int top, int height, int left,
                                 int width) {
  if (width == 0) width = (kClientWidthUnits - 2 * kMargin) * unit_;
  if (left == 0) left = kMargin * unit_;
  HWND control = ::CreateWindowExW(0, className, L"", WS_CHILD | WS_VISIBLE | style, left, top, width, height, window_,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance_, nullptr);
  if (control) ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  return control;
}

void InstallerWindow::CreateControls() {
  const int u = unit_;
  // Hardware ids hold "&", which a static control would otherwise take for an accelerator.
  constexpr DWORD kText = SS_LEFT | SS_NOPREFIX;
  AddControl(L"STATIC", kText | SS_ENDELLIPSIS, kHardwareIdText, u, u + 2);
  AddControl(L"STATIC", kText | SS_PATHELLIPSIS, kInfPathText, 2 * u + u / 2, u + 2);
  HWND status = AddControl(L"STATIC", kText, kStatusText, 4 * u + u / 2, 2 * u + 2);
  if (status) ::SendMessageW(status, WM_SETFONT, reinterpret_cast<WPARAM>(boldFont_), FALSE);
  AddControl(L"STATIC", kText, kDetailText, 6 * u + u / 2, 3 * u + 2);
  const int buttonWidth = 6 * u;
  HWND close = AddControl(L"BUTTON", WS_TABSTOP | BS_DEFPUSHBUTTON, kCloseButton, 10 * u, u * 3 / 2 + 2,
                          (kClientWidthUnits - kMargin) * u - buttonWidth, buttonWidth);
  if (close) {
    ::SetWindowTextW(close, L"Close");
    ::EnableWindow(close, FALSE);
  }
}

void InstallerWindow::SetText(int id, const std::wstring& text) {
  ::SetDlgItemTextW(window_, id, text.c_str());
}

void InstallerWindow::ShowWhat(const std::wstring& hardwareId, const std::wstring& infPath) {
  SetText(kHardwareIdText, L"Driver for the device " + hardwareId);
  SetText(kInfPathText, L"From " + infPath);
}

void InstallerWindow::ShowStep(std::wstring_view text) {
  if (!hasOutcome_) SetText(kStatusText, std::wstring(text));
}

void InstallerWindow::ShowOutcome(const InstallOutcome& outcome, std::optional<unsigned> closeAfterMs) {
  hasOutcome_ = true;
  SetText(kStatusText, outcome.Headline);
  SetText(kDetailText, outcome.Detail);
  HWND close = ::GetDlgItem(window_, kCloseButton);
  ::EnableWindow(close, TRUE);
  ::SetFocus(close);
  if (closeAfterMs) ::SetTimer(window_, kCloseTimer, *closeAfterMs, nullptr);
}

void InstallerWindow::CloseIfDone() {
  // The installation cannot be stopped half-way: the window stays until it has ended.
  if (hasOutcome_) ::DestroyWindow(window_);
}

LRESULT CALLBACK InstallerWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* self = static_cast<InstallerWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    self->window_ = window;
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<InstallerWindow*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!self) return ::DefWindowProcW(window, message, wParam, lParam);
  try {
    return self->HandleMessage(message, wParam, lParam);
  } catch (...) {
    // Nothing may unwind into the system's frames; the message counts as handled.
    return 0;
  }
}

LRESULT InstallerWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case kStepMessage:
      if (wParam <= static_cast<WPARAM>(InstallStep::CopyingInf))
        ShowStep(StepText(static_cast<InstallStep>(wParam)));
      return 0;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) CloseIfDone();
      return 0;
    case WM_CLOSE:
      CloseIfDone();
      return 0;
    case WM_TIMER:
      if (wParam == kCloseTimer) CloseIfDone();
      return 0;
    case WM_NCDESTROY: {
      HWND window = window_;
      ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      window_ = nullptr;
      return ::DefWindowProcW(window, message, wParam, lParam);
    }
    default:
      return ::DefWindowProcW(window_, message, wParam, lParam);
  }
}

}  // namespace n5::installer
