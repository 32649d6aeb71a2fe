#pragma once
// The thread locale, read once at start-up: its primary language picks the
// message dialog's language and its decimal separator goes into the version
// number of the window title.

namespace n5 {

struct ThreadLocaleInfo {
  unsigned long Locale = 0;
  wchar_t DecimalSeparator = L'.';

  // The locale id's low 10 bits; English (9) when the system gave no locale.
  constexpr unsigned PrimaryLanguage() const {
    return Locale == 0 ? 9u : static_cast<unsigned>(Locale & 0x3FFu);
  }

  // The calling thread's locale; "." when the locale names no decimal separator.
  static ThreadLocaleInfo Read();
};

}  // namespace n5
