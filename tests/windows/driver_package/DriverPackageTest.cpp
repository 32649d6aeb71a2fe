/*
 * Tests DriverPackage, which copies resources carried in a module into a driver folder and a
 * library folder, keeps each path it wrote in WrittenFiles, and lets ExitCleanup remove them
 * again. Each test starts from an empty temporary root, cleared in SetUp and again in TearDown,
 * with the driver folder two levels below it so its parents must be made. kPackageRows fixes the
 * order in which rows are written, and the error tests rely on that order to tell which files
 * exist when a write fails. The cases cover stale and held files, a missing resource, a folder
 * that cannot be made, an empty or overlong folder, repeat calls and the cleanup rules.
 */
#include "core/Errors.h"
#include "driver/DriverPackage.h"
#include "win/Files.h"
#include "win/Handles.h"
#include "win/Resources.h"
#include "win/SystemError.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace n5 {
namespace {

// One package file: the resource that supplies its bytes, and its path relative to the driver
// folder.
struct Row {
  const wchar_t* resourceName;
  const wchar_t* relativePath;
};

// The package as it must lie on disk, in writing order.
constexpr Row kPackageRows[] = {
    {L"DRIVER_INSTALL_32", L"N5VavedeDriverInstall32.exe"},
    {L"DRIVER_INSTALL_64", L"N5VavedeDriverInstall64.exe"},
    {L"N5_USB_BC_INF", L"N5USBXp.inf"},
    {L"N5_USB_SL_INF", L"SiUSBXp.inf"},
    {L"N5_USB_CAT", L"siusbxp.cat"},
    {L"N5_USB_X86_SILIB", L"x86\\SiLib.sys"},
    {L"N5_USB_X86_SIUSBXP", L"x86\\SiUSBXp.sys"},
    {L"N5_USB_X64_SILIB", L"x64\\SiLib.sys"},
    {L"N5_USB_X64_SIUSBXP", L"x64\\SiUSBXp.sys"},
};
// Nine rows; the library written by ExtractUsbXpressLibrary is not among them and becomes entry
// kRowCount + 1 of WrittenFiles.
constexpr std::size_t kRowCount = std::size(kPackageRows);

// The bytes this test program itself carries under that name, which are what each written file
// must equal.
std::span<const std::byte> Carried(const wchar_t* name) {
  return win::CarriedResource(::GetModuleHandleW(nullptr), name);
}

// Views the string's characters as bytes, with no terminator and no copy, so the string must
// outlive the span.
std::span<const std::byte> Bytes(const std::string& text) {
  return {reinterpret_cast<const std::byte*>(text.data()), text.size()};
}

// The folder must end in a backslash, because both the search pattern and each child path are
// built by appending to it. Failures are ignored, so a missing root is no error.
void RemoveTree(const std::wstring& folder) {
  WIN32_FIND_DATAW found;
  HANDLE search = ::FindFirstFileW((folder + L"*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = found.cFileName;
      // Skipping these two entries keeps the recursion from descending into the folder itself or
      // its parent.
      if (name == L"." || name == L"..") continue;
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        RemoveTree(folder + name + L"\\");
      else
        ::DeleteFileW((folder + name).c_str());
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
  }
  ::RemoveDirectoryW(folder.c_str());
}

// Open without delete or write sharing, as a program that has the file loaded or running.
win::UniqueFile HoldOpen(const std::wstring& path) {
  // With only read sharing, any later open for writing or deleting fails with a sharing violation
  // until this handle closes; a missing file gives an invalid handle, which callers check.
  return win::UniqueFile(
      ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
}

// The package with its driver folder set, as the main window sets it.
class PackageIn : public DriverPackage {
 public:
  // The folder is set in the constructor, so each test's package starts out the way the main
  // window leaves it.
  PackageIn(HMODULE module, const std::wstring& driverFolder, std::function<void()> deleteCP210xLibrary)
      : DriverPackage(module, std::move(deleteCP210xLibrary)) {
    SetDriverFolder(driverFolder);
  }
};

class DriverPackageTest : public ::testing::Test {
 protected:
  // Removing the root first clears leftovers of an aborted earlier run, so a test never sees files
  // it did not write.
  void SetUp() override {
    root_ = win::TempFolder() + L"n5-driver-package-test\\";
    RemoveTree(root_);
    driverFolder_ = root_ + L"Downloads\\N5_USB_Driver\\";
    libraryFolder_ = root_ + L"Temp\\N5_USB_Driver\\";
  }
  void TearDown() override { RemoveTree(root_); }

  std::wstring RowPath(std::size_t row) const { return driverFolder_ + kPackageRows[row].relativePath; }
  std::vector<std::wstring> RowPaths(std::size_t count) const {
    std::vector<std::wstring> paths;
    for (std::size_t row = 0; row < count; ++row) paths.push_back(RowPath(row));
    return paths;
  }
  // Rows are taken as a half-open range, [from, to); the failure message counts rows from one.
  void ExpectRowsWritten(std::size_t from, std::size_t to) const {
    for (std::size_t row = from; row < to; ++row)
      EXPECT_TRUE(win::FileHasContent(RowPath(row), Carried(kPackageRows[row].resourceName))) << row + 1;
  }
  void ExpectRowsAbsent(std::size_t from, std::size_t to) const {
    for (std::size_t row = from; row < to; ++row) EXPECT_FALSE(win::FileExists(RowPath(row))) << row + 1;
  }

  std::wstring root_;
  std::wstring driverFolder_;
  std::wstring libraryFolder_;
};

// From an empty root: all nine rows appear with the carried bytes, listed in table order, and the
// library is appended last.
TEST_F(DriverPackageTest, WritesThePackageIntoAFolderMadeWithItsParents) {
  PackageIn package(::GetModuleHandleW(nullptr), driverFolder_, nullptr);
  EXPECT_TRUE(package.ExtractDriverPackage());
  ExpectRowsWritten(0, kRowCount);
  EXPECT_EQ(package.WrittenFiles(), RowPaths(kRowCount));

  EXPECT_TRUE(package.ExtractUsbXpressLibrary(libraryFolder_));
  EXPECT_TRUE(win::FileHasContent(libraryFolder_ + L"SiUSBXp.dll", Carried(L"N5_USB_DLL")));
  ASSERT_EQ(package.WrittenFiles().size(), kRowCount + 1);
  EXPECT_EQ(package.WrittenFiles().back(), libraryFolder_ + L"SiUSBXp.dll");
}

TEST_F(DriverPackageTest, ReplacesEarlierFilesAndKeepsExistingSubFolders) {
  // Longer than anything carried, so a file that is not truncated shows.
  const std::string stale(200000, 'x');
  win::ForceDirectories(driverFolder_ + L"x86\\");
  win::ForceDirectories(driverFolder_ + L"x64\\");
  win::ForceDirectories(libraryFolder_);
  for (std::size_t row = 0; row < kRowCount; ++row) win::WriteWholeFile(RowPath(row), Bytes(stale));
  win::WriteWholeFile(libraryFolder_ + L"SiUSBXp.dll", Bytes(stale));
  // A file of the user's in a sub-folder, to show that replacing the package does not clear its
  // folders.
  win::WriteWholeFile(driverFolder_ + L"x86\\notes.txt", Bytes("mine"));

  PackageIn package(::GetModuleHandleW(nullptr), driverFolder_, nullptr);
  EXPECT_TRUE(package.ExtractDriverPackage());
  EXPECT_TRUE(package.ExtractUsbXpressLibrary(libraryFolder_));
  ExpectRowsWritten(0, kRowCount);
  EXPECT_TRUE(win::FileHasContent(libraryFolder_ + L"SiUSBXp.dll", Carried(L"N5_USB_DLL")));
  EXPECT_TRUE(win::FileHasContent(driverFolder_ + L"x86\\notes.txt", Bytes("mine")));
}

// Every written file is deleted before the second calls, so any file existing afterwards would
// prove a rewrite.
TEST_F(DriverPackageTest, ASecondCallWritesNothing) {
  PackageIn package(::GetModuleHandleW(nullptr), driverFolder_, nullptr);
  ASSERT_TRUE(package.ExtractDriverPackage());
  ASSERT_TRUE(package.ExtractUsbXpressLibrary(libraryFolder_));
  for (const std::wstring& path : package.WrittenFiles()) ::DeleteFileW(path.c_str());

  EXPECT_TRUE(package.ExtractDriverPackage());
  EXPECT_TRUE(package.ExtractUsbXpressLibrary(libraryFolder_));
  // Both calls report success, but the list does not grow and nothing reappears: each extraction
  // runs once per package.
  EXPECT_EQ(package.WrittenFiles().size(), kRowCount + 1);
  for (const std::wstring& path : package.WrittenFiles()) EXPECT_FALSE(win::FileExists(path));
}

// The library is open without write or delete sharing. Extraction still succeeds and lists the
// path, yet the file keeps its content; even after the handle closes, ExitCleanup leaves it.
TEST_F(DriverPackageTest, LibraryInUseIsLeftAloneAndNeverDeleted) {
  const std::wstring library = libraryFolder_ + L"SiUSBXp.dll";
  win::ForceDirectories(libraryFolder_);
  win::WriteWholeFile(library, Bytes("loaded by another program"));
  {
    PackageIn package(::GetModuleHandleW(nullptr), driverFolder_, nullptr);
    win::UniqueFile held = HoldOpen(library);
    ASSERT_TRUE(held);
    EXPECT_TRUE(package.ExtractUsbXpressLibrary(libraryFolder_));
    EXPECT_EQ(package.WrittenFiles(), std::vector<std::wstring>{library});
    held.Reset();
    package.ExitCleanup();
  }
  EXPECT_TRUE(win::FileHasContent(library, Bytes("loaded by another program")));
}

// A module loaded as data that lacks the resource N5_USB_SL_INF, which is row 4, so rows 1 to 3
// are written before the error.
TEST_F(DriverPackageTest, MissingResourceNamesItselfAndStopsTheRowsAfterIt) {
  const std::wstring partialPath =
      win::ProgramFilePath().substr(0, win::ProgramFilePath().find_last_of(L'\\') + 1) + L"driver_package_partial.dll";
  win::UniqueModule partial(::LoadLibraryExW(partialPath.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
  ASSERT_TRUE(partial);
  win::ForceDirectories(libraryFolder_);
  win::WriteWholeFile(libraryFolder_ + L"SiUSBXp.dll", Bytes("earlier run"));
  {
    PackageIn package(partial.Get(), driverFolder_, nullptr);
    try {
      package.ExtractDriverPackage();
      FAIL() << "a missing resource went unnoticed";
    } catch (const EResourceNotFound& e) {
      EXPECT_EQ(e.Message(), L"Resource N5_USB_SL_INF not found");
    }
    // The three rows before the missing one are listed; nothing after it exists, not even the x86
    // folder that a later row would need.
    EXPECT_EQ(package.WrittenFiles(), RowPaths(3));
    ExpectRowsAbsent(3, kRowCount);
    EXPECT_FALSE(win::DirectoryExists(driverFolder_ + L"x86"));

    EXPECT_THROW(package.ExtractUsbXpressLibrary(libraryFolder_), EResourceNotFound);
    EXPECT_TRUE(win::FileHasContent(libraryFolder_ + L"SiUSBXp.dll", Bytes("earlier run")));
  }
  // No ExitCleanup is called here, yet the closing brace, which ends the package, leaves no driver
  // folder behind.
  EXPECT_FALSE(win::DirectoryExists(driverFolder_)) << "what was written before the error goes at exit";
}

// Row 3, the INF, is already there and held open, so its create fails with a sharing violation.
TEST_F(DriverPackageTest, PackageFileInUseStopsWithItsPath) {
  win::ForceDirectories(driverFolder_);
  win::WriteWholeFile(RowPath(2), Bytes("held by a running installer"));
  win::UniqueFile held = HoldOpen(RowPath(2));
  ASSERT_TRUE(held);
  PackageIn package(::GetModuleHandleW(nullptr), driverFolder_, nullptr);
  try {
    package.ExtractDriverPackage();
    FAIL() << "a file in use was reported as written";
  } catch (const EFileCreate& e) {
    EXPECT_EQ(e.Message(),
              L"Cannot create file \"" + RowPath(2) + L"\". " + win::SystemErrorText(ERROR_SHARING_VIOLATION));
  }
  // Rows 1 and 2 were written and listed; the held row is not listed, and no row after it was
  // tried.
  EXPECT_EQ(package.WrittenFiles(), RowPaths(2));
  ExpectRowsAbsent(3, kRowCount);

  held.Reset();
  package.ExitCleanup();
  // Cleanup removes only the two listed rows; the held file, which the package never wrote, keeps
  // its planted content.
  ExpectRowsAbsent(0, 2);
  EXPECT_TRUE(win::FileHasContent(RowPath(2), Bytes("held by a running installer")));
}

TEST_F(DriverPackageTest, SubFolderThatCannotBeMadeIsAnInOutError) {
  win::ForceDirectories(driverFolder_);
  // A plain file named x86 where row 6 needs a folder; rows 1 to 5 lie at the top of the folder
  // and are written first.
  win::WriteWholeFile(driverFolder_ + L"x86", Bytes("a file where the folder belongs"));
  PackageIn package(::GetModuleHandleW(nullptr), driverFolder_, nullptr);
  try {
    package.ExtractDriverPackage();
    FAIL() << "the x86 folder was taken as made";
  } catch (const EInOutError& e) {
    // Making the folder fails because the name is taken, and that code, 183, is carried through as
    // the error code and in the message.
    EXPECT_EQ(e.ErrorCode(), static_cast<unsigned long>(ERROR_ALREADY_EXISTS));
    EXPECT_EQ(e.Message(), L"I/O error 183");
  }
  EXPECT_EQ(package.WrittenFiles(), RowPaths(5));
  ExpectRowsWritten(0, 5);

  package.ExitCleanup();
  ExpectRowsAbsent(0, 5);
  EXPECT_TRUE(win::FileExists(driverFolder_ + L"x86"));
}

// One pass of the cleanup test: whether the user left a file in the driver folder, and whether the
// deletion callback throws.
struct CleanupCase {
  const char* what;
  bool userFileInDriverFolder;
  bool deleteLibraryThrows;
};

TEST_F(DriverPackageTest, ExitCleanupRemovesWhatItWroteAndOnlyEmptyFolders) {
  const CleanupCase cases[] = {
      {"nothing else in the driver folder", false, false},
      {"the user's file in the driver folder", true, false},
      {"the library deletion fails", false, true},
  };
  for (const CleanupCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from an empty root, since the previous case leaves a planted file behind.
    RemoveTree(root_);
    const std::wstring manufacturingLibrary = driverFolder_ + L"CP210xManufacturing.dll";
    bool packageThereWhenLibraryDeleted = false;
    // The callback records whether row 1 still exists when it runs, which shows it is called
    // before the package files are removed, and may throw to show a failing deletion does not stop
    // cleanup.
    PackageIn package(::GetModuleHandleW(nullptr), driverFolder_, [&] {
      packageThereWhenLibraryDeleted = win::FileExists(RowPath(0));
      ::DeleteFileW(manufacturingLibrary.c_str());
      if (c.deleteLibraryThrows) throw std::runtime_error("unload failed");
    });
    ASSERT_TRUE(package.ExtractDriverPackage());
    ASSERT_TRUE(package.ExtractUsbXpressLibrary(libraryFolder_));
    // The copy the update writes into the driver folder is not in the list; its own deletion goes first.
    win::WriteWholeFile(manufacturingLibrary, Bytes("library"));
    if (c.userFileInDriverFolder) win::WriteWholeFile(driverFolder_ + L"readme.txt", Bytes("mine"));

    package.ExitCleanup();
    EXPECT_TRUE(packageThereWhenLibraryDeleted);
    EXPECT_TRUE(package.WrittenFiles().empty());
    ExpectRowsAbsent(0, kRowCount);
    EXPECT_FALSE(win::FileExists(libraryFolder_ + L"SiUSBXp.dll"));
    // The library file goes, but its folder is kept, while both driver sub-folders go.
    EXPECT_TRUE(win::DirectoryExists(libraryFolder_));
    EXPECT_FALSE(win::DirectoryExists(driverFolder_ + L"x86"));
    EXPECT_FALSE(win::DirectoryExists(driverFolder_ + L"x64"));
    // The driver folder is removed only when it is empty, so the user's readme keeps it alive.
    EXPECT_EQ(win::DirectoryExists(driverFolder_), c.userFileInDriverFolder);
    if (c.userFileInDriverFolder) {
      EXPECT_TRUE(win::FileHasContent(driverFolder_ + L"readme.txt", Bytes("mine")));
    }

    // Runs once: a file that appears later at a written path belongs to someone else.
    win::ForceDirectories(driverFolder_);
    win::WriteWholeFile(RowPath(0), Bytes("another copy of the program"));
    package.ExitCleanup();
    EXPECT_TRUE(win::FileExists(RowPath(0)));
  }
}

// The current directory becomes a folder holding an x86 folder, so any relative write or removal
// would show there.
TEST_F(DriverPackageTest, WithoutDriverFolderNothingIsWrittenOrRemoved) {
  // An empty folder must not turn into paths relative to the current directory.
  const std::wstring workFolder = root_ + L"work\\";
  win::ForceDirectories(workFolder + L"x86\\");
  wchar_t previous[MAX_PATH + 1];
  // A result above MAX_PATH is the size needed rather than a path, so the old directory is
  // restored only for results from 1 to MAX_PATH.
  const DWORD previousLength = ::GetCurrentDirectoryW(MAX_PATH + 1, previous);
  ASSERT_TRUE(::SetCurrentDirectoryW(workFolder.c_str()));
  {
    const std::wstring noFolder;
    PackageIn package(::GetModuleHandleW(nullptr), noFolder, nullptr);
    // Both calls throw EDirectoryError before writing anything, and nothing is listed.
    EXPECT_THROW(package.ExtractDriverPackage(), EDirectoryError);
    EXPECT_THROW(package.ExtractUsbXpressLibrary(L""), EDirectoryError);
    EXPECT_TRUE(package.WrittenFiles().empty());
  }
  EXPECT_FALSE(win::FileExists(workFolder + L"N5VavedeDriverInstall32.exe"));
  EXPECT_TRUE(win::DirectoryExists(workFolder + L"x86"));
  if (previousLength > 0 && previousLength <= MAX_PATH) ::SetCurrentDirectoryW(previous);
}

// What the installer is started with: the carried bytes, held, whatever lay there.
TEST_F(DriverPackageTest, AHeldFileHoldsTheCarriedBytesAndIsListedOnce) {
  // HoldCarriedFile rewrites the named top-level file with the carried bytes, over whatever lay
  // there, and returns an open handle to it.
  PackageIn package(::GetModuleHandleW(nullptr), driverFolder_, nullptr);
  win::ForceDirectories(driverFolder_);
  win::WriteWholeFile(RowPath(2), Bytes("planted"));
  {
    // Not extracted yet: the file written here is listed and goes at exit.
    const win::UniqueFile held = package.HoldCarriedFile(L"N5USBXp.inf");
    ASSERT_TRUE(held);
    ExpectRowsWritten(2, 3);
    EXPECT_EQ(package.WrittenFiles(), std::vector<std::wstring>{RowPath(2)});
  }
  // After extraction every row is already listed, so holding row 1 again rewrites its planted
  // content but adds no second entry, keeping nine.
  ASSERT_TRUE(package.ExtractDriverPackage());
  win::WriteWholeFile(RowPath(0), Bytes("planted"));
  EXPECT_TRUE(package.HoldCarriedFile(L"N5VavedeDriverInstall32.exe"));
  ExpectRowsWritten(0, 1);
  EXPECT_EQ(package.WrittenFiles().size(), kRowCount);
  // Only the files at the top of the driver folder, by their names.
  EXPECT_FALSE(package.HoldCarriedFile(L"SiLib.sys"));
  EXPECT_FALSE(package.HoldCarriedFile(L"n5vavededriverinstall32.exe"));

  package.ExitCleanup();
  EXPECT_FALSE(win::DirectoryExists(driverFolder_));
}

// The folder path is 241 characters, the 240 built here plus its backslash; adding the
// 27-character name N5VavedeDriverInstall32.exe gives 268, over MAX_PATH's 260. This holds only
// while the temporary root is shorter than 240 characters.
TEST_F(DriverPackageTest, OverlongPathsAreRefusedBeforeAnythingIsMade) {
  // Short enough to be a folder, too long for the longest package file name.
  const std::wstring deepFolder = root_ + std::wstring(240 - root_.size(), L'd') + L"\\";
  PackageIn package(::GetModuleHandleW(nullptr), deepFolder, nullptr);
  EXPECT_THROW(package.ExtractDriverPackage(), EPathTooLong);
  EXPECT_THROW(package.ExtractUsbXpressLibrary(deepFolder + L"SiUSBXp-library\\"), EPathTooLong);
  // Both calls are refused before any folder is made or any path is listed.
  EXPECT_TRUE(package.WrittenFiles().empty());
  EXPECT_FALSE(win::DirectoryExists(deepFolder));
}

}  // namespace
}  // namespace n5
