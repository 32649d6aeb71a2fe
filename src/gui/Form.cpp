/*
 * Implements the top-level form. StylesFor turns BorderStyle and BorderIcons into window styles,
 * used both for creation and for frame-size arithmetic, so the client size can be kept when the
 * border changes. The window is made once, by HandleNeeded. ShowModal runs its own message loop
 * until a modal result is set. Activation messages save and restore the focused child.
 * Dialog-manager messages are mapped onto the form's buttons.
 */
#include "gui/Form.h"

#include "core/Errors.h"
#include "gui/Application.h"
#include "gui/Button.h"
#include "gui/Dispatch.h"
#include "gui/TaskWindows.h"

#include <algorithm>
#include <vector>

namespace n5::gui {
namespace {

// State bits owned by the window; ApplyStyles carries them over so restyling does not show, enable
// or restore the window.
constexpr DWORD kStateStyles = WS_VISIBLE | WS_DISABLED | WS_MINIMIZE | WS_MAXIMIZE;
// Every extended bit StylesFor can set, cleared before the new ones are added so leaving Dialog
// drops them.
constexpr DWORD kBorderExStyles = WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE;

struct FrameStyles {
  DWORD Style;
  DWORD ExStyle;
};

// None returns early, since a popup has no caption and so no icons. Dialog keeps the system menu
// but never gets minimise or maximise boxes. Sizeable with all icons gives caption, thick frame,
// system menu and both boxes plus the clip flags.
FrameStyles StylesFor(BorderStyle border, BorderIcons icons) {
  FrameStyles styles{WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0};
  switch (border) {
    case BorderStyle::None:
      styles.Style |= WS_POPUP;
      return styles;
    case BorderStyle::Single:
      styles.Style |= WS_CAPTION;
      break;
    case BorderStyle::Sizeable:
      styles.Style |= WS_CAPTION | WS_THICKFRAME;
      break;
    case BorderStyle::Dialog:
      styles.Style |= WS_CAPTION;
      styles.ExStyle |= WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE;
      break;
  }
  if (icons.SystemMenu) styles.Style |= WS_SYSMENU;
  if (border != BorderStyle::Dialog) {
    if (icons.Minimize) styles.Style |= WS_MINIMIZEBOX;
    if (icons.Maximize) styles.Style |= WS_MAXIMIZEBOX;
  }
  return styles;
}

}  // namespace

// A negative GetKeyState value (high bit set) means the key was down when the current message was
// posted.
ShiftState ShiftState::Current() {
  return {
      .Shift = ::GetKeyState(VK_SHIFT) < 0, .Alt = ::GetKeyState(VK_MENU) < 0, .Ctrl = ::GetKeyState(VK_CONTROL) < 0};
}

// Hides through Control::SetVisible so Form::SetVisible cannot make a window. The constructor uses
// Instance, while the destructor tolerates Current being null.
Form::Form(std::wstring windowClassName) : WinControl(nullptr), className_(std::move(windowClassName)) {
  Application& app = Application::Instance();
  SetColor(gui::Color::BtnFace());
  SetParentFont(false);
  Control::SetVisible(false);
  StoreBounds(CW_USEDEFAULT, CW_USEDEFAULT, 320, 240);
  app.AddForm(this);
}

Form::~Form() {
  // Set first so HandleNeeded refuses to make a window during teardown.
  destroying_ = true;
  // The controls go first: they still talk to this form's window as they leave.
  DestroyComponents();
  if (Application* app = Application::Current()) app->RemoveForm(this);
  DestroyHandle();
}

void Form::FillCreateParams(CreateParams& params) {
  const FrameStyles styles = StylesFor(borderStyle_, borderIcons_);
  params.ClassName = className_;
  params.Style = styles.Style | (Enabled() ? 0 : WS_DISABLED);
  params.ExStyle = styles.ExStyle;
  // Both coordinates must be set to be used; with only one set, HandleNeeded moves the window
  // afterwards.
  const bool placed = Left() != CW_USEDEFAULT && Top() != CW_USEDEFAULT;
  params.X = placed ? Left() : CW_USEDEFAULT;
  params.Y = placed ? Top() : CW_USEDEFAULT;
  params.Width = Width();
  params.Height = Height();
  // Owned by the application window, not parented, so the form stays top-level.
  params.Parent = Application::Instance().Handle();  // the owner
}

void Form::HandleNeeded() {
  // Made once: a form whose window went is not brought back behind its back.
  if (destroying_ || windowMade_) return;
  // Read before creation, because afterwards Left and Top give the system's placement. Left 100
  // with Top unset: the system places it at, say, (50, 80), then SetBounds moves it to (100, 80).
  const int left = Left(), top = Top();
  CreateHandle();
  windowMade_ = true;
  // Only one of Left and Top set: the other stays where the system put the window.
  if ((left == CW_USEDEFAULT) != (top == CW_USEDEFAULT))
    SetBounds(left == CW_USEDEFAULT ? Left() : left, top == CW_USEDEFAULT ? Top() : top, Width(), Height());
}

// Expanding an empty rectangle makes its size the total the frame adds; FALSE means no menu bar is
// counted.
SIZE Form::FrameSize() const {
  const FrameStyles styles = StylesFor(borderStyle_, borderIcons_);
  RECT frame{};
  ::AdjustWindowRectEx(&frame, styles.Style, FALSE, styles.ExStyle);
  return {frame.right - frame.left, frame.bottom - frame.top};
}

// Without a window, the client area is the stored size minus the frame, clamped at zero.
RECT Form::ClientRect() const {
  if (HandleAllocated()) return WinControl::ClientRect();
  const SIZE frame = FrameSize();
  return {0, 0, std::max<LONG>(Width() - frame.cx, 0), std::max<LONG>(Height() - frame.cy, 0)};
}

void Form::UpdateBoundsFromWindow() {
  // A minimised window's bounds are those of the icon, so the normal-position rectangle is stored
  // instead.
  if (!HandleAllocated() || !::IsIconic(Handle())) {
    WinControl::UpdateBoundsFromWindow();
    return;
  }
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  if (!::GetWindowPlacement(Handle(), &placement)) return;
  const RECT& normal = placement.rcNormalPosition;
  StoreBounds(normal.left, normal.top, normal.right - normal.left, normal.bottom - normal.top);
}

int Form::ClientWidth() const { return ClientRect().right; }

int Form::ClientHeight() const { return ClientRect().bottom; }

// Client width 400 with a 16-pixel frame gives a window width of 416.
void Form::SetClientWidth(int width) { SetWidth(width + FrameSize().cx); }

void Form::SetClientHeight(int height) { SetHeight(height + FrameSize().cy); }

void Form::SetBorderStyle(gui::BorderStyle style) {
  if (style == borderStyle_) return;
  // Taken with the old frame, before the style changes, so ApplyStyles can keep this client size.
  const RECT client = ClientRect();
  borderStyle_ = style;
  ApplyStyles(client);
}

void Form::SetBorderIcons(gui::BorderIcons icons) {
  if (icons == borderIcons_) return;
  const RECT client = ClientRect();
  borderIcons_ = icons;
  ApplyStyles(client);
}

void Form::ApplyStyles(const RECT& client) {
  // The client area keeps its size; the frame grows or shrinks around it.
  if (HandleAllocated()) {
    const FrameStyles styles = StylesFor(borderStyle_, borderIcons_);
    const auto oldStyle = static_cast<DWORD>(::GetWindowLongPtrW(Handle(), GWL_STYLE));
    const auto oldExStyle = static_cast<DWORD>(::GetWindowLongPtrW(Handle(), GWL_EXSTYLE));
    ::SetWindowLongPtrW(Handle(), GWL_STYLE, styles.Style | (oldStyle & kStateStyles));
    ::SetWindowLongPtrW(Handle(), GWL_EXSTYLE, (oldExStyle & ~kBorderExStyles) | styles.ExStyle);
    ::SetWindowPos(Handle(), nullptr, 0, 0, 0, 0,
                   SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // Sized through the new FrameSize; without a window only the stored bounds change.
  SetClientWidth(client.right - client.left);
  SetClientHeight(client.bottom - client.top);
}

void Form::DoCreate() {
  if (!OnCreate) return;
  // The copy keeps the handler alive if it reassigns OnCreate. Dispatch reports any exception, so
  // the form still opens.
  const NotifyEvent handler = OnCreate;
  Dispatch([&] { handler(*this); });
}

void Form::SetVisible(bool visible) {
  if (visible == Visible()) return;
  // The window is made while the visible flag is still false.
  if (visible) HandleNeeded();
  Control::SetVisible(visible);
  if (!HandleAllocated()) return;
  if (visible) {
    // Centred before ShowWindow, so the form appears already in place.
    if (position_ == FormPosition::ScreenCenter) CentreOnScreen();
    Application& app = Application::Instance();
    if (app.MainForm() == this) app.ShowApplicationWindow();
    ::ShowWindow(Handle(), SW_SHOW);
    // Showing usually puts the form on top already; moving it there again costs a trip to the window system.
    if (::GetTopWindow(nullptr) != Handle()) ::BringWindowToTop(Handle());
  } else {
    ::ShowWindow(Handle(), SW_HIDE);
  }
  // Sent once for each real change, in both directions.
  Perform(kCmShowingChanged);
}

void Form::CentreOnScreen() {
  const gui::Screen& screen = Application::Instance().Screen();
  // Integer halves of the primary screen: a 416-wide form on a 1920-wide screen gets left 752.
  SetBounds((screen.Width() - Width()) / 2, (screen.Height() - Height()) / 2, Width(), Height());
}

int Form::ShowModal() {
  // Refused for a visible, disabled or already modal form.
  if (Visible() || !Enabled() || modal_) throw Exception(L"Cannot make a visible window modal");
  Application& app = Application::Instance();
  // Any mouse capture is cancelled so a drag elsewhere cannot keep the input.
  if (HWND capture = ::GetCapture()) ::SendMessageW(capture, WM_CANCELMODE, 0, 0);
  ::ReleaseCapture();
  const HWND activeBefore = ::GetActiveWindow();
  modal_ = true;
  modalResult_ = kMrNone;
  {
    // Destroyed in reverse order, so endModal clears modal_ before the other windows are enabled
    // again. It does so also when HandleMessage throws.
    const DisabledTaskWindows disabled(Handle());
    struct EndModal {
      Form& form;
      ~EndModal() { form.modal_ = false; }
    } endModal{*this};
    Show();
    // Ends when a button, SetModalResult or Close sets a result; termination forces kMrCancel so
    // the loop cannot outlive the application.
    while (modalResult_ == kMrNone) {
      app.HandleMessage();
      if (app.Terminated() && modalResult_ == kMrNone) modalResult_ = kMrCancel;
    }
  }
  // The other windows are enabled again before this one hides, so that Windows
  // hands the activation back to them rather than to another program.
  Hide();
  // Activation goes back only to a window that still exists.
  if (activeBefore && ::IsWindow(activeBefore)) ::SetActiveWindow(activeBefore);
  return modalResult_;
}

void Form::Close() {
  // A modal form only sets the result; ShowModal's loop ends and hides it.
  if (modal_) {
    modalResult_ = kMrCancel;
    return;
  }
  Application* app = Application::Current();
  if (app && app->MainForm() == this) {
    app->Terminate();
    return;
  }
  Hide();
}

WinControl* Form::ActiveControl() const {
  // Kept as a handle, so a destroyed control reads as null.
  if (!activeControl_ || !::IsWindow(activeControl_)) return nullptr;
  return FromHandle(activeControl_);
}

void Form::SetActiveControl(WinControl* control) {
  activeControl_ = control ? control->Handle() : nullptr;
  // An explicit choice overrides the focus saved at deactivation.
  savedFocus_ = nullptr;
  // Focus moves now only if this form is active; otherwise RestoreFocus applies the choice on
  // activation.
  if (control && HandleAllocated() && ::GetActiveWindow() == Handle()) control->SetFocus();
}

Button* Form::FindButton(const std::function<bool(const Button&)>& match) {
  // Breadth-first over windowed controls. Windowless children are tested as buttons but not
  // descended into, and the first match in that order wins.
  std::vector<WinControl*> work{this};
  for (std::size_t i = 0; i < work.size(); ++i) {
    for (Control* child : work[i]->Controls()) {
      if (auto* button = dynamic_cast<Button*>(child); button && match(*button)) return button;
      if (auto* windowed = dynamic_cast<WinControl*>(child)) work.push_back(windowed);
    }
  }
  return nullptr;
}

Button* Form::DefaultButton() {
  return FindButton([](const Button& b) { return b.Default() && b.Visible() && b.Enabled(); });
}

Button* Form::CancelButton() {
  return FindButton([](const Button& b) { return b.Cancel() && b.Visible() && b.Enabled(); });
}

// Reports the command as handled even when no button matches.
bool Form::DialogCommand(WORD id) {
  Button* button = nullptr;
  if (id == IDCANCEL)
    button = CancelButton();
  else if (id == IDOK)
    button = DefaultButton();
  else
    button = FindButton([id](const Button& b) { return b.Id() == id; });
  if (button) button->Press();
  return true;
}

void Form::KeyDown(WORD& key, ShiftState shift, bool aimedAtForm) {
  // Keys aimed at controls reach OnKeyDown only with KeyPreview; the copy survives the handler
  // reassigning OnKeyDown.
  if (!OnKeyDown || !(keyPreview_ || aimedAtForm)) return;
  const KeyEvent handler = OnKeyDown;
  handler(*this, key, shift);
}

void Form::RestoreFocus() {
  // A candidate must still exist, lie inside this form, and be visible and enabled.
  const auto usable = [this](HWND window) {
    return window && ::IsWindow(window) && ::IsChild(Handle(), window) && ::IsWindowVisible(window) &&
           ::IsWindowEnabled(window);
  };
  // Tries the focus saved at deactivation, then ActiveControl, then the first tab stop, and falls
  // back to the form itself.
  HWND target = savedFocus_;
  if (!usable(target)) target = activeControl_;
  if (!usable(target)) target = ::GetNextDlgTabItem(Handle(), nullptr, FALSE);
  ::SetFocus(usable(target) ? target : Handle());
}

void Form::WndProc(Message& message) {
  switch (message.Msg) {
    case WM_CLOSE:
      Close();
      return;
    case WM_ACTIVATE:
      // On deactivation the focused child is remembered for RestoreFocus.
      if (LOWORD(message.WParam) == WA_INACTIVE) {
        const HWND focus = ::GetFocus();
        if (focus && ::IsChild(Handle(), focus)) savedFocus_ = focus;
        break;
      }
      if (Application* app = Application::Current()) app->screen_.SetActiveForm(this);
      // Returning after RestoreFocus keeps the base procedure from moving the focus again; a
      // minimised form gets default handling.
      if (HIWORD(message.WParam) == 0) {  // not minimised
        RestoreFocus();
        return;
      }
      break;
    case WM_ACTIVATEAPP:
      if (Application* app = Application::Current()) app->SetActive(message.WParam != FALSE);
      break;
    case DM_GETDEFID: {
      // Enter presses the button that has the focus, else the default button.
      auto* focused = dynamic_cast<Button*>(FromHandle(::GetFocus()));
      // A focused button counts only if it belongs to this form. DC_HASDEFID tells the dialog
      // manager that the low word is a control id.
      Button* target = focused && focused->ParentForm() == this ? focused : DefaultButton();
      message.Result = target ? MAKELRESULT(target->Id(), DC_HASDEFID) : 0;
      return;
    }
    case WM_NEXTDLGCTL: {
      HWND target = nullptr;
      // A nonzero low word of LParam means WParam is the window to focus; otherwise a nonzero
      // WParam means move backwards.
      if (LOWORD(message.LParam)) {
        target = reinterpret_cast<HWND>(message.WParam);
      } else {
        HWND focus = ::GetFocus();
        // Focus outside the form counts as none, so the search starts at the form's first or last
        // tab stop.
        if (focus && !::IsChild(Handle(), focus)) focus = nullptr;
        target = ::GetNextDlgTabItem(Handle(), focus, message.WParam != 0);
      }
      if (target) ::SetFocus(target);
      return;
    }
    default:
      break;
  }
  WinControl::WndProc(message);
}

}  // namespace n5::gui
