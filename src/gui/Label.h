#pragma once
// Text painted on the parent, without a window of its own.
#include "gui/Control.h"

namespace n5::gui {

enum class Alignment { Left, Right, Center };
enum class TextLayout { Top, Center, Bottom };

class Label : public Control {
 public:
  explicit Label(Component* owner);

  // On (the default): the label takes the size of its text; with WordWrap it
  // keeps its width and takes the height. Off: the label keeps its size.
  bool AutoSize() const noexcept { return autoSize_; }
  void SetAutoSize(bool autoSize);
  bool WordWrap() const noexcept { return wordWrap_; }
  void SetWordWrap(bool wordWrap);
  gui::Alignment Alignment() const noexcept { return alignment_; }
  void SetAlignment(gui::Alignment alignment);
  TextLayout Layout() const noexcept { return layout_; }
  void SetLayout(TextLayout layout);
  // Transparent: no background of its own, whatever its colour.
  bool Transparent() const noexcept { return transparent_; }
  void SetTransparent(bool transparent);
  // On (the default): "&" marks the next character as an accelerator and is not
  // drawn. Turn it off for texts that may hold "&" of their own, such as paths.
  bool ShowAccelChar() const noexcept { return showAccelChar_; }
  void SetShowAccelChar(bool show);

  void SetBounds(int left, int top, int width, int height) override;
  void Paint(HDC dc) override;

 protected:
  void FontChanged() override;
  void CaptionChanged() override;
  void ParentChanged() override { AdjustBounds(); }

 private:
  UINT TextFlags() const;
  RECT MeasureText(HDC dc, int width) const;
  void AdjustBounds();

  bool autoSize_ = true;
  bool wordWrap_ = false;
  gui::Alignment alignment_ = gui::Alignment::Left;
  TextLayout layout_ = TextLayout::Top;
  bool transparent_ = false;
  bool showAccelChar_ = true;
  bool adjusting_ = false;
};

}  // namespace n5::gui
