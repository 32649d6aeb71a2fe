/*
 * Checks how user-chosen fonts are rewritten against a default font, with and without the vista
 * layout. ApplyUserFontRule changes the font in place and reports which rule matched. LabelGrowth
 * gives the extra label height for a font height, a default height and a label height.
 * FontDescription starts at a fixed default and limits name length.
 */
#include "gui/logic/UserFontRules.h"

#include <gtest/gtest.h>

namespace n5::gui {
namespace {

// The default font that substituted fonts take their name from, and whose height -12 the Small
// Fonts case ends one pixel under.
const FontDescription kSegoe{L"Segoe UI", -12};

struct RuleCase {
  const char* what;
  RuleFont before;
  bool vista;
  FontRule rule;
  RuleFont after;
};

// Each case starts from a fresh copy of its font. Name matching is case-sensitive, and every
// replacement except MS Sans Serif applies only with vista. Blue Arial matches only at -11.
TEST(UserFontRulesTest, FirstMatchingRuleApplies) {
  const RuleCase cases[] = {
      {"MS Sans Serif -11 on Vista grows a pixel",
       {L"MS Sans Serif", -11},
       true,
       FontRule::MsSansSerif,
       {L"Segoe UI", -12}},
      {"MS Sans Serif -12 on Vista", {L"MS Sans Serif", -12}, true, FontRule::MsSansSerif, {L"Segoe UI", -13}},
      {"MS Sans Serif -13 keeps its height", {L"MS Sans Serif", -13}, true, FontRule::MsSansSerif, {L"Segoe UI", -13}},
      {"MS Sans Serif on XP keeps its height",
       {L"MS Sans Serif", -11},
       false,
       FontRule::MsSansSerif,
       {L"Segoe UI", -11}},
      {"names compare exactly", {L"ms sans serif", -11}, true, FontRule::None, {L"ms sans serif", -11}},
      {"Small Fonts on Vista: one pixel under the default",
       {L"Small Fonts", -9},
       true,
       FontRule::SmallFonts,
       {L"Segoe UI", -11}},
      {"Small Fonts on XP stay", {L"Small Fonts", -9}, false, FontRule::None, {L"Small Fonts", -9}},
      {"the blue Arial link", {L"Arial", -11, true}, true, FontRule::BlueArial, {L"Arial", -12, true}},
      {"Arial in another colour", {L"Arial", -11, false}, true, FontRule::None, {L"Arial", -11, false}},
      {"a larger blue Arial", {L"Arial", -14, true}, true, FontRule::None, {L"Arial", -14, true}},
      {"blue Arial on XP", {L"Arial", -11, true}, false, FontRule::None, {L"Arial", -11, true}},
  };
  for (const RuleCase& c : cases) {
    SCOPED_TRACE(c.what);
    RuleFont font = c.before;
    EXPECT_EQ(ApplyUserFontRule(font, kSegoe, c.vista), c.rule);
    EXPECT_EQ(font.Name, c.after.Name);
    EXPECT_EQ(font.Height, c.after.Height);
  }
}

// For example, default -12 with font -13 grows a 13-pixel label by 4, but a 14-pixel label by 0.
TEST(UserFontRulesTest, LabelGrowthByFontHeightAndLabelHeight) {
  struct Case {
    int defaultHeight, fontHeight, labelHeight, growth;
  };
  const Case cases[] = {
      {-12, -13, 13, 4}, {-12, -13, 14, 0}, {-12, -12, 13, 2}, {-12, -12, 14, 0}, {-12, -11, 11, 2},
      {-12, -11, 12, 0}, {-12, -14, 10, 0}, {-11, -12, 13, 0}, {-11, -11, 11, 0}, {-13, -12, 0, 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LabelGrowth(c.defaultHeight, c.fontHeight, c.labelHeight), c.growth)
        << c.defaultHeight << " " << c.fontHeight << " " << c.labelHeight;
  }
}

// SetName cuts a 40-character name down to kMaxNameLength.
TEST(UserFontRulesTest, DefaultDescriptionKeepsAtMost31Characters) {
  FontDescription description;
  EXPECT_EQ(description.Name, L"MS Sans Serif");
  EXPECT_EQ(description.Height, -11);
  description.SetName(std::wstring(40, L'x'));
  EXPECT_EQ(description.Name.size(), FontDescription::kMaxNameLength);
}

}  // namespace
}  // namespace n5::gui
