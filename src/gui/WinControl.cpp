/*
 * Gives each control a window of its own, made on first use, and routes its messages into
 * WindowProc. WindowThunk finds the control through a window property, or through `creating` for
 * the first messages of an own-class window, and drops the handle after WM_NCDESTROY. WndProc
 * tries a per-message handler first, then the built-in cases, then DefaultHandler, which calls the
 * previous procedure of a subclassed system window or DefWindowProcW. CreateHandle fills
 * CreateParams, makes the window, then the windowed children's in tab order, and finally fixes
 * z-order and realigns.
 */
#include "gui/WinControl.h"

#include "core/Errors.h"
#include "gui/AlignLayout.h"
#include "gui/Dispatch.h"

#include <algorithm>
#include <set>

namespace n5::gui {
namespace {

// FromHandle reads this property to get back the control that owns a window.
constexpr wchar_t kControlProperty[] = L"N5.Control";

// The control whose window CreateWindowExW is making: its first message
// arrives before CreateWindowExW returns the handle.
WinControl* creating = nullptr;

// Registers each class name only once per process; ERROR_CLASS_ALREADY_EXISTS is taken as success,
// since the class is then there to use.
void RegisterOwnClass(const std::wstring& name, WNDPROC procedure) {
  static std::set<std::wstring> registered;
  if (registered.contains(name)) return;
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = procedure;
  windowClass.hInstance = ::GetModuleHandleW(nullptr);
  windowClass.hIcon = ::LoadIconW(windowClass.hInstance, L"MAINICON");  // the program's icon, when it has one
  windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  windowClass.lpszClassName = name.c_str();
  if (!::RegisterClassExW(&windowClass) && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
    throw Exception(L"Error creating window class " + name);
  registered.insert(name);
}

// Mouse coordinates are signed 16-bit values, so the casts to short keep points left of or above
// the window negative: a low word of 0xFFFF becomes -1.
POINT PointOf(LPARAM lParam) { return {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))}; }

}  // namespace

WinControl::WinControl(Component* owner) : Control(owner) {}

// destroying_ goes first so that HandleNeeded makes no window during teardown. Children lose their
// parent pointer before the list is cleared, and the window goes last.
WinControl::~WinControl() {
  destroying_ = true;
  DestroyComponents();
  for (Control* child : children_.All()) child->parent_ = nullptr;
  children_.Clear();
  DestroyHandle();
}

HWND WinControl::Handle() const {
  // Logically const: asking for the window is what makes it.
  if (!handle_) const_cast<WinControl*>(this)->HandleNeeded();
  return handle_.Get();
}

// Does nothing for a control with no parent, or whose parent already has a window.
void WinControl::HandleNeeded() {
  if (destroying_ || !Parent() || Parent()->HandleAllocated()) return;
  // The parent's window comes with those of its windowed children, this one among them.
  Parent()->HandleNeeded();
}

// Only windows of this thread are looked up, so a property read from another thread's or process's
// window is never taken for a control.
WinControl* WinControl::FromHandle(HWND window) noexcept {
  if (!window || ::GetWindowThreadProcessId(window, nullptr) != ::GetCurrentThreadId()) return nullptr;
  return static_cast<WinControl*>(::GetPropW(window, kControlProperty));
}

// An own-class window sends messages from inside CreateWindowExW, before CreateHandle has the
// handle; the first of them claims `creating` and attaches it. std::exchange clears it, so no
// other window can claim the same control.
LRESULT CALLBACK WinControl::WindowThunk(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  WinControl* control = FromHandle(window);
  if (!control && creating) {
    control = std::exchange(creating, nullptr);
    control->Attach(window);
  }
  if (!control) return ::DefWindowProcW(window, msg, wParam, lParam);
  Message message{msg, wParam, lParam, 0};
  Dispatch([&] { control->WindowProc(message); });
  // WM_NCDESTROY is a window's last message, so after it the handle is let go instead of being
  // destroyed a second time.
  if (msg == WM_NCDESTROY) control->WindowGone();
  return message.Result;
}

void WinControl::Attach(HWND window) {
  handle_ = win::UniqueWindow(window);
  ::SetPropW(window, kControlProperty, this);
}

// Removing the property and the subclass makes later messages for this window bypass the control.
void WinControl::Detach() noexcept {
  if (!handle_) return;
  ::RemovePropW(handle_.Get(), kControlProperty);
  subclass_.Remove();
}

void WinControl::WindowGone() noexcept {
  Detach();
  handle_.Release();
}

// Overrides start from these values. Parent()->Handle() may make the parent's window first.
void WinControl::FillCreateParams(CreateParams& params) {
  params.ClassName = L"N5WinControl";
  params.Style = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
  if (Visible()) params.Style |= WS_VISIBLE;
  if (!Enabled()) params.Style |= WS_DISABLED;
  if (tabStop_) params.Style |= WS_TABSTOP;
  params.X = Left();
  params.Y = Top();
  params.Width = Width();
  params.Height = Height();
  params.Parent = Parent() ? Parent()->Handle() : nullptr;
}

void WinControl::CreateHandle() {
  if (HandleAllocated()) return;
  CreateParams params;
  FillCreateParams(params);
  // Own classes get WindowThunk as their class procedure; system classes keep theirs until they
  // are subclassed after creation.
  if (!params.SystemClass) {
    RegisterOwnClass(params.ClassName, WindowThunk);
    creating = this;
  }
  HWND window = ::CreateWindowExW(params.ExStyle, params.ClassName.c_str(), Caption().c_str(), params.Style, params.X,
                                  params.Y, params.Width, params.Height, params.Parent,
                                  reinterpret_cast<HMENU>(static_cast<UINT_PTR>(params.Id)),
                                  ::GetModuleHandleW(nullptr), nullptr);
  // Cleared even if no message claimed it, so a later window cannot be attached to this control.
  creating = nullptr;
  if (!window) throw Exception(L"Error creating window");
  // Messages sent while a system-class window is being created reach only the system procedure.
  if (params.SystemClass) {
    Attach(window);
    subclass_.Install(window, &WindowThunk);
  }
  ::SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(Font().Handle()), FALSE);
  // Reads the bounds back, because Windows may have adjusted the position or size it was given.
  UpdateBoundsFromWindow();
  // In tab order: a new child window goes below its siblings, so they come out in z-order.
  for (WinControl* child : children_.TabList()) child->CreateHandle();
  UpdateZOrder();
  Realign();
}

// Detaching first means the messages sent while the window is destroyed find no control.
void WinControl::DestroyHandle() noexcept {
  if (!handle_) return;
  // Messages sent while the window goes must not reach a half-destroyed object.
  Detach();
  handle_.Reset();
}

// GetWindowRect gives screen coordinates; a child's are mapped to its parent's client area. For
// example, a screen left of 300 over a parent client origin at 250 is stored as 50.
void WinControl::UpdateBoundsFromWindow() {
  if (!handle_) return;
  RECT rect{};
  ::GetWindowRect(handle_.Get(), &rect);
  if (::GetWindowLongPtrW(handle_.Get(), GWL_STYLE) & WS_CHILD)
    ::MapWindowPoints(HWND_DESKTOP, ::GetParent(handle_.Get()), reinterpret_cast<POINT*>(&rect), 2);
  StoreBounds(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

void WinControl::InsertControl(Control* control) { children_.Add(control); }

// Forget clears a pending press, so no click reaches a child that has left.
void WinControl::RemoveControl(Control* control) noexcept {
  children_.Remove(control);
  windowless_.Forget(control);
}

int WinControl::TabOrder() const { return Parent() ? Parent()->children_.TabOrderOf(this) : -1; }

// The parent's z-order is rebuilt, so the window order follows the new tab order.
void WinControl::SetTabOrder(int order) {
  if (!Parent()) return;
  Parent()->children_.SetTabOrder(this, order);
  Parent()->UpdateZOrder();
}

void WinControl::UpdateZOrder() { children_.UpdateZOrder(handle_.Get()); }

// Stored for FillCreateParams; a window that already exists gets its style changed in place.
void WinControl::SetTabStop(bool tabStop) {
  tabStop_ = tabStop;
  if (!handle_) return;
  LONG_PTR style = ::GetWindowLongPtrW(handle_.Get(), GWL_STYLE);
  style = tabStop ? (style | WS_TABSTOP) : (style & ~static_cast<LONG_PTR>(WS_TABSTOP));
  ::SetWindowLongPtrW(handle_.Get(), GWL_STYLE, style);
}

bool WinControl::Focused() const { return handle_ && ::GetFocus() == handle_.Get(); }

void WinControl::SetFocus() {
  if (handle_) ::SetFocus(handle_.Get());
}

// An empty handler removes the entry, giving the message back to the built-in handling.
void WinControl::SetMessageHandler(UINT message, MessageHandler handler) {
  if (handler)
    messageHandlers_[message] = std::move(handler);
  else
    messageHandlers_.erase(message);
}

// Without a window, only the stored bounds change. With one, negative sizes are clamped to 0, the
// result is read back from the window, and an aligned control makes its parent lay out its
// siblings again.
void WinControl::SetBounds(int left, int top, int width, int height) {
  if (!handle_) {
    const bool resized = width != Width() || height != Height();
    Control::SetBounds(left, top, width, height);
    // Without a window no WM_SIZE comes to lay the aligned children out.
    if (resized) Realign();
    return;
  }
  ::SetWindowPos(handle_.Get(), nullptr, left, top, std::max(width, 0), std::max(height, 0),
                 SWP_NOZORDER | SWP_NOACTIVATE);
  UpdateBoundsFromWindow();
  if (Align() != gui::Align::None && Parent()) Parent()->Realign();
}

void WinControl::Invalidate() {
  if (handle_) ::InvalidateRect(handle_.Get(), nullptr, TRUE);
}

// Without a window, this is the bounds moved to the origin; a 100 by 50 control gives {0, 0, 100,
// 50}.
RECT WinControl::ClientRect() const {
  RECT rect{0, 0, Width(), Height()};
  if (handle_) ::GetClientRect(handle_.Get(), &rect);
  return rect;
}

// A child moved by AlignControls calls Parent()->Realign() from its SetBounds, and this flag makes
// that nested call return at once.
void WinControl::Realign() {
  if (aligning_) return;
  aligning_ = true;
  AlignControls(children_.All(), ClientRect());
  aligning_ = false;
}

// The TRUE redraws the window with the new font; children that follow their parent's font take it
// over.
void WinControl::FontChanged() {
  if (handle_) ::SendMessageW(handle_.Get(), WM_SETFONT, reinterpret_cast<WPARAM>(Font().Handle()), TRUE);
  for (Control* child : children_.All()) child->SyncParentFont();
  Invalidate();
}

void WinControl::CaptionChanged() {
  if (handle_) ::SetWindowTextW(handle_.Get(), Caption().c_str());
}

// Only children whose color follows the parent's are told of the change.
void WinControl::ColorChanged() {
  Invalidate();
  for (Control* child : children_.All()) {
    if (child->ParentColor()) child->ColorChanged();
  }
}

// SW_SHOWNA shows the window without activating it.
void WinControl::VisibleChanged() {
  if (handle_) ::ShowWindow(handle_.Get(), Visible() ? SW_SHOWNA : SW_HIDE);
  if (Align() != gui::Align::None && Parent()) Parent()->Realign();
}

void WinControl::EnabledChanged() {
  if (handle_) ::EnableWindow(handle_.Get(), Enabled());
}

// Losing the parent destroys the window. A parent with no window yet leaves this one to be made
// later, along with the parent's. An existing window moves to the new parent.
void WinControl::ParentChanged() {
  if (!Parent()) {
    DestroyHandle();
    return;
  }
  if (!Parent()->HandleAllocated()) return;
  if (handle_)
    ::SetParent(handle_.Get(), Parent()->Handle());
  else
    CreateHandle();
  Parent()->UpdateZOrder();
}

// System colors use the system's shared brush. Any other color gets a cached brush, owned here and
// remade only when the color differs from the one it was made for.
HBRUSH WinControl::BackgroundBrush() {
  const gui::Color color = Color();
  if (color.IsSystem()) return ::GetSysColorBrush(color.SystemIndex());
  if (!brush_ || !(brushColor_ == color)) {
    brush_.Reset(::CreateSolidBrush(color.ToColorRef()));
    brushColor_ = color;
  }
  return brush_.Get();
}

void WinControl::EraseBackground(HDC dc) {
  const RECT client = ClientRect();
  ::FillRect(dc, &client, BackgroundBrush());
}

// Only the windowless children are drawn here; a windowed child paints its own window.
void WinControl::PaintWindow() {
  const win::PaintDC paint(handle_.Get());
  windowless_.Paint(paint.Get(), paint.Area());
}

// A child window's WM_COMMAND carries its handle in lParam and is passed back to that control as
// kCnCommand. A zero lParam comes from no child, and only the command id is passed to
// DialogCommand.
bool WinControl::Command(Message& message) {
  if (const auto child = reinterpret_cast<HWND>(message.LParam)) {
    WinControl* control = FromHandle(child);
    if (!control || control == this) return false;
    control->Perform(kCnCommand, message.WParam, message.LParam);
    return true;
  }
  return DialogCommand(LOWORD(message.WParam));
}

// Acts only on this window's client area. A windowless child under the mouse supplies the cursor,
// and returning false for Default leaves the class cursor to DefaultHandler.
bool WinControl::SetCursorFor(const Message& message) {
  if (reinterpret_cast<HWND>(message.WParam) != handle_.Get() || LOWORD(message.LParam) != HTCLIENT) return false;
  POINT point{};
  ::GetCursorPos(&point);
  ::ScreenToClient(handle_.Get(), &point);
  gui::Cursor cursor = Cursor();
  if (const Control* child = windowless_.At(point)) cursor = child->Cursor();
  if (cursor == gui::Cursor::Default) return false;
  ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
  return true;
}

void WinControl::WndProc(Message& message) {
  if (const auto handler = messageHandlers_.find(message.Msg); handler != messageHandlers_.end()) {
    // A copy of the handler is called, so it stays valid even if the handler replaces or removes
    // its own entry.
    const MessageHandler handle = handler->second;
    handle(message);
    return;
  }
  // A subclassed system window erases and paints itself, so the painting cases below run only for
  // own-class windows.
  const bool ownClass = !subclass_.Installed();
  switch (message.Msg) {
    case WM_ERASEBKGND:
      if (!ownClass) break;
      EraseBackground(reinterpret_cast<HDC>(message.WParam));
      // A nonzero result tells Windows the background is erased.
      message.Result = 1;
      return;
    case WM_PRINTCLIENT:
      if (!ownClass) break;
      EraseBackground(reinterpret_cast<HDC>(message.WParam));
      windowless_.Paint(reinterpret_cast<HDC>(message.WParam), ClientRect());
      return;
    case WM_PAINT:
      if (!ownClass) break;
      PaintWindow();
      return;
    case WM_COMMAND:
      if (Command(message)) return;
      break;
    case WM_CTLCOLORBTN:
    // A child button or static asks its parent for colors, and gets the parent's background color
    // and brush.
    case WM_CTLCOLORSTATIC:
      ::SetBkColor(reinterpret_cast<HDC>(message.WParam), Color().ToColorRef());
      message.Result = reinterpret_cast<LRESULT>(BackgroundBrush());
      return;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
      // Click tracking for windowless children; the message still goes on to the default handling.
      windowless_.MouseButton(message.Msg, PointOf(message.LParam));
      break;
    case WM_SETCURSOR:
      if (SetCursorFor(message)) {
        message.Result = TRUE;
        return;
      }
      break;
    case WM_WINDOWPOSCHANGED: {
      const int width = Width();
      const int height = Height();
      UpdateBoundsFromWindow();
      // Children are laid out again only when the size changed, not when the window only moved.
      if (width != Width() || height != Height()) Realign();
      break;
    }
    case kCnCommand:
      // The high word of wParam is the notification code of the reflected WM_COMMAND.
      CommandNotify(HIWORD(message.WParam));
      return;
    default:
      break;
  }
  DefaultHandler(message);
}

void WinControl::DefaultHandler(Message& message) {
  // A message can arrive after the handle is let go; then nothing is forwarded and Result stays as
  // it is.
  if (!handle_) return;
  message.Result = subclass_.Installed() ? subclass_.CallPrevious(message.Msg, message.WParam, message.LParam)
                                         : ::DefWindowProcW(handle_.Get(), message.Msg, message.WParam, message.LParam);
}

}  // namespace n5::gui
