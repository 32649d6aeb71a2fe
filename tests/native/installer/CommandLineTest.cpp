/*
 * Checks installer command-line handling. ArgumentsOf strips the program name from the full
 * command line. ParseInstallerArguments then yields a hardware id, an inf path and optional x and
 * y, or an error reason. A seeded random run checks that every input gives exactly one of the two.
 */
#include "installer/CommandLine.h"

#include <gtest/gtest.h>

#include <random>

namespace n5::installer {
namespace {

// A quoted program name may hold blanks, and a tab also ends an unquoted name. An unclosed quote
// swallows the whole line, leaving no arguments.
TEST(CommandLineTest, ArgumentsFollowTheProgramName) {
  EXPECT_EQ(ArgumentsOf(L"\"C:\\A B\\N5VavedeDriverInstall32.exe\" \"-dX\" -iY.inf"), L"\"-dX\" -iY.inf");
  EXPECT_EQ(ArgumentsOf(L"C:\\N5\\install.exe\t -dX"), L"-dX");
  EXPECT_EQ(ArgumentsOf(L"install.exe"), L"");
  EXPECT_EQ(ArgumentsOf(L"\"C:\\unclosed -dX"), L"");
  EXPECT_EQ(ArgumentsOf(L""), L"");
}

struct GoodCase {
  const wchar_t* commandLine;
  const wchar_t* hardwareId;
  const wchar_t* infPath;
  std::optional<int> x, y;
};

// Quotes may wrap a whole option or just its value. An unquoted path may hold blanks and
// option-like words. Option letters and the .inf suffix ignore case, a leading + is accepted, and
// the full int range is kept.
TEST(CommandLineTest, ReadsTheOptions) {
  const GoodCase cases[] = {
      {L"\"-dUSB\\Vid_10C4&Pid_EA61\" -iC:\\TEMP\\N5_USB~1\\SiUSBXp.inf -x150 -y300", L"USB\\Vid_10C4&Pid_EA61",
       L"C:\\TEMP\\N5_USB~1\\SiUSBXp.inf", 150, 300},
      // A volume without short names leaves the blanks in the unquoted path.
      {L"\"-dUSB\\Vid_10C4&Pid_EA62\" -iC:\\Users\\Anna Berg\\N5 Driver\\N5USBXp.inf -x-70 -y+5",
       L"USB\\Vid_10C4&Pid_EA62", L"C:\\Users\\Anna Berg\\N5 Driver\\N5USBXp.inf", -70, 5},
      // Option-like text inside a folder name stays part of the path.
      {L"-dA -iC:\\x -y1 b\\d.inf -x2 -y3", L"A", L"C:\\x -y1 b\\d.inf", 2, 3},
      {L"-dA -iC:\\a.inf -x1\\b.inf -x2", L"A", L"C:\\a.inf -x1\\b.inf", 2, std::nullopt},
      {L"-iC:\\a b.INF\t-Y7  -d\"USB\\X\"   ", L"USB\\X", L"C:\\a b.INF", std::nullopt, 7},
      {L"\"-iC:\\My Files\\a.inf\" -dA", L"A", L"C:\\My Files\\a.inf", std::nullopt, std::nullopt},
      {L"-i\"C:\\My Files\\a.inf\" -dA -X0", L"A", L"C:\\My Files\\a.inf", 0, std::nullopt},
      {L"-dA -ia.inf -x-2147483648 -y2147483647", L"A", L"a.inf", -2147483647 - 1, 2147483647},
  };
  for (const GoodCase& c : cases) {
    const ParsedArguments parsed = ParseInstallerArguments(c.commandLine);
    ASSERT_TRUE(parsed.Arguments) << testing::PrintToString(std::wstring(c.commandLine)) << ": "
                                  << testing::PrintToString(parsed.Error);
    EXPECT_EQ(parsed.Arguments->HardwareId, c.hardwareId);
    EXPECT_EQ(parsed.Arguments->InfPath, c.infPath);
    EXPECT_EQ(parsed.Arguments->X, c.x);
    EXPECT_EQ(parsed.Arguments->Y, c.y);
  }
}

// Each bad line must yield no arguments and an error containing the reason. 2147483648 is refused
// as one past the int range. Blanks, commas, '<' and newlines are refused inside values.
TEST(CommandLineTest, RefusesBadArgumentsWithAReason) {
  const std::wstring longPath = L"C:\\" + std::wstring(300, L'a') + L".inf";
  const std::pair<std::wstring, const wchar_t*> cases[] = {
      {L"", L"No options"},
      {L"   ", L"No options"},
      {L"-iC:\\a.inf", L"hardware id is missing"},
      {L"-dA -x1", L"setup information file is missing"},
      {L"-dA -iC:\\a.inf -xabc", L"not \"abc\""},
      {L"-dA -iC:\\a.inf -x", L"needs a whole number"},
      {L"-dA -iC:\\a.inf -x-", L"needs a whole number"},
      {L"-dA -iC:\\a.inf -y2147483648", L"needs a whole number"},
      {L"-dA -iC:\\a.inf -x99999999999999999999", L"needs a whole number"},
      {L"-dA -dB -iC:\\a.inf", L"-d is given twice"},
      {L"-dA \"-iC:\\a.inf\" -ib.inf", L"-i is given twice"},
      {L"-dA -iC:\\a.inf -x1 -x2", L"-x is given twice"},
      {L"-q -dA -iC:\\a.inf", L"Unknown option \"-q\""},
      {L"stray -dA -iC:\\a.inf", L"Unexpected text \"stray\""},
      {L"-dA -iC:\\a.inf stray", L"does not end in \".inf\""},
      {L"\"-dA -iC:\\a.inf", L"double quote is not closed"},
      {L"-dA \"-iC:\\a b.inf", L"double quote is not closed"},
      {L"\"-dUSB\\Vid 1\" -iC:\\a.inf", L"cannot hold"},
      {L"-dA,B -iC:\\a.inf", L"cannot hold"},
      {L"-d -iC:\\a.inf", L"needs a hardware id"},
      {L"-d" + std::wstring(201, L'A') + L" -ia.inf", L"longer than 200"},
      {L"-dA -iC:\\driver.exe -x1", L"does not end in \".inf\""},
      {L"-dA -i -x1", L"needs the path"},
      {L"-dA -i", L"needs the path"},
      {L"-dA -i" + longPath, L"longer than 259"},
      {L"-dA -iC:\\a<b.inf", L"cannot hold"},
      {std::wstring(L"-dA -iC:\\a\nb.inf"), L"cannot hold"},
  };
  for (const auto& [commandLine, reason] : cases) {
    const ParsedArguments parsed = ParseInstallerArguments(commandLine);
    EXPECT_FALSE(parsed.Arguments) << testing::PrintToString(commandLine);
    EXPECT_NE(parsed.Error.find(reason), std::wstring::npos)
        << testing::PrintToString(commandLine) << " gave " << testing::PrintToString(parsed.Error);
  }
}

// Any text at all gives either arguments or a reason, never both, never a crash.
TEST(CommandLineTest, AnyInputGivesArgumentsOrAReason) {
  static constexpr wchar_t kAlphabet[] = L" \t\"-dixyDIXY0123456789.inf\\:a\0\x00e9";
  // Built with an explicit length so the embedded NUL stays in the alphabet; std::size − 1 drops
  // only the terminator.
  const std::wstring alphabet(kAlphabet, std::size(kAlphabet) - 1);
  // A fixed seed makes any failing text reproducible.
  std::mt19937 random(5);
  for (int round = 0; round < 20000; ++round) {
    std::wstring text(random() % 40, L' ');
    for (wchar_t& c : text) c = alphabet[random() % alphabet.size()];
    const ParsedArguments parsed = ParseInstallerArguments(text);
    // Exactly one of the arguments and the error must be present.
    ASSERT_NE(parsed.Arguments.has_value(), !parsed.Error.empty()) << testing::PrintToString(text);
    if (parsed.Arguments) {
      EXPECT_FALSE(parsed.Arguments->HardwareId.empty());
      // A parsed path always ends in ".inf", so it holds at least four characters.
      EXPECT_GE(parsed.Arguments->InfPath.size(), 4u);
    }
  }
}

}  // namespace
}  // namespace n5::installer
