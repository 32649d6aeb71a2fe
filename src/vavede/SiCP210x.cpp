/*
 * Loads the CP210x manufacturing library from a folder only when the file there matches the copy
 * carried as a resource, and writes that copy out on request. Its entry points are filled into
 * entryPoints_ by name. They are used to read device paths and to rewrite one bridge's product id,
 * serial number and product string. An exit step registered on load unloads the library; the
 * destructor and DeleteCP210xLibrary cancel that step and delete every written copy. workBuffer_
 * is shared by path reads and text writes.
 */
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

// One writer per entry point, in the order of the list, so that a slot's
// position is the entry point's position.
using SlotWriter = void (*)(CP210xEntryPoints&, FARPROC);

template <typename Fn>
void StoreSlot(CP210xEntryPoints& table, Fn CP210xEntryPoints::*member, FARPROC address) {
  table.*member = reinterpret_cast<Fn>(reinterpret_cast<void*>(address));
}

#define N5_CP210X_SLOT_WRITER(name) [](CP210xEntryPoints& t, FARPROC a) { StoreSlot(t, &CP210xEntryPoints::name, a); },
// The macro expands once per entry point, so writer i stores entry point i as long as both lists
// come from the same macro; the static_assert checks the count.
constexpr SlotWriter kSlotWriters[] = {N5_CP210X_ENTRY_POINTS(N5_CP210X_SLOT_WRITER)};
#undef N5_CP210X_SLOT_WRITER
static_assert(std::size(kSlotWriters) == cp210x::kEntryPointCount);

// Compares a narrow string with a UTF-16 one character by character. Because it is constexpr, the
// static_assert below can check the constants at compile time.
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
  // A later call returns true without looking at its folder, so the first library loaded stays in
  // use.
  if (loaded_) return true;
  // A bare name would be looked up along the search path, where anything may lie.
  if (folder.empty()) return false;
  const std::wstring fileName = WithTrailingBackslash(folder) + kCP210xLibraryName;
  if (fileName.size() > win::kPathLimit) return false;
  BindCP210xLibrary(fileName);
  return loaded_;
}

std::span<const std::byte> SiCP210x::Carried() const {
  return win::CarriedResource(resourceModule_, kCP210xLibraryResource);
}

void SiCP210x::BindCP210xLibrary(const std::wstring& fileName) {
  if (loaded_) return;
  {
    // Held without write sharing from the check until the library is mapped, so
    // the bytes that were checked are the bytes that run.
    const win::UniqueFile held = win::HoldIfContent(fileName, Carried());
    // A file that is missing or differs from the carried bytes is not loaded.
    if (!held) return;
    module_.Reset(win::LoadLibraryFromPath(fileName));
  }
  if (!module_) return;
  handle_ = module_.Get();
  loaded_ = true;
  // The step is registered only after a successful load, so releaseStep_ stays 0 while nothing is
  // loaded.
  releaseStep_ = exitSteps_.Register([this] { ReleaseCP210xLibrary(); });
  for (std::size_t i = 0; i < cp210x::kEntryPointCount; ++i) {
    const FARPROC address = ::GetProcAddress(handle_, std::string(cp210x::kEntryPointNames[i]).c_str());
    kSlotWriters[i](entryPoints_, address);
    // The slot is written before the throw, so the entries up to the missing one stay filled. The
    // check number grows by two per entry: entry 3 reports 258.
    if (address == nullptr) throw EAssertionFailed(kUnitName, kFirstCheckNumber + 2 * static_cast<int>(i));
  }
}

void SiCP210x::ReleaseCP210xLibrary() {
  // Cleared first, so that the destructor and DeleteCP210xLibrary do not cancel a step that has
  // already run.
  releaseStep_ = 0;
  module_.Reset();
}

bool SiCP210x::WriteCP210xLibrary(const std::wstring& folder) {
  libraryFolder_ = folder;
  if (!win::DirectoryExists(folder)) win::ForceDirectories(folder);
  // The name is appended directly, so folder must already end in a backslash, unlike in
  // LoadCP210xLibrary, which adds one.
  const std::wstring fileName = folder + kCP210xLibraryName;
  win::CheckPathLength(fileName);
  win::WriteWholeFile(fileName, Carried());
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
  // Exactly one bridge must be present, so index 0 is the bridge whose path is checked next.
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
  // The writes stop at the first failure, which closes the device without Reset; the product id
  // may already have changed by then.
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
    module_.Reset();
    if (releaseStep_ != 0) {
      exitSteps_.Cancel(releaseStep_);
      releaseStep_ = 0;
    }
    handle_ = nullptr;
  }
  // Also a copy that was written but never loaded goes; one that cannot be
  // deleted yet is tried again by the next call.
  std::vector<std::wstring> kept;
  // A file that cannot be deleted but still exists is kept for the next call; inserting at the
  // front keeps the list in its original order.
  for (auto it = writtenFiles_.rbegin(); it != writtenFiles_.rend(); ++it)
    if (!win::DeleteFileQuiet(*it) && win::FileExists(*it)) kept.insert(kept.begin(), *it);
  writtenFiles_ = std::move(kept);
}

}  // namespace n5
