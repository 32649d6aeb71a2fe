#include "ui/ThreadLocale.h"

#include <windows.h>

namespace n5 {

ThreadLocaleInfo ThreadLocaleInfo::Read() {
  ThreadLocaleInfo info;
  info.Locale = ::GetThreadLocale();
  // The separator may be up to three characters; like the classic run time we
  // take the first.
  wchar_t separator[8] = {};
  if (::GetLocaleInfoW(info.Locale, LOCALE_SDECIMAL, separator, 8) > 1 && separator[0] != L'\0')
    info.DecimalSeparator = separator[0];
  return info;
}

}  // namespace n5
