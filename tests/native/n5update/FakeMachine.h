#pragma once
// A machine laid out in a folder as LinuxMachine reads it: sysfs with the USB
// devices under their host controllers, linked from bus/usb/devices as the
// kernel links them, and udev's rule folders.
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace n5::update {

class FakeMachine {
 public:
  explicit FakeMachine(std::filesystem::path root) : root_(std::move(root)) {}

  const std::filesystem::path& Root() const { return root_; }
  std::filesystem::path Sysfs() const { return root_ / "sys"; }

  // Bus n under a host controller, e.g. "vhci_hcd.0" as USB/IP's.
  void AddBus(int bus, std::string_view controller);
  // The device ("1-1", "1-1.4", on a dummy_hcd bus unless one was added) and
  // its first interface ("1-1:1.0"); returns the interface's folder.
  std::filesystem::path AddDevice(std::string_view device);
  // A folder, or a file where folder is false, in the device's first
  // interface: "ttyUSB0", "tty/ttyACM0".
  void AddPort(std::string_view device, std::string_view entry, bool folder = true);
  // n5-update's rule in a folder below the root ("usr/lib/udev/rules.d"):
  // the rule itself, an empty file, or a link to /dev/null.
  enum class Rule { Text, Empty, DevNull };
  void AddRule(std::string_view folder, Rule rule = Rule::Text);

 private:
  std::filesystem::path root_;
  std::map<int, std::filesystem::path> buses_;  // the bus's folder below sys/devices
};

}  // namespace n5::update
