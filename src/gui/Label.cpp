/*
 * Draws its caption directly on the parent's DC. With AutoSize, it resizes to the measured text
 * whenever text, font, wrapping, accelerator display, parent or bounds change. AdjustBounds
 * measures with the same DrawTextW flags that painting uses. It sets adjusting_ around its own
 * SetBounds call, so the override does not recurse.
 */
#include "gui/Label.h"

#include "win/Handles.h"

namespace n5::gui {

Label::Label(Component* owner) : Control(owner) { SetBounds(0, 0, 65, 17); }

// Turning AutoSize off keeps the current size; turning it on sizes at once.
void Label::SetAutoSize(bool autoSize) {
  autoSize_ = autoSize;
  AdjustBounds();
}

void Label::SetWordWrap(bool wordWrap) {
  if (wordWrap == wordWrap_) return;
  wordWrap_ = wordWrap;
  AdjustBounds();
  Invalidate();
}

void Label::SetAlignment(gui::Alignment alignment) {
  alignment_ = alignment;
  Invalidate();
}

void Label::SetLayout(TextLayout layout) {
  layout_ = layout;
  Invalidate();
}

void Label::SetTransparent(bool transparent) {
  transparent_ = transparent;
  Invalidate();
}

void Label::SetShowAccelChar(bool show) {
  showAccelChar_ = show;
  AdjustBounds();
  Invalidate();
}

void Label::SetBounds(int left, int top, int width, int height) {
  Control::SetBounds(left, top, width, height);
  if (!adjusting_) AdjustBounds();
}

void Label::FontChanged() {
  AdjustBounds();
  Invalidate();
}

void Label::CaptionChanged() {
  AdjustBounds();
  Invalidate();
}

UINT Label::TextFlags() const {
  UINT flags = DT_EXPANDTABS;
  if (wordWrap_) flags |= DT_WORDBREAK;
  if (!showAccelChar_) flags |= DT_NOPREFIX;
  gui::Alignment alignment = alignment_;
  // Right-to-left swaps Left and Right; Center stays.
  if (UseRightToLeftAlignment() && alignment != gui::Alignment::Center)
    alignment = alignment == gui::Alignment::Left ? gui::Alignment::Right : gui::Alignment::Left;
  if (alignment == gui::Alignment::Right) flags |= DT_RIGHT;
  if (alignment == gui::Alignment::Center) flags |= DT_CENTER;
  if (UseRightToLeftReading()) flags |= DT_RTLREADING;
  return flags;
}

RECT Label::MeasureText(HDC dc, int width) const {
  // An empty text still measures one line, so that an auto-sized label keeps its height.
  const std::wstring text = Caption().empty() ? L" " : Caption();
  RECT rect{0, 0, width, 0};
  const win::SelectedObject font(dc, Font().Handle());
  ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &rect, TextFlags() | DT_CALCRECT);
  return rect;
}

void Label::AdjustBounds() {
  if (!autoSize_ || adjusting_) return;
  const win::WindowDC screen(nullptr);
  if (!screen.Get()) return;
  const RECT text = MeasureText(screen.Get(), Width());
  // A wrapping label keeps its width and takes the height of its lines.
  const int width = wordWrap_ ? Width() : text.right;
  int left = Left();
  // Right-aligned labels keep their right edge: left 100 and width 65 shrinking to 50 moves left
  // to 115.
  if (!wordWrap_ && alignment_ == gui::Alignment::Right) left += Width() - width;
  adjusting_ = true;
  SetBounds(left, Top(), width, text.bottom);
  adjusting_ = false;
}

void Label::Paint(HDC dc) {
  // Parent coordinates, because the label paints on the parent's DC.
  RECT bounds = BoundsRect();
  if (!transparent_ && !ParentColor()) {
    const win::UniqueBrush brush(::CreateSolidBrush(Color().ToColorRef()));
    ::FillRect(dc, &bounds, brush.Get());
  }
  RECT area = bounds;
  if (layout_ != TextLayout::Top) {
    const RECT text = MeasureText(dc, Width());
    // Negative when the text is taller than the label, which shifts the text up.
    const int spare = Height() - text.bottom;
    ::OffsetRect(&area, 0, layout_ == TextLayout::Bottom ? spare : spare / 2);
  }
  const win::SelectedObject font(dc, Font().Handle());
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, Enabled() ? Font().Color().ToColorRef() : ::GetSysColor(COLOR_GRAYTEXT));
  ::DrawTextW(dc, Caption().c_str(), static_cast<int>(Caption().size()), &area, TextFlags());
}

}  // namespace n5::gui
