#include "driver/DriverPackage.h"

#include "core/Errors.h"
#include "core/Text.h"
#include "win/Files.h"
#include "win/Resources.h"

#include <array>
#include <string_view>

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
std::wstring UsableFolder(const std::wstring& folder) {
  if (folder.empty()) throw EDirectoryError();
  return WithTrailingBackslash(folder);
}

void EnsureSubFolder(const std::wstring& path) {
  if (win::DirectoryExists(path)) return;
  const DWORD error = win::CreateOneDirectory(path);
  if (error != 0 && !win::DirectoryExists(path)) throw EInOutError(error);
}

}  // namespace

DriverPackage::DriverPackage(HMODULE resourceModule, const std::wstring& driverFolder,
                             std::function<void()> deleteCP210xLibrary)
    : resourceModule_(resourceModule),
      driverFolder_(driverFolder),
      deleteCP210xLibrary_(std::move(deleteCP210xLibrary)) {}

DriverPackage::~DriverPackage() { ExitCleanup(); }

bool DriverPackage::ExtractDriverPackage() {
  if (packageWritten_) return true;
  const std::wstring folder = UsableFolder(driverFolder_);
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
    WriteCarried(row.resourceName, folder + row.subFolder + row.fileName);
  }
  packageWritten_ = true;
  return true;
}

bool DriverPackage::ExtractUsbXpressLibrary(const std::wstring& folder) {
  if (libraryWritten_) return true;
  const std::wstring usableFolder = UsableFolder(folder);
  const std::wstring path = usableFolder + kLibraryFileName;
  win::CheckPathLength(path);
  win::ForceDirectories(usableFolder);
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

void DriverPackage::WriteCarried(const wchar_t* resourceName, const std::wstring& path) {
  WriteAndRecord(win::CarriedResource(resourceModule_, resourceName), path);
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
  writtenFiles_.push_back(path);
  try {
    writtenHere_.push_back(writtenHere);
  } catch (...) {
    writtenFiles_.pop_back();
    throw;
  }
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
    const std::size_t last = writtenFiles_.size() - 1;
    if (last < writtenHere_.size() && writtenHere_[last]) win::DeleteFileQuiet(writtenFiles_.back());
    writtenFiles_.pop_back();
  }
  std::vector<std::wstring>().swap(writtenFiles_);
  std::vector<bool>().swap(writtenHere_);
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

const std::vector<std::wstring>& DriverPackage::WrittenFiles() const { return writtenFiles_; }

}  // namespace n5
