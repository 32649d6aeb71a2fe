#include "n5update/Machine.h"

#ifdef __linux__
#include "n5update/LinuxMachine.h"
#endif

namespace n5::update {

std::unique_ptr<Machine> ThisMachine() {
#ifdef __linux__
  return std::make_unique<LinuxMachine>("/sys", UdevRuleFolders("/"));
#else
  // macOS has no udev, and what IOKit knows of the bridge's serial port is not asked.
  return std::make_unique<Machine>();
#endif
}

}  // namespace n5::update
