#include "installer/InstallerProgram.h"
#include "win/DllSearch.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  // Before anything can load a DLL: this program runs as administrator from a download folder.
  n5::win::RestrictDllSearch();
  return n5::installer::RunInstallerProgram(instance, ::GetCommandLineW());
}
