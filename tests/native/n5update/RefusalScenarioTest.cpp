// What n5-update must not write, and what it says when a write or the bridge's
// return goes wrong: never a claim of success, always what was written.
#include "Scenario.h"

#include <gmock/gmock.h>

#include <functional>

namespace n5::update {
namespace {

using cp210x::usb::emulated::AfterReset;
using cp210x::usb::emulated::EmulatedBridge;
using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::Not;

// This returns a changed copy of the bridge, so a case can build its bridge inside a braced
// initializer list.
EmulatedBridge With(EmulatedBridge bridge, const std::function<void(EmulatedBridge&)>& change) {
  change(bridge);
  return bridge;
}

// In every case, either no single bridge can be written or a check fails before the first write.
// Each case must exit with its code and name its reason. When a bridge exists, it must also say
// "Nothing was written" and record zero writes. No case may leave a backup. Only cases whose
// failure is a read may mention a retry.
TEST_F(Scenario, RefusesWhatItMustNotWriteAndWritesNothing) {
  struct Case {
    std::string name;
    std::vector<EmulatedBridge> bridges;
    int exitCode;
    std::string reason;
    // This defaults to false, so only the unreadable-read cases opt in to a retry hint.
    bool retryMayHelp = false;
  };
  // The second bridge sits on port 2, so the two bridges are told apart by port as well as by id.
  EmulatedBridge second = Bridge(0x02, 0xEA61);
  second.ports = {2};
  // These cases expect exit code 3 for no bridge, 4 for two bridges, and 5 for every refusal of a
  // single bridge.
  const std::vector<Case> cases = {
      {"none", {}, 3, "no CP210x bridge"},
      {"two", {Bridge(0x02, 0xEA60), second}, 4, "2 CP210x bridges"},
      {"locked", {With(Bridge(0x02, 0xEA60), [](auto& b) { b.SetLock(0xF0); })}, 5, "locked"},
      {"lock unclear", {With(Bridge(0x02, 0xEA60), [](auto& b) { b.SetLock(0x00); })}, 5, "neither unlocked"},
      {"CP2102N not writable",
       {With(Bridge(0x21, 0xEA60), [](auto& b) { b.SetLock(0x00); })},
       5,
       "its configuration block is not writable (its update byte is 00, not ff)"},
      {"CP2102N block of another version",
       {With(Bridge(0x20, 0xEA62),
             [](auto& b) { b.memory[2] = 0x02, cp210x::usb::emulated::SealEmulatedBlock(b.memory); })},
       5,
       "format version (byte 0x002) is 02, not 01"},
      {"CP2102N text length high byte",
       {With(Bridge(0x22, 0xEA62),
             [](auto& b) {
               // The byte before the product text is raised, and then the block is sealed again so
               // its checksum still holds. The refusal must therefore come from that byte alone,
               // not from the checksum.
               b.memory[cp210x::usb::emulated::kBlockProduct - 1] = 0x01;
               cp210x::usb::emulated::SealEmulatedBlock(b.memory);
             })},
       5,
       "byte before the product text (byte 0x0be) is 01"},
      {"CP2108", {Bridge(0x08, 0xEA60)}, 5, "no public source gives the layout of a CP2108"},
      {"unknown part", {Bridge(0x42, 0xEA60)}, 5, "unknown part 0x42"},
      {"one-time part", {Bridge(0x04, 0xEA60)}, 5, "one-time programmable"},
      {"CP2101", {Bridge(0x01, 0xEA60)}, 5, "no public source gives the layout of a CP2101"},
      {"another product", {Bridge(0x02, 0xEA70)}, 5, "not the N5 attachment"},
      {"clone", {With(Bridge(0x02, 0xEA60), [](auto& b) { b.failing = {"clone"}; })}, 5, "CP2102 clones"},
      {"memory disagrees",
       {With(Bridge(0x02, 0xEA62), [](auto& b) { b.memory[cp210x::usb::emulated::kEepromProductId] = 0x60; })},
       5,
       "not look like a genuine CP2102: its memory gives the ids 10c4:ea60, but it shows 10c4:ea62"},
      {"block damaged",
       {With(Bridge(0x20, 0xEA60), [](auto& b) { b.memory[cp210x::usb::emulated::kBlockProduct + 3] ^= 1; })},
       5,
       "fails its checksum"},
      {"part unreadable",
       {With(Bridge(0x02, 0xEA62), [](auto& b) { b.failing = {"read-part"}; })},
       5,
       "part number",
       true},
      {"part number unreadable with room for two",
       {With(Bridge(0x02, 0xEA62), [](auto& b) { b.failing = {"read-part-with-room"}; })},
       5,
       "read its part number with room for two bytes",
       true},
      {"configuration unreadable",
       {With(Bridge(0x20, 0xEA60), [](auto& b) { b.failing = {"read-configuration"}; })},
       5,
       "whole configuration",
       true},
      {"configuration answered short",
       {With(Bridge(0x02, 0xEA62), [](auto& b) { b.failing = {"short-read"}; })},
       5,
       "the bridge sent 512 of the 1024 configuration bytes",
       true},
  };
  // Each case writes its own bridge list into the emulator state before running update.
  for (const Case& c : cases) {
    state_.Write(c.bridges);
    const Result result = Run({"update"});
    EXPECT_EQ(result.exitCode, c.exitCode) << c.name << "\n" << result.err;
    EXPECT_THAT(result.err, HasSubstr(c.reason)) << c.name;
    // The "none" case has no bridge to report on, so only the other cases must say nothing was
    // written.
    if (!c.bridges.empty()) EXPECT_THAT(result.err, HasSubstr("Nothing was written")) << c.name;
    if (!c.retryMayHelp) EXPECT_THAT(result.err, Not(HasSubstr("retry"))) << c.name;
    // Every bridge present is checked, so the "two" case proves that neither bridge was touched.
    for (const EmulatedBridge& bridge : state_.Read()) EXPECT_EQ(bridge.writes, 0u) << c.name;
  }
  // This is checked once after all cases: none of the refusals may have left a backup file.
  EXPECT_TRUE(Backups().empty());
}

// A write that fails, or that is accepted but not stored, must be caught by reading memory back
// before any reset. The expected result is exit code 7, text saying what was written, a restore
// hint, and the bridge still at its old product id and address.
TEST_F(Scenario, AFailedOrUnstoredWriteIsCaughtBeforeTheReset) {
  struct Case {
    std::string name;
    EmulatedBridge bridge;
    std::vector<std::string> said;
  };
  // "ignore-product" accepts the product text write but keeps the old text, so only the read-back
  // can find the difference.
  const std::vector<Case> cases = {
      {"stalled write",
       With(Bridge(0x02, 0xEA60), [](auto& b) { b.failing = {"write-serial"}; }),
       {"writing the serial number failed", "Written before it: the product id"}},
      {"write not stored",
       With(Bridge(0x02, 0xEA60), [](auto& b) { b.failing = {"ignore-product"}; }),
       {"its configuration is not what was written: 40 byte(s) differ (product text)"}},
      {"block write stalled",
       With(Bridge(0x21, 0xEA60), [](auto& b) { b.failing = {"write-block"}; }),
       {"writing the configuration block failed"}},
  };
  for (const Case& c : cases) {
    state_.Write({c.bridge});
    const Result result = Run({"update"});
    EXPECT_EQ(result.exitCode, 7) << c.name << "\n" << result.err;
    for (const std::string& text : c.said) EXPECT_THAT(result.err, HasSubstr(text)) << c.name;
    // Every case must say the bridge was not reset and point to restore, since a backup was saved
    // before the first write.
    EXPECT_THAT(result.err, AllOf(HasSubstr("was not reset"), HasSubstr("n5-update restore "))) << c.name;
    EXPECT_THAT(result.out, Not(HasSubstr("Done"))) << c.name;
    const EmulatedBridge after = state_.Read()[0];
    // Without a reset, the bridge still shows the old product id and keeps its address.
    EXPECT_EQ(after.pid, 0xEA60) << c.name << ": not reset, so the old identity shows";
    EXPECT_EQ(after.address, c.bridge.address) << c.name;
  }
}

// Here the writes succeed and the trouble comes at the reset or afterwards. Each case must exit
// with code 8, never print "Done", and say where the backup was saved and how to restore it.
TEST_F(Scenario, ABridgeThatDoesNotShowTheNewValuesIsNeverReportedDone) {
  struct Case {
    std::string name;
    std::function<void(EmulatedBridge&)> fault;
    std::vector<std::string> said;
  };
  // With TextsOnly, the new texts appear after the reset but the ids stay old. The message must
  // still quote all three values read back before the reset.
  const std::vector<Case> cases = {
      {"never re-plugged",
       [](auto& b) { b.afterReset = AfterReset::Unchanged; },
       {"came back with its old identity", "Unplug the attachment and plug it in again",
        "did not show the new values within 0.3 s", "Written, and read back from its memory before the reset",
        "serial number \"0001\""}},
      {"texts taken at the reset, ids never re-plugged",
       [](auto& b) { b.afterReset = AfterReset::TextsOnly; },
       {"came back still showing its old ids 10c4:ea60", "Unplug the attachment and plug it in again",
        "did not show the new values within 0.3 s",
        "Written, and read back from its memory before the reset: product id 10c4:ea61, serial number \"0001\" and "
        "product text \"Bathycorder N5 Multifunction Vavedement\""}},
      {"never back",
       [](auto& b) { b.afterReset = AfterReset::Gone; },
       {"did not come back at port 1-1 within 0.3 s", "did not show the new values"}},
      {"reset refused",
       [](auto& b) { b.failing = {"reset"}; },
       {"could not be reset (USB input/output error", "did not show the new values"}},
      {"a CP2102N that ignores the block",
       [](auto& b) { b = Bridge(0x20, 0xEA60), b.failing = {"ignore-block"}; },
       {"still reads back its old configuration block",
        "The new configuration block was sent (before the reset the bridge still read back its old one)",
        "Sent, though before the reset the bridge still read back its old block: product id 10c4:ea61"}},
      {"serves another text",
       [](auto& b) { b.failing = {"stale-product"}; },
       {"verification failed",
        "product text: expected \"Bathycorder N5 Multifunction Vavedement\", found "
        "\"Dive link\""}},
  };
  // Each case starts from the same fresh bridge and applies its fault. The block-write case
  // replaces the bridge entirely before setting its fault.
  for (const Case& c : cases) {
    EmulatedBridge bridge = Bridge(0x02, 0xEA60);
    c.fault(bridge);
    state_.Write({bridge});
    // A 0.3 s wait keeps the cases short, and the messages quote that figure back as "within 0.3
    // s".
    const Result result = Run({"update", "--wait", "0.3"});
    EXPECT_EQ(result.exitCode, 8) << c.name << "\n" << result.err;
    for (const std::string& text : c.said) EXPECT_THAT(result.err, HasSubstr(text)) << c.name;
    EXPECT_THAT(result.err, AllOf(HasSubstr("saved in"), HasSubstr("n5-update restore "))) << c.name;
    EXPECT_THAT(result.out, Not(HasSubstr("Done"))) << c.name;
  }
}

// Pulled out between two writes, after the last one, or while n5-update waits
// after the reset: what was written is said, nothing is claimed as done, and
// the backup stays where the message says.
TEST_F(Scenario, AnAttachmentPulledOutEndsWithWhatWasWrittenAndTheBackupKept) {
  // leaveAfterWrites counts the writes completed before the bridge goes away.
  struct Case {
    std::string name;
    EmulatedBridge bridge;
    int exitCode;
    std::vector<std::string> said;
  };
  // On the first kind of bridge the writes are product id, serial number and product text. So 1
  // means it leaves during the serial number write, and 3 means it leaves after all three. On the
  // block kind, 1 means after its single block write.
  const std::vector<Case> cases = {
      {"between two writes",
       With(Bridge(0x02, 0xEA60), [](auto& b) { b.leaveAfterWrites = 1; }),
       7,
       {"the attachment was unplugged or disconnected while the serial number was being written",
        "Written before that: the product id. Whether the serial number was written is not known.",
        "Plug the attachment in again and check it with 'n5-update status'"}},
      {"after the last write",
       With(Bridge(0x02, 0xEA60), [](auto& b) { b.leaveAfterWrites = 3; }),
       7,
       {"unplugged or disconnected after the writes, before its memory was read back",
        "Written before that: the product id, the serial number, the product text.",
        "Plug the attachment in again and check it with 'n5-update status'"}},
      {"right after a block write",
       With(Bridge(0x21, 0xEA60), [](auto& b) { b.leaveAfterWrites = 1; }),
       7,
       {"unplugged or disconnected after the writes, before its memory was read back",
        "Written before that: the configuration block. Whether its memory holds them is not known.",
        "'n5-update status'"}},
      {"while waiting after the reset",
       With(Bridge(0x02, 0xEA60), [](auto& b) { b.afterReset = AfterReset::Gone; }),
       8,
       {"did not come back at port 1-1", "did not show the new values within 0.3 s",
        "Written, and read back from its memory before the reset", "'n5-update status'"}},
  };
  for (const Case& c : cases) {
    // Removing the state folder first makes each case produce exactly one backup.
    std::filesystem::remove_all(state_.Folder() / "state");
    state_.Write({c.bridge});
    const Result result = Run({"update", "--wait", "0.3"});
    EXPECT_EQ(result.exitCode, c.exitCode) << c.name << "\n" << result.err;
    for (const std::string& text : c.said) EXPECT_THAT(result.err, HasSubstr(text)) << c.name;
    // A bridge that has gone away must not be described as showing its old identity.
    EXPECT_THAT(result.err, Not(HasSubstr("shows its old identity"))) << c.name << ": it has gone";
    EXPECT_THAT(result.out, Not(HasSubstr("Done"))) << c.name;
    // Only a single backup exists, so indexing [0] is well defined. The message must name that
    // file in both the saved-in line and the restore command.
    ASSERT_EQ(Backups().size(), 1u) << c.name;
    const std::string backup = Backups()[0].string();
    EXPECT_THAT(result.err, AllOf(HasSubstr("saved in " + backup), HasSubstr("'n5-update restore " + backup + "'")))
        << c.name;
    // The emulator still holds the bridge as unplugged at the end of every case.
    EXPECT_FALSE(state_.Read()[0].present) << c.name;
  }
}

}  // namespace
}  // namespace n5::update
