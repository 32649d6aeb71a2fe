// The message text split and the dialog's layout arithmetic, fed with message
// texts and font measures from the input. The text is "measured" as the dialog
// would measure it: lines of characters of the font's average width, wrapped
// at the text box in the Vista layout.
#include "FuzzCheck.h"
#include "ui/DialogLayout.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// Each line between '\n' breaks is its length times averageWidth wide; one wider than a positive
// wrapWidth takes the rounded-up quotient of lines and counts as wrapWidth wide, e.g. 10
// characters of width 7 against a wrap of 30 give 70 pixels and (70+29)/30 = 3 lines.
n5::TextSize Measure(std::wstring_view text, int averageWidth, int lineHeight, int wrapWidth) {
  if (text.empty()) return {};
  int lines = 0, widest = 0;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find(L'\n', start);
    const std::size_t length = (end == std::wstring_view::npos ? text.size() : end) - start;
    // Held in long long, so a long line times a width of up to 200 cannot overflow int before the
    // comparison.
    const long long width = static_cast<long long>(length) * averageWidth;
    if (wrapWidth > 0 && width > wrapWidth) {
      lines += static_cast<int>((width + wrapWidth - 1) / wrapWidth);
      widest = wrapWidth;
    } else {
      lines += 1;
      widest = std::max(widest, static_cast<int>(width));
    }
    if (end == std::wstring_view::npos) break;
    start = end + 1;
  }
  return {widest, lines * lineHeight};
}

// Only the horizontal extent is tested: the box must start at or right of zero and end within
// width.
bool Inside(const n5::Bounds& b, int width) { return b.Left >= 0 && b.Left + b.Width <= width; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  // Font measures a screen can give: 1 to 200 pixels wide, 1 to 400 high, 48 to 480 dpi.
  const n5::DialogUnits units{input.ConsumeIntegralInRange(1, 200), input.ConsumeIntegralInRange(1, 400)};
  const int dpi = input.ConsumeIntegralInRange(48, 480);
  const bool vista = input.ConsumeBool();
  const bool rightToLeft = input.ConsumeBool();
  const auto type = static_cast<n5::MsgDlgType>(input.ConsumeIntegralInRange(0, n5::kMsgDlgTypeCount - 1));
  const std::uint16_t buttons = input.ConsumeIntegral<std::uint16_t>();
  const int captionWidth = input.ConsumeIntegralInRange(0, 2000);
  const std::string bytes = input.ConsumeRemainingBytesAsString();
  std::wstring text;
  // Byte 0x01 becomes the '|' headline separator so inputs reach it often; every other byte
  // becomes one character of the same code.
  for (unsigned char c : bytes) text.push_back(c == 0x01 ? L'|' : static_cast<wchar_t>(c));

  const n5::MessageParts parts = n5::SplitMessageText(text);
  N5_FUZZ_CHECK(parts.Headline.find(L'|') == std::wstring::npos);
  // The split happens at the first '|': with none, all is body; with one or more, headline,
  // separator and body rebuild the text exactly.
  if (text.find(L'|') == std::wstring::npos) {
    N5_FUZZ_CHECK(parts.Headline.empty() && parts.Body == text);
  } else {
    N5_FUZZ_CHECK(parts.Headline + L"|" + parts.Body == text);
  }

  n5::DialogMetrics metrics = n5::ComputeDialogMetrics(units, dpi, vista);
  for (int value : {metrics.HorizontalMargin, metrics.VerticalMargin, metrics.HorizontalGap, metrics.VerticalGap,
                    metrics.ButtonWidth, metrics.TextBoxWidth, metrics.ButtonHeight, metrics.ButtonSpacing})
    N5_FUZZ_CHECK(value >= 0);
  metrics.ButtonWidth = std::max(metrics.ButtonWidth, captionWidth + 8);

  // Only the Vista layout shows a headline of its own; the older one gets headline and body merged
  // by CopiedMessageLine.
  const bool hasHeadline = vista && !parts.Headline.empty();
  n5::MessageLayoutInput layoutInput;
  layoutInput.VistaLayout = vista;
  layoutInput.HasIcon = n5::HasIcon(type);
  layoutInput.HasHeadline = hasHeadline;
  layoutInput.RightToLeft = rightToLeft;
  layoutInput.Metrics = metrics;
  layoutInput.ButtonCount = n5::ButtonCount(buttons);
  const int wrap = vista ? metrics.TextBoxWidth : 0;
  // The headline is measured one pixel wider per character and two taller per line than the body,
  // wrapping at the same width, which is zero and so never wraps outside Vista.
  if (hasHeadline) layoutInput.Headline = Measure(parts.Headline, units.AverageWidth + 1, units.Height + 2, wrap);
  const std::wstring body = vista ? parts.Body : n5::CopiedMessageLine(parts.Headline, parts.Body);
  layoutInput.Body = Measure(body, units.AverageWidth, units.Height, wrap);
  const n5::MessageLayout layout = n5::LayoutMessageDialog(layoutInput);

  const int groupWidth = n5::ButtonGroupWidth(layoutInput.ButtonCount, metrics.ButtonWidth, metrics.ButtonSpacing);
  // The client area must hold the whole button group plus a margin on each side, and the group
  // must start and end inside it.
  N5_FUZZ_CHECK(layout.ClientWidth >= groupWidth + 2 * metrics.HorizontalMargin);
  N5_FUZZ_CHECK(layout.ClientHeight > 0);
  N5_FUZZ_CHECK(layout.FirstButtonLeft >= 0);
  N5_FUZZ_CHECK(layout.FirstButtonLeft + groupWidth <= layout.ClientWidth);
  N5_FUZZ_CHECK(layout.ButtonStep == metrics.ButtonWidth + metrics.ButtonSpacing);
  if (vista) {
    // The text stays above the strip of buttons; the text box is as wide as the text may wrap.
    const int aboveStrip = layout.ClientHeight - layout.PanelHeight;
    N5_FUZZ_CHECK(layout.Description.Top + layout.Description.Height <= aboveStrip);
    if (hasHeadline) N5_FUZZ_CHECK(layout.Message.Top + layout.Message.Height <= layout.Description.Top);
    N5_FUZZ_CHECK(Inside(layout.Description, layout.ClientWidth));
  } else {
    N5_FUZZ_CHECK(layout.Message.Top + layout.Message.Height <= layout.ButtonTop);
    N5_FUZZ_CHECK(layout.ButtonTop + metrics.ButtonHeight <= layout.ClientHeight);
  }
  N5_FUZZ_CHECK(Inside(layout.Message, layout.ClientWidth));
  if (layoutInput.HasIcon) N5_FUZZ_CHECK(Inside(layout.Icon, layout.ClientWidth));

  const int screen = input.ConsumeIntegralInRange(0, 16384);
  const int origin = n5::CentredOrigin(screen, layout.ClientWidth);
  // The check requires that CentredOrigin never puts the left edge past half the screen, even for
  // a screen of 0 or a dialog wider than it.
  N5_FUZZ_CHECK(origin <= screen / 2);

  std::vector<std::wstring> captions;
  for (int bit = 0; bit < n5::kButtonKinds; ++bit)
    if (n5::HasButton(buttons, bit)) captions.emplace_back(n5::kButtonKindTable[static_cast<std::size_t>(bit)].Name);
  const std::wstring copied = n5::DialogCopyText(L"Caption", n5::CopiedMessageLine(parts.Headline, parts.Body), captions);
  N5_FUZZ_CHECK(copied.find(parts.Body) != std::wstring::npos);

  // MulDiv's rounding against 128-bit arithmetic.
  FuzzedDataProvider numbers(data, std::min<std::size_t>(size, 12));
  // Three ints reread from at most the first 12 bytes of the same input.
  const int a = numbers.ConsumeIntegral<int>(), b = numbers.ConsumeIntegral<int>(), c = numbers.ConsumeIntegral<int>();
  const int got = n5::MulDivRounded(a, b, c);
  if (c != 0) {
    __int128 product = static_cast<__int128>(a) * b, divisor = c;
    if (divisor < 0) product = -product, divisor = -divisor;
    // The divisor's sign is moved into the product, then rounding goes half away from zero by
    // adding or subtracting the divisor to twice the product: 5·1/2 gives (10+2)/4 = 3, and -5·1/2
    // gives (-10-2)/4 = -3.
    const __int128 twice = 2 * product, rounded = (twice >= 0 ? twice + divisor : twice - divisor) / (2 * divisor);
    // A quotient beyond plus or minus INT32_MAX must come back as -1, the same as a zero divisor.
    if (rounded <= INT32_MAX && rounded >= -INT32_MAX) N5_FUZZ_CHECK(got == static_cast<int>(rounded));
    else N5_FUZZ_CHECK(got == -1);
  } else {
    N5_FUZZ_CHECK(got == -1);
  }
  return 0;
}
