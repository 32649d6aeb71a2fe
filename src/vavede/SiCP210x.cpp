#include "vavede/SiCP210x.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "core/Errors.h"
#include "core/Text.h"
#include "vavede/DevicePath.h"
#include "win/DllSearch.h"
#include "win/Files.h"
#include "win/Handles.h"
#include "win/Resources.h"

namespace n5 {
namespace {

template <typename Fn>
void StoreSlot(CP210xEntryPoints& table, Fn CP210xEntryPoints::*member, FARPROC address) {
  table.*member = reinterpret_cast<Fn>(reinterpret_cast<void*>(address));
}

// Each row stores one address; the row's position gives the check number.
using SlotWriter = void (*)(CP210xEntryPoints&, FARPROC);
struct EntryPointRow {
  const char* name;
  SlotWriter store;
};

#define N5_ROW(field) \
  {"CP210x_" #field, [](CP210xEntryPoints& t, FARPROC a) { StoreSlot(t, &CP210xEntryPoints::field, a); }}

constexpr EntryPointRow kEntryPoints[] = {
    N5_ROW(GetNumDevices),      N5_ROW(GetProductString),    N5_ROW(Open),
    N5_ROW(Close),              N5_ROW(GetPartNumber),       N5_ROW(SetVid),
    N5_ROW(SetPid),             N5_ROW(SetProductString),    N5_ROW(SetSerialNumber),
    N5_ROW(SetSelfPower),       N5_ROW(SetMaxPower),         N5_ROW(SetDeviceVersion),
    N5_ROW(SetBaudRateConfig),  N5_ROW(SetLockValue),        N5_ROW(GetDeviceProductString),
    N5_ROW(GetDeviceSerialNumber), N5_ROW(GetDeviceVid),     N5_ROW(GetDevicePid),
    N5_ROW(GetSelfPower),       N5_ROW(GetMaxPower),         N5_ROW(GetDeviceVersion),
    N5_ROW(GetBaudRateConfig),  N5_ROW(GetLockValue),        N5_ROW(CreateHexFile),
    N5_ROW(Reset),              N5_ROW(GetPortConfig),       N5_ROW(SetPortConfig),
};
#undef N5_ROW
static_assert(std::size(kEntryPoints) == 27);

constexpr bool SameText(std::string_view narrow, std::u16string_view wide) {
  if (narrow.size() != wide.size()) return false;
  for (std::size_t i = 0; i < narrow.size(); ++i)
    if (static_cast<char16_t>(narrow[i]) != wide[i]) return false;
  return true;
}
static_assert(SameText(kSerialNumber, kUpdatedSerialNumber) && SameText(kProductText, kUpdatedProductText),
              "every updater writes the same identity");

constexpr int kFirstCheckNumber = 252;
constexpr wchar_t kUnitName[] = L"SiCP210x";

}  // namespace

SiCP210x::SiCP210x(ExitSteps& exitSteps, HMODULE resourceModule)
    : exitSteps_(exitSteps), resourceModule_(resourceModule) {}

SiCP210x::~SiCP210x() {
  // The exit step may not have run (a unit torn down early); it must not run later on a dead object.
  if (releaseStep_ != 0) exitSteps_.Cancel(releaseStep_);
  DeleteCP210xLibrary();
  libraryFolder_.clear();
  libraryFile_.clear();
}

bool SiCP210x::LoadCP210xLibrary(const std::wstring& folder) {
  if (loaded_) return true;
  // A bare name would be looked up along the search path, where anything may lie.
  if (folder.empty()) return false;
  const std::wstring fileName = WithTrailingBackslash(folder) + kCP210xLibraryName;
  if (fileName.size() > win::kPathLimit) return false;
  BindCP210xLibrary(fileName);
  return loaded_;
}

bool SiCP210x::LibraryFileIsOurs(const std::wstring& fileName) const {
  return win::FileHasContent(fileName, win::CarriedResource(resourceModule_, kCP210xLibraryResource));
}

void SiCP210x::BindCP210xLibrary(const std::wstring& fileName) {
  if (loaded_) return;
  {
    // Held without write sharing from the check until the library is mapped, so
    // the bytes that were checked are the bytes that run.
    win::UniqueFile guard(::CreateFileW(fileName.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!guard || !LibraryFileIsOurs(fileName)) return;
    handle_ = win::LoadLibraryFromPath(fileName);
  }
  if (handle_ == nullptr) return;
  loaded_ = true;
  released_ = false;
  releaseStep_ = exitSteps_.Register([this] { ReleaseCP210xLibrary(); });
  for (std::size_t i = 0; i < std::size(kEntryPoints); ++i) {
    const FARPROC address = ::GetProcAddress(handle_, kEntryPoints[i].name);
    kEntryPoints[i].store(entryPoints_, address);
    if (address == nullptr) throw EAssertionFailed(kUnitName, kFirstCheckNumber + 2 * static_cast<int>(i));
  }
}

void SiCP210x::ReleaseCP210xLibrary() {
  releaseStep_ = 0;
  if (handle_ != nullptr && !released_) ::FreeLibrary(handle_);
  released_ = true;
}

bool SiCP210x::WriteCP210xLibrary(const std::wstring& folder) {
  libraryFolder_ = folder;
  if (!win::DirectoryExists(folder)) win::ForceDirectories(folder);
  const std::wstring fileName = folder + kCP210xLibraryName;
  win::CheckPathLength(fileName);
  win::WriteWholeFile(fileName, win::CarriedResource(resourceModule_, kCP210xLibraryResource));
  libraryFile_ = fileName;
  if (std::find(writtenFiles_.begin(), writtenFiles_.end(), fileName) == writtenFiles_.end())
    writtenFiles_.push_back(fileName);
  return true;
}

bool SiCP210x::ReadDevicePath(cp210x::Dword index, std::string& path) {
  if (entryPoints_.GetProductString == nullptr) return false;
  workBuffer_.fill(0);
  if (entryPoints_.GetProductString(index, workBuffer_.data(), cp210x::kReturnFullPath) != cp210x::kSuccess)
    return false;
  workBuffer_.back() = '\0';
  path.assign(workBuffer_.data());
  return true;
}

bool SiCP210x::ReprogramVavedement(std::uint16_t newProductId) {
  if (newProductId == 0) return false;
  if (!LoadCP210xLibrary(libraryFolder_)) return false;
  const CP210xEntryPoints& ep = entryPoints_;
  if (!ep.GetNumDevices || !ep.GetProductString || !ep.Open || !ep.Close || !ep.SetPid || !ep.SetSerialNumber ||
      !ep.SetProductString || !ep.Reset)
    return false;

  cp210x::Dword count = 0;
  if (ep.GetNumDevices(&count) != cp210x::kSuccess || count != 1) return false;
  std::string path;
  if (!ReadDevicePath(0, path) || !IsReprogrammableDevicePath(path)) return false;

  cp210x::DeviceHandle device = nullptr;
  if (ep.Open(0, &device) != cp210x::kSuccess) return false;

  bool written = ep.SetPid(device, newProductId) == cp210x::kSuccess;
  if (written) {
    std::memcpy(workBuffer_.data(), kSerialNumber, sizeof kSerialNumber);
    written = ep.SetSerialNumber(device, workBuffer_.data(), sizeof kSerialNumber - 1, 1) == cp210x::kSuccess;
  }
  if (written) {
    std::memcpy(workBuffer_.data(), kProductText, sizeof kProductText);
    written = ep.SetProductString(device, workBuffer_.data(), sizeof kProductText - 1, 1) == cp210x::kSuccess;
  }
  if (!written) {
    ep.Close(device);
    return false;
  }
  ep.Reset(device);
  ep.Close(device);
  return true;
}

void SiCP210x::DeleteCP210xLibrary() {
  if (handle_ != nullptr) {
    if (!released_) ::FreeLibrary(handle_);
    released_ = true;
    if (releaseStep_ != 0) {
      exitSteps_.Cancel(releaseStep_);
      releaseStep_ = 0;
    }
    handle_ = nullptr;
  }
  // Also a copy that was written but never loaded goes; one that cannot be
  // deleted yet is tried again by the next call.
  std::vector<std::wstring> kept;
  for (auto it = writtenFiles_.rbegin(); it != writtenFiles_.rend(); ++it)
    if (!win::DeleteFileQuiet(*it) && win::FileExists(*it)) kept.insert(kept.begin(), *it);
  writtenFiles_ = std::move(kept);
}

}  // namespace n5
