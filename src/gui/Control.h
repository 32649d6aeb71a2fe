#pragma once
// A visible part of a form: bounds in its parent's client area, visibility,
// enabled state, caption, font (its own, or following the parent's), colour,
// cursor and click. Controls without a window of their own (labels, bevels,
// images) are painted by their parent; windowed controls derive from WinControl.
//
// Messages reach a control through WindowProc: first the hooks installed on it
// (newest first, see WindowProcHook), then its WndProc.
#include "gui/Color.h"
#include "gui/Component.h"
#include "gui/Font.h"
#include "gui/Messages.h"

#include <windows.h>

#include <string>
#include <vector>

namespace n5::gui {

class Form;
class WinControl;
class WindowProcHook;

enum class Cursor { Default, HandPoint };
enum class Align { None, Top, Bottom, Client };
enum class BiDiMode { LeftToRight, RightToLeft, RightToLeftNoAlign, RightToLeftReadingOnly };

class Control : public Component {
 public:
  explicit Control(Component* owner);
  ~Control() override;

  int Left() const noexcept { return left_; }
  int Top() const noexcept { return top_; }
  int Width() const noexcept { return width_; }
  int Height() const noexcept { return height_; }
  void SetLeft(int left) { SetBounds(left, top_, width_, height_); }
  void SetTop(int top) { SetBounds(left_, top, width_, height_); }
  void SetWidth(int width) { SetBounds(left_, top_, width, height_); }
  void SetHeight(int height) { SetBounds(left_, top_, width_, height); }
  virtual void SetBounds(int left, int top, int width, int height);
  RECT BoundsRect() const noexcept { return {left_, top_, left_ + width_, top_ + height_}; }

  bool Visible() const noexcept { return visible_; }
  virtual void SetVisible(bool visible);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  bool Enabled() const noexcept { return enabled_; }
  void SetEnabled(bool enabled);

  WinControl* Parent() const noexcept { return parent_; }
  void SetParent(WinControl* parent);
  // The form this control sits on (itself for a form), or nullptr.
  Form* ParentForm();

  const std::wstring& Caption() const noexcept { return caption_; }
  void SetCaption(std::wstring caption);

  gui::Font& Font() noexcept { return font_; }
  const gui::Font& Font() const noexcept { return font_; }
  // True while the control follows its parent's font; changing Font turns it off.
  bool ParentFont() const noexcept { return parentFont_; }
  void SetParentFont(bool parentFont);
  gui::Font* PublishedFont() override { return &font_; }

  // The colour the control paints with: its own, or its parent's while
  // ParentColor is on. SetColor turns ParentColor off.
  gui::Color Color() const;
  void SetColor(gui::Color color);
  bool ParentColor() const noexcept { return parentColor_; }
  void SetParentColor(bool parentColor);

  gui::Cursor Cursor() const noexcept { return cursor_; }
  void SetCursor(gui::Cursor cursor) noexcept { cursor_ = cursor; }
  gui::Align Align() const noexcept { return align_; }
  void SetAlign(gui::Align align);

  // Own mode, or the parent's (the application's for a form) when not set.
  gui::BiDiMode BiDiMode() const;
  void SetBiDiMode(gui::BiDiMode mode);
  bool UseRightToLeftReading() const { return BiDiMode() != gui::BiDiMode::LeftToRight; }
  bool UseRightToLeftAlignment() const { return BiDiMode() == gui::BiDiMode::RightToLeft; }

  NotifyEvent OnClick;
  virtual void Click();

  void WindowProc(Message& message);
  LRESULT Perform(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
  virtual void Invalidate();

  // Draws a control without a window on its parent's device context, in the
  // parent's client coordinates.
  virtual void Paint(HDC) {}

 protected:
  virtual void WndProc(Message& message);
  virtual void DefaultHandler(Message&) {}

  virtual void FontChanged() { Invalidate(); }
  virtual void CaptionChanged() { Invalidate(); }
  virtual void ColorChanged() { Invalidate(); }
  virtual void VisibleChanged();
  virtual void EnabledChanged() { Invalidate(); }
  virtual void ParentChanged() {}
  // The control follows its parent's font again (after a change of the parent's
  // font, or of ParentFont or Parent).
  void SyncParentFont();
  void SyncParentColor();

  // For classes that keep their bounds in step with a window.
  void StoreBounds(int left, int top, int width, int height) noexcept;

  // Set while the control is being destroyed: no window is made then.
  bool destroying_ = false;

 private:
  friend class WindowProcHook;
  friend class WinControl;
  void CallChain(std::size_t hooks, Message& message);
  void OnFontChange();

  WinControl* parent_ = nullptr;
  int left_ = 0;
  int top_ = 0;
  int width_ = 0;
  int height_ = 0;
  bool visible_ = true;
  bool enabled_ = true;
  std::wstring caption_;
  gui::Font font_;
  bool parentFont_ = true;
  bool syncingFont_ = false;
  gui::Color color_ = gui::Color::BtnFace();
  bool parentColor_ = true;
  gui::Cursor cursor_ = gui::Cursor::Default;
  gui::Align align_ = gui::Align::None;
  bool hasBiDiMode_ = false;
  gui::BiDiMode biDiMode_ = gui::BiDiMode::LeftToRight;
  std::vector<WindowProcHook*> hooks_;
};

}  // namespace n5::gui
