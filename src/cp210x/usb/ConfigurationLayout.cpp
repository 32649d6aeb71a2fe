/*
 * Reads, checks and rewrites a bridge's configuration image through a ConfigurationLayout, which
 * gives the offset of each value and marks a place the part lacks with kAbsent, so every access
 * tests for that first. CheckConfiguration vets a read image. IdentityIn reads the ids and texts
 * from it, and ApplyChange builds the image a change should leave, resealed where the layout has a
 * checksum. Both return a default identity or an untouched copy when the size is not the layout's,
 * so the size check has to come first. Differences lists the offsets where two images disagree,
 * and PlaceName names the value a layout keeps at an offset.
 */
#include "cp210x/usb/ConfigurationLayout.h"

#include "cp210x/TextCodecs.h"

#include <algorithm>

namespace n5::cp210x::usb {
namespace {

// Empty when the slot is absent or starts past the end. Otherwise it is what StringDescriptorAt
// finds at the slot's first byte, with the slot's room passed as its bound.
std::vector<Byte> StoredString(std::span<const Byte> configuration, const StringSlot& slot) {
  if (slot.at == kAbsent || slot.at >= configuration.size()) return {};
  const auto descriptor = StringDescriptorAt(configuration.subspan(slot.at), slot.room);
  return {descriptor.begin(), descriptor.end()};
}

// Zeroes the slot's whole room before copying, so no tail of a longer old text survives. A
// 5-character text makes a 12-byte descriptor (2 + 2 × 5), which lands at 191..202 of a CP2102N
// block while 203..448 become zero. The byte before the slot is never touched.
void PutString(std::span<Byte> configuration, const StringSlot& slot, std::u16string_view text) {
  const std::vector<Byte> descriptor = StringDescriptor(text);
  std::fill_n(configuration.begin() + static_cast<std::ptrdiff_t>(slot.at), slot.room, Byte{0});
  std::copy(descriptor.begin(), descriptor.end(), configuration.begin() + static_cast<std::ptrdiff_t>(slot.at));
}

}  // namespace

std::string OffsetText(std::size_t offset) { return "byte 0x" + FormatHexLower(static_cast<std::uint32_t>(offset), 3); }

LockState LockStateOf(const ConfigurationLayout& layout, Byte lock) {
  // The writable value is tested first. A layout with no locked value, as the CP2102N's, reports
  // every other byte as Unrecognised.
  if (lock == layout.writable) return LockState::Unlocked;
  if (layout.locked && lock == *layout.locked) return LockState::Locked;
  return LockState::Unrecognised;
}

StoredIdentity IdentityIn(const ConfigurationLayout& layout, std::span<const Byte> configuration) {
  StoredIdentity identity;
  if (configuration.size() != layout.size) return identity;
  identity.vendorId = ReadWord(configuration, layout.vendorId);
  identity.productId = ReadWord(configuration, layout.productId);
  identity.productText = StoredString(configuration, layout.productText);
  identity.serialNumber = StoredString(configuration, layout.serialNumber);
  // False where the layout has no flag, as in the EEPROM layout.
  identity.factorySerial = layout.factorySerialFlag != kAbsent && configuration[layout.factorySerialFlag] != 0;
  return identity;
}

std::string CheckConfiguration(const ConfigurationLayout& layout, std::span<const Byte> configuration) {
  // The size is tested first because every later test indexes at fixed offsets; only the first
  // failure is reported.
  if (configuration.size() != layout.size)
    return "the configuration has " + std::to_string(configuration.size()) + " bytes, not " +
           std::to_string(layout.size);
  if (layout.sizeField != kAbsent && ReadWord(configuration, layout.sizeField) != layout.size)
    return "the configuration block gives its own size as " +
           std::to_string(ReadWord(configuration, layout.sizeField)) + " bytes, not " + std::to_string(layout.size);
  // The checksum is tested over the bytes up to and including itself: for the CP2102N that is 676
  // + 2 = 678, the whole block.
  if (layout.checksum != kAbsent && !BlockChecksumValid(configuration.first(layout.checksum + 2)))
    return "the configuration block fails its checksum";
  // Entries left at their defaults have at == kAbsent, so the EEPROM layout checks none of them.
  for (const FixedByte& fixed : layout.fixed)
    if (fixed.at != kAbsent && configuration[fixed.at] != fixed.value)
      return "its " + std::string(fixed.what) + " (" + OffsetText(fixed.at) + ") is " +
             FormatHexLower(configuration[fixed.at], 2) + ", not " + FormatHexLower(fixed.value, 2) +
             " as in every public layout: an unknown format";
  return {};
}

std::vector<Byte> ApplyChange(const ConfigurationLayout& layout, std::span<const Byte> configuration,
                              const IdentityChange& change) {
  std::vector<Byte> planned(configuration.begin(), configuration.end());
  if (planned.size() != layout.size) return planned;
  if (change.productId) WriteWord(planned, layout.productId, *change.productId);
  if (change.productText) PutString(planned, layout.productText, *change.productText);
  if (change.serialNumber) {
    PutString(planned, layout.serialNumber, *change.serialNumber);
    // Cleared so that the chip serves the serial number just written instead of its factory one.
    if (layout.factorySerialFlag != kAbsent) planned[layout.factorySerialFlag] = 0;
  }
  // Sealing comes after every edit, so the checksum covers all of them.
  if (layout.checksum != kAbsent) SealBlock(std::span<Byte>(planned).first(layout.checksum + 2));
  return planned;
}

std::string_view PlaceName(const ConfigurationLayout& layout, std::size_t offset) {
  // at is tested against kAbsent first, since at + size would wrap for an absent place. Earlier
  // tests win: in the EEPROM layout 0x20A is product text, and 0x307, the first byte past its
  // 255-byte room, is already serial number.
  const auto in = [&](std::size_t at, std::size_t size) { return at != kAbsent && offset >= at && offset < at + size; };
  if (in(layout.vendorId, 2)) return "vendor id";
  if (in(layout.productId, 2)) return "product id";
  if (in(layout.productText.at, layout.productText.room)) return "product text";
  if (in(layout.serialNumber.at, layout.serialNumber.room)) return "serial number";
  if (in(layout.factorySerialFlag, 1)) return "factory serial number flag";
  if (in(layout.partNumber, 1)) return "part number";
  if (in(layout.lock, 1)) return "lock";
  if (in(layout.checksum, 2)) return "checksum";
  for (const FixedByte& fixed : layout.fixed)
    if (in(fixed.at, 1)) return fixed.what;
  return {};
}

std::vector<std::size_t> Differences(std::span<const Byte> expected, std::span<const Byte> found,
                                     const std::vector<ByteRange>& slack) {
  std::vector<std::size_t> offsets;
  const std::size_t size = std::max(expected.size(), found.size());
  // Runs to the longer length, so an offset present in only one image counts as a difference
  // unless slack covers it. Ranges are half-open: {from 4, to 6} skips offsets 4 and 5.
  for (std::size_t i = 0; i < size; ++i) {
    const bool loose =
        std::any_of(slack.begin(), slack.end(), [&](const ByteRange& r) { return i >= r.from && i < r.to; });
    if (loose) continue;
    if (i >= expected.size() || i >= found.size() || expected[i] != found[i]) offsets.push_back(i);
  }
  return offsets;
}

}  // namespace n5::cp210x::usb
