/*
 * Rewrites a component's font name and height for old layouts, and sizes how much fixed labels
 * grow. Only the first matching rule is applied.
 */
#include "gui/logic/UserFontRules.h"

namespace n5::gui {
namespace {

bool IsSmallDesignHeight(int height) { return height == -11 || height == -12; }

}  // namespace

FontRule ApplyUserFontRule(RuleFont& font, const FontDescription& defaults, bool isVistaOrLater) {
  if (font.Name == L"MS Sans Serif") {
    font.Name = defaults.Name;
    // On Windows 6 and later, a design height of -11 becomes -12, and -12 becomes -13.
    if (isVistaOrLater && IsSmallDesignHeight(font.Height)) --font.Height;
    return FontRule::MsSansSerif;
  }
  if (!isVistaOrLater) return FontRule::None;
  if (font.Name == L"Small Fonts") {
    font.Name = defaults.Name;
    // For example, a default height of -12 gives Small Fonts a height of -11.
    font.Height = defaults.Height + 1;
    return FontRule::SmallFonts;
  }
  if (font.Name == L"Arial" && font.PureBlue && IsSmallDesignHeight(font.Height)) {
    --font.Height;
    return FontRule::BlueArial;
  }
  return FontRule::None;
}

int LabelGrowth(int defaultHeight, int fontHeight, int labelHeight) {
  // With the default height at -11, no font height makes a label grow.
  if (defaultHeight == -11) return 0;
  switch (fontHeight) {
    case -13:
      // For example, a -13 font in a label 13 pixels high grows it by 4, while one 14 high gets 0.
      return labelHeight <= 13 ? 4 : 0;
    case -12:
      return labelHeight <= 13 ? 2 : 0;
    case -11:
      return labelHeight <= 11 ? 2 : 0;
    default:
      return 0;
  }
}

}  // namespace n5::gui
