/*
 * Implements the manufacturing library's Transport and Connection over libusb bridges.
 * UsbTransport lists bridges through a UsbContext and keeps their entries in the same order as the
 * DeviceInfo list it returns, so that Open can find a device by index. A UsbConnection owns one
 * open UsbBridge and maps each field read or write onto descriptors or vendor requests. It turns
 * UsbResult errors into library Status codes through StatusOf.
 */
#include "cp210x/usb/UsbTransport.h"

#include "cp210x/TextCodecs.h"

namespace n5::cp210x::usb {
namespace {

// Both a vanished device and one that cannot be found give kDeviceNotFound; a refused request
// gives kFunctionNotSupported; every other failure gives kDeviceIoFailed.
Status StatusOf(const UsbResult& result) {
  switch (result.error) {
    case UsbError::None:
      return kSuccess;
    case UsbError::NoDevice:
    case UsbError::NotFound:
      return kDeviceNotFound;
    case UsbError::Refused:
      return kFunctionNotSupported;
    default:
      return kDeviceIoFailed;
  }
}

// Only a failed transfer is an error. Index 0 means the descriptor names no string, so the text is
// empty, and a malformed descriptor also gives empty text with kSuccess.
Status ReadText(UsbBridge& bridge, Byte index, std::u16string& text) {
  std::vector<Byte> descriptor;
  const UsbResult result = bridge.ReadStringDescriptor(index, descriptor);
  if (!result.Ok()) return StatusOf(result);
  text = index == 0 ? std::u16string() : TextOfStringDescriptor(descriptor).value_or(std::u16string());
  return kSuccess;
}

}  // namespace

std::string BridgePath(const BridgeEntry& entry) {
  return "usb#vid_" + FormatHex(entry.vendorId, 4) + "&pid_" + FormatHex(entry.productId, 4) + "#" +
         entry.location.PortPath();
}

// Both lists are cleared first, so a failed listing leaves no stale entries for Open to match.
Status UsbTransport::Enumerate(std::vector<DeviceInfo>& devices) {
  devices.clear();
  entries_.clear();
  std::vector<BridgeEntry> found;
  if (const UsbResult result = context_.ListBridges(found); !result.Ok()) return StatusOf(result);
  for (const BridgeEntry& entry : found) {
    DeviceInfo info;
    info.path = BridgePath(entry);
    // Texts need the bridge open; one this user may not open is still listed.
    std::unique_ptr<UsbBridge> bridge;
    if (context_.Open(entry, bridge).Ok()) {
      // The text reads' statuses are ignored: a bridge that fails them is still listed, with empty
      // texts.
      ReadText(*bridge, entry.serialNumberIndex, info.serialNumber);
      ReadText(*bridge, entry.productIndex, info.description);
    }
    devices.push_back(std::move(info));
  }
  // entries_ is kept in the same order as devices, so index i in one names the same bridge in the
  // other.
  entries_ = std::move(found);
  return kSuccess;
}

Status UsbTransport::Open(std::size_t index, const DeviceInfo& device, std::unique_ptr<Connection>& connection) {
  // The path must still match, so a caller holding a DeviceInfo from an earlier Enumerate gets
  // kDeviceNotFound rather than a different bridge at the same index.
  if (index >= entries_.size() || BridgePath(entries_[index]) != device.path) return kDeviceNotFound;
  std::unique_ptr<UsbBridge> bridge;
  if (const UsbResult result = context_.Open(entries_[index], bridge); !result.Ok()) return StatusOf(result);
  connection = std::make_unique<UsbConnection>(std::move(bridge));
  return kSuccess;
}

Status UsbConnection::ReadField(Field field, BridgeConfig& config) {
  // A connection whose bridge was dropped by Reset or Close answers every call with
  // kDeviceIoFailed.
  if (bridge_ == nullptr) return kDeviceIoFailed;
  const BridgeEntry& entry = bridge_->Entry();
  switch (field) {
    case Field::Vid:
      config.vid = entry.vendorId;
      return kSuccess;
    case Field::Pid:
      config.pid = entry.productId;
      return kSuccess;
    case Field::DeviceVersion:
      // The device release is read from bytes 12 and 13 of the device descriptor, low byte first:
      // 00 01 gives 0x0100.
      config.deviceVersion = static_cast<Word>(entry.deviceDescriptor[12] | (entry.deviceDescriptor[13] << 8));
      return kSuccess;
    case Field::ProductString:
      return ReadText(*bridge_, entry.productIndex, config.productString);
    case Field::SerialNumber:
      return ReadText(*bridge_, entry.serialNumberIndex, config.serialNumber);
    case Field::PartNumber:
      return StatusOf(bridge_->ReadPartNumber(config.partNumber));
    // The lock state can only be read once the part is known, so the part number is read first; an
    // unknown part gives kFunctionNotSupported and an unrecognised lock byte gives kCommandFailed.
    case Field::LockValue: {
      Byte partNumber = 0;
      if (const UsbResult result = bridge_->ReadPartNumber(partNumber); !result.Ok()) return StatusOf(result);
      const PartInfo* part = FindPart(partNumber);
      if (part == nullptr) return kFunctionNotSupported;
      LockState state = LockState::Unrecognised;
      if (const UsbResult result = bridge_->ReadLockState(*part, state); !result.Ok()) return StatusOf(result);
      if (state == LockState::Unrecognised) return kCommandFailed;
      config.lockValue = state == LockState::Unlocked ? kUnlockedValue : kLockedValue;
      return kSuccess;
    }
    default:
      return kFunctionNotSupported;
  }
}

Status UsbConnection::WriteField(Field field, const BridgeConfig& config) {
  if (bridge_ == nullptr) return kDeviceIoFailed;
  // Each call fills exactly one field of the change, and the switch leaves the others unset.
  IdentityChange change;
  switch (field) {
    case Field::Vid:
      change.vendorId = config.vid;
      break;
    case Field::Pid:
      change.productId = config.pid;
      break;
    case Field::ProductString:
      change.productString = config.productString;
      break;
    case Field::SerialNumber:
      change.serialNumber = config.serialNumber;
      break;
    default:
      return kFunctionNotSupported;
  }
  // The checks go in order: the part must be known and writable, then unlocked, and only then is
  // the change validated and written. A locked or unrecognised lock state gives kDeviceIoFailed,
  // and a change that CheckChange objects to gives kInvalidParameter.
  Byte partNumber = 0;
  if (const UsbResult result = bridge_->ReadPartNumber(partNumber); !result.Ok()) return StatusOf(result);
  const PartInfo* part = FindPart(partNumber);
  if (part == nullptr || !part->Writable()) return kFunctionNotSupported;
  LockState state = LockState::Unrecognised;
  if (const UsbResult result = bridge_->ReadLockState(*part, state); !result.Ok()) return StatusOf(result);
  if (state != LockState::Unlocked) return kDeviceIoFailed;
  if (!CheckChange(change).empty()) return kInvalidParameter;
  return StatusOf(bridge_->WriteIdentity(*part, change));
}

Status UsbConnection::Reset() {
  if (bridge_ == nullptr) return kDeviceIoFailed;
  const UsbResult result = bridge_->Reset();
  // After a reset the bridge re-enumerates and seems to have vanished, so NoDevice and NotFound
  // count as success here.
  const bool gone = result.error == UsbError::NoDevice || result.error == UsbError::NotFound;
  if (!result.Ok() && !gone) return StatusOf(result);
  // The handle is dead after a reset, so the bridge is dropped, and later calls on this connection
  // fail at the null check.
  bridge_.reset();
  return kSuccess;
}

// Always succeeds, and calling it again on a closed connection is harmless.
Status UsbConnection::Close() {
  bridge_.reset();
  return kSuccess;
}

}  // namespace n5::cp210x::usb
