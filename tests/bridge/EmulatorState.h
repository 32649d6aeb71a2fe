#pragma once
// A test's own folder with the emulated bridges' state file, named to the
// emulated libusb through the environment for as long as the object lives.
#include "EmulatedBridge.h"
#include "cp210x/usb/UsbBridge.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace n5::cp210x::usb::emulated {

class EmulatorState {
 public:
  EmulatorState() {
    std::string pattern = (std::filesystem::temp_directory_path() / "n5-usb-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "cannot make a temporary folder";
    folder_ = pattern;
    setenv(std::string(kStateVariable).c_str(), StatePath().c_str(), 1);
    Write({});
  }
  ~EmulatorState() {
    unsetenv(std::string(kStateVariable).c_str());
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  EmulatorState(const EmulatorState&) = delete;
  EmulatorState& operator=(const EmulatorState&) = delete;

  const std::filesystem::path& Folder() const { return folder_; }
  std::string StatePath() const { return (folder_ / "bridges.state").string(); }

  // A libusb context over the bridges written so far.
  std::unique_ptr<UsbContext> Context() const {
    std::string error;
    auto context = UsbContext::Create(error);
    EXPECT_NE(context, nullptr) << error;
    return context;
  }

  void Write(const std::vector<EmulatedBridge>& bridges) const { ASSERT_TRUE(SaveState(StatePath(), bridges)); }
  std::vector<EmulatedBridge> Read() const {
    std::string error;
    auto bridges = LoadState(StatePath(), error);
    EXPECT_TRUE(bridges) << error;
    return bridges.value_or(std::vector<EmulatedBridge>{});
  }

 private:
  std::filesystem::path folder_;
};

}  // namespace n5::cp210x::usb::emulated
