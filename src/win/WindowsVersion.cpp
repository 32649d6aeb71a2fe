/*
 * Reads the major and minor version through GetVersionExW and gives 0.0 when the call fails.
 */
#include "win/WindowsVersion.h"

namespace n5::win {

WindowsVersion WindowsVersion::Read() {
  OSVERSIONINFOW info{};
  info.dwOSVersionInfoSize = sizeof info;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  if (!::GetVersionExW(&info)) return {};
#pragma GCC diagnostic pop
  return {info.dwMajorVersion, info.dwMinorVersion};
}

}  // namespace n5::win
