#pragma once
// The CP210x configuration protocol as it travels over the USB: the vendor
// requests, the parts and how each keeps its configuration, string
// descriptors, and the checksummed configuration block of the CP2102N.
// Platform-free: the libusb transport sends what this file builds.
#include "cp210x/EntryPoints.h"

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace n5::cp210x::usb {

inline constexpr Word kSiliconLabsVendorId = 0x10C4;

// bmRequestType: vendor request to the device, host to device or device to host.
inline constexpr Byte kVendorOut = 0x40;
inline constexpr Byte kVendorIn = 0xC0;
inline constexpr Byte kConfigRequest = 0xFF;

// wValue of the configuration requests. The vendor and product id are never
// read this way: such a read has been seen to leave a bridge at 0000:0000.
inline constexpr Word kWriteVendorId = 0x3701;
inline constexpr Word kWriteProductId = 0x3702;
inline constexpr Word kWriteProductString = 0x3703;
inline constexpr Word kWriteSerialNumber = 0x3704;
inline constexpr Word kReadConfiguration = 0x3709;
inline constexpr Word kReadLock = 0x370A;
inline constexpr Word kReadPartNumber = 0x370B;
inline constexpr Word kReadBlock = 0x000E;
inline constexpr Word kWriteBlock = 0x370F;

inline constexpr Byte kLockByteUnlocked = 0xFF;
inline constexpr Byte kLockByteLocked = 0xF0;

inline constexpr std::size_t kBlockSize = 0x2A6;
inline constexpr std::size_t kDeviceDescriptorSize = 18;
inline constexpr std::size_t kMaxStringDescriptorSize = 255;

using DeviceDescriptorBytes = std::array<Byte, kDeviceDescriptorSize>;

enum class WriteStyle {
  PerField,  // one vendor request per field
  Block,     // the whole configuration block, read, changed and written back
};

struct PartInfo {
  Byte number = 0;
  std::string_view name;
  WriteStyle style = WriteStyle::PerField;
  // Its configuration memory can be written once only: a second write fails
  // half-way or leaves a mix, so nothing here writes it.
  bool oneTimeProgrammable = false;
  // Bytes of the whole-configuration read (kReadConfiguration or kReadBlock).
  std::size_t configurationSize = 0;
};

// Only the parts whose protocol this library speaks; any other part number is unknown.
const PartInfo* FindPart(Byte partNumber);
// "CP2102", or "unknown part 0x42".
std::string PartName(Byte partNumber);

enum class LockState { Unlocked, Locked, Unrecognised };
LockState LockStateOf(Byte lockByte);

bool IsWritableProductId(Word productId);

// USB string descriptors: bLength = 2 + 2n, type 3, n UTF-16LE code units.
inline constexpr std::size_t kMaxProductStringUnits = 126;
inline constexpr std::size_t kMaxSerialNumberUnits = 63;
std::vector<Byte> StringDescriptor(std::u16string_view text);
// nullopt unless the bytes are exactly one well-formed string descriptor.
std::optional<std::u16string> TextOfStringDescriptor(std::span<const Byte> descriptor);

// Fletcher-16 over data: (sum2 << 8) | sum1, both modulo 255.
Word Fletcher16(std::span<const Byte> data);
// The block ends with the checksum of everything before it, high byte first.
bool BlockChecksumValid(std::span<const Byte> block);
void SealBlock(std::span<Byte> block);

// What the bridge serves now, taken from its descriptors: the block holds the
// same bytes, and finding them there is how a change finds its place.
struct LiveDescriptors {
  DeviceDescriptorBytes device{};
  std::vector<Byte> product;  // empty when the bridge has no such string
  std::vector<Byte> serialNumber;
};

struct IdentityChange {
  std::optional<Word> vendorId;
  std::optional<Word> productId;
  std::optional<std::u16string> productString;
  std::optional<std::u16string> serialNumber;

  bool Empty() const { return !vendorId && !productId && !productString && !serialNumber; }
};

// Changes the block in place and re-seals it. Each value to change is found by
// the bytes the bridge serves now, which must occur exactly once; a text may
// grow only over zero bytes that follow it. Anything else leaves the block
// untouched and returns why; an empty result means done.
std::string EditBlock(std::vector<Byte>& block, const LiveDescriptors& live, const IdentityChange& change);

// Whether the block holds the device descriptor and both string descriptors of
// identity, each exactly once; an empty result means it does.
std::string CheckBlockIdentity(std::span<const Byte> block, const LiveDescriptors& identity);

// Checks a change before anything is sent: values the bridge can hold.
std::string CheckChange(const IdentityChange& change);

}  // namespace n5::cp210x::usb
