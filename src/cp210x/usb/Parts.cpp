/*
 * Describes the CP210x parts the library knows, from a fixed table keyed by the byte that the part
 * number request answers. It also holds a bridge's read configuration against what the bridge
 * answers live. FindPart and PartName look parts up. A part's layout decides which checks
 * CheckAgainstLive can make and where Slack leaves room. CheckAgainstLive expects a configuration
 * that CheckConfiguration already passed, and returns its first disagreement as a sentence, or
 * empty.
 */
#include "cp210x/usb/Parts.h"

#include "cp210x/TextCodecs.h"

#include <algorithm>
#include <array>

namespace n5::cp210x::usb {
namespace {

// Part numbers as request 0x370B answers them (the Linux kernel's cp210x.c);
// a number no public source names, the CP2109's among them, is an unknown
// part. Memory: the CP2101 has a 512-byte EEPROM whose layout no public source
// gives; the CP2102 and CP2103 a 1024-byte EEPROM; the CP2104 and CP2105
// one-time programmable memory (cp210x-program's notes from the data sheets);
// the CP2102N a checksummed block of 678 bytes. Of the CP2108's the kernel
// knows the part number alone.
constexpr std::array<PartInfo, 9> kParts = {{
    {.number = 0x01, .name = "CP2101", .support = PartSupport::UnpublishedLayout, .configurationSize = 512},
    {.number = 0x02,
     .name = "CP2102",
     .configurationSize = kEepromLayout.size,
     .layout = &kEepromLayout,
     .genuinePartNumberAnswer = 2},
    {.number = 0x03, .name = "CP2103", .configurationSize = kEepromLayout.size, .layout = &kEepromLayout},
    {.number = 0x04, .name = "CP2104", .support = PartSupport::OneTimeProgrammable},
    {.number = 0x05, .name = "CP2105", .support = PartSupport::OneTimeProgrammable},
    {.number = 0x08, .name = "CP2108", .support = PartSupport::UnpublishedLayout},
    {.number = 0x20,
     .name = "CP2102N (QFN28)",
     .style = WriteStyle::Block,
     .configurationSize = kCp2102nLayout.size,
     .layout = &kCp2102nLayout},
    {.number = 0x21,
     .name = "CP2102N (QFN24)",
     .style = WriteStyle::Block,
     .configurationSize = kCp2102nLayout.size,
     .layout = &kCp2102nLayout},
    {.number = 0x22,
     .name = "CP2102N (QFN20)",
     .style = WriteStyle::Block,
     .configurationSize = kCp2102nLayout.size,
     .layout = &kCp2102nLayout},
}};

}  // namespace

const PartInfo* FindPart(Byte partNumber) {
  // A linear search over the nine entries; null for any other number.
  const auto found =
      std::find_if(kParts.begin(), kParts.end(), [&](const PartInfo& p) { return p.number == partNumber; });
  return found != kParts.end() ? &*found : nullptr;
}

std::string PartName(Byte partNumber) {
  const PartInfo* part = FindPart(partNumber);
  return part != nullptr ? std::string(part->name) : "unknown part 0x" + FormatHex(partNumber, 2);
}

std::string CheckAgainstLive(const PartInfo& part, std::span<const Byte> configuration, const LiveFacts& live) {
  // Only writable parts carry a layout, so the others stop here with a reason.
  if (part.layout == nullptr) return "no public source gives the layout of a " + std::string(part.name) + "'s memory";
  const ConfigurationLayout& layout = *part.layout;
  // A wrong size is reported in CheckConfiguration's words, and it stops every indexed test below.
  if (configuration.size() != layout.size) return CheckConfiguration(layout, configuration);
  // Only the EEPROM layout places a part number (0x1FF); for a CP2102N this test is skipped.
  if (layout.partNumber != kAbsent && configuration[layout.partNumber] != live.partNumber)
    return "its memory names part " + PartName(configuration[layout.partNumber]) + " (" +
           OffsetText(layout.partNumber) + "), but it answers as a " + PartName(live.partNumber);
  // Only per-field parts reach this, and those with a layout use the EEPROM layout, so
  // configuration[layout.lock] is read only there.
  if (part.AnswersLockRequest() && live.lockByte && configuration[layout.lock] != *live.lockByte)
    return "the lock byte in its memory (" + OffsetText(layout.lock) + ") is " +
           FormatHexLower(configuration[layout.lock], 2) + ", but it answers " + FormatHexLower(*live.lockByte, 2);
  // Only the CP2102 entry sets 2, so a one-byte answer to a request with room for two marks a
  // clone.
  if (part.genuinePartNumberAnswer != 0 && live.partNumberAnswer &&
      *live.partNumberAnswer < part.genuinePartNumberAnswer)
    return "it answers a " + std::to_string(part.genuinePartNumberAnswer) + "-byte part number request with " +
           std::to_string(*live.partNumberAnswer) + " byte(s), as " + std::string(part.name) + " clones do";
  const StoredIdentity stored = IdentityIn(layout, configuration);
  const LiveDescriptors& shown = live.descriptors;
  // A product text must always be present. A serial number is needed only while the factory flag
  // is clear, since otherwise the chip serves its factory one.
  if (stored.productText.empty())
    return "its memory holds no well-formed product text at " + OffsetText(layout.productText.at);
  if (!stored.factorySerial && stored.serialNumber.empty())
    return "its memory holds no well-formed serial number at " + OffsetText(layout.serialNumber.at);
  if (stored.vendorId != shown.device.VendorId() || stored.productId != shown.device.ProductId())
    return "its memory gives the ids " + IdText(stored.vendorId, stored.productId) + ", but it shows " +
           IdText(shown.device.VendorId(), shown.device.ProductId());
  // The stored and served descriptors are compared byte for byte.
  if (stored.productText != shown.product)
    return "the product text in its memory (" + OffsetText(layout.productText.at) + ") is not the one it serves";
  if (!stored.factorySerial && stored.serialNumber != shown.serialNumber)
    return "the serial number in its memory (" + OffsetText(layout.serialNumber.at) + ") is not the one it serves";
  return {};
}

std::vector<ByteRange> Slack(const PartInfo& part, std::span<const Byte> planned, const IdentityChange& change) {
  std::vector<ByteRange> slack;
  // Block parts get no slack: the whole block is written, so every byte is expected back.
  if (part.style != WriteStyle::PerField || part.layout == nullptr || planned.size() != part.layout->size) return slack;
  const auto behind = [&](const StringSlot& slot) {
    // planned[slot.at] is the new descriptor's length byte, capped at the room. An EEPROM product
    // text of 12 bytes at 0x208 leaves 0x214 up to 0x307 unchecked.
    slack.push_back({slot.at + std::min<std::size_t>(planned[slot.at], slot.room), slot.at + slot.room});
  };
  if (change.productText) behind(part.layout->productText);
  if (change.serialNumber) behind(part.layout->serialNumber);
  return slack;
}

}  // namespace n5::cp210x::usb
