#pragma once
// CP210x bridges as the emulated libusb serves them: where each sits on the
// USB, the identity it shows now, and its configuration memory, from which a
// reset takes its next identity. The state lives in a text file, one
// [bridge] section each with one "key = value" a line, so that a test and the
// program under test (another process) see the same bridges. Keys: bus,
// address and ports ("1.4") in decimal; part, lock, interface-class, vid, pid
// and memory in hex; serial and product (served now); fail (see below);
// after-reset (normal, unchanged, gone); present (yes, no); writes (the
// configuration writes received). memory is built from the identity when absent.
#include "cp210x/usb/Cp210xProtocol.h"

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace n5::cp210x::usb::emulated {

// Names a test puts into "fail": the operation answers with an error.
//   access, open           libusb_open: permission denied / I/O error
//   read-part, read-lock, read-configuration, read-strings
//   write-pid, write-serial, write-product, write-block: the request stalls
//   ignore-product         the product text write is acknowledged but not stored
//   reset                  the port reset fails
//   read-identity          a vendor read of the vendor or product id: the
//                          bridge then shows 0000:0000 (what real bridges did)
inline constexpr std::string_view kStateVariable = "N5_LIBUSB_EMULATOR_STATE";

enum class AfterReset { Normal, Unchanged, Gone };

// The emulator's own layout of the per-field parts' 1024-byte memory; the
// program under test treats that memory as opaque.
inline constexpr std::size_t kImageProductSlot = 0x000;
inline constexpr std::size_t kImageSerialSlot = 0x100;
inline constexpr std::size_t kImageIds = 0x180;
// The block layout: the device descriptor, then fixed string slots padded with zeros.
inline constexpr std::size_t kBlockDeviceDescriptor = 5;
inline constexpr std::size_t kBlockLanguage = 55;
inline constexpr std::size_t kBlockManufacturerSlot = 59;
inline constexpr std::size_t kBlockProductSlot = 189;
inline constexpr std::size_t kBlockSerialSlot = 445;
inline constexpr std::size_t kBlockOtherSettings = 573;

struct EmulatedBridge {
  Byte bus = 1;
  Byte address = 2;
  std::vector<Byte> ports{1};
  Byte partNumber = 0x02;
  Byte lockByte = kLockByteUnlocked;
  Byte interfaceClass = 0xFF;
  Word vid = kSiliconLabsVendorId;
  Word pid = 0xEA60;
  std::u16string serialNumber;
  std::u16string product;
  std::vector<Byte> memory;
  std::set<std::string> failing;
  AfterReset afterReset = AfterReset::Normal;
  bool present = true;
  unsigned writes = 0;

  bool Fails(std::string_view operation) const { return failing.count(std::string(operation)) != 0; }
  bool IsBlockPart() const;
  DeviceDescriptorBytes DeviceDescriptor() const;
  // Memory that holds the identity shown now, in the part's layout.
  void BuildMemory();
  // The identity stored in memory, as a reset brings it up.
  void TakeIdentityFromMemory();
};

EmulatedBridge MakeBridge(Byte partNumber, Word pid, std::u16string serialNumber, std::u16string product);

std::string FormatState(const std::vector<EmulatedBridge>& bridges);
std::optional<std::vector<EmulatedBridge>> ParseState(std::string_view text, std::string& error);

bool SaveState(const std::string& path, const std::vector<EmulatedBridge>& bridges);
std::optional<std::vector<EmulatedBridge>> LoadState(const std::string& path, std::string& error);

}  // namespace n5::cp210x::usb::emulated
