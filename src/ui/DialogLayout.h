#pragma once
// The message dialog's rules that need no window: the split of a message text,
// the button and language tables, the metrics taken from the dialog units, the
// positions of everything on the form, and the text that Ctrl+C copies.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace n5 {

// a * b / c rounded half away from zero over a 64-bit product, as the Windows
// function MulDiv computes it; -1 when c is 0 or the result does not fit.
int MulDivRounded(int a, int b, int c) noexcept;

// A message text is "headline|body", split at the first "|"; without one the
// whole text is the body.
struct MessageParts {
  std::wstring Headline;
  std::wstring Body;
};
MessageParts SplitMessageText(std::wstring_view messageText);

enum class MsgDlgType : std::uint8_t { Warning, Error, Information, Confirmation, Custom };
// The dialog types that callers may pass; anything above Custom is refused.
inline constexpr int kMsgDlgTypeCount = 5;
constexpr bool HasIcon(MsgDlgType type) { return type != MsgDlgType::Custom; }

// The button set: bit i shows button i; bits 11 to 15 are ignored.
inline constexpr std::uint16_t kMbYes = 1u << 0;
inline constexpr std::uint16_t kMbNo = 1u << 1;
inline constexpr std::uint16_t kMbOK = 1u << 2;
inline constexpr std::uint16_t kMbCancel = 1u << 3;
inline constexpr std::uint16_t kMbAbort = 1u << 4;
inline constexpr std::uint16_t kMbRetry = 1u << 5;
inline constexpr std::uint16_t kMbIgnore = 1u << 6;
inline constexpr std::uint16_t kMbAll = 1u << 7;
inline constexpr std::uint16_t kMbNoToAll = 1u << 8;
inline constexpr std::uint16_t kMbYesToAll = 1u << 9;
inline constexpr std::uint16_t kMbHelp = 1u << 10;

inline constexpr int kButtonKinds = 11;
inline constexpr int kHelpButtonBit = 10;
struct ButtonKind {
  const wchar_t* Name;  // the component name
  int ModalResult;
};
inline constexpr std::array<ButtonKind, kButtonKinds> kButtonKindTable{{
    {L"Yes", 6},
    {L"No", 7},
    {L"OK", 1},
    {L"Cancel", 2},
    {L"Abort", 3},
    {L"Retry", 4},
    {L"Ignore", 5},
    {L"All", 8},
    {L"NoToAll", 9},
    {L"YesToAll", 10},
    {L"Help", 0},
}};

constexpr bool HasButton(std::uint16_t buttons, int bit) {
  return bit >= 0 && bit < kButtonKinds && (buttons & (1u << bit)) != 0;
}
int ButtonCount(std::uint16_t buttons);
// The bit of the button that Enter presses (OK, else Yes, else Retry), or -1.
int DefaultButtonBit(std::uint16_t buttons);
// The bit of the button that Esc presses (Cancel, else No, else OK), or -1.
int CancelButtonBit(std::uint16_t buttons);

// 0 English (also for every language not listed), 1 French, 2 German, 3 Dutch,
// 4 Italian, 5 Spanish, 6 Portuguese, 7 Polish, 8 Czech, 9 Danish.
int LanguageIndex(unsigned primaryLanguage);
inline constexpr unsigned kCaptionStringBase = 31000;
inline constexpr unsigned kButtonStringBase = 31200;
// The string resource of a window caption (types 0 to 3) or of a button caption.
constexpr unsigned CaptionStringId(int language, MsgDlgType type) {
  return kCaptionStringBase + 10u * static_cast<unsigned>(language) + static_cast<unsigned>(type);
}
constexpr unsigned ButtonStringId(int language, int bit) {
  return kButtonStringBase + 15u * static_cast<unsigned>(language) + static_cast<unsigned>(bit);
}

// The average width of the letters and the text height of the dialog's font.
struct DialogUnits {
  int AverageWidth = 0;
  int Height = 0;
};

struct DialogMetrics {
  int HorizontalMargin = 0;
  int VerticalMargin = 0;
  int HorizontalGap = 0;
  int VerticalGap = 0;
  int ButtonWidth = 0;
  int TextBoxWidth = 0;  // Vista layout only
  int ButtonHeight = 0;
  int ButtonSpacing = 0;
};
DialogMetrics ComputeDialogMetrics(DialogUnits units, int pixelsPerInch, bool vistaLayout);

// The headline's font (Vista layout): the form's font at this size in points.
int HeadlineFontSize(int formFontSize);
// The width the message texts are wrapped to: the text box (Vista layout) or
// half the screen's width, rounded toward zero (classic layout).
int TextWrapWidth(const DialogMetrics& metrics, bool vistaLayout, int screenWidth);

// The pixel width each button's caption needs, measured the first time a dialog
// shows that button and then kept: later dialogs take it from here even when
// their font differs. 0 means not measured yet.
class ButtonWidthCache {
 public:
  int Get(int bit) const { return widths_.at(static_cast<std::size_t>(bit)); }
  void Set(int bit, int width) { widths_.at(static_cast<std::size_t>(bit)) = width; }
  // The cached width, measuring it (caption width + 8) on first use.
  template <typename Measure>
  int Width(int bit, Measure&& measureCaption) {
    int& width = widths_.at(static_cast<std::size_t>(bit));
    if (width == 0) width = measureCaption() + 8;
    return width;
  }

 private:
  std::array<int, kButtonKinds> widths_{};
};

int ButtonGroupWidth(int buttonCount, int buttonWidth, int buttonSpacing);

struct TextSize {
  int Width = 0;
  int Height = 0;
};

struct Bounds {
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
  bool operator==(const Bounds&) const = default;
};

struct MessageLayoutInput {
  bool VistaLayout = false;
  bool HasIcon = false;
  bool HasHeadline = false;
  bool RightToLeft = false;  // the labels are mirrored
  DialogMetrics Metrics;     // ButtonWidth already raised to the widest caption
  int ButtonCount = 0;
  TextSize Headline;  // measured in the font 2 points larger (Vista layout)
  TextSize Body;
};

struct MessageLayout {
  int ClientWidth = 0;
  int ClientHeight = 0;
  Bounds Icon;
  Bounds Message;       // the headline (Vista layout) or the body (classic layout)
  Bounds Description;   // the body (Vista layout)
  int PanelHeight = 0;  // Vista layout: the strip along the bottom
  // Buttons: in the panel (Vista layout) or on the form, left to right.
  int ButtonTop = 0;
  int FirstButtonLeft = 0;
  int ButtonStep = 0;
};
MessageLayout LayoutMessageDialog(const MessageLayoutInput& input);

// Half the screen less half the window, each half rounded toward zero.
int CentredOrigin(int screenExtent, int windowExtent);

// What the copied text shows as the message: the headline and the body each on
// their own lines, or the body alone when there is no headline.
std::wstring CopiedMessageLine(std::wstring_view headline, std::wstring_view body);

// The text Ctrl+C copies: dividers around the caption, the message and the
// buttons line (each caption followed by three spaces, every "&" removed).
std::wstring DialogCopyText(std::wstring_view caption, std::wstring_view messageLine,
                            const std::vector<std::wstring>& buttonCaptions);

}  // namespace n5
