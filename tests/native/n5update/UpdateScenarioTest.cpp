// Status, update and restore as a user runs them, on every writable part and
// on bridges that need a re-plug before they show what was written.
#include "Scenario.h"

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <functional>

namespace n5::update {
namespace {

using cp210x::Byte;
using cp210x::Word;
using cp210x::usb::emulated::AfterReset;
using cp210x::usb::emulated::EmulatedBridge;
using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::Not;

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
  const auto listed = nlohmann::json::parse(json.out);
  ASSERT_EQ(listed["bridges"].size(), 1u);
  EXPECT_EQ(listed["bridges"][0]["productId"], "ea60");
  EXPECT_EQ(listed["bridges"][0]["productText"], "Say \"hi\" \\ there");
  EXPECT_EQ(listed["bridges"][0]["needsUpdate"], true);
  EXPECT_EQ(listed["bridges"][0]["lock"], "unlocked");
  EXPECT_EQ(listed["bridges"][0]["state"], "needs-update");

  EmulatedBridge updated = Bridge(0x20, 0xEA61, u"0001", kN5Text);
  updated.ports = {3}, updated.address = 3;
  EmulatedBridge factory = Bridge(0x21, 0xEA62);
  factory.UseFactorySerial();
  factory.ports = {5}, factory.address = 5;
  EmulatedBridge other = Bridge(0x02, 0xEA70, u"S\u00e9rie \"7\"");
  other.ports = {4}, other.address = 4;
  // Another product id is never sent a vendor request: a part number read would fail here.
  other.failing = {"read-part", "read-lock"};
  state_.Write({Bridge(0x02, 0xEA62), updated, other, factory});
  Result several = Run({"status", "--json"});
  EXPECT_EQ(several.exitCode, 0) << several.err;
  const auto bridges = nlohmann::json::parse(several.out)["bridges"];
  ASSERT_EQ(bridges.size(), 4u);
  EXPECT_EQ(bridges[1]["state"], "up-to-date");
  EXPECT_EQ(bridges[1]["part"], "CP2102N (QFN28)");
  EXPECT_EQ(bridges[2]["state"], "not-n5-attachment");
  EXPECT_EQ(bridges[2]["part"], nullptr);
  EXPECT_EQ(bridges[2]["serialNumber"], "S\u00e9rie \"7\"");
  EXPECT_EQ(bridges[3]["serialNumber"], "FACTORY0042");
  EXPECT_EQ(bridges[3]["factorySerialNumber"], true);
}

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

// Every writable part, and the ways a bridge may come back: each ends with the
// new values read back, and a second run finds nothing to do. The wait wakes
// on hotplug events, and where the system has none, by looking again.
TEST_F(Scenario, UpdatesEveryWritablePartAndVerifiesOnceItShowsTheNewValues) {
  struct Case {
    std::string name;
    EmulatedBridge bridge;
    std::function<void(EmulatedBridge&)> setup;
    std::string said;  // in the messages on the way
  };
  const auto none = [](EmulatedBridge&) {};
  const std::vector<Case> cases = {
      {"CP2102 ea60", Bridge(0x02, 0xEA60), none, "back after"},
      {"CP2102 ea62", Bridge(0x02, 0xEA62), none, "back after"},
      {"CP2103", Bridge(0x03, 0xEA60, u"A-LONGER-SERIAL-NUMBER"), none, "back after"},
      {"CP2102N QFN28", Bridge(0x20, 0xEA60), none, "back after"},
      {"CP2102N QFN20", Bridge(0x22, 0xEA62), none, "back after"},
      {"CP2102N on its factory serial", Bridge(0x21, 0xEA60), [](auto& b) { b.UseFactorySerial(); }, "back after"},
      {"CP2102N whose factory serial is 0001", Bridge(0x21, 0xEA60),
       [](auto& b) { b.factorySerial = u"0001", b.UseFactorySerial(); }, "back after"},
      {"slot tail kept", Bridge(0x02, 0xEA60, u"A-LONGER-SERIAL-NUMBER"),
       [](auto& b) { b.failing = {"keep-slot-tail"}; }, "back after"},
      {"needs a re-plug", Bridge(0x02, 0xEA60), [](auto& b) { b.afterReset = AfterReset::Unchanged, b.replugIn = 3; },
       "came back with its old identity 10c4:ea60.\nUnplug the attachment and plug it in again"},
      {"CP2102N that takes its block at its reset", Bridge(0x20, 0xEA62),
       [](auto& b) { b.failing = {"block-at-reset"}; }, "still reads back its old configuration block"},
      {"reset refused", Bridge(0x20, 0xEA62), [](auto& b) { b.failing = {"reset"}, b.replugIn = 2; },
       "could not be reset"},
      {"re-plugged elsewhere", Bridge(0x02, 0xEA60),
       [](auto& b) { b.afterReset = AfterReset::Gone, b.replugIn = 8, b.replugPort = {3}; },
       "did not come back at port 1-1"},
      {"takes its ids only at a re-plug", Bridge(0x02, 0xEA62),
       [](auto& b) { b.afterReset = AfterReset::TextsOnly, b.replugIn = 3; },
       "came back still showing its old ids 10c4:ea62"},
      {"CP2102N takes its ids only at a re-plug", Bridge(0x20, 0xEA60),
       [](auto& b) { b.afterReset = AfterReset::TextsOnly, b.replugIn = 3; },
       "came back still showing its old ids 10c4:ea60"},
  };
  for (const bool events : {true, false})
    for (Case c : cases) {
      c.name += events ? " (hotplug)" : " (polling)";
      Hotplug(events);
      std::filesystem::remove_all(state_.Folder() / "state");
      c.setup(c.bridge);
      state_.Write({c.bridge});
      const Result result = Run({"update", "--wait", "1.5"});
      ASSERT_EQ(result.exitCode, 0) << c.name << "\n" << result.out << result.err;
      EXPECT_THAT(result.out,
                  AllOf(HasSubstr("Saved the bridge's configuration to "), HasSubstr("Done: "), HasSubstr("read back")))
          << c.name;
      EXPECT_THAT(result.err, HasSubstr(c.said)) << c.name;
      const EmulatedBridge after = state_.Read()[0];
      EXPECT_EQ(after.pid, 0xEA61) << c.name;
      EXPECT_EQ(after.serialNumber, u"0001") << c.name;
      EXPECT_EQ(after.product, kN5Text) << c.name;
      if (after.IsBlockPart()) EXPECT_EQ(after.memory[cp210x::usb::emulated::kBlockFactorySerialFlag], 0) << c.name;
      EXPECT_EQ(Backups().size(), 1u) << c.name;

      const Result again = Run({"update"});
      EXPECT_EQ(again.exitCode, 0) << c.name;
      EXPECT_THAT(again.out, HasSubstr("Nothing to do")) << c.name;
      EXPECT_EQ(state_.Read()[0].writes, after.writes) << c.name;
    }
}

TEST_F(Scenario, DryRunShowsTheChangeAndWritesNothing) {
  const EmulatedBridge before = Bridge(0x02, 0xEA62, u"F00D", u"Dive link");
  state_.Write({before});
  const Result result = Run({"update", "--dry-run"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_THAT(result.out, AllOf(HasSubstr("10c4:ea62  ->  10c4:ea61"), HasSubstr("\"F00D\"  ->  \"0001\""),
                                HasSubstr("\"Dive link\"  ->  \"Bathycorder N5 Multifunction Vavedement\""),
                                HasSubstr("nothing was written")));
  const EmulatedBridge after = state_.Read()[0];
  EXPECT_EQ(after.writes, 0u);
  EXPECT_EQ(after.memory, before.memory);
  EXPECT_TRUE(Backups().empty());
}

TEST_F(Scenario, RestoreGivesBackTheOriginalBytes) {
  for (Byte part : {Byte{0x02}, Byte{0x21}, Byte{0x22}}) {
    std::filesystem::remove_all(state_.Folder() / "state");
    EmulatedBridge original = Bridge(part, 0xEA62, u"A7-3391", u"Tidewiser dive link");
    if (part == 0x22) original.UseFactorySerial();
    state_.Write({original});
    ASSERT_EQ(Run({"update"}).exitCode, 0);
    ASSERT_EQ(Backups().size(), 1u);
    const std::filesystem::path saved = Backups()[0];

    const Result restored = Run({"restore", saved.string()});
    ASSERT_EQ(restored.exitCode, 0) << restored.out << restored.err;
    EXPECT_THAT(restored.out, HasSubstr("with the configuration as written"));
    const EmulatedBridge after = state_.Read()[0];
    EXPECT_EQ(after.memory, original.memory) << int{part};
    EXPECT_EQ(after.pid, 0xEA62);
    EXPECT_EQ(after.serialNumber, original.serialNumber);
    EXPECT_EQ(after.product, original.product);
    // The updated state was saved too, before the restore wrote anything.
    EXPECT_EQ(Backups().size(), 2u);
    EXPECT_THAT(Run({"restore", saved.string()}).out, HasSubstr("Nothing to do"));
  }
}

TEST_F(Scenario, RestoreRefusesADamagedFileOrAnotherPart) {
  state_.Write({Bridge(0x02, 0xEA60)});
  ASSERT_EQ(Run({"update"}).exitCode, 0);
  const std::filesystem::path saved = Backups()[0];
  std::string text = ReadAll(saved);
  text[text.find("serial-number = ") + 20] ^= 1;
  const auto damaged = state_.Folder() / "damaged.backup";
  std::ofstream(damaged) << text;

  const unsigned writes = state_.Read()[0].writes;
  Result result = Run({"restore", damaged.string()});
  EXPECT_EQ(result.exitCode, 5);
  EXPECT_THAT(result.err, HasSubstr("checksum"));
  EXPECT_EQ(Run({"restore", (state_.Folder() / "missing.backup").string()}).exitCode, 5);

  state_.Write({Bridge(0x03, 0xEA61, u"0001", kN5Text)});
  result = Run({"restore", saved.string()});
  EXPECT_EQ(result.exitCode, 5);
  EXPECT_THAT(result.err, HasSubstr("the backup is of a CP2102"));
  EXPECT_EQ(state_.Read()[0].writes, 0u);
  EXPECT_GT(writes, 0u);
}

}  // namespace
}  // namespace n5::update
