/*
 * Wraps libusb for the configuration protocol. UsbContext owns the libusb context: ListBridges
 * finds devices with the vendor id kSiliconLabsVendorId and a vendor-specific interface. Open
 * finds a listed entry again and opens it as a UsbBridge, which sends the vendor requests, reads
 * string descriptors and resets the device. UsbChangeWatch waits for such devices to arrive or
 * leave, by hotplug callback where libusb offers one and by sleeping otherwise. Every libusb
 * failure becomes a UsbResult through Failure.
 */
#include "cp210x/usb/UsbBridge.h"

#include <libusb.h>

#include <algorithm>
#include <thread>
#include <tuple>

namespace n5::cp210x::usb {
namespace {

constexpr unsigned kReadTimeoutMs = 1000;
// A write waits for the bridge to program its memory.
constexpr unsigned kWriteTimeoutMs = 5000;
// libusb_get_port_numbers fails with a negative count when the chain is longer than the buffer;
// Describe then keeps no ports.
constexpr int kMaxPortDepth = 7;
// The USB class code ff marks a vendor-specific interface.
constexpr Byte kVendorSpecificClass = 0xFF;
// LANGID 0x0409, English (United States), the fallback language for string requests.
constexpr std::uint16_t kEnglishUs = 0x0409;

UsbResult Failure(int code) {
  UsbResult result;
  // Only the codes the messages tell apart get their own UsbError; all others become Other, with
  // libusb's name for the code kept as detail.
  switch (code) {
    case LIBUSB_ERROR_ACCESS:
      result.error = UsbError::Access;
      break;
    case LIBUSB_ERROR_NO_DEVICE:
      result.error = UsbError::NoDevice;
      break;
    case LIBUSB_ERROR_NOT_FOUND:
      result.error = UsbError::NotFound;
      break;
    case LIBUSB_ERROR_BUSY:
      result.error = UsbError::Busy;
      break;
    case LIBUSB_ERROR_TIMEOUT:
      result.error = UsbError::Timeout;
      break;
    case LIBUSB_ERROR_PIPE:
      result.error = UsbError::Stall;
      break;
    case LIBUSB_ERROR_IO:
      result.error = UsbError::Io;
      break;
    default:
      result.error = UsbError::Other;
      break;
  }
  const char* name = libusb_error_name(code);
  result.detail = name != nullptr ? name : "libusb error " + std::to_string(code);
  return result;
}

UsbResult Problem(UsbError error, std::string detail) { return UsbResult{error, std::move(detail)}; }

DeviceDescriptor DescriptorOf(const libusb_device_descriptor& d) {
  // The 18 bytes are in descriptor order, with the four word fields left zero here and written
  // little-endian below, so DeviceDescriptor reads them as they would arrive on the wire.
  DeviceDescriptorBytes bytes({d.bLength, d.bDescriptorType, 0, 0, d.bDeviceClass, d.bDeviceSubClass, d.bDeviceProtocol,
                               d.bMaxPacketSize0, 0, 0, 0, 0, 0, 0, d.iManufacturer, d.iProduct, d.iSerialNumber,
                               d.bNumConfigurations});
  WriteWord(bytes, DeviceDescriptor::kUsbRelease, d.bcdUSB);
  WriteWord(bytes, DeviceDescriptor::kVendorId, d.idVendor);
  WriteWord(bytes, DeviceDescriptor::kProductId, d.idProduct);
  WriteWord(bytes, DeviceDescriptor::kDeviceRelease, d.bcdDevice);
  return DeviceDescriptor(bytes);
}

// A device whose configuration cannot be read counts as a bridge: better one
// refusal too many than a second bridge overlooked.
bool HasVendorInterface(libusb_device* device) {
  libusb_config_descriptor* config = nullptr;
  if (libusb_get_config_descriptor(device, 0, &config) != LIBUSB_SUCCESS || config == nullptr) return true;
  bool found = false;
  // Both loops stop at the first alternate setting of class ff.
  for (int i = 0; i < config->bNumInterfaces && !found; ++i) {
    const libusb_interface& interface = config->interface[i];
    for (int a = 0; a < interface.num_altsetting && !found; ++a)
      found = interface.altsetting[a].bInterfaceClass == kVendorSpecificClass;
  }
  libusb_free_config_descriptor(config);
  return found;
}

class DeviceList {
 public:
  // A negative count from libusb_get_device_list is its error code, kept for Error.
  explicit DeviceList(libusb_context* context) : count_(libusb_get_device_list(context, &list_)) {}
  ~DeviceList() {
    // The second argument 1 also drops the list's reference on each device.
    if (list_ != nullptr) libusb_free_device_list(list_, 1);
  }
  DeviceList(const DeviceList&) = delete;
  DeviceList& operator=(const DeviceList&) = delete;

  int Error() const { return count_ < 0 ? static_cast<int>(count_) : 0; }
  std::span<libusb_device*> Devices() const {
    return count_ > 0 ? std::span<libusb_device*>(list_, static_cast<std::size_t>(count_))
                      : std::span<libusb_device*>();
  }

 private:
  libusb_device** list_ = nullptr;
  ssize_t count_;
};

bool Describe(libusb_device* device, BridgeEntry& entry) {
  libusb_device_descriptor descriptor{};
  if (libusb_get_device_descriptor(device, &descriptor) != LIBUSB_SUCCESS) return false;
  // Devices of other vendors, and devices of this vendor without a vendor-specific interface, are
  // not listed.
  if (descriptor.idVendor != kSiliconLabsVendorId || !HasVendorInterface(device)) return false;
  entry.location.bus = libusb_get_bus_number(device);
  entry.location.address = libusb_get_device_address(device);
  Byte ports[kMaxPortDepth] = {};
  // A depth of 2 with ports 1 and 4 on bus 3 gives the path 3-1.4; a failed call gives no ports.
  const int depth = libusb_get_port_numbers(device, ports, kMaxPortDepth);
  entry.location.ports.assign(ports, ports + std::max(depth, 0));
  entry.descriptor = DescriptorOf(descriptor);
  return true;
}

// Only a note: libusb allows no request to a device from inside its callback.
int LIBUSB_CALL NoteChange(libusb_context*, libusb_device*, libusb_hotplug_event, void* changed) {
  *static_cast<int*>(changed) = 1;
  // Returning 0 keeps the callback registered; a nonzero return would deregister it.
  return 0;
}

}  // namespace

std::string UsbResult::Text() const {
  switch (error) {
    case UsbError::None:
      return "no error";
    case UsbError::Access:
      return "permission denied (" + detail + ")";
    case UsbError::NoDevice:
      return "the device has gone (" + detail + ")";
    case UsbError::NotFound:
      return "not found (" + detail + ")";
    case UsbError::Busy:
      return "the device is busy (" + detail + ")";
    case UsbError::Timeout:
      return "the device did not answer in time (" + detail + ")";
    case UsbError::Stall:
      return "the bridge refused the request (" + detail + ")";
    case UsbError::Short:
      // Short's detail is a whole sentence built in this file, so it stands alone.
      return detail;
    case UsbError::Io:
      return "USB input/output error (" + detail + ")";
    case UsbError::Other:
      return detail;
  }
  return detail;
}

std::string BridgeLocation::PortPath() const {
  std::string text = std::to_string(bus) + "-";
  // A device with no known ports shows as its bus and a question mark, as 2-?.
  if (ports.empty()) return text + "?";
  for (std::size_t i = 0; i < ports.size(); ++i) text += (i == 0 ? "" : ".") + std::to_string(ports[i]);
  return text;
}

std::unique_ptr<UsbContext> UsbContext::Create(std::string& error) {
  libusb_context* context = nullptr;
#if defined(LIBUSB_API_VERSION) && LIBUSB_API_VERSION >= 0x0100010A
  const int status = libusb_init_context(&context, nullptr, 0);
#else
  const int status = libusb_init(&context);
#endif
  // On failure the reason goes into error and the result is null.
  if (status != LIBUSB_SUCCESS) {
    error = Failure(status).Text();
    return nullptr;
  }
  return std::make_unique<UsbContext>(Key{}, context);
}

// Bridges opened and watches made from this context use it, so they must be destroyed before it.
UsbContext::~UsbContext() { libusb_exit(context_); }

UsbResult UsbContext::ListBridges(std::vector<BridgeEntry>& bridges) {
  // Cleared first, so a failed scan leaves no stale entries.
  bridges.clear();
  DeviceList list(context_);
  if (list.Error() != 0) return Failure(list.Error());
  for (libusb_device* device : list.Devices()) {
    BridgeEntry entry;
    if (Describe(device, entry)) bridges.push_back(std::move(entry));
  }
  // The system's order is not stable across scans; bus and port are.
  std::sort(bridges.begin(), bridges.end(), [](const BridgeEntry& a, const BridgeEntry& b) {
    // Ports compare element by element, so bus 1 ports [1, 4] sort before bus 1 ports [2]; the
    // address only breaks ties.
    return std::tie(a.location.bus, a.location.ports, a.location.address) <
           std::tie(b.location.bus, b.location.ports, b.location.address);
  });
  return {};
}

UsbResult UsbContext::Open(const BridgeEntry& entry, std::unique_ptr<UsbBridge>& bridge) {
  bridge.reset();
  DeviceList list(context_);
  if (list.Error() != 0) return Failure(list.Error());
  for (libusb_device* device : list.Devices()) {
    BridgeEntry now;
    // A device matches only on bus, address and the whole device descriptor. A bridge
    // re-enumerated since listing normally has a new address, so it is reported as gone rather
    // than opened by mistake.
    if (!Describe(device, now) || now.location.bus != entry.location.bus ||
        now.location.address != entry.location.address || now.descriptor != entry.descriptor)
      continue;
    libusb_device_handle* handle = nullptr;
    const int status = libusb_open(device, &handle);
    // An open failure ends the search at once, with libusb's code.
    if (status != LIBUSB_SUCCESS) return Failure(status);
    // The fresh description, not the listed one, goes into the bridge.
    bridge = std::make_unique<UsbBridge>(handle, std::move(now));
    return {};
  }
  return Problem(UsbError::NoDevice, "the bridge is no longer attached as it was listed");
}

std::unique_ptr<UsbChangeWatch> UsbContext::WatchChanges(std::chrono::milliseconds poll) {
  return std::make_unique<UsbChangeWatch>(UsbChangeWatch::Key{}, context_, poll);
}

UsbChangeWatch::UsbChangeWatch(Key, libusb_context* context, std::chrono::milliseconds poll)
    : context_(context), poll_(poll) {
  // Without hotplug support, registered_ stays false and WaitForChange falls back to sleeping for
  // the poll interval.
  if (libusb_has_capability(LIBUSB_CAP_HAS_HOTPLUG) == 0) return;
  // Only arrivals and departures of devices with this vendor id set changed_, whose address is
  // passed as the callback's user data.
  registered_ =
      libusb_hotplug_register_callback(context, LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED | LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT,
                                       LIBUSB_HOTPLUG_NO_FLAGS, kSiliconLabsVendorId, LIBUSB_HOTPLUG_MATCH_ANY,
                                       LIBUSB_HOTPLUG_MATCH_ANY, NoteChange, &changed_, &handle_) == LIBUSB_SUCCESS;
}

UsbChangeWatch::~UsbChangeWatch() {
  if (registered_) libusb_hotplug_deregister_callback(context_, handle_);
}

bool UsbChangeWatch::WaitForChange(Clock::time_point deadline) {
  if (!registered_) {
    // Without callbacks no change can be seen, so each poll interval that ends before the deadline
    // counts as one. With a 500 ms poll and 2 s left it sleeps 500 ms and returns true; with 200
    // ms left it sleeps 200 ms and returns false.
    const Clock::time_point wake = std::min(deadline, Clock::now() + poll_);
    std::this_thread::sleep_until(wake);
    return wake < deadline;
  }
  while (changed_ == 0) {
    const Clock::time_point now = Clock::now();
    if (now >= deadline) return false;
    // Rounded up so the wait never ends short of the deadline; 1,250,000 µs splits into 1 s and
    // 250,000 µs.
    const auto left = std::chrono::ceil<std::chrono::microseconds>(deadline - now).count();
    timeval timeout{};
    timeout.tv_sec = static_cast<decltype(timeout.tv_sec)>(left / 1000000);
    timeout.tv_usec = static_cast<decltype(timeout.tv_usec)>(left % 1000000);
    // Handles events until the callback sets changed_ or the timeout passes; an interrupted wait
    // goes round the loop again.
    const int status = libusb_handle_events_timeout_completed(context_, &timeout, &changed_);
    if (status < 0 && status != LIBUSB_ERROR_INTERRUPTED) {
      // Events cannot be waited for now: a look after the poll interval must do.
      std::this_thread::sleep_until(std::min(deadline, now + poll_));
      return Clock::now() < deadline;
    }
  }
  // Cleared so the next wait reports only later changes.
  changed_ = 0;
  return true;
}

UsbBridge::~UsbBridge() { libusb_close(handle_); }

UsbResult UsbBridge::In(Word value, std::span<Byte> data, std::size_t& received) {
  received = 0;
  // wIndex is 0, and the length is cut to the 16 bits the setup packet holds.
  const int count = libusb_control_transfer(handle_, kVendorIn, kConfigRequest, value, 0, data.data(),
                                            static_cast<std::uint16_t>(data.size()), kReadTimeoutMs);
  if (count < 0) return Failure(count);
  received = static_cast<std::size_t>(count);
  return {};
}

UsbResult UsbBridge::Write(const ConfigurationWrite& write) {
  // libusb takes a non-const buffer for both directions; an OUT transfer only reads it.
  std::vector<Byte> copy = write.data;
  const int count = libusb_control_transfer(handle_, kVendorOut, kConfigRequest, write.request, write.index,
                                            copy.data(), static_cast<std::uint16_t>(copy.size()), kWriteTimeoutMs);
  if (count < 0) return Failure(count);
  // A write the bridge took only in part is a failure, reported as Short.
  if (static_cast<std::size_t>(count) != copy.size())
    return Problem(UsbError::Short,
                   "the bridge took " + std::to_string(count) + " of " + std::to_string(copy.size()) + " bytes");
  return {};
}

UsbResult UsbBridge::InByte(Word value, std::string_view what, Byte& answer) {
  std::array<Byte, 1> data{};
  std::size_t received = 0;
  if (UsbResult r = In(value, data, received); !r.Ok()) return r;
  // A zero-length answer is Short, named after what was asked for.
  if (received != 1) return Problem(UsbError::Short, "the bridge sent no " + std::string(what));
  answer = data[0];
  return {};
}

UsbResult UsbBridge::ReadPartNumber(Byte& partNumber) { return InByte(kReadPartNumber, "part number", partNumber); }

UsbResult UsbBridge::ReadPartNumberAnswerSize(std::size_t& received) {
  std::array<Byte, 2> data{};
  // Gives room for two bytes and reports only how many came, the count that tells a genuine CP2102
  // from its clones.
  return In(kReadPartNumber, data, received);
}

UsbResult UsbBridge::ReadLockByte(Byte& lockByte) { return InByte(kReadLock, "lock byte", lockByte); }

UsbResult UsbBridge::ReadConfiguration(const PartInfo& part, std::vector<Byte>& configuration) {
  // Sized to the part's read: 678 bytes by kReadBlock for a CP2102N, and 1024 by
  // kReadConfiguration for a CP2102 or CP2103.
  configuration.assign(part.configurationSize, 0);
  std::size_t received = 0;
  const Word request = part.style == WriteStyle::Block ? kReadBlock : kReadConfiguration;
  UsbResult result = In(request, configuration, received);
  if (result.Ok() && received != part.configurationSize)
    result = Problem(UsbError::Short, "the bridge sent " + std::to_string(received) + " of the " +
                                          std::to_string(part.configurationSize) + " configuration bytes");
  // On any failure the buffer is emptied, so no partial configuration reaches a caller.
  if (!result.Ok()) configuration.clear();
  return result;
}

UsbResult UsbBridge::ReadStringDescriptor(Byte index, std::vector<Byte>& descriptor) {
  descriptor.clear();
  // Index 0 means the device has no such string, which is not an error.
  if (index == 0) return {};
  std::array<Byte, kMaxStringDescriptorSize> data{};
  // The language is asked for once per bridge and kept in languageId_.
  if (languageId_ == 0) {
    const int count = libusb_get_string_descriptor(handle_, 0, 0, data.data(), static_cast<int>(data.size()));
    if (count < 0) return Failure(count);
    // The first language the bridge lists; a bridge that lists none is asked in English.
    languageId_ = count >= 4 && data[0] >= 4 ? ReadWord(data, 2) : kEnglishUs;
  }
  const int count =
      libusb_get_string_descriptor(handle_, index, languageId_, data.data(), static_cast<int>(data.size()));
  if (count < 0) return Failure(count);
  const auto received = std::span<const Byte>(data).first(static_cast<std::size_t>(count));
  // The reply must hold one well-formed descriptor, or the request fails as Other.
  const auto found = StringDescriptorAt(received, received.size());
  if (found.empty())
    return Problem(UsbError::Other, "the bridge sent a malformed string descriptor " + std::to_string(index));
  descriptor.assign(found.begin(), found.end());
  return {};
}

UsbResult UsbBridge::ReadLiveDescriptors(LiveDescriptors& live) {
  // The device descriptor is the one kept from listing, not read again. The product string is read
  // first, and its failure skips the serial number.
  live.device = entry_.descriptor;
  if (UsbResult r = ReadStringDescriptor(entry_.descriptor.ProductIndex(), live.product); !r.Ok()) return r;
  return ReadStringDescriptor(entry_.descriptor.SerialNumberIndex(), live.serialNumber);
}

ResetOutcome UsbBridge::Reset(UsbResult& failure) {
  const int status = libusb_reset_device(handle_);
  failure = {};
  if (status == LIBUSB_SUCCESS) return ResetOutcome::Kept;
  failure = Failure(status);
  // libusb reports NotFound when the device must re-enumerate and NoDevice when it has left.
  // Either counts as Reenumerating; any other failure counts as Failed.
  return failure.error == UsbError::NoDevice || failure.error == UsbError::NotFound ? ResetOutcome::Reenumerating
                                                                                    : ResetOutcome::Failed;
}

}  // namespace n5::cp210x::usb
