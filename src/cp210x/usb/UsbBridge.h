#pragma once
// CP210x bridges on the USB through libusb-1.0 (Linux, macOS). A context lists
// the bridges from their cached descriptors without opening them and watches
// devices arrive and leave; an open bridge sends the requests of
// Cp210xProtocol.h and says how each went. It decides nothing: what may be
// written, and whether it was, its callers check.
//
// A "bridge" here is a device of the chip vendor (0x10C4) with a
// vendor-specific interface: every such device is counted, so that a program
// that must find exactly one never overlooks a second.
#include "cp210x/usb/Cp210xProtocol.h"
#include "cp210x/usb/Parts.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct libusb_context;
struct libusb_device_handle;

namespace n5::cp210x::usb {

enum class UsbError {
  None,
  Access,    // the system denies this user the device
  NoDevice,  // it has gone (unplugged, or re-enumerated after a reset)
  NotFound,
  Busy,
  Timeout,
  Stall,  // the bridge refused the request
  Short,  // fewer bytes than the request needs
  Io,
  Other,
};

struct UsbResult {
  UsbError error = UsbError::None;
  std::string detail;  // libusb's name for the failure, or what was short

  bool Ok() const { return error == UsbError::None; }
  std::string Text() const;
};

struct BridgeLocation {
  Byte bus = 0;
  Byte address = 0;
  std::vector<Byte> ports;  // empty where the system does not tell

  // "1-1.4": the port path stays the same across a re-enumeration; the address does not.
  std::string PortPath() const;
  bool SamePort(const BridgeLocation& other) const { return bus == other.bus && ports == other.ports; }
};

struct BridgeEntry {
  BridgeLocation location;
  DeviceDescriptor descriptor;  // as the system cached it when it listed the device

  Word VendorId() const { return descriptor.VendorId(); }
  Word ProductId() const { return descriptor.ProductId(); }
};

// What a port reset did: the bridge re-enumerates with new descriptors
// (libusb then says it has gone), stays the same device, or was not reset.
enum class ResetOutcome { Reenumerating, Kept, Failed };

class UsbBridge;
class UsbChangeWatch;

class UsbContext {
  struct Key {
    explicit Key() = default;
  };

 public:
  // nullptr when libusb cannot start; error says why.
  static std::unique_ptr<UsbContext> Create(std::string& error);
  UsbContext(Key, libusb_context* context) : context_(context) {}
  ~UsbContext();
  UsbContext(const UsbContext&) = delete;
  UsbContext& operator=(const UsbContext&) = delete;

  UsbResult ListBridges(std::vector<BridgeEntry>& bridges);
  // Opens the device listed as entry if it is still there with the same descriptor.
  UsbResult Open(const BridgeEntry& entry, std::unique_ptr<UsbBridge>& bridge);
  // Arrivals and departures of the chip vendor's devices from now on, for as
  // long as the watch lives (and no longer than this context).
  std::unique_ptr<UsbChangeWatch> WatchChanges(std::chrono::milliseconds poll);

 private:
  libusb_context* context_;
};

// libusb's hotplug events where the system has them (Linux with udev, macOS);
// elsewhere a look every poll interval stands in for them.
class UsbChangeWatch {
  struct Key {
    explicit Key() = default;
  };

 public:
  using Clock = std::chrono::steady_clock;

  UsbChangeWatch(Key, libusb_context* context, std::chrono::milliseconds poll);
  ~UsbChangeWatch();
  UsbChangeWatch(const UsbChangeWatch&) = delete;
  UsbChangeWatch& operator=(const UsbChangeWatch&) = delete;

  // Whether the system announces arrivals and departures; else WaitForChange polls.
  bool HasEvents() const { return registered_; }
  // True once a device of the chip vendor arrived or left, false when the
  // deadline came first. Without events: true once the poll interval has
  // passed before the deadline, as anything may have changed by then.
  bool WaitForChange(Clock::time_point deadline);

 private:
  friend class UsbContext;

  libusb_context* context_;
  std::chrono::milliseconds poll_;
  bool registered_ = false;
  int handle_ = 0;
  int changed_ = 0;  // set by the callback; libusb reads it as "completed"
};

class UsbBridge {
 public:
  UsbBridge(libusb_device_handle* handle, BridgeEntry entry) : handle_(handle), entry_(std::move(entry)) {}
  ~UsbBridge();
  UsbBridge(const UsbBridge&) = delete;
  UsbBridge& operator=(const UsbBridge&) = delete;

  const BridgeEntry& Entry() const { return entry_; }

  // The part number request with room for one byte, and with room for two as
  // the Linux kernel's driver sends it to a CP2102: how many bytes came back.
  UsbResult ReadPartNumber(Byte& partNumber);
  UsbResult ReadPartNumberAnswerSize(std::size_t& received);
  UsbResult ReadLockByte(Byte& lockByte);
  // The whole configuration as the part's read gives it: exactly part.configurationSize bytes.
  UsbResult ReadConfiguration(const PartInfo& part, std::vector<Byte>& configuration);
  // The device descriptor as listed, and the product and serial number strings it names.
  UsbResult ReadLiveDescriptors(LiveDescriptors& live);
  UsbResult Write(const ConfigurationWrite& write);
  // A USB port reset. This handle is dead afterwards; failure says why a reset failed.
  ResetOutcome Reset(UsbResult& failure);

 private:
  UsbResult In(Word value, std::span<Byte> data, std::size_t& received);
  // A request answered with one byte; what names it in the message when none comes.
  UsbResult InByte(Word value, std::string_view what, Byte& answer);
  // The raw string descriptor at index in the bridge's first language; empty for index 0.
  UsbResult ReadStringDescriptor(Byte index, std::vector<Byte>& descriptor);

  libusb_device_handle* handle_;
  BridgeEntry entry_;
  std::uint16_t languageId_ = 0;
};

}  // namespace n5::cp210x::usb
