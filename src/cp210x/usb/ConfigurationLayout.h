#pragma once
// Where a part's configuration memory keeps the values this library reads and
// writes, as the public sources give it:
//   CP2102, CP2103 EEPROM (1024 bytes): cp210x-program, cp210x/eeprom.py
//   CP2102N block (678 bytes): the CP2102N fork of cp210x-cfg (src/main.c),
//     the CP2102N tool of cp210x-program (ext/badge), the Linux kernel's cp210x.c
// Nothing is ever found by searching: a value sits at its published place or
// the configuration is not written.
#include "cp210x/usb/Cp210xProtocol.h"

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace n5::cp210x::usb {

inline constexpr std::size_t kAbsent = static_cast<std::size_t>(-1);

// A string descriptor's place: its first byte, and the bytes the slot holds.
struct StringSlot {
  std::size_t at = kAbsent;
  std::size_t room = 0;
};

// A byte whose value the public sources agree on.
struct FixedByte {
  std::size_t at = kAbsent;
  Byte value = 0;
  std::string_view what;
};

struct ConfigurationLayout {
  std::size_t size = 0;
  std::size_t vendorId = kAbsent;  // little-endian words
  std::size_t productId = kAbsent;
  StringSlot productText;
  StringSlot serialNumber;
  std::size_t partNumber = kAbsent;  // the part number byte, as request 0x370B answers
  // The lock: an EEPROM's lock byte (request 0x370A answers it), the block's
  // configuration-update byte; the value that lets it be written, and the one
  // that locks it where a public source gives it.
  std::size_t lock = kAbsent;
  Byte writable = 0;
  std::optional<Byte> locked;
  std::size_t sizeField = kAbsent;  // the block's own size, little-endian
  std::array<FixedByte, 3> fixed{};
  // Nonzero: the chip serves its factory serial number and ignores the slot.
  std::size_t factorySerialFlag = kAbsent;
  std::size_t checksum = kAbsent;  // Cp2102nChecksum of all before it, high byte first
};

inline constexpr ConfigurationLayout kEepromLayout = {
    .size = 0x400,
    .vendorId = 0x390,
    .productId = 0x392,
    .productText = {.at = 0x208, .room = 255},
    .serialNumber = {.at = 0x307, .room = 128},
    .partNumber = 0x1FF,
    .lock = 0x3FF,
    .writable = kLockByteUnlocked,
    .locked = kLockByteLocked,
};

inline constexpr std::size_t kCp2102nDeviceDescriptor = 5;
inline constexpr ConfigurationLayout kCp2102nLayout = {
    .size = 678,
    .vendorId = kCp2102nDeviceDescriptor + DeviceDescriptor::kVendorId,
    .productId = kCp2102nDeviceDescriptor + DeviceDescriptor::kProductId,
    .productText = {.at = 191, .room = 258},
    .serialNumber = {.at = 450, .room = 130},
    .lock = 4,
    .writable = kConfigUpdateEnabled,
    .sizeField = 0,
    .fixed = {{
        // The kernel reads a block only in this version.
        {.at = 2, .value = 0x01, .what = "format version"},
        // ext/badge takes each of them for the high byte of the length of the
        // text after it and writes 0 there; the cp210x-cfg fork for padding.
        // Every public block holds 0.
        {.at = 59, .value = 0x00, .what = "byte before the manufacturer text"},
        {.at = 190, .value = 0x00, .what = "byte before the product text"},
    }},
    .factorySerialFlag = 449,
    .checksum = 676,
};

enum class LockState {
  Unlocked,
  Locked,
  // A value no public source names: the bridge is not written.
  Unrecognised,
};
LockState LockStateOf(const ConfigurationLayout& layout, Byte lock);

// What a configuration says the bridge is. A string is empty when its slot
// holds no well-formed descriptor.
struct StoredIdentity {
  Word vendorId = 0;
  Word productId = 0;
  std::vector<Byte> productText;
  std::vector<Byte> serialNumber;
  bool factorySerial = false;
};
StoredIdentity IdentityIn(const ConfigurationLayout& layout, std::span<const Byte> configuration);

// Size, the block's own size field, its fixed bytes and checksum; an empty
// result means sound.
std::string CheckConfiguration(const ConfigurationLayout& layout, std::span<const Byte> configuration);

// The configuration with the change put in its places. A text fills its slot
// with zeros behind it (and, at most 254 bytes long, keeps a zero high byte
// of its length before a CP2102N slot); a serial number clears the factory
// serial flag, so that the chip serves it; the block is sealed again.
std::vector<Byte> ApplyChange(const ConfigurationLayout& layout, std::span<const Byte> configuration,
                              const IdentityChange& change);

// "product text" for an offset in its slot, and likewise for the other values
// the layout places; empty for the settings this library leaves alone.
std::string_view PlaceName(const ConfigurationLayout& layout, std::size_t offset);

struct ByteRange {
  std::size_t from = 0;
  std::size_t to = 0;
};
// The offsets where found differs from expected, outside the slack.
std::vector<std::size_t> Differences(std::span<const Byte> expected, std::span<const Byte> found,
                                     const std::vector<ByteRange>& slack);

// "byte 0x0be"
std::string OffsetText(std::size_t offset);

}  // namespace n5::cp210x::usb
