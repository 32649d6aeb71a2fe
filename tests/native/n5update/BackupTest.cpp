/*
 * Tests n5-update's backup files. It checks a format-and-parse round trip for two kinds of
 * emulated part, and refusal with a stated reason of edited, truncated or implausible text. It
 * also covers the check that the configuration holds the identity the file names, file names built
 * from the serial number and time, the folder chosen from XDG_STATE_HOME or HOME, and saving that
 * never overwrites and keeps its folder at mode 0700. BackupOf builds a Backup from an emulated
 * bridge, and Reseal and Replace alter formatted text so that later checks are reached.
 */
#include "n5update/Backup.h"

#include "EmulatedBridge.h"
#include "EmulatorState.h"
#include "cp210x/TextCodecs.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <functional>

namespace n5::update {
namespace {

using namespace cp210x::usb;

// The fixed saved time makes the formatted text repeatable. The lock byte comes from a different
// memory offset for block parts than for the others.
Backup BackupOf(const emulated::EmulatedBridge& bridge) {
  Backup backup;
  backup.saved = "2024-01-02T03:04:05Z";
  backup.partNumber = bridge.partNumber;
  backup.lockByte =
      bridge.IsBlockPart() ? bridge.memory[emulated::kBlockConfigUpdate] : bridge.memory[emulated::kEepromLock];
  backup.descriptors = {DeviceDescriptor(bridge.DeviceDescriptor()), StringDescriptor(bridge.product),
                        StringDescriptor(bridge.serialNumber)};
  backup.configuration = bridge.memory;
  return backup;
}

// The text with its checksum made right again, so that the checks behind it are reached.
std::string Reseal(std::string text) {
  // Drops everything from "checksum = " onwards, then appends the Crc32 of the rest as eight hex
  // digits. An edit made before this call therefore passes the checksum check, and the parser goes
  // on to the check the case is aimed at.
  text.erase(text.find("checksum = "));
  return text + "checksum = " + cp210x::FormatHex(Crc32(text), 8) + "\n";
}

// Only the first occurrence is replaced. A missing `from` fails the current test and leaves the
// text unchanged.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

TEST(Backup, RoundTripsBothKindsOfPart) {
  // Two kinds of part, with a serial number that holds quotes and a product name that is not
  // ASCII, all of which must survive formatting.
  for (Byte part : {Byte{0x02}, Byte{0x20}}) {
    const Backup backup = BackupOf(emulated::MakeBridge(part, 0xEA60, u"S/N \"7\"", u"N5 \u00e9"));
    std::string error;
    const auto parsed = ParseBackup(FormatBackup(backup), error);
    ASSERT_TRUE(parsed) << error;
    EXPECT_EQ(parsed->configuration, backup.configuration);
    EXPECT_EQ(parsed->descriptors, backup.descriptors);
    EXPECT_EQ(parsed->Shown(), (cp210x::Identity{0x10C4, 0xEA60, u"S/N \"7\"", u"N5 \u00e9"}));
    EXPECT_EQ(parsed->saved, backup.saved);
  }
}

TEST(Backup, RefusesDamagedOrImplausibleFiles) {
  const std::string perField = FormatBackup(BackupOf(emulated::MakeBridge(0x02, 0xEA60, u"A1", u"N5")));
  // The configuration's hex as it appears in the per-field file. Cases cut or rewrite it inside
  // the text.
  const std::string image = cp210x::FormatBlock(emulated::MakeBridge(0x02, 0xEA60, u"A1", u"N5").memory);
  Backup spoiled = BackupOf(emulated::MakeBridge(0x20, 0xEA60, u"A1", u"N5"));
  // Flipping one configuration bit before formatting keeps the file's own checksum correct, so
  // only the block's internal checksum can refuse it.
  spoiled.configuration[100] ^= 0x01;
  const std::string spoiledBlock = FormatBackup(spoiled);
  struct Case {
    std::string name;
    std::string text;
    std::string reason;
  };
  // Every case except the first four, the block checksum and the oversize case is resealed, so
  // that the named check, not the file checksum, must be the one to refuse. Dropping two hex
  // digits leaves 1023 bytes, while dropping one leaves an odd count. The locked case sets the
  // lock field and the last configuration byte to the same value. Oversize text is refused as
  // larger before it is parsed.
  const std::vector<Case> cases = {
      {"edited without checksum", Replace(perField, "part = 02", "part = 03"), "checksum"},
      {"no checksum", perField.substr(0, perField.find("checksum")), "checksum line is missing"},
      {"line after checksum", perField + "part = 02\n", "follows the checksum"},
      {"no final newline", perField.substr(0, perField.size() - 1), "does not end"},
      {"unknown key", Reseal(Replace(perField, "lock = ", "colour = red\nlock = ")), "unknown key"},
      {"key twice", Reseal(Replace(perField, "lock = ", "part = 02\nlock = ")), "twice"},
      {"key missing", Reseal(Replace(perField, "lock = FF\n", "")), "'lock' is missing"},
      {"other format", Reseal(Replace(perField, "backup 1", "backup 2")), "format"},
      {"unknown part", Reseal(Replace(perField, "part = 02", "part = 42")), "unknown part 0x42"},
      {"configuration of another part", Reseal(Replace(perField, "part = 02", "part = 20")), "678"},
      {"short configuration", Reseal(Replace(perField, image, image.substr(2))), "1023 bytes"},
      {"odd hex", Reseal(Replace(perField, image, image.substr(1))), "hexadecimal"},
      {"not hex", Reseal(Replace(perField, "lock = FF", "lock = zz")), "hexadecimal"},
      {"vendor id", Reseal(Replace(perField, "1201000200000040C410", "120100020000004034A1")), "vendor id"},
      {"product id 0", Reseal(Replace(perField, "C41060EA", "C4100000")), "0000 or ffff"},
      {"bad string", Reseal(Replace(perField, "serial-number = 0603", "serial-number = 0803")), "malformed"},
      {"block checksum", spoiledBlock, "fails its checksum"},
      {"unpublished layout", Reseal(Replace(perField, "part = 02", "part = 01")), "not one this program writes"},
      {"locked", Reseal(Replace(Replace(perField, "lock = FF", "lock = F0"), image, image.substr(0, 2046) + "F0")),
       "locked"},
      {"oversize", std::string(kMaxBackupBytes + 1, '#'), "larger"},
  };
  for (const Case& c : cases) {
    std::string error;
    // Each case must fail, and its error must contain the expected reason.
    EXPECT_FALSE(ParseBackup(c.text, error)) << c.name;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
  }
}

TEST(Backup, TheConfigurationMustHoldTheIdentityTheFileNames) {
  Backup backup = BackupOf(emulated::MakeBridge(0x21, 0xEA60, u"A1", u"N5"));
  // The file names B2 while the emulated memory still holds A1, so parsing must refuse it.
  backup.descriptors.serialNumber = StringDescriptor(u"B2");
  std::string error;
  EXPECT_FALSE(ParseBackup(FormatBackup(backup), error));
  EXPECT_NE(error.find("serial number in its memory"), std::string::npos) << error;

  // A CP2102N serving its factory serial number: the block's own slot is not it.
  emulated::EmulatedBridge factory = emulated::MakeBridge(0x21, 0xEA60, u"A1", u"N5");
  // With the factory serial in use, the block's own serial slot differs from the shown serial, and
  // parsing must still accept the file.
  factory.UseFactorySerial();
  const auto parsed = ParseBackup(FormatBackup(BackupOf(factory)), error);
  ASSERT_TRUE(parsed) << error;
  EXPECT_EQ(parsed->Shown().serialNumber, factory.factorySerial);
}

TEST(Backup, FileNamesAreSafeAndNamedBySerialNumberAndTime) {
  const std::time_t when = 1704164645;  // 2024-01-02 03:04:05 UTC
  EXPECT_EQ(BackupFileName(u"0001", when), "0001-20240102-030405.backup");
  // A slash becomes an underscore, and the name gains a "serial" prefix, as does an empty serial.
  EXPECT_EQ(BackupFileName(u"../etc/x", when), "serial.._etc_x-20240102-030405.backup");
  EXPECT_EQ(BackupFileName(u"", when), "serial-20240102-030405.backup");
  // The blank, the é and the newline each become one underscore.
  EXPECT_EQ(BackupFileName(u"a b\u00e9\n", when), "a_b__-20240102-030405.backup");
  // A long serial number is cut to 63 characters before the time is added.
  EXPECT_EQ(BackupFileName(std::u16string(200, u'7'), when), std::string(63, '7') + "-20240102-030405.backup");
  EXPECT_EQ(IsoTime(when), "2024-01-02T03:04:05Z");
}

// XDG_STATE_HOME counts only when absolute. A relative or missing value falls back to
// HOME/.local/state.
TEST(Backup, FolderFollowsXdgStateHomeOnlyWhenAbsolute) {
  const char* home = std::getenv("HOME");
  const std::string savedHome = home != nullptr ? home : "";
  setenv("HOME", "/home/diver", 1);
  setenv("XDG_STATE_HOME", "/var/state/diver", 1);
  EXPECT_EQ(BackupFolder(), "/var/state/diver/n5-update");
  setenv("XDG_STATE_HOME", "relative/state", 1);
  EXPECT_EQ(BackupFolder(), "/home/diver/.local/state/n5-update");
  unsetenv("XDG_STATE_HOME");
  EXPECT_EQ(BackupFolder(), "/home/diver/.local/state/n5-update");
  if (home != nullptr) setenv("HOME", savedHome.c_str(), 1);
}

// A second save under the same name gets "-2" before the extension, and the first file keeps its
// text.
TEST(Backup, SavingNeverReplacesAFileAndKeepsTheFolderPrivate) {
  emulated::EmulatorState scratch;
  const auto folder = scratch.Folder() / "state" / "n5-update";
  std::string error;
  const auto first = SaveBackup(folder, "0001-x.backup", "one\n", error);
  const auto second = SaveBackup(folder, "0001-x.backup", "two\n", error);
  ASSERT_FALSE(first.empty()) << error;
  ASSERT_FALSE(second.empty()) << error;
  EXPECT_EQ(second.filename(), "0001-x-2.backup");
  EXPECT_EQ(*ReadBackupFile(first, error), "one\n");
  struct stat info {};
  ASSERT_EQ(stat(folder.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  // A plain file standing where a parent folder must be makes SaveBackup return an empty path with
  // a "cannot create" error.
  std::ofstream(scratch.Folder() / "blocker") << "a file where the folder should be";
  EXPECT_TRUE(SaveBackup(scratch.Folder() / "blocker" / "n5-update", "a.backup", "x\n", error).empty());
  EXPECT_NE(error.find("cannot create"), std::string::npos) << error;
}

}  // namespace
}  // namespace n5::update
