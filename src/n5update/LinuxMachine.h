#pragma once
// The machine as Linux tells it: udev's rule folders and sysfs. Both roots are
// given, so that a test can hold the code against a small tree of its own.
#include "n5update/Machine.h"

#include <filesystem>
#include <vector>

namespace n5::update {

struct RuleFolder {
  std::filesystem::path path;
  bool readByUdev = true;
};

// Under root ("/" for the machine itself): the folders udev reads rules from,
// first the one whose files override the others', then the one a plain
// 'cmake --install' fills and udev never reads.
std::vector<RuleFolder> UdevRuleFolders(const std::filesystem::path& root);

class LinuxMachine : public Machine {
 public:
  LinuxMachine(std::filesystem::path sysfs, std::vector<RuleFolder> ruleFolders)
      : sysfs_(std::move(sysfs)), ruleFolders_(std::move(ruleFolders)) {}

  UdevRule FindUdevRule() const override;
  std::vector<std::string> SerialPorts(const cp210x::usb::BridgeLocation& location) const override;
  bool OverUsbIp(cp210x::Byte bus) const override;

 private:
  std::filesystem::path sysfs_;
  std::vector<RuleFolder> ruleFolders_;
};

}  // namespace n5::update
