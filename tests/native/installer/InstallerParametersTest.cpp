/*
 * Tests the helpers that a utility uses to start the driver installer. They pick the INF file by
 * product id, format the hardware id, name the 32- or 64-bit installer program and build its
 * parameter string. The last test feeds that string to installer::ParseInstallerArguments and
 * requires every value back unchanged, so the two sides must change together.
 */
#include "installer/CommandLine.h"
#include "installer/InstallerParameters.h"

#include <gtest/gtest.h>

#include <climits>

namespace n5 {
namespace {

TEST(InstallerParametersTest, ChoosesTheSetupInformationFileByProductId) {
  EXPECT_EQ(SetupInformationFileFor(0xEA61), L"SiUSBXp.inf");
  EXPECT_EQ(SetupInformationFileFor(0xEA62), L"N5USBXp.inf");
  // Only 0xEA61 and 0xEA62 have a file, and their neighbours and both extremes give an empty
  // optional.
  for (std::uint16_t other : {0x0000, 0xEA60, 0xEA63, 0xFFFF}) EXPECT_FALSE(SetupInformationFileFor(other)) << other;
}

TEST(InstallerParametersTest, FormatsTheHardwareIdWithFourUpperCaseDigits) {
  EXPECT_EQ(HardwareIdFor(0xEA61), L"USB\\Vid_10C4&Pid_EA61");
  // 0x00ab becomes "00AB": padded with zeros to four digits and written in upper case.
  EXPECT_EQ(HardwareIdFor(0x00ab), L"USB\\Vid_10C4&Pid_00AB");
  EXPECT_EQ(InstallerProgramName(false), L"N5VavedeDriverInstall32.exe");
  EXPECT_EQ(InstallerProgramName(true), L"N5VavedeDriverInstall64.exe");
}

TEST(InstallerParametersTest, BuildsTheParameterStringCharacterForCharacter) {
  // Only the -d option is quoted. The INF path follows -i unquoted, even with a blank in it, as
  // the next line shows.
  EXPECT_EQ(InstallerParameters(L"USB\\Vid_10C4&Pid_EA61", L"C:\\TEMP\\N5_USB~1\\SiUSBXp.inf", 150, 300),
            L"\"-dUSB\\Vid_10C4&Pid_EA61\" -iC:\\TEMP\\N5_USB~1\\SiUSBXp.inf -x150 -y300");
  // Written as -2147483647 - 1 because 2147483648 alone does not fit in an int, and negating it
  // would give a wider type.
  EXPECT_EQ(InstallerParameters(L"H", L"D:\\My Drivers\\N5USBXp.inf", -70, -2147483647 - 1),
            L"\"-dH\" -iD:\\My Drivers\\N5USBXp.inf -x-70 -y-2147483648");
}

// The installer must read back exactly what the utility writes, also where the
// folder keeps its blanks and the position is far off the screen.
TEST(InstallerParametersTest, TheInstallerReadsBackWhatTheUtilityWrites) {
  struct Case {
    const wchar_t* folder;
    int x, y;
  };
  // The third folder holds text shaped like -x and -y options, and the fourth is a UNC path with a
  // blank. Neither may confuse the parser, even with coordinates at INT_MIN and INT_MAX.
  const Case cases[] = {
      {L"C:\\TEMP\\N5_USB~1\\", 150, 300},
      {L"C:\\Users\\Anna Berg\\Downloads\\N5_USB_Driver\\", -70, 100},
      {L"D:\\a -x1 -y2 b\\", INT_MIN, INT_MAX},
      {L"\\\\server\\share name\\N5_USB_Driver\\", 0, 0},
  };
  for (const Case& c : cases) {
    for (std::uint16_t productId : {0xEA61, 0xEA62}) {
      // The dereference is sound because both product ids in the loop have a file.
      const std::wstring inf = c.folder + std::wstring(*SetupInformationFileFor(productId));
      const auto parsed =
          installer::ParseInstallerArguments(InstallerParameters(HardwareIdFor(productId), inf, c.x, c.y));
      ASSERT_TRUE(parsed.Arguments) << parsed.Error;
      EXPECT_EQ(parsed.Arguments->HardwareId, HardwareIdFor(productId));
      EXPECT_EQ(parsed.Arguments->InfPath, inf);
      EXPECT_EQ(parsed.Arguments->X, c.x);
      EXPECT_EQ(parsed.Arguments->Y, c.y);
    }
  }
}

}  // namespace
}  // namespace n5
