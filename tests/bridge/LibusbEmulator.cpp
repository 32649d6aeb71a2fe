// The libusb-1.0 functions that the USB transport calls, answered by the
// emulated bridges of EmulatedBridge.h instead of real devices. Test programs
// link this library in place of libusb-1.0, so the transport runs unchanged
// and no test can ever reach real hardware. The state file named by
// N5_LIBUSB_EMULATOR_STATE is read when a context starts and written back
// after every change a bridge makes to itself.
//
// Hotplug events are emulated as Linux with udev gives them: each wait for
// events is one look at the USB, as a device listing is, and the callbacks
// hear of every bridge that left or came back since they last heard.
// N5_LIBUSB_EMULATOR_HOTPLUG=no makes it a system without them.
#include "BridgeRequests.h"
#include "EmulatedBridge.h"

#include <libusb.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string_view>
#include <thread>

using n5::cp210x::Byte;
using n5::cp210x::Word;
using namespace n5::cp210x::usb;
using namespace n5::cp210x::usb::emulated;

// One hotplug registration. handle is the number handed back to the caller and matched on
// deregistration; vendorId is either LIBUSB_HOTPLUG_MATCH_ANY or compared in Tell with the vendor
// id at bytes 8 and 9 of the announced descriptor.
struct HotplugCallback {
  int handle = 0;
  int events = 0;
  int vendorId = LIBUSB_HOTPLUG_MATCH_ANY;
  libusb_hotplug_callback_fn function = nullptr;
  void* userData = nullptr;
};

// What the hotplug callbacks were last told of a bridge.
struct Announced {
  bool present = false;
  unsigned generation = 0;
  // Kept so that a LEFT event describes the bridge as the callbacks last heard of it, not the
  // identity it took since.
  DeviceDescriptorBytes descriptor{};
};

// Holds everything one libusb_init made. The bridges come from the state file, and generations and
// announced run parallel to them by index; the bridges' positions never change after init. Only
// the bridges are written back to the file, so generations, callbacks and announcements stay
// within this context.
struct libusb_context {
  std::string statePath;
  std::vector<EmulatedBridge> bridges;
  // Raised when a bridge re-enumerates: devices listed before become stale.
  std::vector<unsigned> generations;
  std::vector<HotplugCallback> callbacks;
  std::vector<Announced> announced;
  // Each registration takes the next value, starting at 1, so no handle repeats within a context.
  int lastHandle = 0;
};

// A snapshot made when the device was listed or announced. Live uses index and generation to find
// out whether the bridge it stands for is still the same. references starts at 1, the reference of
// whoever made it.
struct libusb_device {
  libusb_context* context = nullptr;
  std::size_t index = 0;
  unsigned generation = 0;
  int references = 1;
  // What the system cached when it listed the device.
  DeviceDescriptorBytes descriptor{};
  // Copied at listing, so a later address change from a reset does not show through a device
  // listed before it.
  Byte bus = 0;
  Byte address = 0;
  std::vector<Byte> ports;
  Byte interfaceClass = 0;
};

// Holds the reference that libusb_open took on its device, released by libusb_close.
struct libusb_device_handle {
  libusb_device* device = nullptr;
};

namespace {

// The standard GET_DESCRIPTOR request. A string read is recognised by this request together with
// the string descriptor type in the high byte of value.
constexpr int kStringRequest = LIBUSB_REQUEST_GET_DESCRIPTOR;

// The three libusb structures a configuration descriptor points among. They are kept in one
// allocation, so the pointers between them stay valid while the storage sits in the registry.
struct ConfigStorage {
  libusb_config_descriptor config{};
  libusb_interface interface {};
  libusb_interface_descriptor altsetting{};
};

// Owns every object handed out through the C functions. Through unique_ptr, their addresses
// survive the vectors' growth. lists maps the array pointer given to the caller to the vector that
// owns that array, null terminator included.
struct Registry {
  std::vector<std::unique_ptr<libusb_context>> contexts;
  std::vector<std::unique_ptr<libusb_device>> devices;
  std::map<libusb_device**, std::vector<libusb_device*>> lists;
  std::vector<std::unique_ptr<libusb_device_handle>> handles;
  std::vector<std::unique_ptr<ConfigStorage>> configs;
};

Registry& Instance() {
  static Registry registry;
  return registry;
}

// A null context means the default one, which is the first context still alive, or null when there
// is none.
libusb_context* ContextOf(libusb_context* context) {
  auto& contexts = Instance().contexts;
  return context != nullptr ? context : contexts.empty() ? nullptr : contexts.front().get();
}

// A context made without the state variable has no path, so its changes stay in memory.
void Save(libusb_context& context) {
  if (!context.statePath.empty()) SaveState(context.statePath, context.bridges);
}

// The bridge a device stands for, unless it has gone or re-enumerated since.
EmulatedBridge* Live(libusb_device* device) {
  // An index past the bridges, a bridge that is not present, or a generation raised since the
  // device was made all give null. Callers turn that into LIBUSB_ERROR_NO_DEVICE.
  libusb_context& context = *device->context;
  if (device->index >= context.bridges.size()) return nullptr;
  EmulatedBridge& bridge = context.bridges[device->index];
  if (!bridge.present || context.generations[device->index] != device->generation) return nullptr;
  return &bridge;
}

// Dropping the last reference erases the device from the registry, which destroys it, so every
// reference taken must be released exactly once.
void Unreference(libusb_device* device) {
  if (--device->references > 0) return;
  auto& devices = Instance().devices;
  devices.erase(std::remove_if(devices.begin(), devices.end(), [&](const auto& d) { return d.get() == device; }),
                devices.end());
}

// The new device starts with one reference, which the caller owns. The descriptor is passed in
// rather than read from the bridge, so that Tell can describe a bridge as it was before it left.
libusb_device* NewDevice(libusb_context& context, std::size_t index, const DeviceDescriptorBytes& descriptor) {
  const EmulatedBridge& bridge = context.bridges[index];
  auto device = std::make_unique<libusb_device>();
  device->context = &context;
  device->index = index;
  device->generation = context.generations[index];
  device->descriptor = descriptor;
  device->bus = bridge.bus;
  device->address = bridge.address;
  device->ports = bridge.ports;
  device->interfaceClass = bridge.interfaceClass;
  Instance().devices.push_back(std::move(device));
  return Instance().devices.back().get();
}

// The emulated user's turn: they may unplug a bridge now, or plug it in again.
void Look(libusb_context& context) {
  // When Replug reports a change for a bridge, its generation rises, so every device listed before
  // it fails Live from then on.
  for (std::size_t i = 0; i < context.bridges.size(); ++i)
    if (Replug(context.bridges[i])) ++context.generations[i];
  // Even a look that changes nothing counts down to the user's next move.
  Save(context);
}

// The bridge's state now, in the form compared with what the callbacks were last told.
Announced Now(const libusb_context& context, std::size_t index) {
  const EmulatedBridge& bridge = context.bridges[index];
  return {bridge.present, context.generations[index], bridge.DeviceDescriptor()};
}

void Tell(libusb_context& context, std::size_t index, const DeviceDescriptorBytes& descriptor,
          libusb_hotplug_event event) {
  // One device is made for all the callbacks and released afterwards, so a callback that keeps it
  // must take its own reference. A callback that returns nonzero is deregistered, as in libusb.
  const Word vendorId = ReadWord(descriptor, 8);
  libusb_device* device = NewDevice(context, index, descriptor);
  // A copy: a callback may deregister itself or another.
  const std::vector<HotplugCallback> callbacks = context.callbacks;
  for (const HotplugCallback& c : callbacks)
    if ((c.events & event) != 0 && (c.vendorId == LIBUSB_HOTPLUG_MATCH_ANY || c.vendorId == vendorId) &&
        c.function(&context, device, event, c.userData) != 0)
      libusb_hotplug_deregister_callback(&context, c.handle);
  Unreference(device);
}

// Tells the callbacks of each bridge that left or came back since they last heard; true when there was any.
bool Announce(libusb_context& context) {
  bool any = false;
  // Entries added here default to not present, so a bridge present now is announced as having
  // arrived.
  context.announced.resize(context.bridges.size());
  for (std::size_t i = 0; i < context.bridges.size(); ++i) {
    const Announced before = context.announced[i];
    const Announced now = Now(context, i);
    context.announced[i] = now;
    // A bridge counts as unchanged only when present both times with the same generation. For
    // example, a bridge present at generation 0 and now present at generation 1 gives LEFT with
    // the old descriptor, then ARRIVED with the new one. A present bridge that vanished gives LEFT
    // alone, and one absent both times gives nothing.
    const bool same = before.present && now.present && before.generation == now.generation;
    if (before.present && !same) Tell(context, i, before.descriptor, LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT), any = true;
    if (now.present && !same) Tell(context, i, now.descriptor, LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED), any = true;
  }
  return any;
}

// Only the exact value "no" turns hotplug off; an unset variable or any other value keeps it on.
bool HotplugOff() {
  const char* value = std::getenv("N5_LIBUSB_EMULATOR_HOTPLUG");
  return value != nullptr && std::string_view(value) == "no";
}

}  // namespace

extern "C" {

// With the variable set and non-empty, the bridges are loaded from its file, and a file that fails
// to load makes init fail without a context. Without the variable, the context has no bridges.
// Every generation starts at 0.
int LIBUSB_CALL libusb_init(libusb_context** context) {
  auto created = std::make_unique<libusb_context>();
  if (const char* path = std::getenv(std::string(kStateVariable).c_str()); path != nullptr && *path != '\0') {
    std::string error;
    auto bridges = LoadState(path, error);
    if (!bridges) return LIBUSB_ERROR_OTHER;
    created->statePath = path;
    created->bridges = std::move(*bridges);
  }
  created->generations.assign(created->bridges.size(), 0);
  // The caller may pass null and then reach this context as the default, as long as it is the
  // first one alive.
  if (context != nullptr) *context = created.get();
  Instance().contexts.push_back(std::move(created));
  return LIBUSB_SUCCESS;
}

void LIBUSB_CALL libusb_exit(libusb_context* context) {
  auto& contexts = Instance().contexts;
  libusb_context* target = ContextOf(context);
  contexts.erase(std::remove_if(contexts.begin(), contexts.end(), [&](const auto& c) { return c.get() == target; }),
                 contexts.end());
}

const struct libusb_version* LIBUSB_CALL libusb_get_version(void) {
  // Reports version 1.0.26 with "emulated" as its description.
  static const libusb_version version = {1, 0, 26, 0, "", "emulated"};
  return &version;
}

const char* LIBUSB_CALL libusb_error_name(int code) {
  switch (code) {
    case LIBUSB_ERROR_IO:
      return "LIBUSB_ERROR_IO";
    case LIBUSB_ERROR_ACCESS:
      return "LIBUSB_ERROR_ACCESS";
    case LIBUSB_ERROR_NO_DEVICE:
      return "LIBUSB_ERROR_NO_DEVICE";
    case LIBUSB_ERROR_NOT_FOUND:
      return "LIBUSB_ERROR_NOT_FOUND";
    case LIBUSB_ERROR_PIPE:
      return "LIBUSB_ERROR_PIPE";
    case LIBUSB_ERROR_OVERFLOW:
      return "LIBUSB_ERROR_OVERFLOW";
    default:
      return "LIBUSB_ERROR_OTHER";
  }
}

// Each listing first takes a look, so the emulated user may unplug or re-plug a bridge before it.
// Then one fresh device is made for each present bridge. The array is null-terminated and the
// count leaves the null out: with three bridges and the middle one absent, the result is 2 and the
// array holds the first, the third, then null.
ssize_t LIBUSB_CALL libusb_get_device_list(libusb_context* context, libusb_device*** list) {
  libusb_context* target = ContextOf(context);
  if (target == nullptr || list == nullptr) return LIBUSB_ERROR_INVALID_PARAM;
  std::vector<libusb_device*> devices;
  Look(*target);
  for (std::size_t i = 0; i < target->bridges.size(); ++i)
    if (target->bridges[i].present) devices.push_back(NewDevice(*target, i, target->bridges[i].DeviceDescriptor()));
  const auto count = static_cast<ssize_t>(devices.size());
  devices.push_back(nullptr);
  auto& stored = Instance().lists;
  // The key is the vector's buffer. Moving the vector into the map keeps that buffer, so the
  // pointer given to the caller stays valid until the list is freed.
  libusb_device** key = devices.data();
  stored.emplace(key, std::move(devices));
  *list = key;
  return count;
}

// A pointer that is not a known list is ignored. With unreference zero, the devices keep the
// list's reference and stay alive for the caller.
void LIBUSB_CALL libusb_free_device_list(libusb_device** list, int unreference) {
  auto& lists = Instance().lists;
  const auto it = lists.find(list);
  if (it == lists.end()) return;
  if (unreference != 0)
    for (libusb_device* device : it->second)
      if (device != nullptr) Unreference(device);
  lists.erase(it);
}

libusb_device* LIBUSB_CALL libusb_ref_device(libusb_device* device) {
  ++device->references;
  return device;
}

void LIBUSB_CALL libusb_unref_device(libusb_device* device) { Unreference(device); }

// Unpacks the descriptor cached at listing, in the standard 18-byte layout, so it shows the
// identity from that time and not one taken since.
int LIBUSB_CALL libusb_get_device_descriptor(libusb_device* device, libusb_device_descriptor* out) {
  const DeviceDescriptorBytes& d = device->descriptor;
  out->bLength = d[0];
  out->bDescriptorType = d[1];
  out->bcdUSB = ReadWord(d, 2);
  out->bDeviceClass = d[4];
  out->bDeviceSubClass = d[5];
  out->bDeviceProtocol = d[6];
  out->bMaxPacketSize0 = d[7];
  out->idVendor = ReadWord(d, 8);
  out->idProduct = ReadWord(d, 10);
  out->bcdDevice = ReadWord(d, 12);
  out->iManufacturer = d[14];
  out->iProduct = d[15];
  out->iSerialNumber = d[16];
  out->bNumConfigurations = d[17];
  return LIBUSB_SUCCESS;
}

// Only configuration 0 exists, with one interface of one alternate setting carrying the bridge's
// interface class. 0x80 is the attribute bit every USB device sets, and MaxPower 0x32 in 2 mA
// units is 100 mA.
int LIBUSB_CALL libusb_get_config_descriptor(libusb_device* device, uint8_t index, libusb_config_descriptor** config) {
  if (index != 0) return LIBUSB_ERROR_NOT_FOUND;
  auto storage = std::make_unique<ConfigStorage>();
  storage->altsetting.bLength = LIBUSB_DT_INTERFACE_SIZE;
  storage->altsetting.bDescriptorType = LIBUSB_DT_INTERFACE;
  storage->altsetting.bInterfaceClass = device->interfaceClass;
  storage->interface.altsetting = &storage->altsetting;
  storage->interface.num_altsetting = 1;
  storage->config.bLength = LIBUSB_DT_CONFIG_SIZE;
  storage->config.bDescriptorType = LIBUSB_DT_CONFIG;
  storage->config.bNumInterfaces = 1;
  storage->config.bConfigurationValue = 1;
  storage->config.bmAttributes = 0x80;
  storage->config.MaxPower = 0x32;
  storage->config.interface = &storage->interface;
  *config = &storage->config;
  Instance().configs.push_back(std::move(storage));
  return LIBUSB_SUCCESS;
}

void LIBUSB_CALL libusb_free_config_descriptor(libusb_config_descriptor* config) {
  auto& configs = Instance().configs;
  configs.erase(std::remove_if(configs.begin(), configs.end(), [&](const auto& c) { return &c->config == config; }),
                configs.end());
}

uint8_t LIBUSB_CALL libusb_get_bus_number(libusb_device* device) { return device->bus; }

uint8_t LIBUSB_CALL libusb_get_device_address(libusb_device* device) { return device->address; }

// The caller's room must hold every port: ports "1.4" need a length of at least 2, or the call
// gives LIBUSB_ERROR_OVERFLOW.
int LIBUSB_CALL libusb_get_port_numbers(libusb_device* device, uint8_t* ports, int length) {
  if (static_cast<std::size_t>(length) < device->ports.size()) return LIBUSB_ERROR_OVERFLOW;
  std::copy(device->ports.begin(), device->ports.end(), ports);
  return static_cast<int>(device->ports.size());
}

// A gone or stale device gives NO_DEVICE before any fail name is consulted. With both "access" and
// "open" set, ACCESS wins. The handle takes its own reference on the device.
int LIBUSB_CALL libusb_open(libusb_device* device, libusb_device_handle** handle) {
  const EmulatedBridge* bridge = Live(device);
  if (bridge == nullptr) return LIBUSB_ERROR_NO_DEVICE;
  if (bridge->Fails("access")) return LIBUSB_ERROR_ACCESS;
  if (bridge->Fails("open")) return LIBUSB_ERROR_IO;
  auto created = std::make_unique<libusb_device_handle>();
  created->device = libusb_ref_device(device);
  *handle = created.get();
  Instance().handles.push_back(std::move(created));
  return LIBUSB_SUCCESS;
}

// Null is a no-op; otherwise the handle's device reference is released before the handle is
// destroyed.
void LIBUSB_CALL libusb_close(libusb_device_handle* handle) {
  if (handle == nullptr) return;
  Unreference(handle->device);
  auto& handles = Instance().handles;
  handles.erase(std::remove_if(handles.begin(), handles.end(), [&](const auto& h) { return h.get() == handle; }),
                handles.end());
}

// String descriptor reads go to StringRequest. Any other request must be kConfigRequest with the
// vendor in or out type, else it stalls with PIPE. A read saves only when VendorRead reports it
// changed the bridge, and a write always saves, so the program under test and the test see the
// same writes count. The timeout is ignored.
int LIBUSB_CALL libusb_control_transfer(libusb_device_handle* handle, uint8_t requestType, uint8_t request,
                                        uint16_t value, uint16_t index, unsigned char* data, uint16_t length,
                                        unsigned int /*timeout*/) {
  EmulatedBridge* bridge = Live(handle->device);
  if (bridge == nullptr) return LIBUSB_ERROR_NO_DEVICE;
  libusb_context& context = *handle->device->context;
  if (requestType == LIBUSB_ENDPOINT_IN && request == kStringRequest && (value >> 8) == LIBUSB_DT_STRING)
    return StringRequest(*bridge, value, data, length);
  if (request != kConfigRequest) return LIBUSB_ERROR_PIPE;
  if (requestType == kVendorIn) {
    bool changed = false;
    const int result = VendorRead(*bridge, value, data, length, changed);
    if (changed) Save(context);
    return result;
  }
  if (requestType != kVendorOut) return LIBUSB_ERROR_PIPE;
  const int result = VendorWrite(*bridge, value, index, data, length);
  Save(context);
  return result;
}

// Hotplug is the only capability reported, and only while it is not turned off.
int LIBUSB_CALL libusb_has_capability(uint32_t capability) {
  return capability == LIBUSB_CAP_HAS_HOTPLUG && !HotplugOff() ? 1 : 0;
}

// Product id and device class are not matched, and no flags are accepted. The snapshot taken here
// is shared by every callback of the context, so registering one more also drops any change the
// earlier callbacks had not heard of yet.
int LIBUSB_CALL libusb_hotplug_register_callback(libusb_context* context, int events, int flags, int vendorId,
                                                 int /*productId*/, int /*deviceClass*/,
                                                 libusb_hotplug_callback_fn function, void* userData,
                                                 libusb_hotplug_callback_handle* handle) {
  libusb_context* target = ContextOf(context);
  if (HotplugOff()) return LIBUSB_ERROR_NOT_SUPPORTED;
  if (target == nullptr || function == nullptr || flags != LIBUSB_HOTPLUG_NO_FLAGS) return LIBUSB_ERROR_INVALID_PARAM;
  // From now on the callbacks hear of changes only, as without LIBUSB_HOTPLUG_ENUMERATE.
  target->announced.clear();
  for (std::size_t i = 0; i < target->bridges.size(); ++i) target->announced.push_back(Now(*target, i));
  target->callbacks.push_back({++target->lastHandle, events, vendorId, function, userData});
  if (handle != nullptr) *handle = target->lastHandle;
  return LIBUSB_SUCCESS;
}

// An unknown handle or a missing context is a no-op.
void LIBUSB_CALL libusb_hotplug_deregister_callback(libusb_context* context, libusb_hotplug_callback_handle handle) {
  libusb_context* target = ContextOf(context);
  if (target == nullptr) return;
  auto& callbacks = target->callbacks;
  callbacks.erase(std::remove_if(callbacks.begin(), callbacks.end(), [&](const auto& c) { return c.handle == handle; }),
                  callbacks.end());
}

// A nonzero completed returns at once. Otherwise there is one look and one announcement, and the
// callbacks run on the calling thread inside this call. When nothing was announced, the wait is
// the smaller of the timeout and 20 ms: a 1 s timeout waits 20 ms, a 5 ms one waits 5 ms, and a
// zero one does not wait.
int LIBUSB_CALL libusb_handle_events_timeout_completed(libusb_context* context, struct timeval* timeout,
                                                       int* completed) {
  libusb_context* target = ContextOf(context);
  if (target == nullptr || timeout == nullptr) return LIBUSB_ERROR_INVALID_PARAM;
  if (completed != nullptr && *completed != 0) return LIBUSB_SUCCESS;
  Look(*target);
  if (!Announce(*target)) {
    // Nothing happened: a moment passes before the user's next turn, within the time given.
    const auto given = std::chrono::seconds(timeout->tv_sec) + std::chrono::microseconds(timeout->tv_usec);
    std::this_thread::sleep_for(std::min<std::chrono::microseconds>(given, std::chrono::milliseconds(20)));
  }
  return LIBUSB_SUCCESS;
}

int LIBUSB_CALL libusb_reset_device(libusb_device_handle* handle) {
  EmulatedBridge* bridge = Live(handle->device);
  if (bridge == nullptr) return LIBUSB_ERROR_NO_DEVICE;
  libusb_context& context = *handle->device->context;
  // The re-plug countdown starts at the reset unless one is already running. This comes before the
  // "reset" failure check, so a refused reset still starts it, and the state is saved.
  if (bridge->replugIn > 0 && bridge->replugLeft == 0) bridge->replugLeft = bridge->replugIn;
  if (bridge->Fails("reset")) {
    Save(context);
    return LIBUSB_ERROR_IO;
  }
  const DeviceDescriptorBytes device = bridge->DeviceDescriptor();
  const std::u16string serialNumber = bridge->serialNumber;
  int result = LIBUSB_SUCCESS;
  // When PortReset returns false, nothing is re-enumerated and the reset reports success.
  if (PortReset(*bridge)) {
    // Linux compares the device descriptor and the serial number after a
    // reset: when either changed, it drops the device and enumerates it
    // afresh at a new address; a new product text alone goes unnoticed.
    if (!bridge->present || bridge->DeviceDescriptor() != device || bridge->serialNumber != serialNumber) {
      // Raising the generation makes this handle's device stale, so its later calls give
      // NO_DEVICE. The caller is told NOT_FOUND and must list the devices again to find the bridge
      // at its new address.
      ++context.generations[handle->device->index];
      ++bridge->address;
      result = LIBUSB_ERROR_NOT_FOUND;
    }
  }
  Save(context);
  return result;
}

}  // extern "C"
