#include "cp210x/simulated/SimulatedConnection.h"

#include "cp210x/simulated/SimulatedTransport.h"

#include <array>

namespace n5::cp210x {
namespace {

struct FieldEntryPoints {
  EntryPoint read;
  EntryPoint write;
};

// By Field; the part number cannot be written, so its write is never asked for.
constexpr std::array<FieldEntryPoints, 11> kFieldEntryPoints = {{
    {EntryPoint::GetDeviceVid, EntryPoint::SetVid},
    {EntryPoint::GetDevicePid, EntryPoint::SetPid},
    {EntryPoint::GetDeviceProductString, EntryPoint::SetProductString},
    {EntryPoint::GetDeviceSerialNumber, EntryPoint::SetSerialNumber},
    {EntryPoint::GetSelfPower, EntryPoint::SetSelfPower},
    {EntryPoint::GetMaxPower, EntryPoint::SetMaxPower},
    {EntryPoint::GetDeviceVersion, EntryPoint::SetDeviceVersion},
    {EntryPoint::GetBaudRateConfig, EntryPoint::SetBaudRateConfig},
    {EntryPoint::GetLockValue, EntryPoint::SetLockValue},
    {EntryPoint::GetPartNumber, EntryPoint::GetPartNumber},
    {EntryPoint::GetPortConfig, EntryPoint::SetPortConfig},
}};

const FieldEntryPoints& EntryPointsOf(Field field) { return kFieldEntryPoints[static_cast<std::size_t>(field)]; }

void CopyField(Field field, const BridgeConfig& from, BridgeConfig& to) {
  switch (field) {
    case Field::Vid:
      to.vid = from.vid;
      break;
    case Field::Pid:
      to.pid = from.pid;
      break;
    case Field::ProductString:
      to.productString = from.productString;
      break;
    case Field::SerialNumber:
      to.serialNumber = from.serialNumber;
      break;
    case Field::SelfPower:
      to.selfPower = from.selfPower;
      break;
    case Field::MaxPower:
      to.maxPower = from.maxPower;
      break;
    case Field::DeviceVersion:
      to.deviceVersion = from.deviceVersion;
      break;
    case Field::BaudRateConfig:
      to.baudRateConfig = from.baudRateConfig;
      break;
    case Field::LockValue:
      to.lockValue = from.lockValue;
      break;
    case Field::PartNumber:
      to.partNumber = from.partNumber;
      break;
    case Field::PortConfig:
      to.portConfig = from.portConfig;
      break;
  }
}

}  // namespace

Status SimulatedConnection::Locate(std::optional<BridgeDescription>& description, std::size_t& index) {
  if (reset_) return kDeviceIoFailed;
  const Status status = transport_.Load(description);
  if (status != kSuccess) return status;
  if (!description) return kDeviceIoFailed;
  const auto& bridges = description->Bridges();
  if (position_ < bridges.size() && bridges[position_].usb == identity_) {
    index = position_;
    return kSuccess;
  }
  std::size_t matches = 0;
  for (std::size_t i = 0; i < bridges.size(); ++i) {
    if (bridges[i].usb == identity_) index = i, ++matches;
  }
  // None: unplugged. Several: we cannot tell which one we had open.
  return matches == 1 ? kSuccess : kDeviceIoFailed;
}

Status SimulatedConnection::Find(EntryPoint entryPoint, std::optional<BridgeDescription>& description,
                                 std::size_t& index) {
  const Status status = Locate(description, index);
  if (status != kSuccess) return status;
  return description->Bridges()[index].failing.Contains(entryPoint) ? kDeviceIoFailed : kSuccess;
}

Status SimulatedConnection::ReadField(Field field, BridgeConfig& config) {
  std::optional<BridgeDescription> description;
  std::size_t index = 0;
  const Status status = Find(EntryPointsOf(field).read, description, index);
  if (status != kSuccess) return status;
  CopyField(field, description->Bridges()[index].config, config);
  return kSuccess;
}

Status SimulatedConnection::WriteField(Field field, const BridgeConfig& config) {
  if (field == Field::PartNumber) return kFunctionNotSupported;
  std::optional<BridgeDescription> description;
  std::size_t index = 0;
  const Status status = Find(EntryPointsOf(field).write, description, index);
  if (status != kSuccess) return status;
  if (description->Bridges()[index].config.lockValue != kUnlockedValue) return kDeviceIoFailed;
  if (!description->Write(index, field, config) || !transport_.Store(*description)) return kDeviceIoFailed;
  return kSuccess;
}

Status SimulatedConnection::Reset() {
  std::optional<BridgeDescription> description;
  std::size_t index = 0;
  const Status status = Find(EntryPoint::Reset, description, index);
  if (status != kSuccess) return status;
  if (!description->Reset(index) || !transport_.Store(*description)) return kDeviceIoFailed;
  reset_ = true;
  return kSuccess;
}

Status SimulatedConnection::Close() {
  std::optional<BridgeDescription> description;
  std::size_t index = 0;
  // Closing a bridge that was reset or has gone away is no failure.
  if (Locate(description, index) != kSuccess) return kSuccess;
  return description->Bridges()[index].failing.Contains(EntryPoint::Close) ? kDeviceIoFailed : kSuccess;
}

}  // namespace n5::cp210x
