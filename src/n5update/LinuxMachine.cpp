/*
 * Answers Machine's questions from the Linux file system under the roots given. FindUdevRule looks
 * for the rule's file in each folder in order. SerialPorts lists tty entries in sysfs under the
 * bridge's interface folders, and OverUsbIp resolves the bus's controller link to find USB/IP's
 * virtual host controller. Every file-system call takes an error_code, so a missing or unreadable
 * path yields no rule, no ports or false rather than an exception.
 */
#include "n5update/LinuxMachine.h"

#include <algorithm>
#include <system_error>

namespace n5::update {

namespace fs = std::filesystem;
using cp210x::Byte;
using cp210x::usb::BridgeLocation;

namespace {

enum class RuleFile { None, Rule, Mask };

// udev skips what it cannot read, and a file that overrides with nothing masks the rule.
RuleFile Examine(const fs::path& file) {
  std::error_code ec;
  // symlink_status looks at the link itself, so a link to /dev/null is seen as a mask before its
  // target is followed.
  if (fs::is_symlink(fs::symlink_status(file, ec))) {
    const fs::path target = fs::read_symlink(file, ec);
    if (!ec && target == "/dev/null") return RuleFile::Mask;
  }
  // is_regular_file follows links, so a link to a real rule file counts as a rule, and a dangling
  // link or a directory counts as none.
  if (!fs::is_regular_file(file, ec)) return RuleFile::None;
  const auto size = fs::file_size(file, ec);
  // An empty regular file masks; if its size cannot be read, it counts as a rule.
  return !ec && size == 0 ? RuleFile::Mask : RuleFile::Rule;
}

// "ttyUSB0", "ttyACM12": a name the kernel gives a serial port, and nothing
// else, so that what is printed is a device's name.
bool IsPortName(std::string_view name) {
  if (!name.starts_with("tty")) return false;
  name.remove_prefix(3);
  // "ttyUSB0" gives letters "USB" (3) and number "0", so it is accepted. "ttyS" without digits,
  // "ttyUSB0x" with a non-digit, and names with more than eight letters or four digits are
  // refused.
  const auto isLetter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  const std::size_t letters =
      static_cast<std::size_t>(std::find_if_not(name.begin(), name.end(), isLetter) - name.begin());
  const std::string_view number = name.substr(letters);
  return letters >= 1 && letters <= 8 && !number.empty() && number.size() <= 4 &&
         number.find_first_not_of("0123456789") == std::string_view::npos;
}

void AddPorts(const fs::path& folder, std::vector<std::string>& ports) {
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    std::error_code kind;
    // Only folders with a port-shaped name count, and each is reported as its /dev path.
    if (IsPortName(name) && it->is_directory(kind)) ports.push_back("/dev/" + name);
  }
}

}  // namespace

std::vector<RuleFolder> UdevRuleFolders(const fs::path& root) {
  return {{root / "etc/udev/rules.d", true},
          {root / "run/udev/rules.d", true},
          {root / "usr/lib/udev/rules.d", true},
          {root / "lib/udev/rules.d", true},
          {root / "usr/local/lib/udev/rules.d", false}};
}

UdevRule LinuxMachine::FindUdevRule() const {
  UdevRule rule{RuleState::Missing, {}};
  // The first udev-read folder holding the file decides, whether as a rule or a mask. A hit in an
  // unread folder is only remembered (the first one), so a later udev-read folder still wins; with
  // no hit at all the result is Missing.
  for (const RuleFolder& folder : ruleFolders_) {
    const fs::path file = folder.path / kUdevRuleName;
    const RuleFile found = Examine(file);
    if (folder.readByUdev && found != RuleFile::None)
      return {found == RuleFile::Mask ? RuleState::Masked : RuleState::Installed, file};
    if (!folder.readByUdev && found == RuleFile::Rule && rule.path.empty()) rule = {RuleState::Unread, file};
  }
  return rule;
}

std::vector<std::string> LinuxMachine::SerialPorts(const BridgeLocation& location) const {
  // Without a port path there is no device folder under sysfs to look in.
  if (location.ports.empty()) return {};
  const std::string device = location.PortPath();
  std::vector<std::string> ports;
  std::error_code ec;
  for (fs::directory_iterator it(sysfs_ / "bus/usb/devices" / device, ec), end; !ec && it != end; it.increment(ec)) {
    // Its interfaces ("1-1.4:1.0"): a usb-serial port sits in one, a cdc-acm port in its tty folder.
    if (!it->path().filename().string().starts_with(device + ":")) continue;
    AddPorts(it->path(), ports);
    AddPorts(it->path() / "tty", ports);
  }
  // A port can be found both in an interface folder and in its tty folder, so duplicates are
  // removed after sorting.
  std::sort(ports.begin(), ports.end());
  ports.erase(std::unique(ports.begin(), ports.end()), ports.end());
  return ports;
}

bool LinuxMachine::OverUsbIp(Byte bus) const {
  std::error_code ec;
  // canonical resolves sysfs's "usbN" link (bus 3 gives "usb3") to the controller's real path. Any
  // component of that path beginning with vhci_hcd marks USB/IP.
  const fs::path controller = fs::canonical(sysfs_ / "bus/usb/devices" / ("usb" + std::to_string(bus)), ec);
  if (ec) return false;
  return std::any_of(controller.begin(), controller.end(),
                     [](const fs::path& part) { return part.string().starts_with("vhci_hcd"); });
}

}  // namespace n5::update
