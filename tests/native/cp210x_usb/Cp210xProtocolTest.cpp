#include "cp210x/usb/Cp210xProtocol.h"

#include "EmulatedBridge.h"

#include <gtest/gtest.h>

#include <functional>
#include <string_view>

namespace n5::cp210x::usb {
namespace {

std::vector<Byte> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

TEST(Cp210xProtocol, Fletcher16MatchesPublishedValues) {
  EXPECT_EQ(Fletcher16(Bytes("abcde")), 0xC8F0);
  EXPECT_EQ(Fletcher16(Bytes("abcdef")), 0x2057);
  EXPECT_EQ(Fletcher16(Bytes("abcdefgh")), 0x0627);
  // Sums stay below 255: a block of 0xFF bytes adds nothing.
  EXPECT_EQ(Fletcher16(std::vector<Byte>(kBlockSize, 0xFF)), 0x0000);
}

TEST(Cp210xProtocol, SealedBlockCarriesItsChecksumHighByteFirst) {
  std::vector<Byte> block(8, 0);
  block[0] = 'a', block[1] = 'b', block[2] = 'c', block[3] = 'd', block[4] = 'e', block[5] = 'f';
  SealBlock(block);
  EXPECT_EQ(block[6], 0x20);
  EXPECT_EQ(block[7], 0x57);
  EXPECT_TRUE(BlockChecksumValid(block));
  block[3] ^= 1;
  EXPECT_FALSE(BlockChecksumValid(block));
}

TEST(Cp210xProtocol, StringDescriptorRoundTrip) {
  const std::vector<Byte> descriptor = StringDescriptor(u"0001");
  EXPECT_EQ(descriptor, (std::vector<Byte>{10, 3, '0', 0, '0', 0, '0', 0, '1', 0}));
  EXPECT_EQ(TextOfStringDescriptor(descriptor), u"0001");
  EXPECT_EQ(TextOfStringDescriptor(StringDescriptor(u"")), u"");
  EXPECT_EQ(TextOfStringDescriptor(StringDescriptor(u"\u00e9\u20ac")), u"\u00e9\u20ac");
}

TEST(Cp210xProtocol, MalformedStringDescriptorsAreRejected) {
  const std::vector<std::vector<Byte>> malformed = {
      {},
      {2},
      {4, 3, 'a'},     // bLength says more than there is
      {3, 3, 'a'},     // odd length
      {4, 1, 'a', 0},  // not a string descriptor
      {2, 3, 'a', 0},  // bytes beyond bLength
  };
  for (const auto& bytes : malformed) EXPECT_FALSE(TextOfStringDescriptor(bytes)) << bytes.size();
}

TEST(Cp210xProtocol, OnlyImplementedPartsAreKnownAndOneTimeProgrammablePartsAreMarked) {
  struct Case {
    Byte number;
    bool known;
    bool oneTime;
    WriteStyle style;
  };
  const Case cases[] = {
      {0x01, true, false, WriteStyle::PerField},  {0x02, true, false, WriteStyle::PerField},
      {0x03, true, false, WriteStyle::PerField},  {0x04, true, true, WriteStyle::PerField},
      {0x05, true, true, WriteStyle::PerField},   {0x09, true, true, WriteStyle::PerField},
      {0x20, true, false, WriteStyle::Block},     {0x22, true, false, WriteStyle::Block},
      {0x00, false, false, WriteStyle::PerField}, {0x08, false, false, WriteStyle::PerField},
      {0xFF, false, false, WriteStyle::PerField},
  };
  for (const Case& c : cases) {
    const PartInfo* part = FindPart(c.number);
    ASSERT_EQ(part != nullptr, c.known) << int{c.number};
    if (part == nullptr) continue;
    EXPECT_EQ(part->oneTimeProgrammable, c.oneTime) << part->name;
    EXPECT_EQ(part->style, c.style) << part->name;
  }
  EXPECT_EQ(PartName(0x02), "CP2102");
  EXPECT_EQ(PartName(0x42), "unknown part 0x42");
}

TEST(Cp210xProtocol, LockByteAndProductIdRules) {
  EXPECT_EQ(LockStateOf(0xFF), LockState::Unlocked);
  EXPECT_EQ(LockStateOf(0xF0), LockState::Locked);
  EXPECT_EQ(LockStateOf(0x00), LockState::Unrecognised);
  EXPECT_FALSE(IsWritableProductId(0x0000));
  EXPECT_FALSE(IsWritableProductId(0xFFFF));
  EXPECT_TRUE(IsWritableProductId(0xEA61));
}

// A CP2102N as the emulator lays out its block; the code under test knows only
// the live descriptors, never the layout.
struct BlockFixture : ::testing::Test {
  emulated::EmulatedBridge bridge =
      emulated::MakeBridge(0x20, 0xEA60, u"8f2c4a1e90d3eb11a1b2c3d4e5f60718", u"CP2102N USB to UART Bridge Controller");

  LiveDescriptors Live() const {
    return {bridge.DeviceDescriptor(), StringDescriptor(bridge.product), StringDescriptor(bridge.serialNumber)};
  }
  static IdentityChange Update() {
    IdentityChange change;
    change.productId = 0xEA61;
    change.serialNumber = u"0001";
    change.productString = u"Bathycorder N5 Multifunction Vavedement";
    return change;
  }
};

TEST_F(BlockFixture, EditChangesOnlyTheIdentityAndReseals) {
  std::vector<Byte> block = bridge.memory;
  ASSERT_EQ(EditBlock(block, Live(), Update()), "");
  EXPECT_TRUE(BlockChecksumValid(block));

  emulated::EmulatedBridge after = bridge;
  after.memory = block;
  after.TakeIdentityFromMemory();
  EXPECT_EQ(after.vid, 0x10C4);
  EXPECT_EQ(after.pid, 0xEA61);
  EXPECT_EQ(after.serialNumber, u"0001");
  EXPECT_EQ(after.product, u"Bathycorder N5 Multifunction Vavedement");
  // Everything outside the two slots and the id is as it was.
  for (std::size_t i = 0; i < kBlockSize - 2; ++i) {
    const bool inSlot = (i >= emulated::kBlockProductSlot && i < emulated::kBlockSerialSlot + 128) ||
                        (i >= emulated::kBlockDeviceDescriptor + 10 && i < emulated::kBlockDeviceDescriptor + 12);
    if (!inSlot) EXPECT_EQ(block[i], bridge.memory[i]) << "offset " << i;
  }
  // The shorter serial number leaves no trace of the old one.
  for (std::size_t i = emulated::kBlockSerialSlot + 10; i < emulated::kBlockSerialSlot + 128; ++i)
    EXPECT_EQ(block[i], 0) << "offset " << i;
}

TEST_F(BlockFixture, EditRefusesWhatItCannotPlaceAndLeavesTheBlockAlone) {
  struct Case {
    std::string_view name;
    std::function<void(std::vector<Byte>&, LiveDescriptors&, IdentityChange&)> spoil;
    std::string_view reason;
  };
  const Case cases[] = {
      {"checksum", [](auto& b, auto&, auto&) { b[100] ^= 0x01; }, "checksum"},
      {"size", [](auto& b, auto&, auto&) { b.pop_back(); }, "678"},
      {"product id 0", [](auto&, auto&, auto& c) { c.productId = 0x0000; }, "never written"},
      {"product id FFFF", [](auto&, auto&, auto& c) { c.productId = 0xFFFF; }, "never written"},
      {"long product", [](auto&, auto&, auto& c) { c.productString = std::u16string(127, u'x'); }, "126"},
      {"control character", [](auto&, auto&, auto& c) { c.serialNumber = u"00\n1"; }, "control"},
      {"device descriptor missing", [](auto&, auto& l, auto&) { l.device[11] = 0x12; }, "device descriptor"},
      {"serial missing", [](auto&, auto& l, auto&) { l.serialNumber = StringDescriptor(u"elsewhere"); },
       "serial number does not occur"},
      {"no serial string", [](auto&, auto& l, auto&) { l.serialNumber.clear(); }, "reports no serial"},
      {"serial twice",
       [](std::vector<Byte>& b, LiveDescriptors& l, auto&) {
         std::copy(l.serialNumber.begin(), l.serialNumber.end(), b.begin() + emulated::kBlockOtherSettings);
         SealBlock(b);
       },
       "exactly once"},
      {"no room to grow",
       [](std::vector<Byte>& b, auto&, auto&) {
         // A setting right behind the product text: the longer text would overwrite it.
         b[emulated::kBlockProductSlot + 76] = 0x5A;
         SealBlock(b);
       },
       "room"},
  };
  for (const Case& c : cases) {
    std::vector<Byte> block = bridge.memory;
    LiveDescriptors live = Live();
    IdentityChange change = Update();
    c.spoil(block, live, change);
    const std::vector<Byte> before = block;
    const std::string problem = EditBlock(block, live, change);
    EXPECT_NE(problem.find(c.reason), std::string::npos) << c.name << ": " << problem;
    EXPECT_EQ(block, before) << c.name;
  }
}

}  // namespace
}  // namespace n5::cp210x::usb
