/*
 * Keeps the font as a LOGFONTW plus a colour, creates the HFONT lazily in Handle, and drops it
 * through Changed when a setter alters something. Every setter except SetLogFont compares first
 * and returns without notifying when nothing changes. Point sizes convert through the resolution
 * captured at construction.
 */
#include "gui/Font.h"

#include "gui/Application.h"

#include <algorithm>
#include <cwchar>

namespace n5::gui {
namespace {

// With no running application the font starts from a value-initialised description.
FontDescription CurrentDefault() {
  if (const Application* app = Application::Current()) return app->DefaultFont();
  return {};
}

// Keeps at most LF_FACESIZE - 1 characters and always terminates, so a 40-character name keeps its
// first 31.
void CopyFaceName(LOGFONTW& logFont, const std::wstring& name) {
  const std::size_t length = std::min(name.size(), static_cast<std::size_t>(LF_FACESIZE - 1));
  std::wmemcpy(logFont.lfFaceName, name.data(), length);
  logFont.lfFaceName[length] = L'\0';
}

}  // namespace

int ScreenPixelsPerInch() {
  const win::WindowDC screen(nullptr);
  // A failed DC or a non-positive result falls back to 96, so Size and SetSize never divide by
  // zero.
  const int dpi = screen.Get() ? ::GetDeviceCaps(screen.Get(), LOGPIXELSY) : 0;
  return dpi > 0 ? dpi : 96;
}

Font::Font() : pixelsPerInch_(ScreenPixelsPerInch()) {
  const FontDescription defaults = CurrentDefault();
  logFont_.lfHeight = defaults.Height;
  logFont_.lfWeight = FW_NORMAL;
  logFont_.lfCharSet = DEFAULT_CHARSET;
  logFont_.lfOutPrecision = OUT_DEFAULT_PRECIS;
  logFont_.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  logFont_.lfQuality = DEFAULT_QUALITY;
  logFont_.lfPitchAndFamily = DEFAULT_PITCH;
  CopyFaceName(logFont_, defaults.Name);
}

void Font::Assign(const Font& other) {
  if (&other == this) return;
  logFont_ = other.logFont_;
  color_ = other.color_;
  pixelsPerInch_ = other.pixelsPerInch_;
  Changed();
}

void Font::SetName(const std::wstring& name) {
  if (name == Name()) return;
  CopyFaceName(logFont_, name);
  Changed();
}

void Font::SetHeight(int height) {
  if (height == logFont_.lfHeight) return;
  logFont_.lfHeight = height;
  Changed();
}

// A negative height is character height: -16 at 96 dpi gives -MulDiv(-16, 72, 96) = 12 points.
int Font::Size() const { return -::MulDiv(logFont_.lfHeight, 72, pixelsPerInch_); }

// 12 points at 120 dpi gives -20; going through SetHeight keeps the compare-before-notify rule.
void Font::SetSize(int points) { SetHeight(-::MulDiv(points, pixelsPerInch_, 72)); }

FontStyles Font::Style() const {
  return {.Bold = logFont_.lfWeight >= FW_BOLD,
          .Italic = logFont_.lfItalic != 0,
          .Underline = logFont_.lfUnderline != 0,
          .StrikeOut = logFont_.lfStrikeOut != 0};
}

void Font::SetStyle(FontStyles style) {
  // Compares derived styles, so a semibold weight with Bold already false stays untouched.
  if (style == Style()) return;
  logFont_.lfWeight = style.Bold ? FW_BOLD : FW_NORMAL;
  logFont_.lfItalic = style.Italic;
  logFont_.lfUnderline = style.Underline;
  logFont_.lfStrikeOut = style.StrikeOut;
  Changed();
}

void Font::SetColor(gui::Color color) {
  if (color == color_) return;
  color_ = color;
  Changed();
}

void Font::SetCharset(BYTE charset) {
  if (charset == logFont_.lfCharSet) return;
  logFont_.lfCharSet = charset;
  Changed();
}

void Font::SetLogFont(const LOGFONTW& logFont) {
  logFont_ = logFont;
  // No equality check here, so this always notifies.
  logFont_.lfFaceName[LF_FACESIZE - 1] = L'\0';
  Changed();
}

HFONT Font::Handle() const {
  if (!handle_) handle_.Reset(::CreateFontIndirectW(&logFont_));
  return handle_.Get();
}

void Font::Changed() {
  // The old font stays alive until the listeners have moved to the new one:
  // a window may still hold it.
  win::UniqueFont old = std::move(handle_);
  if (OnChange) OnChange();
}

}  // namespace n5::gui
