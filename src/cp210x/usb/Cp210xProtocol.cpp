#include "cp210x/usb/Cp210xProtocol.h"

#include "cp210x/DeviceText.h"
#include "cp210x/TextCodecs.h"
#include "cp210x/usb/ConfigurationLayout.h"

namespace n5::cp210x::usb {
namespace {

// Part numbers as request 0x370B answers them (the Linux kernel's cp210x.c);
// a number no public source names, the CP2109's among them, is an unknown
// part. Memory: the CP2101 has a 512-byte EEPROM whose layout no public source
// gives; the CP2102 and CP2103 a 1024-byte EEPROM; the CP2104 and CP2105
// one-time programmable memory (cp210x-program's notes from the data sheets);
// the CP2102N a checksummed block of 678 bytes.
constexpr std::array<PartInfo, 8> kParts = {{
    {0x01, "CP2101", PartSupport::UnpublishedLayout, WriteStyle::PerField, 512, nullptr},
    {0x02, "CP2102", PartSupport::Writable, WriteStyle::PerField, kEepromLayout.size, &kEepromLayout},
    {0x03, "CP2103", PartSupport::Writable, WriteStyle::PerField, kEepromLayout.size, &kEepromLayout},
    {0x04, "CP2104", PartSupport::OneTimeProgrammable, WriteStyle::PerField, 0, nullptr},
    {0x05, "CP2105", PartSupport::OneTimeProgrammable, WriteStyle::PerField, 0, nullptr},
    {0x20, "CP2102N (QFN28)", PartSupport::Writable, WriteStyle::Block, kCp2102nLayout.size, &kCp2102nLayout},
    {0x21, "CP2102N (QFN24)", PartSupport::Writable, WriteStyle::Block, kCp2102nLayout.size, &kCp2102nLayout},
    {0x22, "CP2102N (QFN20)", PartSupport::Writable, WriteStyle::Block, kCp2102nLayout.size, &kCp2102nLayout},
}};

constexpr std::size_t kStringHeader = 2;
constexpr Byte kStringDescriptorType = 0x03;

// One's-complement addition modulo 255: 0 is never the result of a positive sum.
unsigned Fold(unsigned sum) { return (sum & 0xFF) + (sum >> 8); }

}  // namespace

const PartInfo* FindPart(Byte partNumber) {
  for (const PartInfo& part : kParts)
    if (part.number == partNumber) return &part;
  return nullptr;
}

std::string PartName(Byte partNumber) {
  const PartInfo* part = FindPart(partNumber);
  return part != nullptr ? std::string(part->name) : "unknown part 0x" + FormatHex(partNumber, 2);
}

LockState LockStateOf(const PartInfo& part, Byte lockByte) {
  const bool block = part.style == WriteStyle::Block;
  if (lockByte == (block ? kConfigUpdateEnabled : kLockByteUnlocked)) return LockState::Unlocked;
  if (lockByte == (block ? kConfigUpdateDisabled : kLockByteLocked)) return LockState::Locked;
  return LockState::Unrecognised;
}

bool IsWritableProductId(Word productId) { return productId != 0x0000 && productId != 0xFFFF; }

std::vector<Byte> StringDescriptor(std::u16string_view text) {
  std::vector<Byte> result;
  result.reserve(kStringHeader + 2 * text.size());
  result.push_back(static_cast<Byte>(kStringHeader + 2 * text.size()));
  result.push_back(kStringDescriptorType);
  for (char16_t unit : text) {
    result.push_back(static_cast<Byte>(unit & 0xFF));
    result.push_back(static_cast<Byte>(unit >> 8));
  }
  return result;
}

std::optional<std::u16string> TextOfStringDescriptor(std::span<const Byte> descriptor) {
  if (descriptor.size() < kStringHeader || descriptor[0] != descriptor.size() || descriptor.size() % 2 != 0 ||
      descriptor[1] != kStringDescriptorType)
    return std::nullopt;
  std::u16string text;
  for (std::size_t i = kStringHeader; i < descriptor.size(); i += 2)
    text.push_back(static_cast<char16_t>(descriptor[i] | (descriptor[i + 1] << 8)));
  return text;
}

Word Cp2102nChecksum(std::span<const Byte> data) {
  unsigned sum1 = 0xFF;
  unsigned sum2 = 0xFF;
  for (Byte b : data) {
    sum1 = Fold(sum1 + b);
    sum2 = Fold(sum2 + sum1);
  }
  return static_cast<Word>((sum2 << 8) | sum1);
}

bool BlockChecksumValid(std::span<const Byte> block) {
  if (block.size() < 2) return false;
  const Word sum = Cp2102nChecksum(block.first(block.size() - 2));
  return block[block.size() - 2] == (sum >> 8) && block[block.size() - 1] == (sum & 0xFF);
}

void SealBlock(std::span<Byte> block) {
  const Word sum = Cp2102nChecksum(block.first(block.size() - 2));
  block[block.size() - 2] = static_cast<Byte>(sum >> 8);
  block[block.size() - 1] = static_cast<Byte>(sum & 0xFF);
}

std::string CheckChange(const IdentityChange& change) {
  if (change.vendorId && !IsWritableProductId(*change.vendorId)) return "vendor id 0000 or FFFF is never written";
  if (change.productId && !IsWritableProductId(*change.productId)) return "product id 0000 or FFFF is never written";
  if (change.productString &&
      (change.productString->size() > kMaxProductStringUnits || !IsStorableText(*change.productString)))
    return "the product text is longer than 126 characters or holds control characters";
  if (change.serialNumber &&
      (change.serialNumber->size() > kMaxSerialNumberUnits || !IsStorableText(*change.serialNumber)))
    return "the serial number is longer than 63 characters or holds control characters";
  return {};
}

}  // namespace n5::cp210x::usb
