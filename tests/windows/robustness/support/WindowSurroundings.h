#pragma once
// What the window's robustness tests work against: a scratch folder with the
// units' temporary folder in it, simulated bridges and the device registry.
#include <gtest/gtest.h>

#include <string>

#include "Bridges.h"
#include "DeviceRegistry.h"
#include "win/Files.h"

namespace n5::test {

class WindowSurroundings : public ::testing::Test {
 protected:
  explicit WindowSurroundings(const wchar_t* scratchName) : scratch{scratchName} { win::ForceDirectories(temp); }

  ScratchFolder scratch;
  std::wstring temp = scratch.Path() + L"temp\\";
  SimulatedBridges bridges{scratch.Path() + L"bridges.txt"};
  DeviceRegistry registry;
};

}  // namespace n5::test
