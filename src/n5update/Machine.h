#pragma once
// What the operating system says about a bridge and about the machine, beyond
// what libusb tells: whether n5-update's udev rule is installed, the serial
// port the kernel made of the bridge, and whether the bridge is reached over
// USB/IP. The program links the machine it runs on (ThisMachine.cpp); the
// tests link one of their own. The base class is a system that tells none of
// it, as macOS does here.
#include "cp210x/usb/UsbBridge.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace n5::update {

inline constexpr std::string_view kUdevRuleName = "70-n5-update.rules";

enum class RuleState {
  NoUdev,     // no udev on this system: no rule to advise
  Installed,  // in a folder udev reads rules from
  Masked,     // the first of udev's folders that names it holds an empty file or a link to /dev/null
  Unread,     // only in a folder udev does not read (where a plain 'cmake --install' puts it)
  Missing,
};

struct UdevRule {
  RuleState state = RuleState::NoUdev;
  std::filesystem::path path;  // the file found: Installed, Masked, Unread
};

class Machine {
 public:
  virtual ~Machine() = default;

  virtual UdevRule FindUdevRule() const { return {}; }
  // "/dev/ttyUSB0": the serial ports the kernel made of the bridge at this
  // location; none where it made none or the system does not tell.
  virtual std::vector<std::string> SerialPorts(const cp210x::usb::BridgeLocation& /*location*/) const { return {}; }
  // Whether the bus is USB/IP's virtual host controller (vhci_hcd), as in WSL 2 with usbipd-win.
  virtual bool OverUsbIp(cp210x::Byte /*bus*/) const { return false; }
};

// The machine this program runs on, from the library the program links.
std::unique_ptr<Machine> ThisMachine();

}  // namespace n5::update
