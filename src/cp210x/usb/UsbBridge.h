#pragma once
// CP210x bridges on the USB through libusb-1.0 (Linux, macOS). A context lists
// the bridges from their cached descriptors without opening them and watches
// devices arrive and leave; an open bridge sends the configuration requests of
// Cp210xProtocol.h.
//
// A "bridge" here is a device of the chip vendor (0x10C4) with a
// vendor-specific interface: every such device is counted, so that a program
// that must find exactly one never overlooks a second.
#include "cp210x/usb/Cp210xProtocol.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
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
  Refused,  // not sent: the part or the value is not one this library writes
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
  DeviceDescriptorBytes deviceDescriptor{};
  Word vendorId = 0;
  Word productId = 0;
  Byte productIndex = 0;
  Byte serialNumberIndex = 0;
};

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

  UsbResult ReadPartNumber(Byte& partNumber);
  // The part number request with room for two bytes, as the Linux kernel's
  // driver sends it to a CP2102: how many bytes came back.
  UsbResult ReadPartNumberAnswerSize(std::size_t& received);
  // The CP2102 and CP2103 answer it; no public source shows a CP2102N doing so.
  UsbResult ReadLockByte(Byte& lockByte);
  // Locked or not, where the part keeps it: the lock byte, or the CP2102N's block.
  UsbResult ReadLockState(const PartInfo& part, LockState& state);
  // The whole configuration as the part's read gives it: exactly part.configurationSize bytes.
  UsbResult ReadConfiguration(const PartInfo& part, std::vector<Byte>& configuration);
  // The raw string descriptor at index in the bridge's first language; empty for index 0.
  UsbResult ReadStringDescriptor(Byte index, std::vector<Byte>& descriptor);
  UsbResult ReadLiveDescriptors(LiveDescriptors& live);

  // Writes in the part's style, each value in its published place; refuses a
  // part that is not writable, a locked block and a change the bridge cannot
  // hold before sending anything.
  UsbResult WriteIdentity(const PartInfo& part, const IdentityChange& change);
  // Block parts: the whole block, which must be sound and leave the bridge
  // writable; read back to confirm that the bridge stored it. The caller has
  // found the bridge unlocked.
  UsbResult WriteBlock(const PartInfo& part, std::span<const Byte> block);

  // A USB port reset; the bridge re-enumerates with its new identity, and this
  // handle is dead afterwards. NoDevice and NotFound mean it has done so.
  UsbResult Reset();

 private:
  UsbResult In(Word value, std::span<Byte> data, std::size_t& received);
  UsbResult Out(Word value, Word index, std::span<const Byte> data);

  libusb_device_handle* handle_;
  BridgeEntry entry_;
  std::uint16_t languageId_ = 0;
};

}  // namespace n5::cp210x::usb
