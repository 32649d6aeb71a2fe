/*
 * Push buttons are system BUTTON windows whose child ids come from a wrapping counter. A
 * BN_CLICKED notification becomes Click, which passes any modal result to the parent form before
 * the ordinary click handling.
 */
#include "gui/Button.h"

#include "gui/Form.h"

namespace n5::gui {
namespace {

// Child window ids: above IDOK..IDHELP, so that the dialog keys' own commands
// (IDOK, IDCANCEL) never name a button by accident.
UINT NextButtonId() {
  static UINT next = 99;
  // The ids run 100, 101, and so on up to 0x7FFF, then start again at 100, so the first button
  // gets 100.
  next = next >= 0x7FFF ? 100 : next + 1;
  return next;
}

}  // namespace

ButtonControl::ButtonControl(Component* owner) : WinControl(owner) { SetTabStop(true); }

Button::Button(Component* owner) : ButtonControl(owner), id_(NextButtonId()) { SetBounds(0, 0, 75, 25); }

void Button::SetDefault(bool isDefault) {
  default_ = isDefault;
  // Without a window only the flag is kept; FillCreateParams applies it when the window is made.
  if (!HandleAllocated()) return;
  ::SendMessageW(Handle(), BM_SETSTYLE, isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
}

void Button::FillCreateParams(CreateParams& params) {
  WinControl::FillCreateParams(params);
  params.ClassName = L"BUTTON";
  params.SystemClass = true;
  params.Style &= ~static_cast<DWORD>(WS_CLIPCHILDREN);
  params.Style |= default_ ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
  params.Id = id_;
}

void Button::CommandNotify(WORD code) {
  if (code == BN_CLICKED) Click();
}

void Button::Click() {
  if (modalResult_ != kMrNone) {
    if (Form* form = ParentForm()) form->SetModalResult(modalResult_);
  }
  WinControl::Click();
}

void Button::Press() {
  if (Visible() && Enabled()) Click();
}

}  // namespace n5::gui
