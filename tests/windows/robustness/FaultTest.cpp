// Faults injected into the whole window: the attachment changing between the
// identification and the re-programming of one click, and a temporary folder
// where the library cannot be written. Each ends in a safe refusal or one
// clear error, and the window keeps working afterwards.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Bridges.h"
#include "DeviceRegistry.h"
#include "ImportHook.h"
#include "MainWindowHarness.h"
#include "WindowSurroundings.h"
#include "core/Errors.h"
#include "core/Text.h"
#include "win/Files.h"
#include "win/WindowsVersion.h"

#include <algorithm>

namespace n5::test {
namespace {

// Runs an action once, at the moment the program opens a file whose name ends
// as given: the click's write of the library copy sits between its
// identification and its re-programming.
class OnFileOpen {
 public:
  OnFileOpen(std::wstring nameEnd, std::function<void()> action)
      : hook_(::GetModuleHandleW(nullptr), "kernel32.dll", "CreateFileW", reinterpret_cast<void*>(&Opened)) {
    original = reinterpret_cast<decltype(&::CreateFileW)>(hook_.Original());
    pendingEnd = std::move(nameEnd);
    pendingAction = std::move(action);
  }
  ~OnFileOpen() { pendingAction = nullptr; }
  bool Installed() const { return hook_.Installed(); }
  static bool Ran() { return ran; }

 private:
  static HANDLE WINAPI Opened(LPCWSTR a, DWORD b, DWORD c, LPSECURITY_ATTRIBUTES d, DWORD e, DWORD f, HANDLE g) {
    if (pendingAction && a != nullptr && EndsWith(UpperAscii(std::wstring_view(a)), UpperAscii(pendingEnd))) {
      // Taken first: the action opens files of its own.
      const auto action = std::move(pendingAction);
      pendingAction = nullptr;
      action();
      ran = true;
    }
    return original(a, b, c, d, e, f, g);
  }

  static inline decltype(&::CreateFileW) original = nullptr;
  static inline std::wstring pendingEnd;
  static inline std::function<void()> pendingAction;
  static inline bool ran = false;
  ImportHook hook_;
};

class FaultTest : public WindowSurroundings {
 protected:
  FaultTest() : WindowSurroundings(L"n5-faults") {}
};

struct ChangeDuringClick {
  const char* name;
  std::vector<Bridge> during;  // the bridges once the click has identified 0xEA60
  std::uint16_t pidAfterTick;
};

class BridgeChangesDuringClick : public FaultTest, public ::testing::WithParamInterface<ChangeDuringClick> {};

TEST_P(BridgeChangesDuringClick, NothingIsWrittenAndTheNextTickShowsTheNewState) {
  bridges.Set({MakeBridge(0xEA60)});
  MainWindowHarness harness(temp);
  harness.Tick();
  ASSERT_TRUE(harness.Window().Button1->Enabled());
  {
    OnFileOpen inject(kCP210xLibraryName, [&] { bridges.Set(GetParam().during); });
    ASSERT_TRUE(inject.Installed());
    harness.Window().Button1Click(*harness.Window().Button1);
    ASSERT_TRUE(OnFileOpen::Ran());
  }
  for (const BridgeState& state : bridges.Read()) {
    EXPECT_NE(state.pid, 0xEA61);
    EXPECT_FALSE(state.pendingPid.has_value());
    EXPECT_FALSE(state.pendingSerial.has_value());
  }
  EXPECT_THAT(harness.Messages, ::testing::IsEmpty());

  harness.Tick();
  EXPECT_EQ(harness.Usb().Identification().CurrentPID(), GetParam().pidAfterTick);
  EXPECT_EQ(harness.Window().LabelPlugin->Visible(), GetParam().pidAfterTick == 0);

  // Back to the one bridge: the update goes through as it would have.
  bridges.Set({MakeBridge(0xEA60)});
  harness.Tick();
  harness.Window().Button1Click(*harness.Window().Button1);
  const auto after = bridges.Read();
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(after[0].pid, 0xEA61);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, BridgeChangesDuringClick,
    ::testing::Values(ChangeDuringClick{"Unplugged", {}, 0},
                      ChangeDuringClick{"SecondBridgeJoins", {MakeBridge(0xEA60), MakeBridge(0xEA62, "0456")}, 0xEA62},
                      ChangeDuringClick{"ReplacedByAForeignBridge", {MakeBridge(0x8A2A, "0456")}, 0x8A2A}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(FaultTest, ALibraryCopyThatCannotBeWrittenIsReportedOnceAndTheTickRecovers) {
  // A folder where the library copy would go: the copy can neither be loaded nor written.
  const std::wstring blocker = temp + kCP210xLibraryName;
  ASSERT_TRUE(::CreateDirectoryW(blocker.c_str(), nullptr));
  bridges.Set({MakeBridge(0xEA60)});
  MainWindowHarness harness(temp);

  try {
    harness.Tick();
    ADD_FAILURE() << "the first failing tick reports its error";
  } catch (const Exception& error) {
    EXPECT_THAT(Utf8FromWide(error.Message()), ::testing::HasSubstr("CP210xManufacturing.dll"));
  }
  // The same cause again is not reported again, and nothing is loaded meanwhile.
  EXPECT_NO_THROW(harness.Tick());
  EXPECT_NO_THROW(harness.Tick());
  EXPECT_FALSE(harness.Library().CP210xLibraryLoaded());
  EXPECT_EQ(harness.Usb().Identification().CurrentPID(), 0);

  ASSERT_TRUE(::RemoveDirectoryW(blocker.c_str()));
  harness.Tick();
  EXPECT_TRUE(harness.Library().CP210xLibraryLoaded());
  EXPECT_EQ(harness.Usb().Identification().CurrentPID(), 0xEA60);
  EXPECT_TRUE(harness.Window().Button1->Enabled());
}

struct PathLength {
  const char* name;
  std::size_t libraryPathLength;
  bool usable;
};

class LibraryPathLength : public FaultTest, public ::testing::WithParamInterface<PathLength> {};

TEST_P(LibraryPathLength, AtTheLimitWorksAndJustOverIsRefusedWithoutWritingAnything) {
  // A temporary folder so deep that the library copy's path has exactly the length asked for.
  std::wstring folder = temp;
  const std::size_t folderLength = GetParam().libraryPathLength - std::wstring(kCP210xLibraryName).size();
  ASSERT_LT(folder.size() + 2, folderLength);
  while (folder.size() < folderLength) {
    const std::size_t room = folderLength - folder.size() - 1;
    folder += std::wstring(std::min<std::size_t>(room, 100), L'd') + L"\\";
  }
  ASSERT_EQ(folder.size(), folderLength);
  ASSERT_TRUE(win::ForceDirectories(folder));
  bridges.Set({MakeBridge(0xEA60)});
  MainWindowHarness harness(folder);

  if (GetParam().usable) {
    harness.Tick();
    EXPECT_EQ(harness.Usb().Identification().CurrentPID(), 0xEA60);
    EXPECT_TRUE(win::FileExists(folder + kCP210xLibraryName));
    return;
  }
  EXPECT_THROW(harness.Tick(), Exception);
  EXPECT_NO_THROW(harness.Tick());
  EXPECT_FALSE(harness.Library().CP210xLibraryLoaded());
  EXPECT_EQ(harness.Usb().Identification().CurrentPID(), 0);
  WIN32_FIND_DATAW entry;
  const HANDLE find = ::FindFirstFileW((folder + L"*.dll").c_str(), &entry);
  EXPECT_EQ(find, INVALID_HANDLE_VALUE) << "no copy cut to fit";
  if (find != INVALID_HANDLE_VALUE) ::FindClose(find);
}

INSTANTIATE_TEST_SUITE_P(Faults, LibraryPathLength,
                         ::testing::Values(PathLength{"AtTheLimit", 260, true}, PathLength{"JustOver", 261, false}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(FaultTest, ATemporaryFolderOutsideTheAnsiCodePageWorks) {
  // Polish and Chinese letters: outside code page 1252 and each other's.
  const std::wstring folder = temp + L"\u0141\u00F3d\u017A \u4E2D\u6587\\";
  ASSERT_TRUE(win::ForceDirectories(folder));
  bridges.Set({MakeBridge(0xEA60)});
  MainWindowHarness harness(folder);
  harness.Tick();
  EXPECT_EQ(harness.Usb().Identification().CurrentPID(), 0xEA60);
  EXPECT_TRUE(win::FileExists(folder + kCP210xLibraryName));
  EXPECT_THAT(harness.Reports(), ::testing::IsEmpty());
}

// Before Windows 6 the driver folder lies under the temporary folder, where a
// file of its name can stand in its way.
TEST_F(FaultTest, ADriverFolderThatCannotBeMadeIsReportedAndTheUpdateWritesNothing) {
  if (win::WindowsVersion::Read().IsVistaOrLater()) GTEST_SKIP() << "the driver folder is under Downloads here";
  win::WriteWholeFile(temp + L"N5_USB_Driver", {});
  bridges.Set({MakeBridge(0xEA60)});
  MainWindowHarness harness(temp);
  EXPECT_EQ(harness.Reports().size(), 1u) << "the window opens with one clear error";

  harness.Tick();
  ASSERT_EQ(harness.Usb().Identification().CurrentPID(), 0xEA60);
  EXPECT_THROW(harness.Window().Button1Click(*harness.Window().Button1), Exception);
  const auto after = bridges.Read();
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(after[0].pid, 0xEA60);
  EXPECT_FALSE(after[0].pendingPid.has_value());
  harness.Tick();
  EXPECT_TRUE(harness.Window().Button1->Enabled());
}

}  // namespace
}  // namespace n5::test
