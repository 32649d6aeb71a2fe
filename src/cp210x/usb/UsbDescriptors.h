#pragma once
// USB descriptors as chapter 9 of USB 2.0 (the device framework) gives them: the
// device descriptor's fields, string descriptors (their length, type 3, then
// UTF-16LE text), and the little-endian words both hold. The configuration
// layouts keep copies of these descriptors and read them through this file.
#include "cp210x/EntryPoints.h"
#include "cp210x/Identity.h"

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace n5::cp210x::usb {

Word ReadWord(std::span<const Byte> bytes, std::size_t at);
void WriteWord(std::span<Byte> bytes, std::size_t at, Word value);
// "10c4:ea60", as lsusb shows a device's ids.
std::string IdText(Word vendorId, Word productId);

inline constexpr std::size_t kDeviceDescriptorSize = 18;
inline constexpr Byte kDeviceDescriptorType = 0x01;
using DeviceDescriptorBytes = std::array<Byte, kDeviceDescriptorSize>;

// A device descriptor's bytes, read through the names of its fields.
class DeviceDescriptor {
 public:
  // Offsets of its words, and of the string indexes this program reads.
  static constexpr std::size_t kUsbRelease = 2;
  static constexpr std::size_t kVendorId = 8;
  static constexpr std::size_t kProductId = 10;
  static constexpr std::size_t kDeviceRelease = 12;
  static constexpr std::size_t kProductIndex = 15;
  static constexpr std::size_t kSerialNumberIndex = 16;

  DeviceDescriptor() = default;
  explicit DeviceDescriptor(const DeviceDescriptorBytes& bytes) : bytes_(bytes) {}

  const DeviceDescriptorBytes& Bytes() const { return bytes_; }
  // Its own length and type where they belong.
  bool WellFormed() const { return bytes_[0] == kDeviceDescriptorSize && bytes_[1] == kDeviceDescriptorType; }
  Word VendorId() const { return ReadWord(bytes_, kVendorId); }
  Word ProductId() const { return ReadWord(bytes_, kProductId); }
  Byte ProductIndex() const { return bytes_[kProductIndex]; }
  Byte SerialNumberIndex() const { return bytes_[kSerialNumberIndex]; }

  bool operator==(const DeviceDescriptor&) const = default;

 private:
  DeviceDescriptorBytes bytes_{};
};

inline constexpr Byte kStringDescriptorType = 0x03;
inline constexpr std::size_t kMaxStringDescriptorSize = 255;

std::vector<Byte> StringDescriptor(std::u16string_view text);
// The text of bytes that are exactly one well-formed string descriptor.
std::optional<std::u16string> TextOfStringDescriptor(std::span<const Byte> descriptor);
// The well-formed descriptor that starts bytes and ends within room of them;
// empty when there is none.
std::span<const Byte> StringDescriptorAt(std::span<const Byte> bytes, std::size_t room);

// What a bridge serves on the USB now: its device descriptor and the string
// descriptors it names for the product and the serial number (empty where
// it names none).
struct LiveDescriptors {
  DeviceDescriptor device;
  std::vector<Byte> product;
  std::vector<Byte> serialNumber;

  bool operator==(const LiveDescriptors&) const = default;
};

// The identity these descriptors show; a text that is not well formed is empty.
Identity IdentityOf(const LiveDescriptors& live);

}  // namespace n5::cp210x::usb
