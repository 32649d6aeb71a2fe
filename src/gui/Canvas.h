#pragma once
// Text measuring (and drawing) with a font of its own. A form's canvas measures
// on a memory device context like the screen's; a canvas made over a paint DC
// draws there.
#include "gui/Font.h"
#include "win/Handles.h"

#include <windows.h>

#include <string>

namespace n5::gui {

struct DcTraits {
  static HDC Invalid() noexcept { return nullptr; }
  static void Close(HDC dc) noexcept { ::DeleteDC(dc); }
};
using UniqueDC = win::Unique<HDC, DcTraits>;

class Canvas {
 public:
  Canvas();                 // measures like the screen
  explicit Canvas(HDC dc);  // works on a device context that someone else owns
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  gui::Font& Font() { return font_; }
  const gui::Font& Font() const { return font_; }
  HDC Handle() const;

  SIZE TextExtent(const std::wstring& text) const;
  int TextWidth(const std::wstring& text) const { return TextExtent(text).cx; }
  int TextHeight(const std::wstring& text) const { return TextExtent(text).cy; }

  // DrawTextW with the canvas font. count: characters of text handed over, -1 for
  // all of it; at most text.size() + 1, which includes the terminating NUL.
  // With DT_CALCRECT it measures into rect. Returns the height of the text.
  int DrawText(const std::wstring& text, int count, RECT& rect, UINT flags) const;

 private:
  gui::Font font_;
  UniqueDC ownDc_;
  HDC dc_ = nullptr;
};

}  // namespace n5::gui
