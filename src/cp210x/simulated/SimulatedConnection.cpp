/*
 * Carries out each call on an open simulated bridge against a freshly loaded description. Locate
 * finds the bridge again, and Find adds the failures that the description asks for per entry
 * point. Writes and resets edit the description and store it back through the transport. Reads
 * return the stored configuration, whose identity fields carry any pending values. After a
 * successful Reset, every call but Close fails, and Close then succeeds.
 */
#include "cp210x/simulated/SimulatedConnection.h"

#include "cp210x/simulated/SimulatedTransport.h"

namespace n5::cp210x {

Status SimulatedConnection::Locate(std::optional<BridgeDescription>& description, std::size_t& index) {
  // A reset bridge leaves the USB, so this connection cannot reach it again.
  if (reset_) return kDeviceIoFailed;
  const Status status = transport_.Load(description);
  if (status != kSuccess) return status;
  // When no description is named there are no bridges, so this bridge is gone.
  if (!description) return kDeviceIoFailed;
  const auto& bridges = description->Bridges();
  if (position_ < bridges.size() && bridges[position_].usb == identity_) {
    index = position_;
    return kSuccess;
  }
  std::size_t matches = 0;
  for (std::size_t i = 0; i < bridges.size(); ++i) {
    // index ends at the last match, but it is used only when there was exactly one.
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
  const Status status = Find(FieldRowOf(field).read, description, index);
  if (status != kSuccess) return status;
  CopyField(field, description->Bridges()[index].config, config);
  return kSuccess;
}

Status SimulatedConnection::WriteField(Field field, const BridgeConfig& config) {
  const std::optional<EntryPoint> entryPoint = FieldRowOf(field).write;
  // A field with no write entry point, such as the part number, cannot be written at all.
  if (!entryPoint) return kFunctionNotSupported;
  std::optional<BridgeDescription> description;
  std::size_t index = 0;
  const Status status = Find(*entryPoint, description, index);
  if (status != kSuccess) return status;
  // A bridge whose lock value is not kUnlockedValue refuses every write.
  if (description->Bridges()[index].config.lockValue != kUnlockedValue) return kDeviceIoFailed;
  // The whole edited text replaces the description; a failed edit or a failed store fails the
  // write.
  if (!description->Write(index, field, config) || !transport_.Store(*description)) return kDeviceIoFailed;
  return kSuccess;
}

Status SimulatedConnection::Reset() {
  std::optional<BridgeDescription> description;
  std::size_t index = 0;
  const Status status = Find(EntryPoint::Reset, description, index);
  if (status != kSuccess) return status;
  if (!description->Reset(index) || !transport_.Store(*description)) return kDeviceIoFailed;
  // Set only after the new text has been stored.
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
