#pragma once
// The CP210x configuration protocol as it travels over the USB: the vendor
// requests, the parts and what is known of each, string descriptors, and the
// checksum of the CP2102N's configuration block. Every number here is a
// published fact; the README names the public source of each.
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

struct ConfigurationLayout;

inline constexpr Word kSiliconLabsVendorId = 0x10C4;

// bmRequestType: vendor request to the device, host to device or device to host.
inline constexpr Byte kVendorOut = 0x40;
inline constexpr Byte kVendorIn = 0xC0;
inline constexpr Byte kConfigRequest = 0xFF;

// wValue of the configuration requests (cp210x-program, cp210x-cfg). The
// vendor and product id are never read this way: cp210x-cfg saw such a read
// act as a write and leave a bridge at 0000:0000.
inline constexpr Word kWriteVendorId = 0x3701;
inline constexpr Word kWriteProductId = 0x3702;
inline constexpr Word kWriteProductString = 0x3703;
inline constexpr Word kWriteSerialNumber = 0x3704;
inline constexpr Word kReadConfiguration = 0x3709;
inline constexpr Word kReadLock = 0x370A;
inline constexpr Word kReadPartNumber = 0x370B;
// The CP2102N's whole configuration block (ext/badge of cp210x-program, cp210x-cfg).
inline constexpr Word kReadBlock = 0x000E;
inline constexpr Word kWriteBlock = 0x370F;

inline constexpr std::size_t kDeviceDescriptorSize = 18;
inline constexpr std::size_t kMaxStringDescriptorSize = 255;

using DeviceDescriptorBytes = std::array<Byte, kDeviceDescriptorSize>;

enum class WriteStyle {
  PerField,  // one vendor request per field
  Block,     // the whole configuration block, read, changed and written back
};

enum class PartSupport {
  Writable,
  // Its configuration memory can be written once only: a second write fails
  // half-way or leaves a mix, so nothing here writes it.
  OneTimeProgrammable,
  // No public source gives the layout of its configuration, so a backup could
  // be neither checked nor compared: nothing here writes it.
  UnpublishedLayout,
};

struct PartInfo {
  Byte number = 0;
  std::string_view name;
  PartSupport support = PartSupport::Writable;
  WriteStyle style = WriteStyle::PerField;
  // Bytes of the whole-configuration read (kReadConfiguration or kReadBlock).
  std::size_t configurationSize = 0;
  // Where the configuration keeps each value; null unless the part is writable.
  const ConfigurationLayout* layout = nullptr;

  bool Writable() const { return support == PartSupport::Writable && layout != nullptr; }
};

// Only the parts whose protocol this library speaks; any other part number is unknown.
const PartInfo* FindPart(Byte partNumber);
// "CP2102", or "unknown part 0x42".
std::string PartName(Byte partNumber);

enum class LockState { Unlocked, Locked, Unrecognised };

// The CP2102 and CP2103 answer request 0x370A with their lock byte; the
// CP2102N keeps a byte in its block saying whether the block may be written.
inline constexpr Byte kLockByteUnlocked = 0xFF;
inline constexpr Byte kLockByteLocked = 0xF0;
inline constexpr Byte kConfigUpdateEnabled = 0xFF;
inline constexpr Byte kConfigUpdateDisabled = 0x00;
LockState LockStateOf(const PartInfo& part, Byte lockByte);

bool IsWritableProductId(Word productId);

// USB string descriptors: bLength = 2 + 2n, type 3, n UTF-16LE code units.
inline constexpr std::size_t kMaxProductStringUnits = 126;
inline constexpr std::size_t kMaxSerialNumberUnits = 63;
std::vector<Byte> StringDescriptor(std::u16string_view text);
// nullopt unless the bytes are exactly one well-formed string descriptor.
std::optional<std::u16string> TextOfStringDescriptor(std::span<const Byte> descriptor);

// The CP2102N's Fletcher-16 as the public implementations compute it: both
// sums start at 0xFF and fold their carries back in, so a sum that is 0
// modulo 255 is 0xFF, never 0x00. Result: (sum2 << 8) | sum1.
Word Cp2102nChecksum(std::span<const Byte> data);
// The block ends with the checksum of everything before it, high byte first.
bool BlockChecksumValid(std::span<const Byte> block);
void SealBlock(std::span<Byte> block);

// What the bridge serves now, taken from its descriptors.
struct LiveDescriptors {
  DeviceDescriptorBytes device{};
  std::vector<Byte> product;  // empty when the bridge has no such string
  std::vector<Byte> serialNumber;

  Word VendorId() const { return static_cast<Word>(device[8] | (device[9] << 8)); }
  Word ProductId() const { return static_cast<Word>(device[10] | (device[11] << 8)); }
};

struct IdentityChange {
  std::optional<Word> vendorId;
  std::optional<Word> productId;
  std::optional<std::u16string> productString;
  std::optional<std::u16string> serialNumber;

  bool Empty() const { return !vendorId && !productId && !productString && !serialNumber; }
};

// Checks a change before anything is sent: values the bridge can hold.
std::string CheckChange(const IdentityChange& change);

}  // namespace n5::cp210x::usb
