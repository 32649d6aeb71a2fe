/*
 * Checks the pure arithmetic behind a message dialog, with no window involved. Text is split into
 * headline and body, and button bit sets pick their count, default and cancel buttons. Language
 * indices select string ids. ComputeDialogMetrics turns dialog base units and dots per inch into
 * pixel metrics. Those metrics go into a MessageLayoutInput, and LayoutMessageDialog places the
 * icon, labels and buttons from it. For that reason, the expected layouts are written as sums of
 * metrics and sizes.
 */
#include "ui/DialogLayout.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace n5 {
namespace {

// Computes a × b / c from a 64-bit product and rounds halves away from zero. It returns -1 for a
// zero divisor or a result outside int. For example, 6 × 13 / 8 = 9.75 gives 10, and INT_MAX × 2 /
// 1 does not fit, so it gives -1.
TEST(MulDivRoundedTest, RoundsHalvesAwayFromZeroAndRefusesWhatWindowsRefuses) {
  struct Case {
    int a, b, c, expected;
  };
  const Case cases[] = {
      {6, 13, 8, 10},   // 9.75
      {10, 13, 8, 16},  // 16.25
      {5, 3, 2, 8},     // 7.5: half goes up
      {-5, 3, 2, -8},   // -7.5: half goes away from zero
      {5, -3, 2, -8},
      {5, 3, -2, -8},
      {-5, -3, -2, -8},
      {300, 120, 96, 375},
      {1, 1, 0, -1},                         // division by zero
      {INT_MAX, 2, 1, -1},                   // does not fit
      {INT_MAX, INT_MAX, INT_MAX, INT_MAX},  // the 64-bit product keeps it exact
  };
  for (const Case& c : cases)
    EXPECT_EQ(MulDivRounded(c.a, c.b, c.c), c.expected) << c.a << " * " << c.b << " / " << c.c;
}

// Only the first bar splits the text, so later bars stay in the body. Text without a bar is all
// body, with an empty headline.
TEST(SplitMessageTextTest, SplitsAtTheFirstBar) {
  struct Case {
    const wchar_t* text;
    const wchar_t* headline;
    const wchar_t* body;
  };
  const Case cases[] = {
      {L"Vavedement is OK|This attachment has the correct settings.", L"Vavedement is OK",
       L"This attachment has the correct settings."},
      {L"No bar at all", L"", L"No bar at all"},
      {L"|Starts with a bar", L"", L"Starts with a bar"},
      {L"Ends with its bar|", L"Ends with its bar", L""},
      {L"One|Two|Three", L"One", L"Two|Three"},
      {L"", L"", L""},
      {L"|", L"", L""},
  };
  for (const Case& c : cases) {
    const MessageParts parts = SplitMessageText(c.text);
    EXPECT_EQ(parts.Headline, c.headline) << c.text;
    EXPECT_EQ(parts.Body, c.body) << c.text;
  }
}

// Bits 11 to 15 are ignored: 0xF800 has no buttons, and 0xFFFF counts 11. The cases show OK
// winning as default over Yes and Retry, and Cancel winning over No. Abort, Retry and Ignore have
// no cancel button, and Help alone has neither.
TEST(ButtonSetTest, CountsAndPicksDefaultAndCancelButtonsIgnoringBits11To15) {
  struct Case {
    std::uint16_t buttons;
    int count, defaultBit, cancelBit;
  };
  // The expected values are bit positions; -1 means no such button.
  constexpr int kYes = 0, kNo = 1, kOk = 2, kCancel = 3, kRetry = 5, kNone = -1;
  const Case cases[] = {
      {kMbOK, 1, kOk, kOk},
      {kMbOK | kMbCancel, 2, kOk, kCancel},
      {kMbYes | kMbNo, 2, kYes, kNo},
      {kMbYes | kMbNo | kMbCancel, 3, kYes, kCancel},
      {kMbAbort | kMbRetry | kMbIgnore, 3, kRetry, kNone},
      {kMbRetry | kMbCancel, 2, kRetry, kCancel},
      {kMbHelp, 1, kNone, kNone},
      {0, 0, kNone, kNone},
      {0xF800, 0, kNone, kNone},
      {0xFFFF, 11, kOk, kCancel},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ButtonCount(c.buttons), c.count) << c.buttons;
    EXPECT_EQ(DefaultButtonBit(c.buttons), c.defaultBit) << c.buttons;
    EXPECT_EQ(CancelButtonBit(c.buttons), c.cancelBit) << c.buttons;
  }
}

TEST(LanguageTest, PrimaryLanguagesPickTheirIndexAndEveryOtherOneEnglish) {
  // Ten primary languages map to indices 0 to 9. Any unlisted value, here 29, 0 and 0x3FF, falls
  // back to index 0.
  const std::pair<unsigned, int> cases[] = {{9, 0},  {12, 1}, {7, 2}, {19, 3}, {16, 4}, {10, 5},   {22, 6},
                                            {21, 7}, {5, 8},  {6, 9}, {29, 0}, {0, 0},  {0x3FF, 0}};
  for (const auto& [primary, index] : cases) EXPECT_EQ(LanguageIndex(primary), index) << primary;
  // Caption ids start at 31000 and button ids at 31200. The language index and the kind of caption
  // or button choose the offset from those bases.
  EXPECT_EQ(CaptionStringId(0, MsgDlgType::Warning), 31000u);
  EXPECT_EQ(CaptionStringId(9, MsgDlgType::Confirmation), 31093u);
  EXPECT_EQ(ButtonStringId(0, 0), 31200u);
  EXPECT_EQ(ButtonStringId(9, 10), 31345u);
}

// The classic numbers match dialog units scaled by the base size. For example, a 50-unit button
// times 7 / 4 is 87.5, which rounds to 88. The text box is scaled by dots per inch: 300 × 120 / 96
// = 375.
TEST(DialogMetricsTest, FollowTheDialogUnitsAndTheLayout) {
  const DialogMetrics vista = ComputeDialogMetrics({6, 13}, 96, true);
  EXPECT_EQ(vista.HorizontalMargin, 12);
  EXPECT_EQ(vista.VerticalMargin, 10);
  EXPECT_EQ(vista.HorizontalGap, 15);
  EXPECT_EQ(vista.VerticalGap, 16);
  EXPECT_EQ(vista.ButtonWidth, 75);
  EXPECT_EQ(vista.TextBoxWidth, 300);
  EXPECT_EQ(vista.ButtonHeight, 21);
  EXPECT_EQ(vista.ButtonSpacing, 6);

  const DialogMetrics classic = ComputeDialogMetrics({7, 16}, 120, false);
  EXPECT_EQ(classic.HorizontalMargin, 14);
  EXPECT_EQ(classic.VerticalMargin, 16);
  EXPECT_EQ(classic.HorizontalGap, 18);  // 17.5
  EXPECT_EQ(classic.VerticalGap, 20);
  EXPECT_EQ(classic.ButtonWidth, 88);  // 87.5
  EXPECT_EQ(classic.TextBoxWidth, 375);
  EXPECT_EQ(classic.ButtonHeight, 28);
  EXPECT_EQ(classic.ButtonSpacing, 7);
}

// With the box chosen, text wraps to the text box width. Otherwise it wraps to half the screen,
// rounded down: 1023 gives 511.
TEST(MessageTextTest, HeadlineIsTwoPointsLargerAndTextsWrapToTheBoxOrHalfTheScreen) {
  EXPECT_EQ(HeadlineFontSize(8), 10);
  EXPECT_EQ(HeadlineFontSize(9), 11);
  const DialogMetrics metrics = ComputeDialogMetrics({6, 13}, 120, true);
  EXPECT_EQ(TextWrapWidth(metrics, true, 1024), 375);
  EXPECT_EQ(TextWrapWidth(metrics, false, 1024), 512);
  EXPECT_EQ(TextWrapWidth(metrics, false, 1023), 511);
}

// Each index is measured once, and 8 is added to the result (17 gives 25). The second lambda is
// never called. The comma expression counts the call, then returns the width.
TEST(ButtonWidthCacheTest, MeasuresEachButtonOnceAndAddsEight) {
  ButtonWidthCache cache;
  int measured = 0;
  EXPECT_EQ(cache.Width(2, [&] { return ++measured, 17; }), 25);
  EXPECT_EQ(cache.Width(2, [&] { return ++measured, 40; }), 25);
  EXPECT_EQ(measured, 1);
  // An empty caption measures 0 and is still measured only once.
  EXPECT_EQ(cache.Width(4, [&] { return ++measured, 0; }), 8);
  EXPECT_EQ(cache.Width(4, [&] { return ++measured, 0; }), 8);
  EXPECT_EQ(measured, 2);
  EXPECT_EQ(cache.Get(0), 0);
}

// Dialog units 6 x 13 at 96 dots per inch, as above.
MessageLayoutInput Input(bool vista) {
  // At 6 × 13 units and 96 dpi, the horizontal margin is 12, the vista vertical margin 10 and the
  // classic one 13, as the layouts below show.
  MessageLayoutInput input;
  input.VistaLayout = vista;
  input.Metrics = ComputeDialogMetrics({6, 13}, 96, vista);
  return input;
}

// The width is text box 300 + icon 32 + gap 15 + two margins of 12, which is 371. The description
// top is 25, that is 2.5 × margin 10, plus the headline height 20. The button step is button width
// 75 + spacing 6.
TEST(MessageLayoutTest, VistaLayoutWithHeadlineAndIcon) {
  MessageLayoutInput input = Input(true);
  input.HasIcon = true;
  input.HasHeadline = true;
  input.ButtonCount = 1;
  input.Headline = {150, 20};
  input.Body = {280, 39};
  const MessageLayout layout = LayoutMessageDialog(input);
  EXPECT_EQ(layout.ClientWidth, 300 + 32 + 15 + 2 * 12);
  EXPECT_EQ(layout.ClientHeight, 32 + 39 + 16 + 21 + 4 * 10);  // the headline block is at least the icon
  EXPECT_EQ(layout.Icon, (Bounds{12, 10, 32, 32}));
  EXPECT_EQ(layout.Message, (Bounds{12 + 32 + 15, 10, 150, 20}));
  EXPECT_EQ(layout.Description, (Bounds{12 + 32 + 15, 25 + 20, 280, 39}));
  EXPECT_EQ(layout.PanelHeight, 2 * 10 + 21);
  EXPECT_EQ(layout.ButtonTop, 10);
  EXPECT_EQ(layout.FirstButtonLeft, 371 - 75 - 2 * 6);  // right-aligned
  EXPECT_EQ(layout.ButtonStep, 81);
}

// Two buttons span 2 × 75 + 6 = 156 and end one margin (12) before the right edge of 371.
TEST(MessageLayoutTest, VistaLayoutWithoutHeadlineMovesTheBodyUp) {
  MessageLayoutInput input = Input(true);
  input.HasIcon = true;
  input.ButtonCount = 2;
  input.Headline = {0, 20};
  input.Body = {120, 13};
  const MessageLayout layout = LayoutMessageDialog(input);
  // The body is raised to the icon's height and the missing headline's gap cancels the vertical gap.
  EXPECT_EQ(layout.Description, (Bounds{59, 10, 120, 32}));
  EXPECT_EQ(layout.ClientHeight, 32 + 21 + 4 * 10);
  EXPECT_EQ(layout.FirstButtonLeft, 371 - (2 * 75 + 6) - 12);
}

// The vertical margin follows the unit height: 12, 9 and 16 give margins 9, 7 and 12. The headline
// height 20 is added after the rounding.
TEST(MessageLayoutTest, VistaBodyTopRoundsHalvesToEven) {
  // 2.5 × vertical margin: 22.5 goes to 22, 17.5 to 18.
  for (const auto& [height, top] : {std::pair{12, 22 + 20}, std::pair{9, 18 + 20}, std::pair{16, 30 + 20}}) {
    MessageLayoutInput input;
    input.VistaLayout = true;
    input.HasHeadline = true;
    input.Metrics = ComputeDialogMetrics({6, height}, 96, true);
    input.Headline = {100, 20};
    EXPECT_EQ(LayoutMessageDialog(input).Description.Top, top) << "height " << height;
  }
}

// Body height 26 is under the icon's 32, so the icon sets the block. The 23 is the classic button
// height. The buttons are centred in a client width of 271: (271 − 156) / 2 = 57.
TEST(MessageLayoutTest, ClassicLayoutCentresTheButtonsBelowTheBody) {
  MessageLayoutInput input = Input(false);
  input.HasIcon = true;
  input.ButtonCount = 2;
  input.Body = {200, 26};
  const MessageLayout layout = LayoutMessageDialog(input);
  EXPECT_EQ(layout.ClientWidth, 200 + 32 + 15 + 2 * 12);
  EXPECT_EQ(layout.ClientHeight, 32 + 23 + 16 + 2 * 13);
  EXPECT_EQ(layout.Icon, (Bounds{12, 13, 32, 32}));
  EXPECT_EQ(layout.Message, (Bounds{59, 13, 200, 26}));
  EXPECT_EQ(layout.ButtonTop, 32 + 13 + 16);
  EXPECT_EQ(layout.FirstButtonLeft, (271 - 156) / 2);
}

// With no icon, the classic width is only body plus margins. The vista width still uses the 300
// text box, even though the body is 100 wide.
TEST(MessageLayoutTest, WithoutIconOrButtons) {
  MessageLayoutInput input = Input(false);
  input.Body = {100, 13};
  const MessageLayout classic = LayoutMessageDialog(input);
  EXPECT_EQ(classic.ClientWidth, 100 + 2 * 12);
  EXPECT_EQ(classic.ClientHeight, 13 + 23 + 16 + 2 * 13);
  EXPECT_EQ(classic.Message, (Bounds{12, 13, 100, 13}));
  EXPECT_EQ(classic.Icon, Bounds{});

  input = Input(true);
  input.Body = {100, 13};
  const MessageLayout vista = LayoutMessageDialog(input);
  EXPECT_EQ(vista.ClientWidth, 300 + 2 * 12);
  EXPECT_EQ(vista.Description, (Bounds{12, 10, 100, 13}));  // not raised: no icon
  EXPECT_EQ(vista.ClientHeight, 13 + 21 + 4 * 10);
}

// A mirrored label's left edge is the client width minus its normal left minus its width: 271 − 59
// − 200 = 12. The vista icon keeps left 12.
TEST(MessageLayoutTest, RightToLeftMirrorsTheLabels) {
  MessageLayoutInput input = Input(false);
  input.HasIcon = true;
  input.RightToLeft = true;
  input.Body = {200, 26};
  EXPECT_EQ(LayoutMessageDialog(input).Message.Left, 271 - 59 - 200);

  input = Input(true);
  input.HasIcon = true;
  input.HasHeadline = true;
  input.RightToLeft = true;
  input.Headline = {150, 20};
  input.Body = {280, 39};
  const MessageLayout vista = LayoutMessageDialog(input);
  EXPECT_EQ(vista.Message.Left, 371 - 59 - 150);
  EXPECT_EQ(vista.Description.Left, 371 - 59 - 280);
  EXPECT_EQ(vista.Icon.Left, 12);
}

// Each half is taken toward zero before subtracting: 371 / 2 = 185 and 1025 / 2 = 512. A dialog
// wider than the screen gives a negative origin.
TEST(CentredOriginTest, HalvesRoundTowardZero) {
  EXPECT_EQ(CentredOrigin(1280, 371), 640 - 185);
  EXPECT_EQ(CentredOrigin(1025, 301), 512 - 150);
  EXPECT_EQ(CentredOrigin(300, 801), 150 - 400);
}

// Caption, message and button line each end in CRLF between dividers. Each button is followed by
// three spaces, and every ampersand is dropped, so R&&D gives RD. An empty headline leaves only
// the body, and no buttons leave an empty line.
TEST(DialogCopyTextTest, FramesCaptionMessageAndButtonsWithDividers) {
  const std::wstring divider = L"---------------------------\r\n";
  EXPECT_EQ(DialogCopyText(L"Error", L"Something failed.", {L"OK"}),
            divider + L"Error\r\n" + divider + L"Something failed.\r\n" + divider + L"OK   \r\n" + divider);
  EXPECT_EQ(
      DialogCopyText(L"Confirm", CopiedMessageLine(L"Head", L"Body"), {L"&Yes", L"Ye&s to &All", L"R&&D"}),
      divider + L"Confirm\r\n" + divider + L"Head\r\nBody\r\n" + divider + L"Yes   Yes to All   RD   \r\n" + divider);
  EXPECT_EQ(DialogCopyText(L"", CopiedMessageLine(L"", L"Body only"), {}),
            divider + L"\r\n" + divider + L"Body only\r\n" + divider + L"\r\n" + divider);
}

}  // namespace
}  // namespace n5
