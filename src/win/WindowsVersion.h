#pragma once
#include <windows.h>

namespace n5::win {

// The Windows version as the program reads it once at start-up. Layouts and
// folders are chosen by major version 6 (Vista) and later.
struct WindowsVersion {
  DWORD Major = 0;
  DWORD Minor = 0;

  static WindowsVersion Read();
  bool IsXPOrLater() const { return Major > 5 || (Major == 5 && Minor >= 1); }
  bool IsVistaOrLater() const { return Major >= 6; }
};

}  // namespace n5::win
