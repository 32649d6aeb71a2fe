/*
 * Keeps a control's bounds and state, and turns each change into repaint requests on the parent's
 * window, realigning the parent for aligned controls. The font follows the parent by copying the
 * parent's font into its own object; the colour does so by reading the parent's colour on each
 * call. Messages reach WndProc only after passing through the newest hook.
 */
#include "gui/Control.h"

#include "core/Errors.h"
#include "gui/Application.h"
#include "gui/Form.h"
#include "gui/WinControl.h"
#include "gui/WindowProcHook.h"

#include <algorithm>

namespace n5::gui {

Control::Control(Component* owner) : Component(owner) {
  // Every change of the font object goes through OnFontChange, whether it comes from user code or
  // from SyncParentFont.
  font_.OnChange = [this] { OnFontChange(); };
}

Control::~Control() {
  // Hooks that outlive the control see a null control, and then the parent drops the control from
  // its children.
  destroying_ = true;
  for (WindowProcHook* hook : hooks_) hook->control_ = nullptr;
  hooks_.clear();
  if (parent_) parent_->RemoveControl(this);
}

void Control::SetBounds(int left, int top, int width, int height) {
  if (left == left_ && top == top_ && width == width_ && height == height_) return;
  // The old area is invalidated before the new bounds are stored and the new area after, so both
  // get repainted; moving from left 0 to left 10 repaints both rectangles.
  Invalidate();
  StoreBounds(left, top, width, height);
  Invalidate();
  if (align_ != gui::Align::None && parent_) parent_->Realign();
}

void Control::StoreBounds(int left, int top, int width, int height) noexcept {
  left_ = left;
  top_ = top;
  // Negative sizes are stored as zero: SetWidth(-5) leaves a width of 0, so BoundsRect never has
  // right less than left.
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
}

void Control::SetVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  VisibleChanged();
}

void Control::VisibleChanged() {
  // A control without a window leaves its area to the parent to repaint.
  if (parent_ && parent_->HandleAllocated()) {
    const RECT bounds = BoundsRect();
    ::InvalidateRect(parent_->Handle(), &bounds, TRUE);
  }
}

void Control::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  EnabledChanged();
}

void Control::SetParent(WinControl* parent) {
  if (parent == parent_) return;
  if (parent == this) throw Exception(L"A control cannot be its own parent");
  Invalidate();
  if (parent_) parent_->RemoveControl(this);
  parent_ = parent;
  if (parent_) parent_->InsertControl(this);
  // A control that follows its parent takes the new parent's font and repaints for its colour.
  SyncParentFont();
  SyncParentColor();
  ParentChanged();
  Invalidate();
  if (align_ != gui::Align::None && parent_) parent_->Realign();
}

Form* Control::ParentForm() {
  Control* control = this;
  while (control->parent_) control = control->parent_;
  return dynamic_cast<Form*>(control);
}

void Control::SetCaption(std::wstring caption) {
  if (caption == caption_) return;
  caption_ = std::move(caption);
  CaptionChanged();
}

void Control::SetParentFont(bool parentFont) {
  if (parentFont == parentFont_) return;
  parentFont_ = parentFont;
  SyncParentFont();
}

void Control::SyncParentFont() {
  if (!parentFont_ || !parent_) return;
  // The flag tells OnFontChange that this assignment is a sync, so ParentFont stays on.
  syncingFont_ = true;
  font_.Assign(parent_->Font());
  syncingFont_ = false;
}

void Control::OnFontChange() {
  if (!syncingFont_) parentFont_ = false;
  FontChanged();
}

gui::Color Control::Color() const {
  if (parentColor_ && parent_) return parent_->Color();
  return color_;
}

void Control::SetColor(gui::Color color) {
  // Returns early only for an unchanged own colour; while the control follows its parent, even the
  // same value turns ParentColor off and repaints.
  if (!parentColor_ && color == color_) return;
  color_ = color;
  parentColor_ = false;
  ColorChanged();
}

void Control::SetParentColor(bool parentColor) {
  if (parentColor == parentColor_) return;
  parentColor_ = parentColor;
  ColorChanged();
}

void Control::SyncParentColor() {
  if (parentColor_) ColorChanged();
}

void Control::SetAlign(gui::Align align) {
  if (align == align_) return;
  align_ = align;
  if (parent_) parent_->Realign();
}

gui::BiDiMode Control::BiDiMode() const {
  // The mode falls back from the control's own, to the parent's, to the application's, and finally
  // to left-to-right when there is no application.
  if (hasBiDiMode_) return biDiMode_;
  if (parent_) return parent_->BiDiMode();
  if (const Application* app = Application::Current()) return app->BiDiMode();
  return gui::BiDiMode::LeftToRight;
}

void Control::SetBiDiMode(gui::BiDiMode mode) {
  hasBiDiMode_ = true;
  biDiMode_ = mode;
  Invalidate();
}

void Control::Click() {
  if (OnClick) OnClick(*this);
}

void Control::WindowProc(Message& message) { CallChain(hooks_.size(), message); }

// hooks counts the hooks still to run. At zero WndProc handles the message; otherwise the newest
// remaining hook, at index hooks - 1, receives it.
void Control::CallChain(std::size_t hooks, Message& message) {
  if (hooks == 0) {
    WndProc(message);
    return;
  }
  // A copy: the hook may be freed while its handler runs.
  const MessageHandler handler = hooks_[hooks - 1]->handler_;
  handler(message);
}

LRESULT Control::Perform(UINT msg, WPARAM wParam, LPARAM lParam) {
  Message message{msg, wParam, lParam, 0};
  WindowProc(message);
  return message.Result;
}

void Control::WndProc(Message& message) { DefaultHandler(message); }

void Control::Invalidate() {
  if (!parent_ || !parent_->HandleAllocated() || !visible_) return;
  const RECT bounds = BoundsRect();
  ::InvalidateRect(parent_->Handle(), &bounds, TRUE);
}

}  // namespace n5::gui
