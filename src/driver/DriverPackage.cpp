#include "driver/DriverPackage.h"

#include "core/Errors.h"
#include "core/Text.h"
#include "win/Files.h"
#include "win/Resources.h"

#include <algorithm>
#include <array>

namespace n5 {
namespace {

struct PackageRow {
  const wchar_t* resourceName;
  const wchar_t* subFolder;  // "" for the driver folder itself
  const wchar_t* fileName;
};

// Writing order matters: the exit clean-up deletes in reverse, and an error
// leaves every row after the failing one unwritten.
constexpr std::array<PackageRow, 9> kPackageRows{{
    {L"DRIVER_INSTALL_32", L"", L"N5VavedeDriverInstall32.exe"},
    {L"DRIVER_INSTALL_64", L"", L"N5VavedeDriverInstall64.exe"},
    {L"N5_USB_BC_INF", L"", L"N5USBXp.inf"},
    {L"N5_USB_SL_INF", L"", L"SiUSBXp.inf"},
    {L"N5_USB_CAT", L"", L"siusbxp.cat"},
    {L"N5_USB_X86_SILIB", L"x86\\", L"SiLib.sys"},
    {L"N5_USB_X86_SIUSBXP", L"x86\\", L"SiUSBXp.sys"},
    {L"N5_USB_X64_SILIB", L"x64\\", L"SiLib.sys"},
    {L"N5_USB_X64_SIUSBXP", L"x64\\", L"SiUSBXp.sys"},
}};

constexpr const wchar_t* kLibraryResource = L"N5_USB_DLL";
constexpr const wchar_t* kLibraryFileName = L"SiUSBXp.dll";

// An empty folder would turn every path into one relative to the current
// directory; refuse it as the folder layer refuses an empty folder to create.
std::wstring FolderToWriteInto(const std::wstring& folder) {
  if (folder.empty()) throw EDirectoryError();
  return WithTrailingBackslash(folder);
}

const PackageRow* TopLevelRow(std::wstring_view fileName) {
  for (const PackageRow& row : kPackageRows)
    if (*row.subFolder == L'\0' && fileName == row.fileName) return &row;
  return nullptr;
}

void EnsureSubFolder(const std::wstring& path) {
  if (win::DirectoryExists(path)) return;
  const DWORD error = win::CreateOneDirectory(path);
  if (error != 0 && !win::DirectoryExists(path)) throw EInOutError(error);
}

}  // namespace

DriverPackage::DriverPackage(HMODULE resourceModule, std::function<void()> deleteCP210xLibrary)
    : resourceModule_(resourceModule), deleteCP210xLibrary_(std::move(deleteCP210xLibrary)) {}

DriverPackage::~DriverPackage() { ExitCleanup(); }

void DriverPackage::SetDriverFolder(std::wstring driverFolder) { driverFolder_ = std::move(driverFolder); }

bool DriverPackage::ExtractDriverPackage() {
  if (packageWritten_) return true;
  const std::wstring folder = FolderToWriteInto(driverFolder_);
  // Every path is checked before anything is created, so a folder too deep for
  // the package leaves no half-made folders behind.
  for (const PackageRow& row : kPackageRows) win::CheckPathLength(folder + row.subFolder + row.fileName);
  win::ForceDirectories(folder);  // a failure shows at the first file
  std::wstring_view subFolderMade;
  for (const PackageRow& row : kPackageRows) {
    if (*row.subFolder != L'\0' && subFolderMade != row.subFolder) {
      EnsureSubFolder(folder + row.subFolder);
      subFolderMade = row.subFolder;
    }
    WriteAndRecord(win::CarriedResource(resourceModule_, row.resourceName), folder + row.subFolder + row.fileName);
  }
  packageWritten_ = true;
  return true;
}

bool DriverPackage::ExtractUsbXpressLibrary(const std::wstring& folder) {
  if (libraryWritten_) return true;
  const std::wstring libraryFolder = FolderToWriteInto(folder);
  const std::wstring path = libraryFolder + kLibraryFileName;
  win::CheckPathLength(path);
  win::ForceDirectories(libraryFolder);
  // The resource is looked up before the old file goes, so a missing resource
  // costs nothing on disk.
  const auto bytes = win::CarriedResource(resourceModule_, kLibraryResource);
  win::DeleteFileQuiet(path);
  if (win::FileExists(path)) {
    // Still there: another program has it loaded. It stays as it is and is not ours to delete.
    Record(path, false);
  } else {
    WriteAndRecord(bytes, path);
  }
  libraryWritten_ = win::FileExists(path);
  return libraryWritten_;
}

win::UniqueFile DriverPackage::HoldCarriedFile(std::wstring_view fileName) {
  const PackageRow* row = TopLevelRow(fileName);
  if (row == nullptr || driverFolder_.empty()) return {};
  const std::wstring path = WithTrailingBackslash(driverFolder_) + row->fileName;
  const auto bytes = win::CarriedResource(resourceModule_, row->resourceName);
  if (win::UniqueFile held = win::HoldIfContent(path, bytes)) return held;
  WriteAndRecord(bytes, path);
  // Someone may get in between the write and this open; then it is not ours to use.
  return win::HoldIfContent(path, bytes);
}

void DriverPackage::WriteAndRecord(std::span<const std::byte> bytes, const std::wstring& path) {
  try {
    win::WriteWholeFile(path, bytes);
  } catch (const EInOutError&) {
    // The file was created but not completed: it is ours and goes at exit.
    Record(path, true);
    throw;
  }
  Record(path, true);
}

void DriverPackage::Record(const std::wstring& path, bool writtenHere) {
  const auto same = [&path](const WrittenFile& file) { return file.path == path; };
  // A package file written again is on the list from its first writing.
  if (std::find_if(writtenFiles_.begin(), writtenFiles_.end(), same) == writtenFiles_.end())
    writtenFiles_.push_back({path, writtenHere});
}

void DriverPackage::ExitCleanup() noexcept {
  if (cleanedUp_) return;
  cleanedUp_ = true;
  try {
    if (deleteCP210xLibrary_) deleteCP210xLibrary_();
  } catch (...) {
    // The clean-up reports nothing; the package files still go.
  }
  DeleteWrittenFiles();
  RemoveEmptyFolders();
}

void DriverPackage::DeleteWrittenFiles() noexcept {
  while (!writtenFiles_.empty()) {
    if (writtenFiles_.back().writtenHere) win::DeleteFileQuiet(writtenFiles_.back().path);
    writtenFiles_.pop_back();
  }
  std::vector<WrittenFile>().swap(writtenFiles_);
}

void DriverPackage::RemoveEmptyFolders() noexcept {
  try {
    if (driverFolder_.empty()) return;
    const std::wstring folder = WithTrailingBackslash(driverFolder_);
    // RemoveDirectory takes only empty folders, so whatever the user put there stays.
    win::RemoveDirectoryQuiet(folder + L"x86");
    win::RemoveDirectoryQuiet(folder + L"x64");
    win::RemoveDirectoryQuiet(folder);
  } catch (...) {
  }
}

std::vector<std::wstring> DriverPackage::WrittenFiles() const {
  std::vector<std::wstring> paths;
  for (const WrittenFile& file : writtenFiles_) paths.push_back(file.path);
  return paths;
}

}  // namespace n5
