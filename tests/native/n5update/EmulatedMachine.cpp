// The machine of n5-update-emulated: the program's own Linux code, rooted in
// the folder of the emulated bridges' state file, where a test lays out a
// small sysfs and udev's rule folders under "machine". An empty folder is a
// machine without the rule, serial ports or USB/IP.
#include "EmulatedBridge.h"
#include "n5update/LinuxMachine.h"

#include <cstdlib>
#include <string>

namespace n5::update {

std::unique_ptr<Machine> ThisMachine() {
  const char* state = std::getenv(std::string(cp210x::usb::emulated::kStateVariable).c_str());
  if (state == nullptr || state[0] != '/') return std::make_unique<Machine>();
  const std::filesystem::path root = std::filesystem::path(state).parent_path() / "machine";
  return std::make_unique<LinuxMachine>(root / "sys", UdevRuleFolders(root));
}

}  // namespace n5::update
