/*
 * Tests VavedeIdentification working over SiCP210x against simulated bridges. It checks the result
 * of IdentifyVavedement and the PID kept afterwards, how device-path errors end an identification,
 * and when the carried library copy in the temp folder is written, reused or replaced. It also
 * checks which copies DeleteCP210xLibrary removes. Two standalone tests cover a missing temp
 * folder and a foreign copy that cannot be replaced.
 */
#include "vavede/Identification.h"

#include <gtest/gtest.h>

#include "Bridges.h"
#include "core/Errors.h"
#include "win/Files.h"
#include "win/Handles.h"
#include "win/Resources.h"

namespace n5 {
namespace {

using test::Bridge;
using test::MakeBridge;

class IdentificationTest : public ::testing::Test {
 protected:
  // The identification gets a callback that returns temp_ rather than the string itself. The temp
  // folder is created in the body, once every member exists.
  IdentificationTest()
      : scratch_(L"n5-identify"),
        bridges_(scratch_.Path() + L"bridges.ini"),
        temp_(scratch_.Path() + L"temp\\"),
        library_(exitSteps_, nullptr),
        identification_(library_, [this] { return temp_; }) {
    win::ForceDirectories(temp_);
  }

  // Members are built in declaration order: library_ needs exitSteps_ built before it. They are
  // destroyed in reverse, so scratch_ goes last, after the library and the bridges file have
  // cleaned up inside it.
  test::ScratchFolder scratch_;
  test::SimulatedBridges bridges_;
  std::wstring temp_;
  ExitSteps exitSteps_;
  SiCP210x library_;
  VavedeIdentification identification_;
};

// CurrentPID after a failure holds whatever was read before the failure. In "second path
// unreadable" the first bridge's 0xEA60 replaces the 0xEA61 from the previous case. When the
// device count fails, CurrentPID is 0.
TEST_F(IdentificationTest, ReadsTheProductIdOfEveryBridge) {
  struct Case {
    const char* name;
    std::vector<Bridge> bridges;
    bool result;
    std::uint16_t pid;
  } cases[] = {
      {"none", {}, false, 0},
      {"one", {Bridge{}}, true, 0xEA60},
      {"upper-case path", {MakeBridge(0xEA62, "0123", "", R"(\\?\USB#VID_10C4&PID_EA62#0123)")}, true, 0xEA62},
      {"mixed-case path", {MakeBridge(0xEA60, "0123", "", R"(\\?\usb#Vid_10c4&Pid_Ea60#0123)")}, true, 0xEA60},
      {"two: the last one counts", {Bridge{}, MakeBridge(0xEA61, "2")}, true, 0xEA61},
      {"second path unreadable", {Bridge{}, MakeBridge(0xEA61, "0123", "CP210x_GetProductString")}, false, 0xEA60},
      {"count fails", {MakeBridge(0xEA60, "0123", "CP210x_GetNumDevices")}, false, 0},
  };
  // All cases share one fixture and run in order, so each case starts from the PID left by the one
  // before.
  for (const auto& c : cases) {
    bridges_.Set(c.bridges);
    EXPECT_EQ(identification_.IdentifyVavedement(), c.result) << c.name;
    EXPECT_EQ(identification_.CurrentPID(), c.pid) << c.name;
  }
}

// A second path with no PID_ part returns false and keeps the 0xEA60 read from the first bridge.
// Non-hex digits after PID_ throw EConvertError instead, while the PID read from the first bridge,
// 0xEA62, stays.
TEST_F(IdentificationTest, ABadPathEndsTheIdentificationKeepingTheIdBeforeIt) {
  bridges_.Set({Bridge{}, MakeBridge(0xEA60, "0123", "", R"(\\?\usb#vid_10c4#0001)")});
  EXPECT_FALSE(identification_.IdentifyVavedement());
  EXPECT_EQ(identification_.CurrentPID(), 0xEA60);

  bridges_.Set({MakeBridge(0xEA62, "0123"), MakeBridge(0xEA60, "0123", "", R"(\\?\usb#vid_10c4&pid_ea6z#0001)")});
  try {
    identification_.IdentifyVavedement();
    FAIL() << "a path with non-hexadecimal characters after PID_ was accepted";
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), L"'$EA6Z' is not a valid integer value");
  }
  EXPECT_EQ(identification_.CurrentPID(), 0xEA62);
}

// The first identification writes the carried library into temp_ and records it as the library
// file. After WriteCP210xLibrary writes to a driver folder, the recorded file moves there.
// DeleteCP210xLibrary then removes both copies written in this run.
TEST_F(IdentificationTest, WritesTheTemporaryCopyOnlyWhenNoGoodOneIsThere) {
  const std::wstring copy = temp_ + kCP210xLibraryName;
  bridges_.Set({Bridge{}});
  ASSERT_TRUE(identification_.IdentifyVavedement());
  EXPECT_EQ(library_.CP210xLibraryFile(), copy);
  // The next tick touches no file: the copy may even vanish meanwhile.
  EXPECT_TRUE(identification_.IdentifyVavedement());

  // An update writes a second copy into the driver folder; both copies written
  // in this run go at exit.
  const std::wstring driverFolder = scratch_.Path() + L"N5_USB_Driver\\";
  library_.WriteCP210xLibrary(driverFolder);
  EXPECT_EQ(library_.CP210xLibraryFile(), driverFolder + kCP210xLibraryName);
  library_.DeleteCP210xLibrary();
  EXPECT_FALSE(win::FileExists(driverFolder + kCP210xLibraryName));
  EXPECT_FALSE(win::FileExists(copy));
}

// A copy whose bytes equal the carried resource is loaded as it is. It was not written in this
// run, so no file is recorded and deleting leaves it in place.
TEST_F(IdentificationTest, AGoodCopyFromAnEarlierRunIsLoadedAndKept) {
  const std::wstring copy = temp_ + kCP210xLibraryName;
  win::WriteWholeFile(copy, win::CarriedResource(nullptr, kCP210xLibraryResource));
  bridges_.Set({Bridge{}});
  ASSERT_TRUE(identification_.IdentifyVavedement());
  EXPECT_TRUE(library_.CP210xLibraryFile().empty());
  library_.DeleteCP210xLibrary();
  EXPECT_TRUE(win::FileExists(copy));
}

// A copy with different bytes is overwritten with the carried resource before loading. It then
// counts as written in this run and goes at exit.
TEST_F(IdentificationTest, AForeignCopyIsReplacedBeforeLoadingOrNotLoadedAtAll) {
  const std::wstring copy = temp_ + kCP210xLibraryName;
  const char foreign[] = "MZ planted";
  // sizeof includes the terminating NUL, so the planted file is 11 bytes.
  const std::span<const std::byte> foreignBytes{reinterpret_cast<const std::byte*>(foreign), sizeof foreign};
  win::WriteWholeFile(copy, foreignBytes);
  bridges_.Set({Bridge{}});
  ASSERT_TRUE(identification_.IdentifyVavedement());
  EXPECT_TRUE(win::FileHasContent(copy, win::CarriedResource(nullptr, kCP210xLibraryResource)));
  EXPECT_EQ(library_.CP210xLibraryFile(), copy);
  library_.DeleteCP210xLibrary();
  EXPECT_FALSE(win::FileExists(copy));
}

// An empty temp folder from the callback throws ENoTempFolder before anything is loaded or
// recorded, and the PID stays 0.
TEST(IdentificationWithoutTemp, RefusesToLoadAnythingAndSaysWhy) {
  ExitSteps exitSteps;
  SiCP210x library(exitSteps, nullptr);
  VavedeIdentification identification(library, [] { return std::wstring(); });
  EXPECT_THROW(identification.IdentifyVavedement(), ENoTempFolder);
  EXPECT_EQ(identification.CurrentPID(), 0);
  EXPECT_FALSE(library.CP210xLibraryLoaded());
  EXPECT_TRUE(library.CP210xLibraryFile().empty());
}

// The open handle shares read access only, so rewriting the foreign copy fails with EFileCreate.
// The library must then stay unloaded rather than load the foreign bytes.
TEST(IdentificationLockedCopy, AForeignCopyThatCannotBeReplacedIsNotLoaded) {
  test::ScratchFolder scratch(L"n5-identify-locked");
  const std::wstring copy = scratch.Path() + kCP210xLibraryName;
  const char foreign[] = "MZ planted";
  win::WriteWholeFile(copy, {reinterpret_cast<const std::byte*>(foreign), sizeof foreign});
  win::UniqueFile held(::CreateFileW(copy.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  ExitSteps exitSteps;
  SiCP210x library(exitSteps, nullptr);
  VavedeIdentification identification(library, [&] { return scratch.Path(); });
  EXPECT_THROW(identification.IdentifyVavedement(), EFileCreate);
  EXPECT_FALSE(library.CP210xLibraryLoaded());
}

}  // namespace
}  // namespace n5
