#pragma once
// The installer's command line as the utility writes it:
//   "-d<hardware id>" -i<INF path> -x<left> -y<top>
// The hardware id may stand in double quotes. The INF path comes unquoted, so
// on a volume without short names it may hold blanks: it then runs up to the
// next option, and must end in ".inf" so that the end can be found.
// -x and -y are optional (the window is centred without them).
#include <optional>
#include <string>
#include <string_view>

namespace n5::installer {

struct InstallerArguments {
  std::wstring HardwareId;
  std::wstring InfPath;
  std::optional<int> X;
  std::optional<int> Y;
};

struct ParsedArguments {
  std::optional<InstallerArguments> Arguments;  // set when the command line is usable
  std::wstring Error;                           // otherwise why not, in words for the user
};

// Longest hardware id Windows accepts (MAX_DEVICE_ID_LEN) and longest INF path
// the device-installation functions take.
inline constexpr std::size_t kMaxHardwareIdLength = 200;
inline constexpr std::size_t kMaxInfPathLength = 259;

// The whole command line (as GetCommandLineW gives it) without the program name.
std::wstring_view ArgumentsOf(std::wstring_view commandLine);

// Never throws for any input; bad input gives an Error.
ParsedArguments ParseInstallerArguments(std::wstring_view arguments);

// How the installer is meant to be started, for the window that shows a bad command line.
std::wstring_view UsageText();

}  // namespace n5::installer
