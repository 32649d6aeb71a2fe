// The program's layouts held against the emulator's, which spells the public
// offsets on its own: a value read or written in the wrong place shows here.
#include "cp210x/usb/ConfigurationLayout.h"
#include "cp210x/usb/Parts.h"

#include "EmulatedBridge.h"
#include "N5Change.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

namespace n5::cp210x::usb {
namespace {

using emulated::EmulatedBridge;
using emulated::MakeBridge;
using ::testing::HasSubstr;

LiveFacts FactsOf(const EmulatedBridge& bridge) {
  LiveFacts facts;
  facts.partNumber = bridge.partNumber;
  // As the inspection has it: a CP2102N's from its block, as it is not asked.
  facts.lockByte = bridge.memory[bridge.IsBlockPart() ? emulated::kBlockConfigUpdate : emulated::kEepromLock];
  facts.partNumberAnswer = 2;
  facts.descriptors = {DeviceDescriptor(bridge.DeviceDescriptor()), StringDescriptor(bridge.product),
                       StringDescriptor(bridge.serialNumber)};
  return facts;
}

TEST(ConfigurationLayout, ReadsTheIdentityWhereThePublicLayoutsKeepIt) {
  for (Byte partNumber : {Byte{0x02}, Byte{0x03}, Byte{0x20}}) {
    const EmulatedBridge bridge = MakeBridge(partNumber, 0xEA62, u"A7-3391", u"Tidewiser dive link");
    const PartInfo& part = *FindPart(partNumber);
    ASSERT_EQ(CheckConfiguration(*part.layout, bridge.memory), "") << part.name;
    const StoredIdentity stored = IdentityIn(*part.layout, bridge.memory);
    EXPECT_EQ(stored.vendorId, 0x10C4) << part.name;
    EXPECT_EQ(stored.productId, 0xEA62) << part.name;
    EXPECT_EQ(stored.productText, StringDescriptor(u"Tidewiser dive link")) << part.name;
    EXPECT_EQ(stored.serialNumber, StringDescriptor(u"A7-3391")) << part.name;
    EXPECT_FALSE(stored.factorySerial);
    EXPECT_EQ(CheckAgainstLive(part, bridge.memory, FactsOf(bridge)), "") << part.name;
  }
}

TEST(ConfigurationLayout, AChangeLandsInItsPlacesAndNowhereElse) {
  for (Byte partNumber : {Byte{0x02}, Byte{0x21}}) {
    const EmulatedBridge before = MakeBridge(partNumber, 0xEA60, u"F00D-LONGER-SERIAL", u"Dive link");
    const PartInfo& part = *FindPart(partNumber);
    const std::vector<Byte> planned = ApplyChange(*part.layout, before.memory, N5Change());

    EmulatedBridge after = before;
    after.memory = planned;
    after.TakeIdentityFromMemory();
    EXPECT_EQ(after.pid, 0xEA61) << part.name;
    EXPECT_EQ(after.serialNumber, u"0001") << part.name;
    EXPECT_EQ(after.product, kN5ProductText) << part.name;
    // The emulator's own picture of the same bridge, built with the new identity.
    EmulatedBridge expected = before;
    expected.pid = 0xEA61;
    expected.serialNumber = u"0001";
    expected.product = kN5ProductText;
    expected.BuildMemory();
    EXPECT_EQ(planned, expected.memory) << part.name;
  }
}

TEST(ConfigurationLayout, ASerialNumberClearsTheFactorySerialFlag) {
  EmulatedBridge bridge = MakeBridge(0x20, 0xEA60, u"0001", u"CP2102N USB to UART Bridge Controller");
  bridge.UseFactorySerial();
  const PartInfo& part = *FindPart(0x20);
  EXPECT_TRUE(IdentityIn(*part.layout, bridge.memory).factorySerial);
  // The served serial is not in the block, and that is no sign of a clone.
  EXPECT_EQ(CheckAgainstLive(part, bridge.memory, FactsOf(bridge)), "");

  IdentityChange serial;
  serial.serialNumber = u"0001";
  EmulatedBridge after = bridge;
  after.memory = ApplyChange(*part.layout, bridge.memory, serial);
  EXPECT_EQ(after.memory[emulated::kBlockFactorySerialFlag], 0);
  EXPECT_TRUE(emulated::EmulatedBlockSealed(after.memory));
  after.TakeIdentityFromMemory();
  EXPECT_EQ(after.serialNumber, u"0001");
}

TEST(ConfigurationLayout, AMemoryThatDisagreesWithTheLiveBridgeIsNamed) {
  struct Case {
    std::string_view name;
    Byte part;
    std::function<void(EmulatedBridge&, LiveFacts&)> spoil;
    std::string_view reason;
  };
  const Case cases[] = {
      {"part number byte", 0x02, [](auto& b, auto&) { b.memory[emulated::kEepromPartNumber] = 0x03; },
       "names part CP2103 (byte 0x1ff)"},
      {"lock byte", 0x02, [](auto&, auto& f) { f.lockByte = 0xF0; }, "lock byte in its memory (byte 0x3ff)"},
      {"vendor id", 0x03, [](auto& b, auto&) { b.memory[emulated::kEepromVendorId] = 0xC5; }, "10c5:ea60"},
      {"product id", 0x20,
       [](auto&, auto& f) {
         DeviceDescriptorBytes bytes = f.descriptors.device.Bytes();
         bytes[DeviceDescriptor::kProductId] = 0x62;
         f.descriptors.device = DeviceDescriptor(bytes);
       },
       "shows 10c4:ea62"},
      {"product text", 0x02, [](auto&, auto& f) { f.descriptors.product = StringDescriptor(u"Other"); },
       "product text in its memory (byte 0x208)"},
      {"serial number", 0x21, [](auto&, auto& f) { f.descriptors.serialNumber = StringDescriptor(u"9"); },
       "serial number in its memory (byte 0x1c2)"},
      {"no text in slot", 0x02, [](auto& b, auto&) { b.memory[emulated::kEepromProduct + 1] = 0x00; },
       "no well-formed product text"},
      {"clone", 0x02, [](auto&, auto& f) { f.partNumberAnswer = 1; }, "CP2102 clones"},
      {"short", 0x02, [](auto& b, auto&) { b.memory.resize(512); }, "512 bytes, not 1024"},
  };
  for (const Case& c : cases) {
    EmulatedBridge bridge = MakeBridge(c.part, 0xEA60, u"A1", u"Dive link");
    LiveFacts facts = FactsOf(bridge);
    c.spoil(bridge, facts);
    EXPECT_THAT(CheckAgainstLive(*FindPart(c.part), bridge.memory, facts), HasSubstr(std::string(c.reason))) << c.name;
  }
  EXPECT_THAT(CheckAgainstLive(*FindPart(0x01), std::vector<Byte>(512), {}), HasSubstr("no public source"));
  // A CP2102N's lock byte is no answer of the bridge: nothing to hold its memory against.
  const EmulatedBridge block = MakeBridge(0x20, 0xEA60, u"A1", u"Dive link");
  LiveFacts blockFacts = FactsOf(block);
  blockFacts.lockByte = 0xF0;
  EXPECT_EQ(CheckAgainstLive(*FindPart(0x20), block.memory, blockFacts), "");
}

// What the public sources agree a CP2102N block holds: a block that holds
// something else is of a format this program does not know.
TEST(ConfigurationLayout, ABlockOfAnUnknownFormatIsUnsound) {
  struct Case {
    std::string_view name;
    std::function<void(EmulatedBridge&)> spoil;
    std::string_view reason;
  };
  const auto at = [](std::size_t offset, Byte value) {
    return [=](EmulatedBridge& b) { b.memory[offset] = value, emulated::SealEmulatedBlock(b.memory); };
  };
  const Case cases[] = {
      {"size field", at(0, 0xA7), "its own size as 679"},
      {"checksum", [](EmulatedBridge& b) { b.memory[300] ^= 1; }, "fails its checksum"},
      {"version", at(2, 0x02), "format version (byte 0x002) is 02, not 01"},
      {"before the manufacturer text", at(59, 0x01), "byte before the manufacturer text (byte 0x03b) is 01"},
      {"before the product text", at(190, 0x01), "byte before the product text (byte 0x0be) is 01"},
  };
  for (const Case& c : cases) {
    EmulatedBridge bridge = MakeBridge(0x22, 0xEA60, u"A1", u"Dive link");
    ASSERT_EQ(CheckConfiguration(kCp2102nLayout, bridge.memory), "");
    c.spoil(bridge);
    EXPECT_THAT(CheckConfiguration(kCp2102nLayout, bridge.memory), HasSubstr(std::string(c.reason))) << c.name;
  }
  // A change leaves them as they are, the longest product text included.
  IdentityChange longest;
  longest.productText = std::u16string(kMaxProductStringLength, u'x');
  const std::vector<Byte> planned = ApplyChange(kCp2102nLayout, MakeBridge(0x20, 0xEA60, u"1", u"x").memory, longest);
  EXPECT_EQ(CheckConfiguration(kCp2102nLayout, planned), "");
}

TEST(ConfigurationLayout, OnlyTheTailBehindAShorterTextWrittenFieldByFieldIsLoose) {
  const EmulatedBridge before = MakeBridge(0x02, 0xEA60, u"F00D-LONGER-SERIAL", u"Dive link");
  const PartInfo& eeprom = *FindPart(0x02);
  const std::vector<Byte> planned = ApplyChange(*eeprom.layout, before.memory, N5Change());
  const std::vector<ByteRange> slack = Slack(eeprom, planned, N5Change());
  // A chip that leaves the rest of the longer serial number in its slot.
  std::vector<Byte> stored = planned;
  std::copy(before.memory.begin() + emulated::kEepromSerial + 10, before.memory.begin() + emulated::kEepromSerial + 38,
            stored.begin() + emulated::kEepromSerial + 10);
  EXPECT_TRUE(Differences(planned, stored, slack).empty());
  stored[emulated::kEepromSerial + 9] ^= 1;  // inside the new serial number
  stored[0x100] ^= 1;                        // another setting
  EXPECT_EQ(Differences(planned, stored, slack), (std::vector<std::size_t>{0x100, emulated::kEepromSerial + 9}));
  // A block is written whole: nothing in it is loose.
  EXPECT_TRUE(Slack(*FindPart(0x20),
                    ApplyChange(*FindPart(0x20)->layout, MakeBridge(0x20, 0xEA60, u"1", u"x").memory, N5Change()),
                    N5Change())
                  .empty());
}

}  // namespace
}  // namespace n5::cp210x::usb
