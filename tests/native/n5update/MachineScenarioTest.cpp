// What n5-update says that depends on the machine around the bridge: the
// advice when access is denied, the serial port that goes away during the
// reset, and the re-plug over USB/IP.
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

// Each case lays out the fake machine's udev rule folders in its own way. Then both status and
// update run against a bridge that refuses access. The advice on stderr must fit the layout:
// "installed" must not say to install the rule, and instead points at seat logins, a local group
// rule and the plugdev group.
TEST_F(Scenario, PermissionAdviceFitsWhereTheUdevRuleIs) {
  struct Case {
    std::string name;
    std::function<void(FakeMachine&)> layout;
    std::vector<std::string> said;
    std::vector<std::string> notSaid;
  };
  // This is the exact rule line the "installed" case expects to be offered for the local rules
  // file, so any change to that advice shows here word for word.
  const std::string groupRule =
      "SUBSYSTEM==\"usb\", ATTR{idVendor}==\"10c4\", ATTR{idProduct}==\"ea6[012]\", MODE=\"0660\", GROUP=\"plugdev\"";
  const std::vector<Case> cases = {
      {"not installed",
       [](FakeMachine&) {},
       {"Install the udev rule that comes with n5-update", "70-n5-update.rules", "--reload-rules", "sudo"},
       {"seat", "plugdev"}},
      {"installed",
       [](FakeMachine& m) { m.AddRule("usr/lib/udev/rules.d"); },
       {"udev rule is installed", "/usr/lib/udev/rules.d/70-n5-update.rules", "logged in at the machine's seat",
        "not to ssh or headless logins", groupRule, "/etc/udev/rules.d/70-n5-update-local.rules",
        "'sudo udevadm control --reload-rules', plug the attachment in again", "plugdev group", "sudo"},
       {"Install the udev rule"}},
      {"only where udev does not read",
       [](FakeMachine& m) { m.AddRule("usr/local/lib/udev/rules.d"); },
       {"/usr/local/lib/udev/rules.d/70-n5-update.rules", "udev does not read rules from that folder",
        "Copy it to /etc/udev/rules.d", "--reload-rules"},
       {"seat"}},
      {"masked",
       [](FakeMachine& m) {
         // With a rule under /usr/lib and a DevNull rule of the same name in /etc, the case counts
         // as masked. The advice must name the /etc file and say to remove it.
         m.AddRule("usr/lib/udev/rules.d");
         m.AddRule("etc/udev/rules.d", FakeMachine::Rule::DevNull);
       },
       {"udev rule is masked by", "/etc/udev/rules.d/70-n5-update.rules", "Remove it"},
       {"seat"}},
  };
  // All cases share one bridge whose "access" operation fails, but it is written into the emulator
  // state again for each case.
  EmulatedBridge denied = Bridge(0x02, 0xEA60);
  denied.failing = {"access"};
  for (const Case& c : cases) {
    // Clearing the machine root first means rule files laid out by an earlier case cannot change
    // the advice of a later one.
    std::filesystem::remove_all(Machine().Root());
    FakeMachine machine = Machine();
    c.layout(machine);
    state_.Write({denied});
    // Both commands must exit with code 6 and give the same advice, because status runs into the
    // same denied access as update.
    for (const char* command : {"status", "update"}) {
      const Result result = Run({command});
      EXPECT_EQ(result.exitCode, 6) << c.name << " " << command;
      for (const std::string& text : c.said) EXPECT_THAT(result.err, HasSubstr(text)) << c.name << " " << command;
      for (const std::string& text : c.notSaid)
        EXPECT_THAT(result.err, Not(HasSubstr(text))) << c.name << " " << command;
    }
    // After both commands of a case have run, denied access must have left the write count at
    // zero.
    EXPECT_EQ(state_.Read()[0].writes, 0u) << c.name;
  }
}

// The note about the serial port must appear only when something is really written. It comes after
// the change lines and before the backup message, and it appears again on restore. A bridge with
// no serial port gets no note.
TEST_F(Scenario, SaysWhichSerialPortGoesAwayBeforeWriting) {
  const std::string note =
      "Its serial port /dev/ttyUSB0 goes away during the reset: a program that has it open loses it,\n"
      "and it may come back under another name.\n";
  Machine().AddPort("1-1", "ttyUSB0");
  state_.Write({Bridge(0x02, 0xEA60)});
  // The dry run sees the same port at 1-1 but writes nothing, so it must not mention the port.
  EXPECT_THAT(Run({"update", "--dry-run"}).out, Not(HasSubstr("serial port"))) << "nothing is written";

  const Result update = Run({"update"});
  ASSERT_EQ(update.exitCode, 0) << update.err;
  const std::size_t at = update.out.find(note);
  ASSERT_NE(at, std::string::npos) << update.out;
  // If no "->" line is printed, find returns npos, which is larger than any position, so this
  // check also fails.
  EXPECT_LT(update.out.find("->"), at) << "after the change lines";
  EXPECT_GT(update.out.find("Saved the bridge's configuration"), at) << "before the backup";

  // The update made exactly one backup. Restoring it writes to the same bridge at the same port,
  // so the same note must appear.
  ASSERT_EQ(Backups().size(), 1u);
  const Result restore = Run({"restore", Backups()[0].string()});
  EXPECT_EQ(restore.exitCode, 0) << restore.err;
  EXPECT_THAT(restore.out, HasSubstr(note));

  // The kernel's cp210x driver has no entry for ea62: no port, nothing said.
  std::filesystem::remove_all(Machine().Root());
  // This time 1-1 holds a device with no serial port name under it, so the program has no port to
  // warn about.
  Machine().AddDevice("1-1");
  state_.Write({Bridge(0x02, 0xEA62)});
  const Result quiet = Run({"update"});
  EXPECT_EQ(quiet.exitCode, 0) << quiet.err;
  EXPECT_THAT(quiet.out, Not(HasSubstr("serial port")));
}

TEST_F(Scenario, OverUsbIpTheReplugRequestSaysWhatToDoInWindows) {
  // Under vhci_hcd the reset never reaches the chip: it comes back as it was.
  EmulatedBridge bridge = Bridge(0x02, 0xEA60);
  // Unchanged keeps the old identity after the reset. That is how the emulator stands in for the
  // reset that, as said above, never reaches the chip under vhci_hcd.
  bridge.afterReset = AfterReset::Unchanged;
  bridge.replugIn = 3;
  // The same bridge is run on two buses. Only the vhci_hcd bus, which the comment above ties to
  // USB/IP, may bring the usbipd steps.
  for (const bool usbIp : {true, false}) {
    std::filesystem::remove_all(Machine().Root());
    // Removing the state folder drops the backups of the previous round, so each round starts from
    // the same place.
    std::filesystem::remove_all(state_.Folder() / "state");
    Machine().AddBus(1, usbIp ? "vhci_hcd.0" : "dummy_hcd.0");
    state_.Write({bridge});
    // Exit code 0 is expected although the reset changes nothing. So the emulated re-plug must
    // come within the 1.5 s wait, while the re-plug request has already gone to stderr.
    const Result result = Run({"update", "--wait", "1.5"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // The matcher needs both the old id ea60 and the new id ea61 quoted, and each usbipd command
    // with its placeholder bus id.
    const auto windows = AllOf(HasSubstr("came back with its old identity 10c4:ea60"),
                               HasSubstr("never reaches the chip"), HasSubstr("a new device, 10c4:ea61"),
                               HasSubstr("'usbipd list'"), HasSubstr("'usbipd bind --busid <BUSID>'"),
                               HasSubstr("'usbipd attach --wsl --busid <BUSID>'"), HasSubstr("'n5-update status'"));
    if (usbIp)
      EXPECT_THAT(result.err, windows);
    else
      EXPECT_THAT(result.err, AllOf(Not(HasSubstr("usbipd")), Not(HasSubstr("USB/IP"))));
  }
}

}  // namespace
}  // namespace n5::update
