/*
 * Gives the framework's default font and each form's font the system message font on XP and later,
 * then adjusts component fonts and fixed label heights through UserFontRules. UpdateDefaultFont
 * first sets the fallback face and size for this Windows generation, then replaces them with the
 * message font as the system actually created it. defaultFontReady_ lets ApplyUserFonts and
 * ApplyUserFont run it only when it has not yet run. On earlier Windows every method returns
 * without changing anything.
 */
#include "ui/UserFonts.h"

#include "gui/Application.h"
#include "gui/Label.h"
#include "gui/logic/UserFontRules.h"
#include "win/Handles.h"

#include <vector>

namespace n5 {
namespace {

struct FallbackFont {
  const wchar_t* Name;
  int Size;  // points
};
// Indexed by IsVistaOrLater.
constexpr FallbackFont kFallbackFonts[] = {{L"Tahoma", 8}, {L"Segoe UI", 9}};

gui::FontDescription& DefaultDescription() { return gui::Application::Instance().DefaultFont(); }

}  // namespace

// Built for Windows XP, the structure ends before the padded-border field of
// Windows 6 and later: its size is the one that every Windows accepts.
static_assert(sizeof(NONCLIENTMETRICSW) == 500);

bool SystemNonClientMetrics(NONCLIENTMETRICSW& metrics) {
  // Clearing the structure first means a failed call leaves no stale fields behind.
  metrics = {};
  metrics.cbSize = sizeof metrics;
  return ::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, metrics.cbSize, &metrics, 0) != FALSE;
}

UserFonts::UserFonts(const win::WindowsVersion& version, NonClientMetricsSource metrics)
    : isXPOrLater_(version.IsXPOrLater()), isVistaOrLater_(version.IsVistaOrLater()), metrics_(std::move(metrics)) {}

void UserFonts::UpdateDefaultFont() {
  if (!isXPOrLater_) return;
  // The flag is set before the metrics are read, so a failed read still counts as ready, with the
  // fallback font.
  defaultFontReady_ = true;
  gui::FontDescription& description = DefaultDescription();
  const FallbackFont& fallback = kFallbackFonts[isVistaOrLater_ ? 1 : 0];
  description.SetName(fallback.Name);
  // A negative height gives the character height in pixels: 9 points at 96 pixels per inch gives
  // -MulDiv(9, 96, 72) = -12.
  description.Height = -::MulDiv(fallback.Size, gui::ScreenPixelsPerInch(), 72);

  NONCLIENTMETRICSW metrics{};
  if (!metrics_(metrics)) return;
  // The font is created and read back so that the name and height are the ones the system chose.
  // If either step fails, the fallback stays.
  const win::UniqueFont font(::CreateFontIndirectW(&metrics.lfMessageFont));
  LOGFONTW readBack{};
  if (!font || ::GetObjectW(font.Get(), sizeof readBack, &readBack) != sizeof readBack) return;
  // The last character is forced to NUL, so SetName always reads a terminated name.
  readBack.lfFaceName[LF_FACESIZE - 1] = L'\0';
  description.SetName(readBack.lfFaceName);
  description.Height = readBack.lfHeight;
}

void UserFonts::ApplyUserFonts() {
  if (!isXPOrLater_) return;
  if (!defaultFontReady_) UpdateDefaultFont();
  NONCLIENTMETRICSW metrics{};
  // The metrics are read once for all forms. After a failed read, each form takes the default
  // description instead.
  const bool haveMetrics = metrics_(metrics);
  const std::vector<gui::Form*> forms = gui::Application::Instance().Screen().Forms();
  for (gui::Form* form : forms) ApplyUserFont(*form, haveMetrics ? &metrics.lfMessageFont : nullptr);
}

void UserFonts::ApplyUserFont(gui::Form& form, const LOGFONTW* messageFont) {
  if (!isXPOrLater_) return;
  if (messageFont) {
    form.Font().SetLogFont(*messageFont);
  } else {
    if (!defaultFontReady_) UpdateDefaultFont();
    const gui::FontDescription& description = DefaultDescription();
    form.Font().SetName(description.Name);
    form.Font().SetHeight(description.Height);
  }
  // Controls that follow the form's font have taken the new one by now.
  const std::vector<gui::Component*> components = form.Components();
  for (gui::Component* component : components) ApplyRules(*component);
}

void UserFonts::ApplyRules(gui::Component& component) {
  gui::Font* font = component.PublishedFont();
  if (!font) return;
  const gui::FontDescription& description = DefaultDescription();
  // The rule is also told whether the font is blue, the colour the message dialog gives its
  // headline.
  gui::RuleFont ruled{font->Name(), font->Height(), font->Color() == gui::Color::Blue()};
  if (gui::ApplyUserFontRule(ruled, description, isVistaOrLater_) != gui::FontRule::None) {
    font->SetName(ruled.Name);
    font->SetHeight(ruled.Height);
  }
  auto* label = dynamic_cast<gui::Label*>(&component);
  // Auto-sized labels size themselves. Only fixed-size labels grow, and only when LabelGrowth
  // returns a non-zero amount.
  if (!label || label->AutoSize()) return;
  if (const int growth = gui::LabelGrowth(description.Height, font->Height(), label->Height()))
    label->SetHeight(label->Height() + growth);
}

}  // namespace n5
