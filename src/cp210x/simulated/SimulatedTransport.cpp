/*
 * Reads the description through a DescriptionSource on every call and lists its bridges as
 * devices. It opens connections, which come back to it through Load and Store. problem_ holds the
 * reason the last read failed; it is empty when the read succeeded or no description is named.
 */
#include "cp210x/simulated/SimulatedTransport.h"

#include "cp210x/simulated/DevicePath.h"
#include "cp210x/simulated/SimulatedConnection.h"

namespace n5::cp210x {

Status SimulatedTransport::Load(std::optional<BridgeDescription>& description) {
  // Cleared first, so that every failing path leaves no description.
  description.reset();
  std::string content;
  switch (source_.Read(content)) {
    case DescriptionSource::Outcome::Read:
      break;
    case DescriptionSource::Outcome::NotNamed:
      // No description named is not an error: the result is success without a description, which
      // callers treat as no bridges.
      problem_.clear();
      return kSuccess;
    case DescriptionSource::Outcome::Missing:
      problem_ = "the description file is missing";
      return kGlobalDataError;
    case DescriptionSource::Outcome::TooLarge:
      problem_ = "the description is larger than " + std::to_string(kMaxDescriptionBytes) + " bytes";
      return kGlobalDataError;
    case DescriptionSource::Outcome::Failed:
      problem_ = "the description file cannot be read";
      return kGlobalDataError;
  }
  std::string error;
  description = BridgeDescription::Parse(content, error);
  // Empty on success, so Problem reports only a current failure.
  problem_ = std::move(error);
  return description ? kSuccess : kGlobalDataError;
}

bool SimulatedTransport::Store(const BridgeDescription& description) { return source_.Replace(description.Text()); }

namespace {

std::string PathOf(const SimulatedBridge& bridge, std::size_t index) {
  // A path set in the description replaces the one built from the identity and position.
  if (!bridge.path.empty()) return bridge.path;
  return UsbDevicePath(bridge.usb.vendorId, bridge.usb.productId, bridge.usb.serialNumber, index);
}

}  // namespace

Status SimulatedTransport::Enumerate(std::vector<DeviceInfo>& devices) {
  devices.clear();
  std::optional<BridgeDescription> description;
  const Status status = Load(description);
  // On failure, or when no description is named, the list stays empty.
  if (status != kSuccess || !description) return status;
  const auto& bridges = description->Bridges();
  for (std::size_t i = 0; i < bridges.size(); ++i) {
    const Identity& usb = bridges[i].usb;
    devices.push_back(DeviceInfo{PathOf(bridges[i], i), usb.serialNumber, usb.productText, bridges[i].failing});
  }
  return kSuccess;
}

Status SimulatedTransport::Open(std::size_t index, const DeviceInfo& device, std::unique_ptr<Connection>& connection) {
  std::optional<BridgeDescription> description;
  const Status status = Load(description);
  if (status != kSuccess) return status;
  // The bridge must still be there, as it was enumerated.
  if (!description || index >= description->Bridges().size()) return kDeviceNotFound;
  const Identity& usb = description->Bridges()[index].usb;
  // The bridge at that position must still have the same path, in case the description changed
  // since enumeration.
  if (PathOf(description->Bridges()[index], index) != device.path) return kDeviceNotFound;
  // The connection keeps the position and the identity shown at opening, and uses them to find the
  // bridge on later calls.
  connection = std::make_unique<SimulatedConnection>(*this, index, usb);
  return kSuccess;
}

}  // namespace n5::cp210x
