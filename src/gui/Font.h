#pragma once
// A font description that creates its Windows font on first use and owns it.
// Every change replaces the font object and tells OnChange, so that a control
// can hand the new font to its window or repaint.
#include "gui/Color.h"
#include "win/Handles.h"

#include <windows.h>

#include <functional>
#include <string>

namespace n5::gui {

struct FontStyles {
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  bool StrikeOut = false;
  bool operator==(const FontStyles&) const = default;
};

class Font {
 public:
  // Starts from the current application's default font description, in the
  // window-text colour.
  Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  // Takes every attribute of the other font (one notification).
  void Assign(const Font& other);

  std::wstring Name() const { return logFont_.lfFaceName; }
  void SetName(const std::wstring& name);  // at most 31 characters kept
  int Height() const { return logFont_.lfHeight; }
  void SetHeight(int height);
  // Points at the screen's resolution: Height = -MulDiv(Size, PixelsPerInch, 72).
  int Size() const;
  void SetSize(int points);
  FontStyles Style() const;
  void SetStyle(FontStyles style);
  gui::Color Color() const { return color_; }
  void SetColor(gui::Color color);
  BYTE Charset() const { return logFont_.lfCharSet; }
  void SetCharset(BYTE charset);
  int PixelsPerInch() const { return pixelsPerInch_; }

  // The whole logical font: SetLogFont makes this font exactly the given one
  // (weight, quality and all), keeping the colour.
  const LOGFONTW& LogFont() const { return logFont_; }
  void SetLogFont(const LOGFONTW& logFont);

  // The font object; created on first use, valid until the next change.
  HFONT Handle() const;

  std::function<void()> OnChange;

 private:
  void Changed();

  LOGFONTW logFont_{};
  gui::Color color_ = gui::Color::WindowText();
  int pixelsPerInch_ = 96;
  mutable win::UniqueFont handle_;
};

// The screen's vertical resolution in dots per inch (GetDeviceCaps LOGPIXELSY).
int ScreenPixelsPerInch();

}  // namespace n5::gui
