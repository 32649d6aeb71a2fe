#pragma once
// n5-update end to end: the program itself, run as a user runs it, against
// emulated bridges that it reaches through the unchanged libusb transport.
#include "EmulatorState.h"
#include "FakeMachine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace n5::update {

inline constexpr char16_t kN5Text[] = u"Bathycorder N5 Multifunction Vavedement";

struct Result {
  int exitCode = -1;
  std::string out;
  std::string err;
};

inline cp210x::usb::emulated::EmulatedBridge Bridge(cp210x::Byte part, cp210x::Word pid,
                                                    std::u16string serial = u"F00D",
                                                    std::u16string product = u"Dive link") {
  return cp210x::usb::emulated::MakeBridge(part, pid, std::move(serial), std::move(product));
}

std::string ReadAll(const std::filesystem::path& path);

class Scenario : public ::testing::Test {
 protected:
  Scenario();
  ~Scenario() override;

  Result Run(std::vector<std::string> args);
  std::vector<std::filesystem::path> Backups() const;
  // Whether the emulated libusb announces arrivals and departures (it does unless told).
  void Hotplug(bool on);
  // The machine the program finds itself on: empty until a test lays it out.
  FakeMachine Machine() const { return FakeMachine(state_.Folder() / "machine"); }

  cp210x::usb::emulated::EmulatorState state_;
};

}  // namespace n5::update
