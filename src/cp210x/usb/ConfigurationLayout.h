#pragma once
// Where a part's configuration memory keeps the values this library reads and
// writes, as the public sources give it:
//   CP2102, CP2103 EEPROM (1024 bytes): cp210x-program, cp210x/eeprom.py
//   CP2102N block (678 bytes): the CP2102N fork of cp210x-cfg (src/main.c) and
//     the CP2102N tool of cp210x-program (ext/badge)
// Nothing is ever found by searching: a value sits at its published place or
// the configuration is not written.
#include "cp210x/usb/Cp210xProtocol.h"

#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace n5::cp210x::usb {

inline constexpr std::size_t kAbsent = static_cast<std::size_t>(-1);

// A string descriptor's place: its first byte, and the bytes the slot holds.
struct StringSlot {
  std::size_t at = kAbsent;
  std::size_t room = 0;
};

struct ConfigurationLayout {
  std::size_t size = 0;
  std::size_t vendorId = kAbsent;  // little-endian words
  std::size_t productId = kAbsent;
  StringSlot productString;
  StringSlot serialNumber;
  std::size_t partNumber = kAbsent;  // the part number byte, as request 0x370B answers
  // The lock: an EEPROM's lock byte (request 0x370A answers it), the block's
  // configuration-update byte; LockStateOf reads either.
  std::size_t lock = kAbsent;
  std::size_t sizeField = kAbsent;  // the block's own size, little-endian
  // Nonzero: the chip serves its factory serial number and ignores the slot.
  std::size_t factorySerialFlag = kAbsent;
  std::size_t checksum = kAbsent;  // Cp2102nChecksum of all before it, high byte first
};

inline constexpr ConfigurationLayout kEepromLayout = {
    .size = 0x400,
    .vendorId = 0x390,
    .productId = 0x392,
    .productString = {.at = 0x208, .room = 255},
    .serialNumber = {.at = 0x307, .room = 128},
    .partNumber = 0x1FF,
    .lock = 0x3FF,
};

inline constexpr ConfigurationLayout kCp2102nLayout = {
    .size = 678,
    .vendorId = 5 + 8,  // the device descriptor starts at 5
    .productId = 5 + 10,
    .productString = {.at = 191, .room = 258},
    .serialNumber = {.at = 450, .room = 130},
    .lock = 4,
    .sizeField = 0,
    .factorySerialFlag = 449,
    .checksum = 676,
};

// What a configuration says the bridge is. A string is empty when its slot
// holds no well-formed descriptor.
struct StoredIdentity {
  Word vendorId = 0;
  Word productId = 0;
  std::vector<Byte> productString;
  std::vector<Byte> serialNumber;
  bool factorySerial = false;
};
StoredIdentity IdentityIn(const ConfigurationLayout& layout, std::span<const Byte> configuration);

// Size, the block's own size field and checksum; an empty result means sound.
std::string CheckConfiguration(const ConfigurationLayout& layout, std::span<const Byte> configuration);

// What the bridge answered and served, to hold its configuration against.
struct LiveFacts {
  Byte partNumber = 0;
  std::optional<Byte> lockByte;  // request 0x370A, where the part answers it
  // Bytes a CP2102 answered to a two-byte part number request: the Linux
  // kernel's driver notes that clones answer with one.
  std::optional<std::size_t> partNumberAnswer;
  LiveDescriptors descriptors;
};
// Whether the configuration holds what the bridge shows: the part number,
// the lock byte, the ids and both texts, wherever the layout keeps them. A
// bridge whose memory disagrees is not what its part number claims, and the
// places of the values are uncertain. An empty result means they agree.
std::string CheckAgainstLive(const PartInfo& part, std::span<const Byte> configuration, const LiveFacts& live);

// The configuration with the change put in its places. A text fills its slot
// with zeros behind it; a serial number clears the factory serial flag, so
// that the chip serves it; the block is sealed again.
std::vector<Byte> ApplyChange(const ConfigurationLayout& layout, std::span<const Byte> configuration,
                              const IdentityChange& change);

// Bytes a part may leave as they were when written field by field: behind a
// shorter text, no public source says whether the chip clears its slot.
struct ByteRange {
  std::size_t from = 0;
  std::size_t to = 0;
};
std::vector<ByteRange> Slack(const PartInfo& part, std::span<const Byte> planned, const IdentityChange& change);

// "product text" for an offset in its slot, and likewise for the other values
// the layout places; empty for the settings this library leaves alone.
std::string_view PlaceName(const ConfigurationLayout& layout, std::size_t offset);

// The offsets where found differs from expected, outside the slack.
std::vector<std::size_t> Differences(std::span<const Byte> expected, std::span<const Byte> found,
                                     const std::vector<ByteRange>& slack);

}  // namespace n5::cp210x::usb
