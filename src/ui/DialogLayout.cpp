/*
 * Computes the message dialog's geometry and texts without a window. ComputeDialogMetrics turns
 * the dialog units into pixel margins, gaps and button sizes through MulDivRounded.
 * LayoutMessageDialog uses those metrics to place the icon, texts and buttons for the Vista or the
 * classic layout, and mirrors the text boxes for right-to-left. The button helpers read the button
 * set bit by bit through HasButton, and the copy functions build the text that Ctrl+C copies.
 */
#include "ui/DialogLayout.h"

#include <algorithm>
#include <cstdint>

namespace n5 {
namespace {

constexpr int kIconSize = 32;

// 2.5 × value to the nearest integer, halves to the even neighbour.
int TwoAndAHalfTimes(int value) {
  // This is 5 × value, twice the wanted result, and result is that halved toward zero. An odd
  // product means the exact value ends in .5, and the even one of result and its neighbour away
  // from zero is kept. Value 3 gives 15, then 7, which is odd, so 8; value 5 gives 25, then 12,
  // which stays 12.
  const std::int64_t doubled = 5 * static_cast<std::int64_t>(value);
  std::int64_t result = doubled / 2;
  if (doubled % 2 != 0) {
    // Exactly half way: step to the even neighbour.
    const std::int64_t other = doubled > 0 ? result + 1 : result - 1;
    if (result % 2 != 0) result = other;
  }
  return static_cast<int>(result);
}

// This gives the left edge that leaves the box as far from the right edge as it was from the left:
// client width 300 with left 10 and width 100 gives 190.
int Mirrored(int clientWidth, const Bounds& bounds) { return clientWidth - bounds.Left - bounds.Width; }

}  // namespace

int MulDivRounded(int a, int b, int c) noexcept {
  if (c == 0) return -1;
  std::int64_t product = static_cast<std::int64_t>(a) * b;
  std::int64_t divisor = c;
  // The divisor's sign moves into the product, so the rounding below only deals with a positive
  // divisor.
  if (divisor < 0) {
    product = -product;
    divisor = -divisor;
  }
  const std::int64_t half = divisor / 2;
  // Adding or subtracting half a divisor before the division truncates toward zero rounds halves
  // away from zero: 10 × 3 / 4 gives (30 + 2) / 4 = 8, and −30 gives (−30 − 2) / 4 = −8.
  const std::int64_t result = product >= 0 ? (product + half) / divisor : (product - half) / divisor;
  // The range is symmetric, so INT32_MIN itself also returns -1.
  if (result > INT32_MAX || result < -INT32_MAX) return -1;
  return static_cast<int>(result);
}

MessageParts SplitMessageText(std::wstring_view messageText) {
  // Only the first bar splits, so later bars stay in the body; a text that starts with '|' has an
  // empty headline.
  const auto bar = messageText.find(L'|');
  if (bar == std::wstring_view::npos) return {L"", std::wstring(messageText)};
  return {std::wstring(messageText.substr(0, bar)), std::wstring(messageText.substr(bar + 1))};
}

int ButtonCount(std::uint16_t buttons) {
  int count = 0;
  for (int bit = 0; bit < kButtonKinds; ++bit) count += HasButton(buttons, bit) ? 1 : 0;
  return count;
}

int DefaultButtonBit(std::uint16_t buttons) {
  // The first of these bits present in the set wins.
  for (int bit : {2, 0, 5}) {  // OK, Yes, Retry
    if (HasButton(buttons, bit)) return bit;
  }
  return -1;
}

int CancelButtonBit(std::uint16_t buttons) {
  for (int bit : {3, 1, 2}) {  // Cancel, No, OK
    if (HasButton(buttons, bit)) return bit;
  }
  return -1;
}

int LanguageIndex(unsigned primaryLanguage) {
  struct Entry {
    unsigned PrimaryLanguage;
    int Index;
  };
  // Pairs of primary language and index; any value not in the table gives 0.
  static constexpr Entry kLanguages[] = {{12, 1}, {7, 2}, {19, 3}, {16, 4}, {10, 5}, {22, 6}, {21, 7}, {5, 8}, {6, 9}};
  for (const Entry& entry : kLanguages) {
    if (entry.PrimaryLanguage == primaryLanguage) return entry.Index;
  }
  return 0;
}

DialogMetrics ComputeDialogMetrics(DialogUnits units, int pixelsPerInch, bool vistaLayout) {
  const int aw = units.AverageWidth;
  const int h = units.Height;
  DialogMetrics metrics;
  // Horizontal values are in quarters of the average width and vertical ones in eighths of the
  // height. With an average width of 7 the margin is 8 × 7 / 4 = 14, and with a height of 16 the
  // Vista vertical margin is 6 × 16 / 8 = 12.
  metrics.HorizontalMargin = MulDivRounded(8, aw, 4);
  metrics.VerticalMargin = MulDivRounded(vistaLayout ? 6 : 8, h, 8);
  metrics.HorizontalGap = MulDivRounded(10, aw, 4);
  metrics.VerticalGap = MulDivRounded(10, h, 8);
  metrics.ButtonWidth = MulDivRounded(50, aw, 4);
  // The text box is 300 pixels at 96 pixels per inch and scales with it: 144 gives 450.
  metrics.TextBoxWidth = MulDivRounded(300, pixelsPerInch, 96);
  metrics.ButtonHeight = MulDivRounded(vistaLayout ? 13 : 14, h, 8);
  metrics.ButtonSpacing = MulDivRounded(4, aw, 4);
  return metrics;
}

int HeadlineFontSize(int formFontSize) { return formFontSize + 2; }

int TextWrapWidth(const DialogMetrics& metrics, bool vistaLayout, int screenWidth) {
  return vistaLayout ? metrics.TextBoxWidth : screenWidth / 2;
}

int ButtonGroupWidth(int buttonCount, int buttonWidth, int buttonSpacing) {
  // A count of zero or less gives 0. Otherwise the widths are summed with one spacing between
  // neighbours: 3 buttons 75 wide with spacing 7 give 225 + 14 = 239.
  if (buttonCount <= 0) return 0;
  return buttonCount * buttonWidth + (buttonCount - 1) * buttonSpacing;
}

MessageLayout LayoutMessageDialog(const MessageLayoutInput& input) {
  const DialogMetrics& m = input.Metrics;
  // With an icon, each text box moves right by the icon's width plus one horizontal gap.
  const int iconShift = input.HasIcon ? kIconSize + m.HorizontalGap : 0;
  const int groupWidth = ButtonGroupWidth(input.ButtonCount, m.ButtonWidth, m.ButtonSpacing);
  MessageLayout layout;
  if (input.HasIcon) layout.Icon = {m.HorizontalMargin, m.VerticalMargin, kIconSize, kIconSize};
  layout.ButtonStep = m.ButtonWidth + m.ButtonSpacing;

  if (input.VistaLayout) {
    int headlineHeight = input.Headline.Height;
    // The headline row is at least as tall as the icon beside it.
    if (input.HasIcon) headlineHeight = std::max(headlineHeight, kIconSize);
    int bodyHeight = input.Body.Height;
    if (!input.HasHeadline) {
      // The body moves up into the headline's place, so its gap goes too.
      headlineHeight = -m.VerticalGap;
      if (input.HasIcon) bodyHeight = std::max(bodyHeight, kIconSize);
    }
    layout.ClientWidth = std::max(m.TextBoxWidth + iconShift, groupWidth) + 2 * m.HorizontalMargin;
    // The height is the headline, the body, one gap, the buttons and four vertical margins;
    // without a headline its −VerticalGap cancels the gap.
    layout.ClientHeight = headlineHeight + bodyHeight + m.VerticalGap + m.ButtonHeight + 4 * m.VerticalMargin;
    layout.Message = {m.HorizontalMargin + iconShift, m.VerticalMargin, input.Headline.Width, input.Headline.Height};
    // The body's top uses the measured headline height, not the height raised for the icon: a
    // margin of 12 and a headline 20 high put it at 30 + 20 = 50.
    const int bodyTop =
        input.HasHeadline ? TwoAndAHalfTimes(m.VerticalMargin) + input.Headline.Height : m.VerticalMargin;
    layout.Description = {m.HorizontalMargin + iconShift, bodyTop, input.Body.Width, bodyHeight};
    layout.PanelHeight = 2 * m.VerticalMargin + m.ButtonHeight;
    layout.ButtonTop = m.VerticalMargin;
    // The button group is right-aligned and ends two button spacings from the right edge.
    layout.FirstButtonLeft = layout.ClientWidth - groupWidth - 2 * m.ButtonSpacing;
  } else {
    const int blockWidth = input.Body.Width + iconShift;
    const int blockHeight = input.HasIcon ? std::max(input.Body.Height, kIconSize) : input.Body.Height;
    layout.ClientWidth = std::max(blockWidth, groupWidth) + 2 * m.HorizontalMargin;
    layout.ClientHeight = blockHeight + m.ButtonHeight + m.VerticalGap + 2 * m.VerticalMargin;
    layout.Message = {m.HorizontalMargin + iconShift, m.VerticalMargin, input.Body.Width, input.Body.Height};
    layout.ButtonTop = blockHeight + m.VerticalMargin + m.VerticalGap;
    // The classic layout centres the buttons, halving the free width toward zero.
    layout.FirstButtonLeft = (layout.ClientWidth - groupWidth) / 2;
  }

  if (input.RightToLeft) {
    // Only the text boxes are mirrored; the icon and the buttons keep their places.
    layout.Message.Left = Mirrored(layout.ClientWidth, layout.Message);
    if (input.VistaLayout) layout.Description.Left = Mirrored(layout.ClientWidth, layout.Description);
  }
  return layout;
}

// Each half is truncated on its own: a screen of 1025 and a window of 301 give 512 − 150 = 362.
int CentredOrigin(int screenExtent, int windowExtent) { return screenExtent / 2 - windowExtent / 2; }

std::wstring CopiedMessageLine(std::wstring_view headline, std::wstring_view body) {
  if (headline.empty()) return std::wstring(body);
  std::wstring line(headline);
  line += L"\r\n";
  line += body;
  return line;
}

std::wstring DialogCopyText(std::wstring_view caption, std::wstring_view messageLine,
                            const std::vector<std::wstring>& buttonCaptions) {
  // Each divider is 27 hyphens followed by CRLF.
  const std::wstring divider = std::wstring(27, L'-') + L"\r\n";
  std::wstring buttonsLine;
  // Every caption, the last one too, is followed by three spaces, and each '&' is removed only
  // after all of them are joined.
  for (const std::wstring& buttonCaption : buttonCaptions) buttonsLine += buttonCaption + L"   ";
  std::erase(buttonsLine, L'&');
  std::wstring text = divider;
  text += caption;
  text += L"\r\n";
  text += divider;
  text += messageLine;
  text += L"\r\n";
  text += divider;
  text += buttonsLine;
  text += L"\r\n";
  text += divider;
  return text;
}

}  // namespace n5
