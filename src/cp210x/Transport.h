#pragma once
// The narrow interface through which the library reaches bridges. A transport
// finds bridges and opens them; an open bridge reads and writes single
// configuration fields and resets. Simulated bridges are one transport; a USB
// transport is another.
#include "cp210x/BridgeConfig.h"
#include "cp210x/EntryPointNames.h"
#include "cp210x/EntryPoints.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace n5::cp210x {

// A bridge as the system enumerated it, with the identity it shows on the USB now.
struct DeviceInfo {
  std::string path;  // 8-bit, at most kMaxTextBytes - 1 characters
  std::u16string serialNumber;
  std::u16string description;
  // Entry points that this bridge is told to fail (simulated bridges only).
  EntryPointSet failing;
};

class Connection {
 public:
  virtual ~Connection() = default;
  // Reads one field into its member of config; the other members are left alone.
  virtual Status ReadField(Field field, BridgeConfig& config) = 0;
  // Writes one field, taken from its member of config.
  virtual Status WriteField(Field field, const BridgeConfig& config) = 0;
  // The bridge leaves the USB and re-joins it with its configured identity;
  // this connection is dead afterwards.
  virtual Status Reset() = 0;
  // Releases the bridge; the connection is destroyed afterwards whatever it answers.
  virtual Status Close() = 0;
};

class Transport {
 public:
  virtual ~Transport() = default;
  // Scans for bridges now. On failure devices is left empty.
  virtual Status Enumerate(std::vector<DeviceInfo>& devices) = 0;
  // Opens the bridge that the last Enumerate listed at index.
  virtual Status Open(std::size_t index, const DeviceInfo& device, std::unique_ptr<Connection>& connection) = 0;
};

}  // namespace n5::cp210x
