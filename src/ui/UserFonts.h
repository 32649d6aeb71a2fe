#pragma once
// The font module: on Windows XP and later the old "MS Sans Serif" layouts take
// the system's message font; on Windows 6 and later some small fonts and short
// labels also grow a little. The module's state is this object, made once at
// start-up from the Windows version.
#include "gui/Form.h"
#include "win/WindowsVersion.h"

#include <windows.h>

#include <functional>

namespace n5 {

// Reads the non-client metrics (the message font among them); false on failure.
using NonClientMetricsSource = std::function<bool(NONCLIENTMETRICSW& metrics)>;
// SystemParametersInfoW(SPI_GETNONCLIENTMETRICS) with the structure size of
// Windows XP, which every later Windows accepts (the padded border is left out).
bool SystemNonClientMetrics(NONCLIENTMETRICSW& metrics);

class UserFonts {
 public:
  explicit UserFonts(const win::WindowsVersion& version, NonClientMetricsSource metrics = SystemNonClientMetrics);

  bool IsXPOrLater() const noexcept { return isXPOrLater_; }
  bool IsVistaOrLater() const noexcept { return isVistaOrLater_; }
  bool DefaultFontReady() const noexcept { return defaultFontReady_; }

  // Sets the framework's default font description from the message font (the
  // fallback face of this Windows when the metrics cannot be read).
  void UpdateDefaultFont();
  // ApplyUserFont for every form on screen, with the message font when it can be read.
  void ApplyUserFonts();
  // Gives the form the message font (or the default description without one)
  // and applies the font rules to the form's components.
  void ApplyUserFont(gui::Form& form, const LOGFONTW* messageFont);

 private:
  void ApplyRules(gui::Component& component);

  bool isXPOrLater_;
  bool isVistaOrLater_;
  bool defaultFontReady_ = false;
  NonClientMetricsSource metrics_;
};

}  // namespace n5
