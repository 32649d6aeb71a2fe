/*
 * Tests how UserFonts, built from a Windows version and a source of non-client metrics, applies
 * the system message font to forms and their controls. The metrics source is a callable that fills
 * a NONCLIENTMETRICSW and returns whether it succeeded: MessageFont fakes a success with a given
 * face and height, and NoMetrics a failure. The table-driven test builds an application, a
 * main-window-like form and a UserFonts for each case, calls ApplyUserFonts, and then checks
 * faces, heights, bold styles and label sizes. The other tests check the application's default
 * font description and ApplyUserFont with a null message font.
 */
#include "ui/UserFonts.h"

#include "GuiTestSupport.h"
#include "MainWindowLikeForm.h"
#include "gui/Application.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <string>

namespace n5 {
namespace {

NonClientMetricsSource MessageFont(const wchar_t* face, int height) {
  // Face and height are captured by value, and only lfMessageFont is filled. The struct is zeroed
  // first, so copying at most LF_FACESIZE - 1 characters always leaves a terminating zero.
  return [=](NONCLIENTMETRICSW& metrics) {
    metrics = {};
    metrics.cbSize = sizeof metrics;
    metrics.lfMessageFont.lfHeight = height;
    metrics.lfMessageFont.lfWeight = FW_NORMAL;
    metrics.lfMessageFont.lfCharSet = DEFAULT_CHARSET;
    metrics.lfMessageFont.lfQuality = CLEARTYPE_QUALITY;
    std::wcsncpy(metrics.lfMessageFont.lfFaceName, face, LF_FACESIZE - 1);
    return true;
  };
}

bool NoMetrics(NONCLIENTMETRICSW&) { return false; }

// Converts a point size into a negative logical height at screen resolution, rounded by MulDiv. At
// 96 DPI, Points(9) = -MulDiv(9, 96, 72) = -12 and Points(8) = -11 (10.67 rounds up).
int Points(int size) { return -::MulDiv(size, gui::ScreenPixelsPerInch(), 72); }

// One expected outcome per Windows version and metrics result. Every height field except the two
// label heights is a font height.
struct FontCase {
  const char* what;
  win::WindowsVersion version;
  NonClientMetricsSource metrics;
  std::wstring face;  // the form's and the bold controls' face afterwards
  int formHeight;
  int boldHeight;
  int linkHeight;
  int stepLabelHeight;  // window font, fixed size, 13 high at design
  int tinyLabelHeight;  // own -11 font, fixed size, 11 high at design
  std::wstring smallFace;
  int smallHeight;
};

TEST(UserFontsTest, MainWindowControlsTakeTheMessageFontAndTheRules) {
  // clang-format off
  const FontCase cases[] = {
      {"Windows 7, Segoe UI -12", {6, 1}, MessageFont(L"Segoe UI", -12), L"Segoe UI", -12, -12, -12, 15, 13,
       L"Segoe UI", -11},
      {"Windows 7, default height -11: no label grows", {6, 1}, MessageFont(L"Segoe UI", -11), L"Segoe UI", -11,
       -12, -12, 13, 11, L"Segoe UI", -10},
      {"Windows Vista without metrics: the fallback face", {6, 0}, NoMetrics, L"Segoe UI", Points(9), -12, -12,
       Points(9) == -12 ? 15 : 13, 13, L"Segoe UI", Points(9) + 1},
      {"Windows XP: the face changes, the heights stay", {5, 1}, MessageFont(L"Tahoma", -11), L"Tahoma", -11, -11,
       -11, 13, 11, L"Small Fonts", -9},
      {"Windows XP without metrics", {5, 1}, NoMetrics, L"Tahoma", Points(8), -11, -11, 13, 11, L"Small Fonts", -9},
      {"Windows 2000: as designed", {5, 0}, MessageFont(L"Tahoma", -11), L"MS Sans Serif", -11, -11, -11, 13, 11,
       L"Small Fonts", -9},
  };
  // clang-format on
  for (const FontCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case builds its own application, error collector and form, so the fonts of one case are
    // checked apart from the others.
    gui::Application app;
    gui::testing::ErrorReports reports(app);
    testing::MainWindowLikeForm form;
    UserFonts fonts(c.version, c.metrics);
    fonts.ApplyUserFonts();

    EXPECT_EQ(form.Font().Name(), c.face);
    EXPECT_EQ(form.Font().Height(), c.formHeight);
    EXPECT_EQ(form.title.Font().Name(), c.face);
    EXPECT_EQ(form.title.Font().Height(), c.boldHeight);
    EXPECT_TRUE(form.title.Font().Style().Bold);
    EXPECT_EQ(form.title.Height(), 58);
    EXPECT_EQ(form.update.Font().Name(), c.face);
    EXPECT_EQ(form.update.Font().Height(), c.boldHeight);
    EXPECT_EQ(form.note.Font().Height(), c.boldHeight);
    EXPECT_TRUE(form.ok.ParentFont());
    EXPECT_EQ(form.ok.Font().Name(), c.face);
    EXPECT_EQ(form.link.Font().Name(), L"Arial");
    EXPECT_EQ(form.link.Font().Height(), c.linkHeight);
    EXPECT_EQ(form.step.Height(), c.stepLabelHeight);
    EXPECT_EQ(form.tiny.Height(), c.tinyLabelHeight);
    EXPECT_EQ(form.small.Font().Name(), c.smallFace);
    EXPECT_EQ(form.small.Font().Height(), c.smallHeight);
    // A default font is readied only from XP on, so the Windows 2000 case expects false.
    EXPECT_EQ(fonts.DefaultFontReady(), c.version.IsXPOrLater());
    EXPECT_TRUE(reports.Messages().empty());
  }
}

TEST(UserFontsTest, TheFormTakesExactlyTheMessageFont) {
  gui::Application app;
  gui::Form form;
  UserFonts fonts({6, 1}, MessageFont(L"Segoe UI", -12));
  fonts.ApplyUserFonts();
  // The font quality from the metrics carries through to the form unchanged.
  EXPECT_EQ(form.Font().LogFont().lfQuality, CLEARTYPE_QUALITY);
  EXPECT_EQ(app.DefaultFont().Name, L"Segoe UI");
  EXPECT_EQ(app.DefaultFont().Height, -12);
  // Fonts made afterwards start from the new description.
  gui::Font later;
  EXPECT_EQ(later.Name(), L"Segoe UI");
}

TEST(UserFontsTest, ApplyUserFontWithoutMessageFontUsesTheDefaultDescription) {
  gui::Application app;
  testing::MainWindowLikeForm form;
  UserFonts fonts({6, 1}, MessageFont(L"Segoe UI", -12));
  // A null message font makes the form take the default description that the constructor's metrics
  // produced. The tiny label then comes out 13 high, the same as in the first table case.
  fonts.ApplyUserFont(form, nullptr);
  EXPECT_TRUE(fonts.DefaultFontReady());
  EXPECT_EQ(form.Font().Name(), L"Segoe UI");
  EXPECT_EQ(form.Font().Height(), -12);
  EXPECT_EQ(form.tiny.Height(), 13);
}

}  // namespace
}  // namespace n5
