/*
 * Answers the control requests an emulated CP210x receives, in the form libusb_control_transfer
 * returns: a byte count, or a LIBUSB_ERROR code that is mostly LIBUSB_ERROR_PIPE for a stall. Each
 * answer reads or changes the EmulatedBridge it is given. Names in the bridge's failing set turn
 * single answers into stalls, short replies or ignored writes. A write passes WriteRefusal before
 * its data is taken and then changes the memory image. The new identity shows only after
 * PortReset, PlugIn or Replug copy it from memory into what the bridge presents.
 */
#include "BridgeRequests.h"

#include <libusb.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace n5::cp210x::usb::emulated {
namespace {

// The Linux driver asks every CP2102N for its firmware version when it binds
// it, and takes 1.0.4 or older to lack flow control: this one is newer.
constexpr Word kReadFirmwareVersion2n = 0x0010;
constexpr std::array<Byte, 3> kCp2102nFirmware{1, 0, 8};

// Copies at most length bytes, so a short request gets the front of the answer and the count that
// was actually moved.
int Copy(std::span<const Byte> from, unsigned char* data, std::uint16_t length) {
  const std::size_t count = std::min<std::size_t>(from.size(), length);
  std::memcpy(data, from.data(), count);
  return static_cast<int>(count);
}

Byte LockByte(const EmulatedBridge& bridge) {
  // 0xFF is the only value that lets WriteRefusal pass a write; a memory image of the wrong size
  // gives 0, so writes to it are refused.
  if (bridge.IsBlockPart()) return bridge.memory.size() == kBlockSize ? bridge.memory[kBlockConfigUpdate] : 0;
  if (bridge.IsEepromPart()) return bridge.memory.size() == kEepromSize ? bridge.memory[kEepromLock] : 0;
  return 0xFF;
}

// Low byte first: 0xEA60 is stored as 0x60 followed by 0xEA.
void PutId(EmulatedBridge& bridge, std::size_t at, Word value) {
  bridge.memory[at] = static_cast<Byte>(value & 0xFF);
  bridge.memory[at + 1] = static_cast<Byte>(value >> 8);
}

bool PutString(EmulatedBridge& bridge, std::size_t slot, std::size_t slotSize, const unsigned char* data,
               std::uint16_t length) {
  const std::span<const Byte> descriptor(data, length);
  // The descriptor must fit the slot and decode as a string descriptor; otherwise memory is left
  // as it is and the write fails.
  if (length > slotSize || !TextOfStringDescriptor(descriptor)) return false;
  // Unless keep-slot-tail is set, the whole slot is zeroed first, so a shorter new text leaves no
  // bytes of the old one behind.
  if (!bridge.Fails("keep-slot-tail"))
    std::fill_n(bridge.memory.begin() + static_cast<std::ptrdiff_t>(slot), slotSize, Byte{0});
  std::copy(descriptor.begin(), descriptor.end(), bridge.memory.begin() + static_cast<std::ptrdiff_t>(slot));
  return true;
}

void TakePendingBlock(EmulatedBridge& bridge) {
  if (bridge.pendingBlock.empty()) return;
  // A block held back for a reset replaces the whole memory at once and is used only once.
  bridge.memory = bridge.pendingBlock;
  bridge.pendingBlock.clear();
}

}  // namespace

int StringRequest(const EmulatedBridge& bridge, Word value, unsigned char* data, std::uint16_t length) {
  if (bridge.Fails("read-strings")) return LIBUSB_ERROR_PIPE;
  const Byte index = static_cast<Byte>(value & 0xFF);
  // Index 0 answers with the same four language bytes that BuildMemory stores at kBlockLanguage.
  if (index == 0) return Copy(std::array<Byte, 4>{0x04, 0x03, 0x09, 0x04}, data, length);
  const std::u16string text = index == 1   ? u"Silicon Labs"
                              : index == 2 ? bridge.product
                              : index == 3 ? bridge.serialNumber
                                           : u"";
  // The empty text chosen for indexes above 3 is never sent, because those indexes stall here.
  if (index > 3) return LIBUSB_ERROR_PIPE;
  return Copy(StringDescriptor(text), data, length);
}

int VendorRead(EmulatedBridge& bridge, Word value, unsigned char* data, std::uint16_t length, bool& changed) {
  switch (value) {
    case kReadPartNumber:
      if (bridge.Fails("read-part")) return LIBUSB_ERROR_PIPE;
      // read-part-with-room stalls only requests with room for two bytes, so a one-byte read still
      // succeeds.
      if (length >= 2 && bridge.Fails("read-part-with-room")) return LIBUSB_ERROR_PIPE;
      // A genuine CP2102 fills a two-byte request; the kernel notes clones that send one byte.
      if (bridge.Fails("clone")) return Copy(std::array<Byte, 1>{bridge.partNumber}, data, length);
      return Copy(std::array<Byte, 2>{bridge.partNumber, 0x00}, data, length);
    case kReadLock:
      // No public source shows a CP2102N answering it.
      if (bridge.Fails("read-lock") || bridge.IsBlockPart()) return LIBUSB_ERROR_PIPE;
      return Copy(std::array<Byte, 1>{LockByte(bridge)}, data, length);
    case kReadConfiguration:
    case kReadBlock:
      // A block part answers only kReadBlock and any other part only kReadConfiguration; the wrong
      // request for the part stalls.
      if (bridge.Fails("read-configuration") || bridge.IsBlockPart() != (value == kReadBlock)) return LIBUSB_ERROR_PIPE;
      if (bridge.Fails("short-read"))
        return Copy(std::span(bridge.memory).first(bridge.memory.size() / 2), data, length);
      return Copy(bridge.memory, data, length);
    case kReadFirmwareVersion2n:
      if (!bridge.IsBlockPart()) return LIBUSB_ERROR_PIPE;
      return Copy(kCp2102nFirmware, data, length);
    case kWriteVendorId:
    case kWriteProductId: {
      // A vendor read of an id has been seen to act as a write of zero.
      const std::size_t product = value == kWriteProductId ? 2 : 0;
      if (bridge.IsBlockPart()) {
        PutId(bridge, kBlockDevice + 8 + product, 0);
        // The checksum is recomputed so the block with the zeroed id still checks out.
        SealEmulatedBlock(bridge.memory);
      } else if (bridge.IsEepromPart()) {
        PutId(bridge, kEepromVendorId + product, 0);
      }
      // The read is counted as a write and reported through changed, so the caller knows the
      // bridge was altered.
      ++bridge.writes;
      changed = true;
      return Copy(std::array<Byte, 2>{0, 0}, data, length);
    }
    default:
      return LIBUSB_ERROR_PIPE;
  }
}

int WriteRefusal(const EmulatedBridge& bridge, Word value, std::uint16_t length) {
  // Any lock value other than 0xFF refuses every write.
  if (LockByte(bridge) != 0xFF) return LIBUSB_ERROR_PIPE;
  if (value == kWriteBlock)
    return bridge.IsBlockPart() && !bridge.Fails("write-block") && length == kBlockSize ? 0 : LIBUSB_ERROR_PIPE;
  // Field by field only where the part is written that way.
  if (!bridge.IsEepromPart()) return LIBUSB_ERROR_PIPE;
  switch (value) {
    case kWriteVendorId:
      // An id write carries its value in wIndex, so any data stage is refused.
      return length == 0 ? 0 : LIBUSB_ERROR_PIPE;
    case kWriteProductId:
      return length == 0 && !bridge.Fails("write-pid") ? 0 : LIBUSB_ERROR_PIPE;
    case kWriteSerialNumber:
      return bridge.Fails("write-serial") ? LIBUSB_ERROR_PIPE : 0;
    case kWriteProductString:
      return bridge.Fails("write-product") ? LIBUSB_ERROR_PIPE : 0;
    default:
      return LIBUSB_ERROR_PIPE;
  }
}

int VendorWrite(EmulatedBridge& bridge, Word value, Word index, unsigned char* data, std::uint16_t length) {
  // Every attempt is counted, whether it is refused or not.
  ++bridge.writes;
  if (const int refused = WriteRefusal(bridge, value, length); refused != 0) return refused;
  int result = LIBUSB_ERROR_PIPE;
  switch (value) {
    case kWriteBlock:
      if (EmulatedBlockSealed(std::span<const Byte>(data, length))) {
        // With block-at-reset the block waits until PortReset or PlugIn. With ignore-block it is
        // reported as taken while memory stays as it was. A block whose checksum does not match
        // leaves the result at a stall.
        if (bridge.Fails("block-at-reset")) bridge.pendingBlock.assign(data, data + length);
        if (!bridge.Fails("block-at-reset") && !bridge.Fails("ignore-block")) bridge.memory.assign(data, data + length);
        result = length;
      }
      break;
    case kWriteVendorId:
    case kWriteProductId:
      // The id comes from wIndex: index 0x8A5C is stored as 0x5C then 0x8A.
      PutId(bridge, value == kWriteVendorId ? kEepromVendorId : kEepromProductId, index);
      result = 0;
      break;
    case kWriteSerialNumber:
      if (PutString(bridge, kEepromSerial, 128, data, length)) result = length;
      break;
    case kWriteProductString:
      // ignore-product reports the bytes as taken without storing them.
      if (bridge.Fails("ignore-product") || PutString(bridge, kEepromProduct, 255, data, length)) result = length;
      break;
    default:
      break;
  }
  // leave-after-writes counts successful writes down; the write that brings it to zero unplugs the
  // bridge after its answer, so that write still reports success.
  if (result >= 0 && bridge.leaveAfterWrites != 0 && --bridge.leaveAfterWrites == 0) Unplug(bridge);
  return result;
}

bool PortReset(EmulatedBridge& bridge) {
  // A pending block becomes memory first, so the reset shows what that block holds.
  TakePendingBlock(bridge);
  switch (bridge.afterReset) {
    case AfterReset::Unchanged:
      return false;
    case AfterReset::Gone:
      Unplug(bridge);
      return true;
    case AfterReset::Normal:
    case AfterReset::TextsOnly: {
      const DeviceDescriptorBytes device = bridge.DeviceDescriptor();
      const std::u16string product = bridge.product;
      const std::u16string serialNumber = bridge.serialNumber;
      const Word vid = bridge.vid;
      const Word pid = bridge.pid;
      bridge.TakeIdentityFromMemory();
      // TextsOnly puts the old ids back, so only the serial and product texts change to what
      // memory holds.
      if (bridge.afterReset == AfterReset::TextsOnly) bridge.vid = vid, bridge.pid = pid;
      return bridge.DeviceDescriptor() != device || bridge.product != product || bridge.serialNumber != serialNumber;
    }
  }
  return false;
}

void Unplug(EmulatedBridge& bridge) { bridge.present = false; }

void PlugIn(EmulatedBridge& bridge) {
  TakePendingBlock(bridge);
  bridge.present = true;
  bridge.TakeIdentityFromMemory();
}

// The user at work: unplugs the bridge, then plugs it in again at the next
// look, whereupon it shows the identity its memory holds.
bool Replug(EmulatedBridge& bridge) {
  // A bridge that the previous look unplugged comes back now, with the next address and, when
  // replug-port is set, a new port path.
  if (bridge.unplugged) {
    bridge.unplugged = false;
    PlugIn(bridge);
    ++bridge.address;
    if (!bridge.replugPort.empty()) bridge.ports = bridge.replugPort;
    return true;
  }
  // replug-left counts looks down, and the bridge leaves on the look that brings it to zero: with
  // 3 it stays for two looks, goes on the third and returns on the fourth.
  if (bridge.replugLeft > 0 && --bridge.replugLeft == 0) {
    bridge.unplugged = true;
    Unplug(bridge);
    return true;
  }
  return false;
}

}  // namespace n5::cp210x::usb::emulated
