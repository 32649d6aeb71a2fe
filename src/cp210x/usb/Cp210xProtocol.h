#pragma once
// The CP210x configuration protocol as it travels over the USB: the vendor
// requests and the writes they carry, the lock values, the checksum of the
// CP2102N's configuration block, and the change an update makes. Every number
// here is a published fact; the README names the public source of each.
// Platform-free: the libusb layer sends what this file builds.
#include "cp210x/BridgeConfig.h"
#include "cp210x/usb/UsbDescriptors.h"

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

// The lock byte of a CP2102 or CP2103 EEPROM, as request 0x370A answers it.
inline constexpr Byte kLockByteUnlocked = 0xFF;
inline constexpr Byte kLockByteLocked = 0xF0;
// The CP2102N block's configuration-update byte: ff in the factory default
// block. No public source gives its value once the block takes no more writes.
inline constexpr Byte kConfigUpdateEnabled = 0xFF;

// Neither 0000 nor ffff, which no vendor or product id may be.
bool IsWritableId(Word id);

// The CP2102N's Fletcher-16 as the public implementations compute it: both
// sums start at 0xFF and fold their carries back in, so a sum that is 0
// modulo 255 is 0xFF, never 0x00. Result: (sum2 << 8) | sum1.
Word Cp2102nChecksum(std::span<const Byte> data);
// The block ends with the checksum of everything before it, high byte first.
bool BlockChecksumValid(std::span<const Byte> block);
void SealBlock(std::span<Byte> block);

// The values an update changes; the vendor id is never among them.
struct IdentityChange {
  std::optional<Word> productId;
  std::optional<std::u16string> productText;
  std::optional<std::u16string> serialNumber;

  bool Empty() const { return !productId && !productText && !serialNumber; }
};

// Values the bridge can hold, or why not; checked before anything is sent.
std::string CheckChange(const IdentityChange& change);

// One configuration write as it goes over the USB: a vendor request out.
struct ConfigurationWrite {
  std::string_view what;  // "the product id", for messages
  Word request = 0;       // wValue
  Word index = 0;         // wIndex
  std::vector<Byte> data;
};

ConfigurationWrite ProductIdWrite(Word productId);
ConfigurationWrite SerialNumberWrite(std::u16string_view serialNumber);
ConfigurationWrite ProductTextWrite(std::u16string_view productText);
ConfigurationWrite BlockWrite(std::span<const Byte> block);

}  // namespace n5::cp210x::usb
