/*
 * Lays out a small sysfs under a root folder for LinuxMachine to read, along with udev rule files.
 * Buses sit under devices/platform/<controller>/usb<n>. Devices and their first interface folder
 * sit inside their bus's folder, and both buses and devices are linked from sys/bus/usb/devices by
 * relative links. buses_ remembers each bus's folder, so AddBus must come before the first
 * AddDevice on that bus for the bus to get a chosen controller, because AddDevice otherwise makes
 * the bus under dummy_hcd.0. AddPort likewise creates a missing device through its link.
 */
#include "FakeMachine.h"

#include "n5update/Machine.h"

#include <gtest/gtest.h>

#include <fstream>

namespace n5::update {

namespace fs = std::filesystem;

namespace {

// A relative link, as sysfs has them, so that the tree can be read from anywhere.
void Link(const fs::path& link, const fs::path& target) {
  fs::create_directories(link.parent_path());
  // The target is made relative to the link's own folder, e.g.
  // "../../../devices/platform/dummy_hcd.0/usb1/1-1", so the tree reads the same wherever the root
  // lies.
  fs::create_directory_symlink(fs::relative(target, link.parent_path()), link);
}

}  // namespace

void FakeMachine::AddBus(int bus, std::string_view controller) {
  // Kept relative to sys, so buses_ holds paths without the root.
  const fs::path folder = fs::path("devices/platform") / controller / ("usb" + std::to_string(bus));
  fs::create_directories(Sysfs() / folder);
  Link(Sysfs() / "bus/usb/devices" / ("usb" + std::to_string(bus)), Sysfs() / folder);
  buses_[bus] = folder;
}

fs::path FakeMachine::AddDevice(std::string_view device) {
  // The bus is the number before the first '-': "2-1.4" gives bus 2.
  const int bus = std::stoi(std::string(device.substr(0, device.find('-'))));
  if (buses_.find(bus) == buses_.end()) AddBus(bus, "dummy_hcd.0");
  // Every device, even "1-1.4", goes directly into its bus folder, beside "1-1" rather than inside
  // it.
  const fs::path folder = Sysfs() / buses_[bus] / device;
  const fs::path interface = folder / (std::string(device) + ":1.0");
  fs::create_directories(interface);
  fs::create_directories(folder / "power");
  Link(Sysfs() / "bus/usb/devices" / device, folder);
  return interface;
}

void FakeMachine::AddPort(std::string_view device, std::string_view entry, bool folder) {
  // Looked up through the device's link, so a device made earlier by AddDevice is reused.
  const fs::path interface = Sysfs() / "bus/usb/devices" / device / (std::string(device) + ":1.0");
  if (!fs::exists(interface)) AddDevice(device);
  const fs::path path = interface / entry;
  // For a file, only the parent folders are created, then a short file is written: "tty/ttyACM0"
  // gives a tty folder holding a file.
  fs::create_directories(folder ? path : path.parent_path());
  if (!folder) std::ofstream(path) << "odd\n";
}

void FakeMachine::AddRule(std::string_view folder, Rule rule) {
  const fs::path path = root_ / folder / kUdevRuleName;
  fs::create_directories(path.parent_path());
  switch (rule) {
    case Rule::Text:
      std::ofstream(path) << "SUBSYSTEM==\"usb\", ATTR{idVendor}==\"10c4\", TAG+=\"uaccess\"\n";
      break;
    case Rule::Empty:
      std::ofstream{path};
      // Constructing the stream creates or truncates the file, leaving it empty.
      break;
    case Rule::DevNull:
      // An absolute link to /dev/null, outside the root, as udev masks a rule.
      fs::create_symlink("/dev/null", path);
      break;
  }
  // symlink_status checks the entry itself, so the link to /dev/null counts even though its target
  // lies outside the tree.
  ASSERT_TRUE(fs::exists(fs::symlink_status(path))) << path;
}

}  // namespace n5::update
