// What LinuxMachine reads from a small sysfs and udev's rule folders laid out
// in a temporary folder: serial ports, USB/IP's host controller, the rule.
#include "FakeMachine.h"
#include "n5update/LinuxMachine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

namespace n5::update {
namespace {

namespace fs = std::filesystem;
using cp210x::usb::BridgeLocation;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// Each test gets its own folder from mkdtemp, which fills in the XXXXXX in place. The destructor
// removes the folder with everything in it and ignores any error.
class LinuxMachineTest : public ::testing::Test {
 protected:
  LinuxMachineTest() {
    std::string pattern = (fs::temp_directory_path() / "n5-machine-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "cannot make a temporary folder";
    folder_ = pattern;
  }
  ~LinuxMachineTest() override {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }

  // A fresh tree for each case.
  FakeMachine Fresh(const std::string& name) { return FakeMachine(folder_ / name); }
  // Reads the tree's sys folder and the rule folders that UdevRuleFolders places below the tree's
  // root.
  static LinuxMachine Reading(const FakeMachine& tree) {
    return LinuxMachine(tree.Sysfs(), UdevRuleFolders(tree.Root()));
  }

  fs::path folder_;
};

// A location on the bus with the given port path. At(2, {1, 4}) matches the device "2-1.4".
BridgeLocation At(cp210x::Byte bus, std::vector<cp210x::Byte> ports) { return {bus, 5, std::move(ports)}; }

TEST_F(LinuxMachineTest, FindsTheSerialPortsTheKernelMadeOfTheBridge) {
  struct Case {
    std::string name;
    std::function<void(FakeMachine&)> layout;
    BridgeLocation location;
    std::vector<std::string> ports;
  };
  const auto none = [](FakeMachine&) {};
  // A port is a ttyUSB entry directly in an interface folder or a ttyACM entry in its tty folder,
  // and the ports of all interfaces are gathered in order. Nothing is found without a driver's
  // entry, without the device, without sysfs, without a port path, or in a child device's
  // interface.
  const std::vector<Case> cases = {
      {"usb-serial", [](auto& m) { m.AddPort("1-1", "ttyUSB0"); }, At(1, {1}), {"/dev/ttyUSB0"}},
      {"cdc-acm", [](auto& m) { m.AddPort("1-1", "tty/ttyACM0"); }, At(1, {1}), {"/dev/ttyACM0"}},
      {"behind a hub", [](auto& m) { m.AddPort("2-1.4", "ttyUSB3"); }, At(2, {1, 4}), {"/dev/ttyUSB3"}},
      {"two interfaces",
       [](auto& m) {
         m.AddPort("1-1", "ttyUSB1");
         fs::create_directories(m.Sysfs() / "bus/usb/devices/1-1/1-1:1.1/ttyUSB0");
       },
       At(1, {1}),
       {"/dev/ttyUSB0", "/dev/ttyUSB1"}},
      {"no driver bound (ea62)", [](auto& m) { m.AddDevice("1-1"); }, At(1, {1}), {}},
      {"no device folder", [](auto& m) { m.AddPort("1-2", "ttyUSB0"); }, At(1, {1}), {}},
      {"no sysfs", none, At(1, {1}), {}},
      {"port path unknown", [](auto& m) { m.AddPort("1-1", "ttyUSB0"); }, At(1, {}), {}},
      {"the port of a device behind it",
       [](auto& m) {
         m.AddDevice("1-1");
         fs::create_directories(m.Sysfs() / "bus/usb/devices/1-1/1-1.2/1-1.2:1.0/ttyUSB0");
       },
       At(1, {1}),
       {}},
      {"odd entries",
       [](auto& m) {
         // Names without a number, with trailing letters, with another prefix, with too many
         // digits, with control characters, empty after "tty/" or with a blank all must be passed
         // over.
         for (const char* odd : {"ttyUSB", "ttyUSB0x", "tty0", "ttyUSB12345", "tty\x1b[2J0", "tty/", "ttyS 1"})
           m.AddPort("1-1", odd);
         // A plain file with a port's name is not a port.
         m.AddPort("1-1", "ttyUSB7", false);
         fs::create_directories(m.Sysfs() / "bus/usb/devices/1-1/power/ttyUSB9");
         // Entries in power, or in a folder named like an interface but without the colon, are
         // outside every interface.
         fs::create_directories(m.Sysfs() / "bus/usb/devices/1-1/1-1.0/ttyUSB8");
       },
       At(1, {1}),
       {}},
      {"an odd entry beside the port",
       [](auto& m) { m.AddPort("1-1", "tty/ttyACM2"), m.AddPort("1-1", "tty/ttyACM"); },
       At(1, {1}),
       {"/dev/ttyACM2"}},
  };
  for (const Case& c : cases) {
    FakeMachine tree = Fresh(c.name);
    c.layout(tree);
    // ElementsAreArray also checks the order of the ports.
    EXPECT_THAT(Reading(tree).SerialPorts(c.location), ElementsAreArray(c.ports)) << c.name;
  }
}

TEST_F(LinuxMachineTest, TellsABusUnderUsbIpsVirtualHostController) {
  FakeMachine tree = Fresh("buses");
  tree.AddBus(1, "dummy_hcd.0");
  tree.AddBus(3, "vhci_hcd.0");
  // Bus 3 carries a device and bus 1 does not, but only the controller decides: vhci_hcd.0 counts
  // as USB/IP.
  tree.AddDevice("3-1");
  const LinuxMachine machine = Reading(tree);
  EXPECT_TRUE(machine.OverUsbIp(3));
  EXPECT_FALSE(machine.OverUsbIp(1));
  EXPECT_FALSE(machine.OverUsbIp(2)) << "no such bus";
  // A missing sysfs with no rule folders answers false.
  EXPECT_FALSE(LinuxMachine(folder_ / "nothing", {}).OverUsbIp(1));
}

TEST_F(LinuxMachineTest, FindsTheUdevRuleWhereUdevReadsIt) {
  using Rule = FakeMachine::Rule;
  struct Case {
    std::string name;
    std::function<void(FakeMachine&)> layout;
    RuleState state;
    std::string found;  // below the root
  };
  // etc overrides the other folders, and run overrides lib. Masking is done by a link to /dev/null
  // or an empty file in the overriding folder. A rule only under usr/local is found but Unread,
  // and any folder udev reads wins over it. A folder with the rule's name or a dangling link
  // counts as Missing, with an empty path.
  const std::vector<Case> cases = {
      {"packaged", [](auto& m) { m.AddRule("usr/lib/udev/rules.d"); }, RuleState::Installed, "usr/lib/udev/rules.d"},
      {"legacy folder", [](auto& m) { m.AddRule("lib/udev/rules.d"); }, RuleState::Installed, "lib/udev/rules.d"},
      {"runtime folder", [](auto& m) { m.AddRule("run/udev/rules.d"); }, RuleState::Installed, "run/udev/rules.d"},
      {"/etc overrides", [](auto& m) { m.AddRule("usr/lib/udev/rules.d"), m.AddRule("etc/udev/rules.d"); },
       RuleState::Installed, "etc/udev/rules.d"},
      {"masked by a link",
       [](auto& m) { m.AddRule("usr/lib/udev/rules.d"), m.AddRule("etc/udev/rules.d", Rule::DevNull); },
       RuleState::Masked, "etc/udev/rules.d"},
      {"masked by an empty file",
       [](auto& m) { m.AddRule("lib/udev/rules.d"), m.AddRule("run/udev/rules.d", Rule::Empty); }, RuleState::Masked,
       "run/udev/rules.d"},
      {"only where cmake --install puts it", [](auto& m) { m.AddRule("usr/local/lib/udev/rules.d"); },
       RuleState::Unread, "usr/local/lib/udev/rules.d"},
      {"read folder wins over the unread one",
       [](auto& m) { m.AddRule("usr/local/lib/udev/rules.d"), m.AddRule("lib/udev/rules.d"); }, RuleState::Installed,
       "lib/udev/rules.d"},
      {"a folder by its name", [](auto& m) { fs::create_directories(m.Root() / "etc/udev/rules.d" / kUdevRuleName); },
       RuleState::Missing, ""},
      {"a dangling link",
       [](auto& m) {
         fs::create_directories(m.Root() / "etc/udev/rules.d");
         fs::create_symlink("gone.rules", m.Root() / "etc/udev/rules.d" / kUdevRuleName);
       },
       RuleState::Missing, ""},
      {"nowhere", [](auto&) {}, RuleState::Missing, ""},
  };
  for (const Case& c : cases) {
    FakeMachine tree = Fresh(c.name);
    c.layout(tree);
    const UdevRule rule = Reading(tree).FindUdevRule();
    EXPECT_EQ(rule.state, c.state) << c.name;
    // The expected path is empty for Missing and otherwise the rule file inside the named folder
    // below the root.
    EXPECT_EQ(rule.path, c.found.empty() ? fs::path() : tree.Root() / c.found / kUdevRuleName) << c.name;
  }
}

TEST(Machine, WithoutUdevOrSysfsItTellsNothing) {
  // A plain Machine has no udev, no serial ports and no USB/IP bus to report.
  const Machine quiet;
  EXPECT_EQ(quiet.FindUdevRule().state, RuleState::NoUdev);
  EXPECT_THAT(quiet.SerialPorts(At(1, {1})), IsEmpty());
  EXPECT_FALSE(quiet.OverUsbIp(1));
}

}  // namespace
}  // namespace n5::update
