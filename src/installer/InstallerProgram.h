#pragma once
// The installer program from its command line to its exit code (see ExitCodes.h).
//
// Environment, for automation: N5_INSTALLER_CLOSE_MS=<milliseconds> closes the
// window by itself that long after the outcome is shown (0: at once), so that
// a script or test never waits for a person to press Close.
#include <windows.h>

#include <string_view>

namespace n5::installer {

// Never throws.
int RunInstallerProgram(HINSTANCE instance, std::wstring_view commandLine) noexcept;

}  // namespace n5::installer
