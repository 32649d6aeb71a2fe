/*
 * Tests SiCP210x directly. It checks loading only from a folder that holds an exact copy of the
 * carried library, registering a single exit step, and unloading exactly once. It also covers
 * deleting only a file written in this run, writing the library into new or locked folders, and
 * reprogramming a lone bridge to a new PID. The fixture provides a scratch folder, the simulated
 * bridges file and the exit steps. Folder and LibraryIn make subfolders, the latter with a good
 * copy inside.
 */
#include "vavede/SiCP210x.h"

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
using test::ScratchFolder;
using test::SimulatedBridges;

// Returns the library resource carried in the test program: the bytes a copy must match to count
// as good.
std::span<const std::byte> CarriedLibrary() { return win::CarriedResource(nullptr, kCP210xLibraryResource); }

class SiCP210xTest : public ::testing::Test {
 protected:
  // bridges_ is built after scratch_ because its file lives inside that folder.
  SiCP210xTest() : scratch_(L"n5-sicp210x"), bridges_(scratch_.Path() + L"bridges.ini") {}

  // Returns the subfolder path with a trailing backslash, creating it and any missing parents.
  std::wstring Folder(const std::wstring& name) {
    const std::wstring folder = scratch_.Path() + name + L"\\";
    win::ForceDirectories(folder);
    return folder;
  }
  // Puts an exact copy of the carried library into the subfolder.
  std::wstring LibraryIn(const std::wstring& name) {
    const std::wstring folder = Folder(name);
    win::WriteWholeFile(folder + kCP210xLibraryName, CarriedLibrary());
    return folder;
  }

  ScratchFolder scratch_;
  SimulatedBridges bridges_;
  ExitSteps exitSteps_;
};

// An empty folder returns false and loads nothing. After the first successful load, a later load
// from another folder still returns true but keeps the module from the first folder.
TEST_F(SiCP210xTest, LoadsOnceFromTheFirstFolderThatHasTheLibrary) {
  const std::wstring first = LibraryIn(L"first");
  const std::wstring second = LibraryIn(L"second");
  const std::wstring empty = Folder(L"empty");
  SiCP210x library(exitSteps_, nullptr);

  EXPECT_FALSE(library.LoadCP210xLibrary(empty));
  EXPECT_FALSE(library.CP210xLibraryLoaded());
  // Without a trailing backslash one is put before the file name.
  EXPECT_TRUE(library.LoadCP210xLibrary(first.substr(0, first.size() - 1)));
  EXPECT_TRUE(library.LoadCP210xLibrary(second));
  EXPECT_EQ(test::LoadedModulePath(kCP210xLibraryName), first + kCP210xLibraryName);
  EXPECT_NE(library.EntryPoints().SetPortConfig, nullptr);
  // Two successful loads registered only one exit step.
  EXPECT_EQ(exitSteps_.Count(), 1u);
}

// An empty folder argument must not fall back to a search by bare name. A file starting with "MZ"
// whose bytes differ from the carried library must not be loaded either.
TEST_F(SiCP210xTest, NeverLoadsByBareNameOrAForeignFile) {
  // A bare name would find this copy beside the program.
  const std::wstring program = win::ProgramFilePath();
  const std::wstring besideProgram = program.substr(0, program.rfind(L'\\') + 1) + kCP210xLibraryName;
  win::WriteWholeFile(besideProgram, CarriedLibrary());
  SiCP210x library(exitSteps_, nullptr);
  EXPECT_FALSE(library.LoadCP210xLibrary(L""));
  // The copy is removed at once, so no later test finds it beside the program.
  win::DeleteFileQuiet(besideProgram);

  const std::wstring planted = Folder(L"planted");
  const char foreign[] = "MZ not the carried library";
  win::WriteWholeFile(planted + kCP210xLibraryName, {reinterpret_cast<const std::byte*>(foreign), sizeof foreign});
  EXPECT_FALSE(library.LoadCP210xLibrary(planted));
  EXPECT_FALSE(library.CP210xLibraryLoaded());
  EXPECT_TRUE(test::LoadedModulePath(kCP210xLibraryName).empty());
}

// The extra reference keeps the module mapped, so one FreeLibrary too many would unmap it before
// extra.Reset. The checks show that the module goes only when extra is released. The test also
// expects that RunAll leaves the handle recorded and that only DeleteCP210xLibrary clears it.
TEST_F(SiCP210xTest, UnloadsExactlyOnceAtExitAndDeletesTheFileItWrote) {
  const std::wstring folder = Folder(L"lib");
  {
    SiCP210x library(exitSteps_, nullptr);
    ASSERT_TRUE(library.WriteCP210xLibrary(folder));
    ASSERT_TRUE(library.LoadCP210xLibrary(folder));
    // An extra reference shows whether the library is freed once or twice.
    win::UniqueModule extra(::LoadLibraryW((folder + kCP210xLibraryName).c_str()));
    exitSteps_.RunAll();
    EXPECT_FALSE(test::LoadedModulePath(kCP210xLibraryName).empty());
    EXPECT_NE(library.CP210xLibraryHandle(), nullptr);
    library.DeleteCP210xLibrary();
    EXPECT_EQ(library.CP210xLibraryHandle(), nullptr);
    EXPECT_FALSE(test::LoadedModulePath(kCP210xLibraryName).empty());
    extra.Reset();
    EXPECT_TRUE(test::LoadedModulePath(kCP210xLibraryName).empty());
  }
  // The copy was still mapped by the extra reference at the first attempt.
  EXPECT_FALSE(win::FileExists(folder + kCP210xLibraryName));
}

// Destroying the library without running the exit steps still unmaps the module and leaves no exit
// step counted. A file it did not write stays on disk.
TEST_F(SiCP210xTest, CleanUpWithoutTheExitStepStillUnloads) {
  const std::wstring folder = LibraryIn(L"lib");
  {
    SiCP210x library(exitSteps_, nullptr);
    ASSERT_TRUE(library.LoadCP210xLibrary(folder));
  }
  EXPECT_TRUE(test::LoadedModulePath(kCP210xLibraryName).empty());
  EXPECT_EQ(exitSteps_.Count(), 0u);
  // Not written in this run, so not deleted.
  EXPECT_TRUE(win::FileExists(folder + kCP210xLibraryName));
}

// Writing creates missing nested folders and records the folder and file. It overwrites an older
// copy, and throws EFileCreate while the file is held without sharing. An overlong folder throws
// EPathTooLong and an empty folder throws EDirectoryError.
TEST_F(SiCP210xTest, WriteCreatesFoldersReplacesFilesAndReportsFailures) {
  SiCP210x library(exitSteps_, nullptr);
  const std::wstring deep = scratch_.Path() + L"a\\b\\c\\";
  ASSERT_TRUE(library.WriteCP210xLibrary(deep));
  EXPECT_TRUE(win::FileHasContent(deep + kCP210xLibraryName, CarriedLibrary()));
  EXPECT_EQ(library.CP210xLibraryFolder(), deep);
  EXPECT_EQ(library.CP210xLibraryFile(), deep + kCP210xLibraryName);

  const char old[] = "older copy";
  win::WriteWholeFile(deep + kCP210xLibraryName, {reinterpret_cast<const std::byte*>(old), sizeof old});
  ASSERT_TRUE(library.WriteCP210xLibrary(deep));
  EXPECT_TRUE(win::FileHasContent(deep + kCP210xLibraryName, CarriedLibrary()));

  win::UniqueFile held(::CreateFileW((deep + kCP210xLibraryName).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0,
                                     nullptr));
  EXPECT_THROW(library.WriteCP210xLibrary(deep), EFileCreate);
  held.Reset();

  // The length is S + (kPathLimit - S - 10) + 1, which is kPathLimit - 9. The folder alone fits,
  // so only appending the file name can pass the limit.
  const std::wstring tooLong = scratch_.Path() + std::wstring(win::kPathLimit - scratch_.Path().size() - 10, L'x') + L"\\";
  EXPECT_THROW(library.WriteCP210xLibrary(tooLong), EPathTooLong);
  EXPECT_THROW(library.WriteCP210xLibrary(L""), EDirectoryError);
}

// Holds one reprogramming case: the bridges present, the PID requested, and the result expected.
struct ReprogramCase {
  const char* name;
  std::vector<Bridge> bridges;
  std::uint16_t newId;
  bool result;
};

class ReprogramTest : public SiCP210xTest, public ::testing::WithParamInterface<ReprogramCase> {};

// Every successful case asks for 0xEA61, so on success each bridge must read 0xEA61, serial "0001"
// and kProductText, with nothing pending. On failure each PID stays as it was and nothing is
// pending.
TEST_P(ReprogramTest, WritesOnlyASingleKnownBridge) {
  const ReprogramCase& c = GetParam();
  bridges_.Set(c.bridges);
  SiCP210x library(exitSteps_, nullptr);
  library.WriteCP210xLibrary(Folder(L"driver"));
  EXPECT_EQ(library.ReprogramVavedement(c.newId), c.result);
  const auto after = bridges_.Read();
  // Read must find one section per bridge set, or the index loop below would be meaningless.
  ASSERT_EQ(after.size(), c.bridges.size());
  for (std::size_t i = 0; i < after.size(); ++i) {
    if (c.result) {
      // Written and reset: the bridge answers with its new identity, nothing pending.
      EXPECT_EQ(after[i].pid, 0xEA61);
      EXPECT_EQ(after[i].serial, "0001");
      EXPECT_EQ(after[i].product, kProductText);
      EXPECT_FALSE(after[i].pendingPid || after[i].pendingSerial || after[i].pendingProduct);
    } else {
      EXPECT_EQ(after[i].pid, c.bridges[i].pid) << c.name;
      EXPECT_FALSE(after[i].pendingPid || after[i].pendingSerial || after[i].pendingProduct) << c.name;
    }
  }
  // A requested PID of 0 is refused before the library is loaded at all.
  if (c.newId == 0) {
    EXPECT_FALSE(library.CP210xLibraryLoaded());
  }
}

// Only a single bridge with PID EA60, EA62 or EA61 is accepted. Another PID, two bridges, no
// bridge, PID 0 or a failing open all return false.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReprogramTest,
    ::testing::Values(ReprogramCase{"ea60", {Bridge{}}, 0xEA61, true},
                      ReprogramCase{"ea62", {MakeBridge(0xEA62, "0123")}, 0xEA61, true},
                      ReprogramCase{"ea61 again", {MakeBridge(0xEA61, "0001")}, 0xEA61, true},
                      ReprogramCase{"other id", {MakeBridge(0xEA63, "0123")}, 0xEA61, false},
                      ReprogramCase{"two bridges", {Bridge{}, MakeBridge(0xEA61, "9")}, 0xEA61, false},
                      ReprogramCase{"no bridge", {}, 0xEA61, false},
                      ReprogramCase{"id 0", {Bridge{}}, 0, false},
                      ReprogramCase{"open fails", {MakeBridge(0xEA60, "0123", "CP210x_Open")}, 0xEA61, false}),
    [](const auto& testInfo) {
      // GoogleTest parameter names allow only letters, digits and underscores, so "ea61 again"
      // becomes "ea61_again".
      std::string n = testInfo.param.name;
      for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

// Once the PID write has succeeded, a failing serial write leaves the PID pending. The product is
// not written and the bridge is not reset, so the bridge still reports 0xEA60.
TEST_F(SiCP210xTest, FailingSerialWriteClosesWithoutResetAndKeepsTheProductText) {
  bridges_.Set({MakeBridge(0xEA60, "0123", "CP210x_SetSerialNumber")});
  SiCP210x library(exitSteps_, nullptr);
  library.WriteCP210xLibrary(Folder(L"driver"));
  EXPECT_FALSE(library.ReprogramVavedement(0xEA61));
  const auto after = bridges_.Read();
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(after[0].pendingPid, 0xEA61);  // not undone
  EXPECT_FALSE(after[0].pendingSerial);
  EXPECT_FALSE(after[0].pendingProduct);  // not written
  EXPECT_EQ(after[0].pid, 0xEA60);        // no reset

}

}  // namespace
}  // namespace n5
