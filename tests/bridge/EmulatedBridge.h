#pragma once
// CP210x bridges as the emulated libusb serves them: where each sits on the
// USB, the identity it shows now, and its configuration memory in the layout
// the public sources give, from which a reset takes its next identity. The
// emulator spells every offset itself rather than taking the program's, so
// that a wrong place in the program cannot hide behind the same mistake here.
//
// The state lives in a text file, one [bridge] section each with one
// "key = value" a line, so that a test and the program under test (another
// process) see the same bridges. Keys: bus, address and ports ("1.4") in
// decimal; part, interface-class, vid, pid and memory in hex; serial and
// product (served now) and factory-serial (served by a CP2102N whose block
// says so); fail (see below); after-reset (normal, texts, unchanged, gone);
// present (yes, no); writes (the configuration writes received);
// leave-after-writes (the bridge is unplugged right after that many writes; 0:
// never); pending-block (hex, see block-at-reset); replug-in, replug-left, replug-port and unplugged (a user who
// re-plugs the bridge, see below). memory is built from the identity when
// absent; serves-factory-serial (yes, no) then sets a CP2102N's flag in it.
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
//   read-part-with-room    the part number request stalls when given room for
//                          two bytes (answered with room for one)
//   short-read             the whole-configuration read answers half of it
//   ignore-product         the product text write is acknowledged but not stored
//   reset                  the port reset fails (as macOS may refuse it)
//   read-identity          a vendor read of the vendor or product id: the
//                          bridge then shows 0000:0000 (what cp210x-cfg saw)
// and quirks of real chips:
//   clone                  a two-byte part number request gets one byte, as
//                          the Linux kernel notes of CP2102 clones
//   keep-slot-tail         a shorter text written field by field leaves the
//                          rest of the old one in its slot
//   stale-product          after a reset or a re-plug it still serves its old
//                          product text, whatever its memory holds
//   block-at-reset         a CP2102N that keeps a written block aside
//                          (pending-block) and takes it at its next reset or
//                          power-up: until then it reads back its old block
//   ignore-block           a CP2102N that acknowledges a block and keeps nothing
inline constexpr std::string_view kStateVariable = "N5_LIBUSB_EMULATOR_STATE";

enum class AfterReset {
  Normal,  // takes its identity from memory, as cp210x-program says a reset does
  // Takes its texts from memory but keeps its ids until it is re-plugged: "some
  // changes" need a re-plug, and no public source says which.
  TextsOnly,
  Unchanged,  // keeps the identity it showed: it takes new values only when re-plugged
  Gone,       // does not come back
};

// CP2102 and CP2103: a 1024-byte EEPROM (cp210x-program, cp210x/eeprom.py).
inline constexpr std::size_t kEepromSize = 0x400;
inline constexpr std::size_t kEepromPartNumber = 0x1FF;
inline constexpr std::size_t kEepromProduct = 0x208;  // 255 bytes
inline constexpr std::size_t kEepromSerial = 0x307;   // 128 bytes
inline constexpr std::size_t kEepromVendorId = 0x390;
inline constexpr std::size_t kEepromProductId = 0x392;
inline constexpr std::size_t kEepromLock = 0x3FF;
// The CP2101's EEPROM: 512 bytes, its layout unpublished (cp210x-program's notes).
inline constexpr std::size_t kCp2101Size = 512;
// The CP2102N's block (cp210x-cfg's CP2102N fork, src/main.c; cp210x-program ext/badge).
inline constexpr std::size_t kBlockSize = 678;
inline constexpr std::size_t kBlockConfigUpdate = 4;
inline constexpr std::size_t kBlockDevice = 5;
inline constexpr std::size_t kBlockVendorId = kBlockDevice + 8;
inline constexpr std::size_t kBlockProductId = kBlockDevice + 10;
inline constexpr std::size_t kBlockLanguage = 55;
inline constexpr std::size_t kBlockManufacturer = 60;  // 130 bytes, then one of padding
inline constexpr std::size_t kBlockProduct = 191;      // 258 bytes
inline constexpr std::size_t kBlockFactorySerialFlag = 449;
inline constexpr std::size_t kBlockSerial = 450;  // 130 bytes
inline constexpr std::size_t kBlockPortSettings = 580;
inline constexpr std::size_t kBlockChecksum = 676;

struct EmulatedBridge {
  Byte bus = 1;
  Byte address = 2;
  std::vector<Byte> ports{1};
  Byte partNumber = 0x02;
  Byte interfaceClass = 0xFF;
  Word vid = kSiliconLabsVendorId;
  Word pid = 0xEA60;
  std::u16string serialNumber;
  std::u16string product;
  std::u16string factorySerial = u"FACTORY0042";
  std::vector<Byte> memory;
  std::vector<Byte> pendingBlock;
  std::set<std::string> failing;
  AfterReset afterReset = AfterReset::Normal;
  bool present = true;
  unsigned writes = 0;
  unsigned leaveAfterWrites = 0;
  // A user who unplugs the bridge and plugs it in again: replug-in device
  // listings after the reset was asked, onto replug-port if one is given.
  unsigned replugIn = 0;
  unsigned replugLeft = 0;
  std::vector<Byte> replugPort;
  bool unplugged = false;

  bool Fails(std::string_view operation) const { return failing.count(std::string(operation)) != 0; }
  bool IsEepromPart() const { return partNumber == 0x02 || partNumber == 0x03; }
  bool IsBlockPart() const { return partNumber >= 0x20 && partNumber <= 0x22; }
  DeviceDescriptorBytes DeviceDescriptor() const;
  // Memory that holds the identity shown now, in the part's layout.
  void BuildMemory();
  // The identity stored in memory, as a reset brings it up.
  void TakeIdentityFromMemory();
  // The lock byte of an EEPROM, or the block's configuration update byte.
  void SetLock(Byte value);
  // A CP2102N serving its factory serial number: the flag set in its block.
  void UseFactorySerial();
};

// What the memory holds, read from the places the public layouts give.
struct MemoryIdentity {
  Word vid = 0;
  Word pid = 0;
  std::u16string serialNumber;  // the slot's text, even where the flag says it is not served
  std::u16string product;
  bool factorySerial = false;

  bool operator==(const MemoryIdentity&) const = default;
};
std::optional<MemoryIdentity> IdentityInMemory(const EmulatedBridge& bridge);
// The offsets where two memories of one part differ outside the identity's
// places (ids, texts, the factory-serial flag, the block's checksum): the
// settings a change of identity must leave alone.
std::vector<std::size_t> ChangedOutsideIdentity(const EmulatedBridge& bridge, std::span<const Byte> before,
                                                std::span<const Byte> after);

// The public checksum of the CP2102N's block, computed here on its own.
void SealEmulatedBlock(std::vector<Byte>& block);
bool EmulatedBlockSealed(std::span<const Byte> block);

EmulatedBridge MakeBridge(Byte partNumber, Word pid, std::u16string serialNumber, std::u16string product);

std::string FormatState(const std::vector<EmulatedBridge>& bridges);
std::optional<std::vector<EmulatedBridge>> ParseState(std::string_view text, std::string& error);

bool SaveState(const std::string& path, const std::vector<EmulatedBridge>& bridges);
std::optional<std::vector<EmulatedBridge>> LoadState(const std::string& path, std::string& error);

}  // namespace n5::cp210x::usb::emulated
