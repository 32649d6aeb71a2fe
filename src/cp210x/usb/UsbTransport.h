#pragma once
// The manufacturing library's Transport over libusb: the same operations that
// the simulated bridges serve, sent to real bridges. Identity fields are read
// from the descriptors, so they give what the bridge shows until its next
// reset; the vendor and product id are never read with a vendor request.
#include "cp210x/Transport.h"
#include "cp210x/usb/UsbBridge.h"

#include <memory>
#include <string>
#include <vector>

namespace n5::cp210x::usb {

// The path a bridge reports: "usb#vid_10c4&pid_ea60#1-1.4", shaped like the
// Windows device path so that the same product id rules read it.
std::string BridgePath(const BridgeEntry& entry);

class UsbTransport : public Transport {
 public:
  explicit UsbTransport(UsbContext& context) : context_(context) {}

  Status Enumerate(std::vector<DeviceInfo>& devices) override;
  Status Open(std::size_t index, const DeviceInfo& device, std::unique_ptr<Connection>& connection) override;

 private:
  UsbContext& context_;
  std::vector<BridgeEntry> entries_;
};

class UsbConnection : public Connection {
 public:
  explicit UsbConnection(std::unique_ptr<UsbBridge> bridge) : bridge_(std::move(bridge)) {}

  Status ReadField(Field field, BridgeConfig& config) override;
  Status WriteField(Field field, const BridgeConfig& config) override;
  Status Reset() override;
  Status Close() override;

 private:
  std::unique_ptr<UsbBridge> bridge_;  // null once reset
};

}  // namespace n5::cp210x::usb
