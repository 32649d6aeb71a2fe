#pragma once
// Bridges that exist only in a description (see BridgeDescription.h). The
// description is read afresh at every enumeration and every call on an open
// bridge, so it may be edited while a program runs; writes and resets replace
// it as a whole.
#include "cp210x/Transport.h"
#include "cp210x/simulated/BridgeDescription.h"
#include "cp210x/simulated/DescriptionSource.h"

#include <optional>
#include <string>

namespace n5::cp210x {

class SimulatedTransport : public Transport {
 public:
  explicit SimulatedTransport(DescriptionSource& source) : source_(source) {}

  Status Enumerate(std::vector<DeviceInfo>& devices) override;
  Status Open(std::size_t index, const DeviceInfo& device, std::unique_ptr<Connection>& connection) override;

  // Why the description last read could not be used; empty when it could.
  const std::string& Problem() const { return problem_; }

  // For open bridges: the description now, or the status that tells why not.
  Status Load(std::optional<BridgeDescription>& description);
  bool Store(const BridgeDescription& description);

 private:
  DescriptionSource& source_;
  std::string problem_;
};

}  // namespace n5::cp210x
