#pragma once
// The rules by which the old "MS Sans Serif" layouts take the system's message
// font and, on Windows 6 and later, slightly larger small fonts and labels.
#include "gui/logic/FontDescription.h"

#include <string>

namespace n5::gui {

// What the rules read and change of one component's font.
struct RuleFont {
  std::wstring Name;
  int Height = 0;
  bool PureBlue = false;  // red 0, green 0, blue 255
};

enum class FontRule { None, MsSansSerif, SmallFonts, BlueArial };

// Applies the first rule that matches (face names compared exactly) and says which.
FontRule ApplyUserFontRule(RuleFont& font, const FontDescription& defaults, bool isVistaOrLater);

// Pixels by which a fixed-size label grows, from its font height (after the rules)
// and its own height. No label grows while the default height is -11.
int LabelGrowth(int defaultHeight, int fontHeight, int labelHeight);

}  // namespace n5::gui
