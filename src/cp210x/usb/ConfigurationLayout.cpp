#include "cp210x/usb/ConfigurationLayout.h"

#include "cp210x/TextCodecs.h"

#include <algorithm>

namespace n5::cp210x::usb {
namespace {

constexpr Byte kStringDescriptorType = 0x03;

Word WordAt(std::span<const Byte> bytes, std::size_t at) { return static_cast<Word>(bytes[at] | (bytes[at + 1] << 8)); }

void PutWord(std::span<Byte> bytes, std::size_t at, Word value) {
  bytes[at] = static_cast<Byte>(value & 0xFF);
  bytes[at + 1] = static_cast<Byte>(value >> 8);
}

std::string Offset(std::size_t at) { return "byte 0x" + FormatHexLower(static_cast<std::uint32_t>(at), 3); }

// The descriptor in the slot, or nothing when the slot holds no well-formed one.
std::vector<Byte> StoredString(std::span<const Byte> configuration, const StringSlot& slot) {
  if (slot.at == kAbsent || slot.at + 2 > configuration.size()) return {};
  const std::size_t length = configuration[slot.at];
  if (length < 2 || length % 2 != 0 || length > slot.room || slot.at + length > configuration.size() ||
      configuration[slot.at + 1] != kStringDescriptorType)
    return {};
  const auto bytes = configuration.subspan(slot.at, length);
  return {bytes.begin(), bytes.end()};
}

void PutString(std::span<Byte> configuration, const StringSlot& slot, std::u16string_view text) {
  const std::vector<Byte> descriptor = StringDescriptor(text);
  std::fill_n(configuration.begin() + static_cast<std::ptrdiff_t>(slot.at), slot.room, Byte{0});
  std::copy(descriptor.begin(), descriptor.end(), configuration.begin() + static_cast<std::ptrdiff_t>(slot.at));
}

}  // namespace

StoredIdentity IdentityIn(const ConfigurationLayout& layout, std::span<const Byte> configuration) {
  StoredIdentity identity;
  if (configuration.size() != layout.size) return identity;
  identity.vendorId = WordAt(configuration, layout.vendorId);
  identity.productId = WordAt(configuration, layout.productId);
  identity.productString = StoredString(configuration, layout.productString);
  identity.serialNumber = StoredString(configuration, layout.serialNumber);
  identity.factorySerial = layout.factorySerialFlag != kAbsent && configuration[layout.factorySerialFlag] != 0;
  return identity;
}

std::string CheckConfiguration(const ConfigurationLayout& layout, std::span<const Byte> configuration) {
  if (configuration.size() != layout.size)
    return "the configuration has " + std::to_string(configuration.size()) + " bytes, not " +
           std::to_string(layout.size);
  if (layout.sizeField != kAbsent && WordAt(configuration, layout.sizeField) != layout.size)
    return "the configuration block gives its own size as " + std::to_string(WordAt(configuration, layout.sizeField)) +
           " bytes, not " + std::to_string(layout.size);
  if (layout.checksum != kAbsent && !BlockChecksumValid(configuration.first(layout.checksum + 2)))
    return "the configuration block fails its checksum";
  return {};
}

std::string CheckAgainstLive(const PartInfo& part, std::span<const Byte> configuration, const LiveFacts& live) {
  if (part.layout == nullptr) return "no public source gives the layout of a " + std::string(part.name) + "'s memory";
  const ConfigurationLayout& layout = *part.layout;
  if (std::string problem = CheckConfiguration(layout, configuration); !problem.empty()) return problem;
  if (layout.partNumber != kAbsent && configuration[layout.partNumber] != live.partNumber)
    return "its memory names part " + PartName(configuration[layout.partNumber]) + " (" + Offset(layout.partNumber) +
           "), but it answers as a " + PartName(live.partNumber);
  if (live.lockByte && configuration[layout.lock] != *live.lockByte)
    return "the lock byte in its memory (" + Offset(layout.lock) + ") is " +
           FormatHexLower(configuration[layout.lock], 2) + ", but it answers " + FormatHexLower(*live.lockByte, 2);
  if (part.number == 0x02 && live.partNumberAnswer == 1)
    return "it answers a two-byte part number request with one byte, as CP2102 clones do";
  const StoredIdentity stored = IdentityIn(layout, configuration);
  const LiveDescriptors& shown = live.descriptors;
  if (stored.productString.empty())
    return "its memory holds no well-formed product text at " + Offset(layout.productString.at);
  if (!stored.factorySerial && stored.serialNumber.empty())
    return "its memory holds no well-formed serial number at " + Offset(layout.serialNumber.at);
  if (stored.vendorId != shown.VendorId() || stored.productId != shown.ProductId())
    return "its memory gives the ids " + FormatHexLower(stored.vendorId, 4) + ":" +
           FormatHexLower(stored.productId, 4) + ", but it shows " + FormatHexLower(shown.VendorId(), 4) + ":" +
           FormatHexLower(shown.ProductId(), 4);
  if (stored.productString != shown.product)
    return "the product text in its memory (" + Offset(layout.productString.at) + ") is not the one it serves";
  if (!stored.factorySerial && stored.serialNumber != shown.serialNumber)
    return "the serial number in its memory (" + Offset(layout.serialNumber.at) + ") is not the one it serves";
  return {};
}

std::vector<Byte> ApplyChange(const ConfigurationLayout& layout, std::span<const Byte> configuration,
                              const IdentityChange& change) {
  std::vector<Byte> planned(configuration.begin(), configuration.end());
  if (planned.size() != layout.size) return planned;
  if (change.vendorId) PutWord(planned, layout.vendorId, *change.vendorId);
  if (change.productId) PutWord(planned, layout.productId, *change.productId);
  if (change.productString) PutString(planned, layout.productString, *change.productString);
  if (change.serialNumber) {
    PutString(planned, layout.serialNumber, *change.serialNumber);
    if (layout.factorySerialFlag != kAbsent) planned[layout.factorySerialFlag] = 0;
  }
  if (layout.checksum != kAbsent) SealBlock(std::span<Byte>(planned).first(layout.checksum + 2));
  return planned;
}

std::vector<ByteRange> Slack(const PartInfo& part, std::span<const Byte> planned, const IdentityChange& change) {
  std::vector<ByteRange> slack;
  if (part.style != WriteStyle::PerField || part.layout == nullptr || planned.size() != part.layout->size) return slack;
  const auto behind = [&](const StringSlot& slot) {
    slack.push_back({slot.at + std::min<std::size_t>(planned[slot.at], slot.room), slot.at + slot.room});
  };
  if (change.productString) behind(part.layout->productString);
  if (change.serialNumber) behind(part.layout->serialNumber);
  return slack;
}

std::string_view PlaceName(const ConfigurationLayout& layout, std::size_t offset) {
  const auto in = [&](std::size_t at, std::size_t size) { return at != kAbsent && offset >= at && offset < at + size; };
  if (in(layout.vendorId, 2)) return "vendor id";
  if (in(layout.productId, 2)) return "product id";
  if (in(layout.productString.at, layout.productString.room)) return "product text";
  if (in(layout.serialNumber.at, layout.serialNumber.room)) return "serial number";
  if (in(layout.factorySerialFlag, 1)) return "factory serial number flag";
  if (in(layout.partNumber, 1)) return "part number";
  if (in(layout.lock, 1)) return "lock";
  if (in(layout.checksum, 2)) return "checksum";
  return {};
}

std::vector<std::size_t> Differences(std::span<const Byte> expected, std::span<const Byte> found,
                                     const std::vector<ByteRange>& slack) {
  std::vector<std::size_t> offsets;
  const std::size_t size = std::max(expected.size(), found.size());
  for (std::size_t i = 0; i < size; ++i) {
    const bool loose =
        std::any_of(slack.begin(), slack.end(), [&](const ByteRange& r) { return i >= r.from && i < r.to; });
    if (loose) continue;
    if (i >= expected.size() || i >= found.size() || expected[i] != found[i]) offsets.push_back(i);
  }
  return offsets;
}

}  // namespace n5::cp210x::usb
