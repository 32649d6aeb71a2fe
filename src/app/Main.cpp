#include <windows.h>

#include "app/Program.h"
#include "win/DllSearch.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  // Before anything else: no DLL may come from the folder the program was started from.
  n5::win::RestrictDllSearch();
  return n5::RunProgram(instance);
}
