#pragma once
// An open simulated bridge. It finds its bridge again in the description at
// every call: by position while the bridge there still shows the identity it
// had when opened, else by that identity alone. A bridge that is no longer
// there answers kDeviceIoFailed, as an unplugged one would.
#include "cp210x/Transport.h"
#include "cp210x/simulated/BridgeDescription.h"

#include <optional>
#include <utility>

namespace n5::cp210x {

class SimulatedTransport;

class SimulatedConnection : public Connection {
 public:
  SimulatedConnection(SimulatedTransport& transport, std::size_t position, Identity identity)
      : transport_(transport), position_(position), identity_(std::move(identity)) {}

  Status ReadField(Field field, BridgeConfig& config) override;
  Status WriteField(Field field, const BridgeConfig& config) override;
  Status Reset() override;
  Status Close() override;

 private:
  // The description and this bridge's place in it, or the failure status.
  Status Locate(std::optional<BridgeDescription>& description, std::size_t& index);
  // As Locate, failing also when the bridge is told to fail entryPoint.
  Status Find(EntryPoint entryPoint, std::optional<BridgeDescription>& description, std::size_t& index);

  SimulatedTransport& transport_;
  std::size_t position_;
  Identity identity_;
  bool reset_ = false;
};

}  // namespace n5::cp210x
