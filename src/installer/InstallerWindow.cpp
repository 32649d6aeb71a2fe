/*
 * Shows the installer's progress and outcome in a fixed-width window of static text rows over a
 * Close button, all measured in units of the message font's height. Every text change runs Layout
 * again, which hides empty rows and resizes the window to fit what is shown. The window procedure
 * reaches the object through GWLP_USERDATA, set at WM_NCCREATE and cleared before destruction.
 * Closing is refused until ShowOutcome has run; after that the window is destroyed on request.
 */
#include "installer/InstallerWindow.h"

#include "installer/Placement.h"

namespace n5::installer {
namespace {

constexpr wchar_t kClassName[] = L"N5VavedeDriverInstaller";
constexpr wchar_t kTitle[] = L"Bathycorder N5 driver installer";
constexpr UINT_PTR kCloseTimer = 1;
// Client width in font units: with a 16-pixel font the client area is 34 * 16 = 544 pixels wide.
constexpr int kClientWidthUnits = 34;
constexpr int kMargin = 1;  // in units
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
constexpr DWORD kExStyle = WS_EX_CONTROLPARENT;

// Hardware ids hold "&", which a static control would otherwise take for an accelerator.
constexpr DWORD kText = SS_LEFT | SS_NOPREFIX;

// One static row; an ellipsis style keeps it to one line.
struct Row {
  int Id;
  DWORD Style;
  bool Bold;
  int GapAfterQuarters;  // space below, in quarters of a unit
};

// Display order, top to bottom: the id and path rows cut long text with ellipses, while the status
// and detail rows wrap and grow.
constexpr Row kRows[] = {
    {InstallerWindow::kHardwareIdText, kText | SS_ENDELLIPSIS, false, 1},
    {InstallerWindow::kInfPathText, kText | SS_PATHELLIPSIS, false, 4},
    {InstallerWindow::kStatusText, kText, true, 2},
    {InstallerWindow::kDetailText, kText, false, 4},
};

win::UniqueFont MessageFont(bool bold) {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  // Failure gives an empty font, for which FontHeight measures DEFAULT_GUI_FONT.
  if (!::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) return {};
  if (bold) metrics.lfMessageFont.lfWeight = FW_BOLD;
  return win::UniqueFont(::CreateFontIndirectW(&metrics.lfMessageFont));
}

int FontHeight(HFONT font) {
  const win::WindowDC dc(nullptr);
  const win::SelectedObject selected(dc.Get(), font ? static_cast<HGDIOBJ>(font) : ::GetStockObject(DEFAULT_GUI_FONT));
  TEXTMETRICW metrics{};
  ::GetTextMetricsW(dc.Get(), &metrics);
  // A height of zero would collapse every size into nothing, so 16 pixels is assumed.
  return metrics.tmHeight > 0 ? metrics.tmHeight : 16;
}

// The control's whole text, however long.
std::wstring ControlText(HWND control) {
  // The extra character holds the terminator GetWindowTextW writes; the string is then cut to the
  // count it returns.
  std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(control)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(::GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
  return text;
}

ScreenRect WorkAreaNear(std::optional<int> x, std::optional<int> y) {
  RECT area{};
  ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  // Both coordinates pick the work area of the monitor nearest that point; otherwise the primary
  // work area stays.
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
  // A later Create in the same process finds the class registered and reuses it.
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
  // Messages sent while the window goes must not reach a half-destroyed object.
  if (window_) ::SetWindowLongPtrW(window_.Get(), GWLP_USERDATA, 0);
}

bool InstallerWindow::Create(std::optional<int> x, std::optional<int> y) {
  if (!RegisterWindowClass(instance_, &WindowProc)) return false;
  font_ = MessageFont(false);
  boldFont_ = MessageFont(true);
  // Taken before any control is placed, since every position and size is a multiple of it.
  unit_ = FontHeight(font_.Get());

  // The window procedure takes the handle at WM_NCCREATE.
  if (!::CreateWindowExW(kExStyle, kClassName, kTitle, kStyle, 0, 0, 0, 0, nullptr, nullptr, instance_, this))
    return false;
  // Controls start at zero size and are placed only by Layout.
  CreateControls();
  Layout(x, y);
  ::ShowWindow(window_.Get(), SW_SHOWNORMAL);
  ::UpdateWindow(window_.Get());
  return true;
}

void InstallerWindow::CreateControls() {
  for (const Row& row : kRows) {
    HWND control = ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD | row.Style, 0, 0, 0, 0, window_.Get(),
                                     reinterpret_cast<HMENU>(static_cast<INT_PTR>(row.Id)), instance_, nullptr);
    if (control)
      ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(row.Bold ? boldFont_.Get() : font_.Get()), FALSE);
  }
  HWND close =
      ::CreateWindowExW(0, L"BUTTON", L"Close", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 0, 0, 0,
                        window_.Get(), reinterpret_cast<HMENU>(static_cast<INT_PTR>(kCloseButton)), instance_, nullptr);
  if (close) {
    ::SendMessageW(close, WM_SETFONT, reinterpret_cast<WPARAM>(font_.Get()), FALSE);
    ::EnableWindow(close, FALSE);
  }
}

// 0 for no text, which hides the row; one unit for an ellipsis row; otherwise the height DrawTextW
// needs to wrap the text at width in the row's font.
int InstallerWindow::TextHeight(int id, bool bold, bool singleLine, int width) const {
  const std::wstring text = ControlText(::GetDlgItem(window_.Get(), id));
  if (text.empty()) return 0;
  if (singleLine) return unit_;
  const win::WindowDC dc(window_.Get());
  const win::SelectedObject selected(dc.Get(), bold ? boldFont_.Get() : font_.Get());
  RECT bounds{0, 0, width, 0};
  ::DrawTextW(dc.Get(), text.c_str(), static_cast<int>(text.size()), &bounds,
              DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
  return bounds.bottom - bounds.top;
}

// Rows without text take no room, so that the window is as tall as what it says.
void InstallerWindow::Layout(std::optional<int> x, std::optional<int> y) {
  const int u = unit_;
  // Client width less one margin on each side: with u = 16, (34 - 2) * 16 = 512 pixels.
  const int width = (kClientWidthUnits - 2 * kMargin) * u;
  int top = u;
  for (const Row& row : kRows) {
    HWND control = ::GetDlgItem(window_.Get(), row.Id);
    const int height = TextHeight(row.Id, row.Bold, (row.Style & (SS_PATHELLIPSIS | SS_ENDELLIPSIS)) != 0, width);
    ::ShowWindow(control, height > 0 ? SW_SHOWNA : SW_HIDE);
    if (height == 0) continue;
    ::MoveWindow(control, kMargin * u, top, width, height, FALSE);
    // Gaps are in quarter units: with u = 16, a gap of 4 adds 16 pixels and a gap of 1 adds 16 * 1
    // / 4 = 4.
    top += height + u * row.GapAfterQuarters / 4;
  }
  const int buttonWidth = 6 * u;
  // The button sits right-aligned under the last shown row, 6 units wide and 7/4 units tall: 96 by
  // 28 pixels for u = 16.
  const int buttonHeight = u * 7 / 4;
  ::MoveWindow(::GetDlgItem(window_.Get(), kCloseButton), (kClientWidthUnits - kMargin) * u - buttonWidth, top,
               buttonWidth, buttonHeight, FALSE);

  // The client area ends one unit below the button; AdjustWindowRectEx adds the caption and
  // borders of kStyle.
  RECT frame{0, 0, kClientWidthUnits * u, top + buttonHeight + u};
  ::AdjustWindowRectEx(&frame, kStyle, FALSE, kExStyle);
  const int frameWidth = frame.right - frame.left;
  const int frameHeight = frame.bottom - frame.top;
  const ScreenRect place = PlaceWindow(x, y, frameWidth, frameHeight, WorkAreaNear(x, y));
  ::SetWindowPos(window_.Get(), nullptr, place.Left, place.Top, frameWidth, frameHeight, SWP_NOZORDER | SWP_NOACTIVATE);
  ::InvalidateRect(window_.Get(), nullptr, TRUE);
}

// The current top-left goes in as x and y, so a window moved by the user is re-placed from where
// it stands, not from the command line.
void InstallerWindow::Relayout() {
  RECT current{};
  ::GetWindowRect(window_.Get(), &current);
  Layout(current.left, current.top);
}

void InstallerWindow::SetText(int id, const std::wstring& text) { ::SetDlgItemTextW(window_.Get(), id, text.c_str()); }

void InstallerWindow::ShowWhat(const std::wstring& hardwareId, const std::wstring& infPath) {
  SetText(kHardwareIdText, L"Driver for the device " + hardwareId);
  SetText(kInfPathText, L"From " + infPath);
  Relayout();
}

// Ignored once an outcome is shown, so a step message still queued from the worker cannot
// overwrite it.
void InstallerWindow::ShowStep(std::wstring_view text) {
  if (hasOutcome_) return;
  SetText(kStatusText, std::wstring(text));
  Relayout();
}

void InstallerWindow::ShowOutcome(const InstallOutcome& outcome, std::optional<unsigned> closeAfterMs) {
  // Set first: from now on steps are ignored and closing is allowed.
  hasOutcome_ = true;
  SetText(kStatusText, outcome.Headline);
  SetText(kDetailText, outcome.Detail);
  Relayout();
  HWND close = ::GetDlgItem(window_.Get(), kCloseButton);
  ::EnableWindow(close, TRUE);
  ::SetFocus(close);
  // Without a delay the window waits for the user.
  if (closeAfterMs) ::SetTimer(window_.Get(), kCloseTimer, *closeAfterMs, nullptr);
}

void InstallerWindow::CloseIfDone() {
  // The installation cannot be stopped half-way: the window stays until it has ended.
  if (hasOutcome_) window_.Reset();
}

LRESULT CALLBACK InstallerWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Messages before WM_NCCREATE find no object and go to DefWindowProcW.
  if (message == WM_NCCREATE) {
    auto* self = static_cast<InstallerWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    self->window_ = win::UniqueWindow(window);
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<InstallerWindow*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!self) return ::DefWindowProcW(window, message, wParam, lParam);
  try {
    return self->HandleMessage(window, message, wParam, lParam);
  } catch (...) {
    // Nothing may unwind into the system's frames; the message counts as handled.
    return 0;
  }
}

LRESULT InstallerWindow::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case kStepMessage:
      // The step comes as a posted number; any value beyond the last step is ignored.
      if (wParam <= static_cast<WPARAM>(InstallStep::CopyingInf)) ShowStep(StepText(static_cast<InstallStep>(wParam)));
      return 0;
    case WM_COMMAND:
      // IDOK and IDCANCEL close the window, but only after the outcome is shown.
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) CloseIfDone();
      return 0;
    case WM_CLOSE:
      // Refusing WM_CLOSE before an outcome keeps the caption's close button from ending an
      // installation half-way.
      CloseIfDone();
      return 0;
    case WM_TIMER:
      if (wParam == kCloseTimer) CloseIfDone();
      return 0;
    case WM_NCDESTROY:
      // The window is going already: let go of it rather than destroy it again.
      window_.Release();
      ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      return ::DefWindowProcW(window, message, wParam, lParam);
    default:
      return ::DefWindowProcW(window, message, wParam, lParam);
  }
}

}  // namespace n5::installer
