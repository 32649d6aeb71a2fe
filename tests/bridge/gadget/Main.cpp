// n5-bridge-gadget: the emulated CP210x of the system tests on a real USB bus.
// The bridge model (EmulatedBridge, BridgeRequests) answers the vendor
// requests; the kernel's gadget framework presents it to the kernel's own USB
// host side (dummy_hcd, or USB/IP's vudc), where the kernel's cp210x driver,
// udev and libusb meet it as they would meet a chip.
//
//   n5-bridge-gadget --state FILE --udc UDC --name NAME [--log FILE]
//
// FILE holds one [bridge] section; it is written back after every change the
// bridge makes to itself. The log gets one line per event and request, with
// the monotonic clock's time. Signals: USR1 pulls the bridge out, USR2 plugs
// it in again (it comes up with what its memory holds), HUP logs what its
// memory holds, TERM ends (logging it too).
#include "BridgeRequests.h"
#include "ConfigfsGadget.h"
#include "EmulatedBridge.h"
#include "FunctionFs.h"

#include "cp210x/DeviceText.h"
#include "cp210x/TextCodecs.h"

#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <exception>
#include <fstream>
#include <iostream>
#include <optional>
#include <string_view>

namespace n5::cp210x::usb::gadget {
namespace {

using emulated::EmulatedBridge;

struct Options {
  std::string state;
  std::string udc;
  std::string name;
  std::string log;
};

std::optional<Options> ParseOptions(int argc, char** argv) {
  Options options;
  const std::pair<std::string_view, std::string*> keys[] = {
      {"--state", &options.state}, {"--udc", &options.udc}, {"--name", &options.name}, {"--log", &options.log}};
  if (argc % 2 == 0) return std::nullopt;
  for (int i = 1; i + 1 < argc; i += 2) {
    const auto key = std::find_if(std::begin(keys), std::end(keys), [&](const auto& k) { return k.first == argv[i]; });
    if (key == std::end(keys)) return std::nullopt;
    *key->second = argv[i + 1];
  }
  if (options.state.empty() || options.udc.empty() || options.name.empty()) return std::nullopt;
  return options;
}

std::string Quoted(std::u16string_view text) { return "\"" + Utf8FromText(text) + "\""; }

std::string Text(const EmulatedBridge& bridge, Byte index) {
  unsigned char data[kMaxStringDescriptorSize] = {};
  const int count = emulated::StringRequest(bridge, static_cast<Word>(0x0300 | index), data, sizeof data);
  if (count < 2) return {};
  return Utf8FromText(
      TextOfStringDescriptor(std::span<const Byte>(data, static_cast<std::size_t>(count))).value_or(u""));
}

DeviceIdentity IdentityOf(const EmulatedBridge& bridge) {
  return {bridge.DeviceDescriptor(), Text(bridge, 1), Text(bridge, 2), Text(bridge, 3)};
}

class Gadget {
 public:
  Gadget(const Options& options, EmulatedBridge bridge)
      : options_(options),
        bridge_(std::move(bridge)),
        log_(options.log, std::ios::app),
        configfs_(options.name, options.udc),
        ffs_(configfs_.FunctionInstance(), "/dev/ffs-" + options.name) {
    configfs_.SetIdentity(IdentityOf(bridge_));
    configfs_.Bind();
    Log("bound to " + options.udc);
  }

  // Until TERM or INT.
  void Run(int signals);
  // For the judge: the identity the memory holds now, and whether anything else in it changed.
  void LogMemory();

 private:
  void Log(const std::string& line) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%ld.%06ld ", static_cast<long>(now.tv_sec), now.tv_nsec / 1000);
    log_ << stamp << line << std::endl;
  }
  void Save() { emulated::SaveState(options_.state, {bridge_}); }
  void HandleEvent(const usb_functionfs_event& event);
  void HandleSetup(const usb_ctrlrequest& request);
  // After a request or a reset: a bridge that has left the bus leaves it here too.
  void FollowPresence();
  void PullOut(const char* why);
  void PlugIn();

  const Options& options_;
  EmulatedBridge bridge_;
  const std::vector<Byte> initialMemory_ = bridge_.memory;
  std::ofstream log_;
  ConfigfsGadget configfs_;
  FunctionFs ffs_;
  bool configured_ = false;
  bool connected_ = true;
};

void Gadget::HandleSetup(const usb_ctrlrequest& r) {
  const Word value = le16toh(r.wValue);
  const Word index = le16toh(r.wIndex);
  const std::uint16_t length = le16toh(r.wLength);
  const bool in = (r.bRequestType & USB_DIR_IN) != 0;
  const unsigned type = r.bRequestType & USB_TYPE_MASK;
  const unsigned recipient = r.bRequestType & USB_RECIP_MASK;
  std::vector<std::uint8_t> data(length);
  std::string result;
  if (type == USB_TYPE_VENDOR && recipient == USB_RECIP_DEVICE && r.bRequest == kConfigRequest) {
    if (in) {
      bool changed = false;
      const int count = emulated::VendorRead(bridge_, value, data.data(), length, changed);
      if (changed) Save();
      if (count < 0) {
        ffs_.Stall(r);
        result = "stall";
      } else {
        ffs_.Answer(std::span<const std::uint8_t>(data).first(static_cast<std::size_t>(count)));
        result = std::to_string(count);
      }
    } else if (emulated::WriteRefusal(bridge_, value, length) != 0) {
      ++bridge_.writes;  // the model counts every write it is sent
      ffs_.Stall(r);
      result = "stall";
    } else {
      const bool received = ffs_.Receive(data);
      const int count = emulated::VendorWrite(bridge_, value, index, data.data(), length);
      result = !received ? "lost" : count < 0 ? "dropped" : std::to_string(count);
    }
    Save();
  } else if (type == USB_TYPE_VENDOR && recipient == USB_RECIP_INTERFACE) {
    // The UART's own requests (the kernel's cp210x driver sends them): not
    // modelled, so they are taken, and answered with zeros.
    if (in)
      ffs_.Answer(data);
    else
      ffs_.Receive(data);
    result = "uart";
  } else {
    ffs_.Stall(r);
    result = "stall";
  }
  char line[96];
  std::snprintf(line, sizeof line, "setup %02x %02x %04x %04x %u -> ", r.bRequestType, r.bRequest, value, index,
                length);
  Log(line + result);
  FollowPresence();
}

void Gadget::HandleEvent(const usb_functionfs_event& event) {
  switch (event.type) {
    case FUNCTIONFS_SETUP:
      return HandleSetup(event.u.setup);
    case FUNCTIONFS_ENABLE:
      configured_ = true;
      return Log("configured");
    case FUNCTIONFS_DISABLE: {
      // A SET_CONFIGURATION deconfigures too (USB/IP's vhci_hcd sends one
      // after a reset it keeps to itself); a bus reset leaves the device unconfigured.
      const std::string state = configfs_.UdcState();
      Log("deconfigured (" + state + ")");
      if (configured_ && connected_ && state != "configured") {
        const bool changed = emulated::PortReset(bridge_);
        Log(std::string("reset: ") + (changed ? "new descriptors" : "descriptors unchanged"));
        configfs_.SetIdentity(IdentityOf(bridge_));
        Save();
        FollowPresence();
      }
      configured_ = false;
      return;
    }
    case FUNCTIONFS_SUSPEND:
      return Log("suspended");
    case FUNCTIONFS_RESUME:
      return Log("resumed");
    default:
      return;
  }
}

void Gadget::FollowPresence() {
  if (!bridge_.present && connected_) PullOut("left the bus");
}

void Gadget::PullOut(const char* why) {
  connected_ = false;
  emulated::Unplug(bridge_);
  Save();
  Log(std::string("unplugged: ") + why);
  configfs_.Connect(false);
}

void Gadget::PlugIn() {
  emulated::PlugIn(bridge_);
  configfs_.SetIdentity(IdentityOf(bridge_));
  Save();
  Log("plugged in");
  connected_ = true;
  configfs_.Connect(true);
}

void Gadget::LogMemory() {
  if (const auto held = emulated::IdentityInMemory(bridge_))
    Log("memory holds " + FormatHexLower(held->vid, 4) + ":" + FormatHexLower(held->pid, 4) + " serial " +
        Quoted(held->serialNumber) + " product " + Quoted(held->product) + " factory-serial " +
        (held->factorySerial ? "yes" : "no"));
  std::string changed;
  for (std::size_t offset : emulated::ChangedOutsideIdentity(bridge_, initialMemory_, bridge_.memory))
    changed += " " + FormatHexLower(static_cast<std::uint32_t>(offset), 4);
  Log("memory changed outside the identity:" + (changed.empty() ? std::string(" none") : changed));
}

void Gadget::Run(int signals) {
  pollfd fds[2] = {{ffs_.Ep0(), POLLIN, 0}, {signals, POLLIN, 0}};
  for (;;) {
    if (::poll(fds, 2, -1) < 0) continue;
    if ((fds[1].revents & POLLIN) != 0) {
      signalfd_siginfo info{};
      if (::read(signals, &info, sizeof info) == sizeof info) {
        if (info.ssi_signo == SIGUSR1 && connected_) PullOut("by the user");
        if (info.ssi_signo == SIGUSR2 && !connected_) PlugIn();
        if (info.ssi_signo == SIGHUP) LogMemory();
        if (info.ssi_signo == SIGTERM || info.ssi_signo == SIGINT) return LogMemory();
      }
    }
    if ((fds[0].revents & POLLIN) != 0)
      for (const usb_functionfs_event& event : ffs_.Events()) HandleEvent(event);
  }
}

}  // namespace
}  // namespace n5::cp210x::usb::gadget

int main(int argc, char** argv) {
  using namespace n5::cp210x::usb;
  const auto options = gadget::ParseOptions(argc, argv);
  if (!options) {
    std::cerr << "usage: n5-bridge-gadget --state FILE --udc UDC --name NAME [--log FILE]\n";
    return 2;
  }
  std::string error;
  auto bridges = emulated::LoadState(options->state, error);
  if (!bridges || bridges->size() != 1) {
    std::cerr << "n5-bridge-gadget: " << options->state << ": " << (bridges ? "expected one [bridge] section" : error)
              << "\n";
    return 2;
  }
  sigset_t set;
  sigemptyset(&set);
  for (int signal : {SIGUSR1, SIGUSR2, SIGHUP, SIGTERM, SIGINT}) sigaddset(&set, signal);
  sigprocmask(SIG_BLOCK, &set, nullptr);
  const int signals = signalfd(-1, &set, SFD_CLOEXEC);
  try {
    gadget::Gadget gadget(*options, std::move(bridges->front()));
    std::cout << "ready" << std::endl;
    gadget.Run(signals);
  } catch (const std::exception& e) {
    std::cerr << "n5-bridge-gadget: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
