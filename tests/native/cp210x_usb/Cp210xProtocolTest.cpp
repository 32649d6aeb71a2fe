/*
 * Checks the CP210x protocol helpers against hand-worked values and against the emulator. It
 * covers the CP2102N block checksum and how a block is sealed, string descriptor encoding and
 * parsing, the table of known parts, what the lock bytes mean, and the building and checking of
 * configuration writes. The emulator's own checksum serves as an independent reference for sealed
 * blocks.
 */
#include "cp210x/usb/Cp210xProtocol.h"
#include "cp210x/usb/Parts.h"

#include "EmulatedBridge.h"

#include <gtest/gtest.h>

#include <random>

namespace n5::cp210x::usb {
namespace {

// Worked by hand from the rule: both sums start at 0xFF and fold carries back
// in, so a sum that is 0 modulo 255 reads 0xFF.
TEST(Cp210xProtocol, Cp2102nChecksumKeepsZeroSumsAsFF) {
  struct Case {
    std::vector<Byte> data;
    Word sum;
  };
  // Trace of {0x01, 0x02}: sum1 is 0xFF + 0x01 = 0x100, folded to 0x01, then plus 0x02 gives 0x03.
  // sum2 is 0xFF + 0x01, folded to 0x01, then plus 0x03 gives 0x04. sum2 forms the high byte,
  // giving 0x0403.
  const Case cases[] = {
      {{}, 0xFFFF},           {{0x01}, 0x0101},
      {{0x01, 0x02}, 0x0403}, {{0x01, 0xFE}, 0x01FF},  // sum1 = 255: 0 modulo 255
      {{0x01, 0xFD}, 0xFFFE},                          // sum2 = 1 + 254: 0 modulo 255
      {{0xFF}, 0xFFFF},
  };
  for (const Case& c : cases) EXPECT_EQ(Cp2102nChecksum(c.data), c.sum) << c.data.size();
}

TEST(Cp210xProtocol, ABlockWhoseSumIsZeroModulo255IsSealedWithFF) {
  std::vector<Byte> block = emulated::MakeBridge(0x20, 0xEA60, u"1", u"x").memory;
  // Make the first sum a multiple of 255 through a setting the checksum covers.
  unsigned total = 0;
  for (std::size_t i = 0; i < emulated::kBlockChecksum; ++i) total += block[i];
  // Shifts byte 600 by an amount congruent to minus the remainder modulo 255. For example, with
  // total % 255 = 10 and the byte at 20, the byte becomes 10 and the total drops by 10 to a
  // multiple of 255.
  block[600] = static_cast<Byte>((block[600] + 255 - total % 255) % 255);
  SealBlock(block);
  // The first sum starts at 0xFF, itself 0 modulo 255, so it stays a multiple of 255. It is
  // expected to be stored as 0xFF in the second checksum byte.
  EXPECT_EQ(block[emulated::kBlockChecksum + 1], 0xFF);
  EXPECT_TRUE(BlockChecksumValid(block));
  EXPECT_TRUE(emulated::EmulatedBlockSealed(block));
  // 0x00 is congruent to 0xFF modulo 255, yet the check must refuse it, so validity compares the
  // stored bytes exactly rather than modulo 255.
  block[emulated::kBlockChecksum + 1] = 0x00;
  EXPECT_FALSE(BlockChecksumValid(block)) << "0x00 is not how the chip stores a zero sum";
}

TEST(Cp210xProtocol, SealedBlocksAgreeWithTheEmulatorsOwnChecksumAndCatchAnyFlip) {
  // A fixed seed keeps the 300 random blocks the same on every run.
  std::mt19937 random(7);
  std::vector<Byte> block(emulated::kBlockSize);
  for (int round = 0; round < 300; ++round) {
    for (Byte& b : block) b = static_cast<Byte>(random());
    SealBlock(block);
    ASSERT_TRUE(emulated::EmulatedBlockSealed(block)) << round;
    ASSERT_TRUE(BlockChecksumValid(block));
    // The mask runs from 1 to 255, so the chosen byte before the stored checksum always changes.
    block[random() % emulated::kBlockChecksum] ^= static_cast<Byte>(1 + random() % 255);
    EXPECT_FALSE(BlockChecksumValid(block)) << round;
  }
}

TEST(Cp210xProtocol, StringDescriptorRoundTrip) {
  const std::vector<Byte> descriptor = StringDescriptor(u"0001");
  // bLength 10 is the two header bytes plus four UTF-16LE code units of two bytes each; 3 is the
  // string descriptor type.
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
  // Each case breaks one rule the parser keeps: a header must be present, bLength must be even and
  // equal to the byte count, and the type byte must be 3.
  for (const auto& bytes : malformed) EXPECT_FALSE(TextOfStringDescriptor(bytes)) << bytes.size();
}

TEST(Cp210xProtocol, PartsAreKnownWithWhatIsPublishedOfThem) {
  struct Case {
    Byte number;
    bool known;
    PartSupport support;
    WriteStyle style;
    std::size_t size;
  };
  // configurationSize is 0 for the one-time programmable parts and for 0x08. 0x01 keeps a size of
  // 512 although its layout is unpublished.
  const Case cases[] = {
      {0x01, true, PartSupport::UnpublishedLayout, WriteStyle::PerField, 512},
      {0x02, true, PartSupport::Writable, WriteStyle::PerField, 1024},
      {0x03, true, PartSupport::Writable, WriteStyle::PerField, 1024},
      {0x04, true, PartSupport::OneTimeProgrammable, WriteStyle::PerField, 0},
      {0x05, true, PartSupport::OneTimeProgrammable, WriteStyle::PerField, 0},
      {0x08, true, PartSupport::UnpublishedLayout, WriteStyle::PerField, 0},
      {0x20, true, PartSupport::Writable, WriteStyle::Block, 678},
      {0x22, true, PartSupport::Writable, WriteStyle::Block, 678},
      {0x00, false, {}, {}, 0},
      {0x09, false, {}, {}, 0},  // the CP2109's number is in no public source
      {0xFF, false, {}, {}, 0},
  };
  for (const Case& c : cases) {
    const PartInfo* part = FindPart(c.number);
    // ASSERT stops the run when the table and the case disagree on whether the part exists,
    // because the checks below dereference the pointer.
    ASSERT_EQ(part != nullptr, c.known) << int{c.number};
    if (part == nullptr) continue;
    EXPECT_EQ(part->support, c.support) << part->name;
    EXPECT_EQ(part->style, c.style) << part->name;
    EXPECT_EQ(part->configurationSize, c.size) << part->name;
    // Writable() must agree with the support field for every part listed here.
    EXPECT_EQ(part->Writable(), c.support == PartSupport::Writable) << part->name;
  }
  EXPECT_EQ(PartName(0x02), "CP2102");
  EXPECT_EQ(PartName(0x08), "CP2108");
  EXPECT_EQ(PartName(0x42), "unknown part 0x42");
  // The kernel's clone rule is the CP2102's alone.
  EXPECT_EQ(FindPart(0x02)->genuinePartNumberAnswer, 2u);
  EXPECT_EQ(FindPart(0x03)->genuinePartNumberAnswer, 0u);
}

// No public source says what a CP2102N's update byte other than ff means.
TEST(Cp210xProtocol, LockStatesOfTheEepromAndOfTheBlock) {
  // The EEPROM layout knows 0xFF as unlocked and 0xF0 as locked. The block layout recognises only
  // 0xFF, so 0xF0 is unrecognised there. Product ids 0x0000 and 0xFFFF are never writable.
  EXPECT_EQ(LockStateOf(kEepromLayout, 0xFF), LockState::Unlocked);
  EXPECT_EQ(LockStateOf(kEepromLayout, 0xF0), LockState::Locked);
  EXPECT_EQ(LockStateOf(kEepromLayout, 0x00), LockState::Unrecognised);
  EXPECT_EQ(LockStateOf(kCp2102nLayout, 0xFF), LockState::Unlocked);
  EXPECT_EQ(LockStateOf(kCp2102nLayout, 0x00), LockState::Unrecognised);
  EXPECT_EQ(LockStateOf(kCp2102nLayout, 0xF0), LockState::Unrecognised);
  EXPECT_FALSE(IsWritableId(0x0000));
  EXPECT_FALSE(IsWritableId(0xFFFF));
  EXPECT_TRUE(IsWritableId(0xEA61));
}

TEST(Cp210xProtocol, WritesCarryTheirValuesAsTheRequestsTakeThem) {
  // A product id travels in the request's index field with no data. Text goes as a string
  // descriptor, and a block goes as its bytes unchanged.
  const ConfigurationWrite pid = ProductIdWrite(0xEA61);
  EXPECT_EQ(pid.request, kWriteProductId);
  EXPECT_EQ(pid.index, 0xEA61);
  EXPECT_TRUE(pid.data.empty());
  const ConfigurationWrite serial = SerialNumberWrite(u"0001");
  EXPECT_EQ(serial.request, kWriteSerialNumber);
  EXPECT_EQ(serial.data, StringDescriptor(u"0001"));
  EXPECT_EQ(ProductTextWrite(u"x").request, kWriteProductString);
  const std::vector<Byte> block(678, 0x5A);
  EXPECT_EQ(BlockWrite(block).request, kWriteBlock);
  EXPECT_EQ(BlockWrite(block).data, block);
  // CheckChange returns an empty string for an acceptable change and otherwise the reason. Each
  // single-field case draws only its own field's message.
  EXPECT_EQ(CheckChange({.productId = 0xFFFF}), "product id 0000 or ffff is never written");
  // kMaxProductStringLength + 1 characters is one more than the limit, which the message gives as
  // 126.
  EXPECT_EQ(CheckChange({.productText = std::u16string(kMaxProductStringLength + 1, u'x')}),
            "the product text is longer than 126 characters or holds control characters");
  EXPECT_EQ(CheckChange({.serialNumber = u"a\nb"}),
            "the serial number is longer than 63 characters or holds control characters");
  EXPECT_EQ(CheckChange({.productId = 0xEA61, .productText = u"N5", .serialNumber = u"0001"}), "");
}

}  // namespace
}  // namespace n5::cp210x::usb
