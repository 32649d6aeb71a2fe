#include "driver/ScanDriverRegistry.h"

#include "installer/InstallerParameters.h"
#include "win/Handles.h"

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

namespace n5 {
namespace {

// The device registry keeps the instances of a device under its hardware id.
std::wstring ProductKeyPath(std::uint16_t productId) {
  return L"SYSTEM\\CurrentControlSet\\Enum\\" + HardwareIdFor(productId) + L"\\";
}

// The registry's own limit for a key name is 255 characters; the buffer grows to
// this bound at most, so a misreported length cannot make the enumeration spin.
constexpr DWORD kLongestKeyName = 32767;

win::UniqueRegKey OpenForReading(const std::wstring& path) {
  HKEY key = nullptr;
  if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return {};
  return win::UniqueRegKey(key);
}

std::vector<std::wstring> InstanceNames(const std::wstring& keyPath) {
  std::vector<std::wstring> names;
  const win::UniqueRegKey key = OpenForReading(keyPath);
  if (!key) return names;
  DWORD longestName = 0;
  if (::RegQueryInfoKeyW(key.Get(), nullptr, nullptr, nullptr, nullptr, &longestName, nullptr, nullptr, nullptr,
                         nullptr, nullptr, nullptr) != ERROR_SUCCESS)
    longestName = 255;
  std::vector<wchar_t> name(std::min(longestName, kLongestKeyName) + 1);
  DWORD index = 0;
  for (;;) {
    DWORD length = static_cast<DWORD>(name.size());
    const LONG result = ::RegEnumKeyExW(key.Get(), index, name.data(), &length, nullptr, nullptr, nullptr, nullptr);
    if (result == ERROR_MORE_DATA && name.size() <= kLongestKeyName) {
      name.resize(kLongestKeyName + 1);
      continue;
    }
    if (result != ERROR_SUCCESS) break;
    names.emplace_back(name.data(), std::min<std::size_t>(length, name.size()));
    ++index;
  }
  return names;
}

bool HasValue(HKEY key, const wchar_t* valueName) {
  return ::RegQueryValueExW(key, valueName, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

bool InstanceHasDriver(const std::wstring& instancePath) {
  const win::UniqueRegKey key = OpenForReading(instancePath);
  return key && HasValue(key.Get(), L"Driver") && HasValue(key.Get(), L"Service");
}

bool AnyInstanceHasDriver(const std::wstring& keyPath) {
  // The list is read and its key closed before any instance key is opened.
  for (const std::wstring& instance : InstanceNames(keyPath)) {
    if (InstanceHasDriver(keyPath + instance + L"\\")) return true;
  }
  return false;
}

}  // namespace

bool DriverRegistry::ScanDriverRegistry() {
  driverInstalled_.fill(false);
  for (std::size_t i = 0; i < kReprogrammableProductIds.size(); ++i) {
    try {
      driverInstalled_[i] = AnyInstanceHasDriver(ProductKeyPath(kReprogrammableProductIds[i]));
    } catch (...) {
      // Out of memory while listing a key: that identity counts as not installed.
    }
  }
  return std::find(driverInstalled_.begin(), driverInstalled_.end(), true) != driverInstalled_.end();
}

bool DriverRegistry::DriverInstalled(std::uint16_t productId) const {
  for (std::size_t i = 0; i < kReprogrammableProductIds.size(); ++i) {
    if (kReprogrammableProductIds[i] == productId) return driverInstalled_[i];
  }
  return false;
}

}  // namespace n5
