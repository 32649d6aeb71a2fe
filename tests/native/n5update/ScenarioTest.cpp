// n5-update end to end: the program itself, run as a user runs it, against
// emulated bridges that it reaches through the unchanged libusb transport.
#include "EmulatorState.h"
#include "n5update/Backup.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>

// environ is passed to posix_spawn, so the child sees the variables the fixture set, such as
// XDG_STATE_HOME.
extern char** environ;

namespace n5::update {
namespace {

using cp210x::usb::emulated::EmulatedBridge;
using cp210x::usb::emulated::MakeBridge;
using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::Not;

// The new product text an updated bridge must show, compared against the emulator's stored
// product.
constexpr char16_t kN5Text[] = u"Bathycorder N5 Multifunction Vavedement";

// Exit code and captured output of one run. exitCode stays -1 when the program could not be
// started or was ended by a signal.
struct Result {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// Reads a file whole, in binary, so captured output and backup bytes are compared unchanged.
std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Makes an emulated bridge with the given part and product id. The serial "F00D" and text "Dive
// link" are the default old values the update replaces.
EmulatedBridge Bridge(Byte part, Word pid, std::u16string serial = u"F00D", std::u16string product = u"Dive link") {
  return MakeBridge(part, pid, std::move(serial), std::move(product));
}

class Scenario : public ::testing::Test {
 protected:
  // The state home is redirected so that backups go under the emulator's folder, where Backups()
  // lists them.
  Scenario() { setenv("XDG_STATE_HOME", (state_.Folder() / "state").c_str(), 1); }
  ~Scenario() override { unsetenv("XDG_STATE_HOME"); }

  // Runs the program under test, named first in argv, with stdin from /dev/null and stdout and
  // stderr written to files that each run overwrites.
  Result Run(std::vector<std::string> args) {
    args.insert(args.begin(), N5_UPDATE_PROGRAM);
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    const std::string out = (state_.Folder() / "out").string();
    const std::string err = (state_.Folder() / "err").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t child = 0;
    // On failure, posix_spawn returns the error number itself. In that case no child exists to
    // wait for.
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    Result result;
    if (spawned != 0) {
      ADD_FAILURE() << "cannot start " << argv[0];
      return result;
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status)) << "ended by a signal";
    // A signal leaves exitCode at -1.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = ReadAll(out);
    result.err = ReadAll(err);
    return result;
  }

  std::vector<std::filesystem::path> Backups() const {
    std::vector<std::filesystem::path> files;
    // These are the files the program saved under the redirected state home. The list is empty
    // when nothing was saved yet.
    const auto folder = state_.Folder() / "state" / "n5-update";
    if (std::filesystem::is_directory(folder))
      for (const auto& entry : std::filesystem::directory_iterator(folder)) files.push_back(entry.path());
    return files;
  }

  cp210x::usb::emulated::EmulatorState state_;
};

TEST_F(Scenario, StatusListsNoneOneAndSeveralBridges) {
  EXPECT_EQ(Run({"status"}).exitCode, 3);

  state_.Write({Bridge(0x02, 0xEA60, u"F00D", u"Say \"hi\" \\ there")});
  Result one = Run({"status"});
  EXPECT_EQ(one.exitCode, 0) << one.err;
  EXPECT_THAT(one.out, AllOf(HasSubstr("1 CP210x bridge attached"), HasSubstr("bus 1, port 1-1, address 2"),
                             HasSubstr("10c4:ea60"), HasSubstr("CP2102"), HasSubstr("\"F00D\""), HasSubstr("unlocked"),
                             HasSubstr("needs update    yes")));
  Result json = Run({"status", "--json"});
  EXPECT_EQ(json.exitCode, 0);
  EXPECT_THAT(json.out,
              AllOf(HasSubstr("\"productId\": \"ea60\""), HasSubstr("\"productText\": \"Say \\\"hi\\\" \\\\ there\""),
                    HasSubstr("\"needsUpdate\": true"), HasSubstr("\"lock\": \"unlocked\""),
                    HasSubstr("\"state\": \"needs-update\"")));

  EmulatedBridge updated = Bridge(0x20, 0xEA61, u"0001", kN5Text);
  // The bridges sit on distinct ports so all three are listed as separate bridges.
  updated.ports = {3};
  EmulatedBridge other = Bridge(0x02, 0xEA70);
  other.ports = {4};
  // Another product id is never sent a vendor request: a part number read would fail here.
  other.failing = {"read-part", "read-lock"};
  state_.Write({Bridge(0x02, 0xEA62), updated, other});
  Result several = Run({"status", "--json"});
  EXPECT_EQ(several.exitCode, 0) << several.err;
  // The bridge of another product is never asked its part, so its part is null and the failing
  // reads never run.
  EXPECT_THAT(several.out, AllOf(HasSubstr("\"state\": \"up-to-date\""), HasSubstr("\"part\": \"CP2102N (QFN28)\""),
                                 HasSubstr("\"state\": \"not-n5-attachment\""), HasSubstr("\"part\": null")));
}

// Both commands must exit with code 6 and mention the udev rule. Denied access must leave the
// write count at zero.
TEST_F(Scenario, StatusAndUpdateTellAboutTheUdevRuleWhenAccessIsDenied) {
  EmulatedBridge denied = Bridge(0x02, 0xEA60);
  denied.failing = {"access"};
  state_.Write({denied});
  for (const char* command : {"status", "update"}) {
    const Result result = Run({command});
    EXPECT_EQ(result.exitCode, 6) << command;
    EXPECT_THAT(result.err, HasSubstr("udev rule")) << command;
  }
  EXPECT_EQ(state_.Read()[0].writes, 0u);
}

TEST_F(Scenario, UpdatesBothIdentitiesOnBothKindsOfPartAndVerifies) {
  // Each pair of part byte and product id is updated once. A second update must then report
  // nothing to do and leave the write count where the first update left it.
  for (auto [part, pid] : {std::pair<Byte, Word>{0x02, 0xEA60}, {0x02, 0xEA62}, {0x20, 0xEA60}, {0x22, 0xEA62}}) {
    state_.Write({Bridge(part, pid)});
    const Result result = Run({"update"});
    ASSERT_EQ(result.exitCode, 0) << result.out << result.err;
    EXPECT_THAT(result.out,
                AllOf(HasSubstr("Saved the bridge's configuration to "), HasSubstr("Done: "), HasSubstr("read back")));
    // The "back after" line goes to stderr, not stdout, so it is checked on the other stream.
    EXPECT_THAT(result.err, HasSubstr("back after"));
    const EmulatedBridge after = state_.Read()[0];
    EXPECT_EQ(after.pid, 0xEA61);
    EXPECT_EQ(after.serialNumber, u"0001");
    EXPECT_EQ(after.product, kN5Text);

    const Result again = Run({"update"});
    EXPECT_EQ(again.exitCode, 0);
    EXPECT_THAT(again.out, HasSubstr("Nothing to do"));
    EXPECT_EQ(state_.Read()[0].writes, after.writes);
  }
  // Only the first update of each of the four bridges writes, so exactly four backups exist.
  EXPECT_EQ(Backups().size(), 4u);
}

TEST_F(Scenario, DryRunShowsTheChangeAndWritesNothing) {
  const EmulatedBridge before = Bridge(0x02, 0xEA62, u"F00D", u"Dive link");
  state_.Write({before});
  const Result result = Run({"update", "--dry-run"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  // The dry run must show each old value and its new value with "->" between them.
  EXPECT_THAT(result.out, AllOf(HasSubstr("10c4:ea62  ->  10c4:ea61"), HasSubstr("\"F00D\"  ->  \"0001\""),
                                HasSubstr("\"Dive link\"  ->  \"Bathycorder N5 Multifunction Vavedement\""),
                                HasSubstr("nothing was written")));
  const EmulatedBridge after = state_.Read()[0];
  EXPECT_EQ(after.writes, 0u);
  // The memory must be unchanged byte for byte, and no backup may be made.
  EXPECT_EQ(after.memory, before.memory);
  EXPECT_TRUE(Backups().empty());
}

TEST_F(Scenario, RestoreGivesBackTheOriginalBytes) {
  for (Byte part : {Byte{0x02}, Byte{0x21}}) {
    // Clearing the state each round means exactly one backup exists before the restore.
    std::filesystem::remove_all(state_.Folder() / "state");
    const EmulatedBridge original = Bridge(part, 0xEA62, u"A7-3391", u"Tidewiser dive link");
    state_.Write({original});
    ASSERT_EQ(Run({"update"}).exitCode, 0);
    ASSERT_EQ(Backups().size(), 1u);
    const std::filesystem::path saved = Backups()[0];

    const Result restored = Run({"restore", saved.string()});
    ASSERT_EQ(restored.exitCode, 0) << restored.out << restored.err;
    EXPECT_THAT(restored.out, HasSubstr("configuration matches the backup"));
    const EmulatedBridge after = state_.Read()[0];
    // The restore must bring back the bridge's whole memory, not only the three values the update
    // changed.
    EXPECT_EQ(after.memory, original.memory);
    EXPECT_EQ(after.pid, 0xEA62);
    EXPECT_EQ(after.serialNumber, original.serialNumber);
    EXPECT_EQ(after.product, original.product);
    // The updated state was saved too, before the restore wrote anything.
    EXPECT_EQ(Backups().size(), 2u);
  }
}

TEST_F(Scenario, RestoreRefusesADamagedFileOrAnotherPart) {
  state_.Write({Bridge(0x02, 0xEA60)});
  ASSERT_EQ(Run({"update"}).exitCode, 0);
  const std::filesystem::path saved = Backups()[0];
  std::string text = ReadAll(saved);
  // This flips the lowest bit of the byte 20 characters past the start of the serial-number key.
  // The restore must then refuse the file on its checksum.
  text[text.find("serial-number = ") + 20] ^= 1;
  const auto damaged = state_.Folder() / "damaged.backup";
  std::ofstream(damaged) << text;

  // The count is taken from the update, before any restore. It is checked last to show that writes
  // are counted, so the zero below carries meaning.
  const unsigned writes = state_.Read()[0].writes;
  Result result = Run({"restore", damaged.string()});
  EXPECT_EQ(result.exitCode, 5);
  EXPECT_THAT(result.err, HasSubstr("checksum"));
  // A backup file that does not exist is refused with the same exit code 5.
  EXPECT_EQ(Run({"restore", (state_.Folder() / "missing.backup").string()}).exitCode, 5);

  // This bridge has a part byte other than the backup's, so the restore must refuse and name the
  // backup's part.
  EmulatedBridge otherPart = Bridge(0x03, 0xEA61, u"0001", kN5Text);
  state_.Write({otherPart});
  result = Run({"restore", saved.string()});
  EXPECT_EQ(result.exitCode, 5);
  EXPECT_THAT(result.err, HasSubstr("the backup is of a CP2102"));
  EXPECT_EQ(state_.Read()[0].writes, 0u);
  EXPECT_GT(writes, 0u);
}

TEST_F(Scenario, RefusesWhatItMustNotWriteAndWritesNothing) {
  struct Case {
    std::string name;
    std::vector<EmulatedBridge> bridges;
    int exitCode;
    std::string reason;
  };
  // Applies a change to a copy of a bridge, so a case can be built in one initializer.
  const auto with = [](EmulatedBridge bridge, auto change) {
    change(bridge);
    return bridge;
  };
  EmulatedBridge second = Bridge(0x02, 0xEA61);
  second.ports = {2};
  const std::vector<Case> cases = {
      {"none", {}, 3, "no CP210x bridge"},
      {"two", {Bridge(0x02, 0xEA60), second}, 4, "2 CP210x bridges"},
      {"locked", {with(Bridge(0x02, 0xEA60), [](auto& b) { b.lockByte = 0xF0; })}, 5, "locked"},
      {"lock unclear", {with(Bridge(0x02, 0xEA60), [](auto& b) { b.lockByte = 0x00; })}, 5, "neither unlocked"},
      {"unknown part", {Bridge(0x42, 0xEA60)}, 5, "unknown part 0x42"},
      {"one-time part", {Bridge(0x04, 0xEA60)}, 5, "one-time programmable"},
      {"another product", {Bridge(0x02, 0xEA70)}, 5, "not the N5 attachment"},
      {"part unreadable", {with(Bridge(0x02, 0xEA62), [](auto& b) { b.failing = {"read-part"}; })}, 5, "part number"},
      {"configuration unreadable",
       {with(Bridge(0x02, 0xEA60), [](auto& b) { b.failing = {"read-configuration"}; })},
       5,
       "whole configuration"},
  };
  // Each case writes only its own bridges into the emulator state. No case may record a write or
  // leave a backup.
  for (const Case& c : cases) {
    state_.Write(c.bridges);
    const Result result = Run({"update"});
    EXPECT_EQ(result.exitCode, c.exitCode) << c.name << "\n" << result.err;
    EXPECT_THAT(result.err, HasSubstr(c.reason)) << c.name;
    // The "none" case has no bridge to speak of, so only cases with bridges must say nothing was
    // written.
    if (!c.bridges.empty()) EXPECT_THAT(result.err, HasSubstr("Nothing was written")) << c.name;
    for (const EmulatedBridge& bridge : state_.Read()) EXPECT_EQ(bridge.writes, 0u) << c.name;
  }
  EXPECT_TRUE(Backups().empty());
}

// A failed serial-number write, and then a failed reset, must each exit with code 7 and never
// print "Done".
TEST_F(Scenario, AFailedWriteIsReportedAndNothingIsClaimed) {
  EmulatedBridge bridge = Bridge(0x02, 0xEA60);
  bridge.failing = {"write-serial"};
  state_.Write({bridge});
  const Result result = Run({"update"});
  EXPECT_EQ(result.exitCode, 7);
  EXPECT_THAT(result.err,
              AllOf(HasSubstr("writing the serial number failed"), HasSubstr("Written before it: the product id"),
                    HasSubstr("was not reset"), HasSubstr("n5-update restore ")));
  EXPECT_THAT(result.out, Not(HasSubstr("Done")));
  const EmulatedBridge after = state_.Read()[0];
  // Without a reset, the bridge still shows the old product id and keeps its address.
  EXPECT_EQ(after.pid, 0xEA60) << "not reset, so the old identity shows";
  EXPECT_EQ(after.address, bridge.address);
  // The backup was saved before the first write, so it exists although the update failed.
  EXPECT_EQ(Backups().size(), 1u);

  // The same bridge is written back to the emulator with its reset refused instead of its
  // serial-number write.
  bridge.failing = {"reset"};
  state_.Write({bridge});
  const Result reset = Run({"update"});
  EXPECT_EQ(reset.exitCode, 7);
  EXPECT_THAT(reset.err, HasSubstr("the reset failed"));
  EXPECT_THAT(reset.out, Not(HasSubstr("Done")));
}

// Each fault shows only after the writes. Each case must exit with code 8, say what differs, and
// say where the backup is.
TEST_F(Scenario, VerificationSaysWhatDiffersWhenTheBridgeComesBackWrong) {
  struct Case {
    std::string name;
    std::function<void(EmulatedBridge&)> fault;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"text not stored", [](auto& b) { b.failing = {"ignore-product"}; },
       "product text: expected \"Bathycorder N5 Multifunction Vavedement\", found \"Dive link\""},
      {"old identity", [](auto& b) { b.afterReset = cp210x::usb::emulated::AfterReset::Unchanged; },
       "came back as 10c4:ea60, not 10c4:ea61"},
      {"never back", [](auto& b) { b.afterReset = cp210x::usb::emulated::AfterReset::Gone; },
       "no bridge came back at port 1-1"},
  };
  for (const Case& c : cases) {
    EmulatedBridge bridge = Bridge(0x02, 0xEA60);
    c.fault(bridge);
    state_.Write({bridge});
    // A 0.3 s wait keeps the cases short, including the one whose bridge never comes back.
    const Result result = Run({"update", "--wait", "0.3"});
    EXPECT_EQ(result.exitCode, 8) << c.name << "\n" << result.err;
    EXPECT_THAT(result.err, AllOf(HasSubstr(c.expected), HasSubstr("saved in"))) << c.name;
    EXPECT_THAT(result.out, Not(HasSubstr("Done"))) << c.name;
  }
}

}  // namespace
}  // namespace n5::update
