/*
 * Creates and deletes registry keys in the USB enumeration branch under HKEY_LOCAL_MACHINE for
 * three fixed product ids, so tests see device entries without any device attached. The
 * constructor and destructor both call RemoveAll, so an instance starts with none of those keys
 * and removes them again when it is destroyed. Add creates one instance subkey per entry and
 * writes the Driver and Service values only where that entry asks for them.
 */
#include "DeviceRegistry.h"

#include <windows.h>

#include "core/Text.h"

namespace n5::test {
namespace {

// Deletes depth-first, since a key with subkeys cannot be deleted directly. Each round enumerates
// index 0 because the child deleted in the previous round has gone and the rest have moved down.
// The loop stops when enumeration fails, which includes when no children are left. A key that
// cannot be opened is left in place.
void DeleteTree(HKEY parent, const std::wstring& name) {
  HKEY key = nullptr;
  if (::RegOpenKeyExW(parent, name.c_str(), 0, KEY_READ | KEY_WRITE, &key) != ERROR_SUCCESS) return;
  for (;;) {
    wchar_t child[256];
    DWORD length = 256;
    if (::RegEnumKeyExW(key, 0, child, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    DeleteTree(key, child);
  }
  ::RegCloseKey(key);
  ::RegDeleteKeyW(parent, name.c_str());
}

// The byte count includes the terminating null, as REG_SZ data needs. For example, "ab" gives (2 +
// 1) * 2 = 6 bytes.
void SetText(HKEY key, const wchar_t* name, const std::wstring& text) {
  ::RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                   static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

}  // namespace

std::wstring ProductKeyPath(std::uint16_t productId) {
  return L"SYSTEM\\CurrentControlSet\\Enum\\USB\\Vid_10C4&Pid_" + HexUpper(productId, 4) + L"\\";
}

DeviceRegistry::DeviceRegistry() { RemoveAll(); }
DeviceRegistry::~DeviceRegistry() { RemoveAll(); }

void DeviceRegistry::RemoveAll() {
  for (std::uint16_t productId : {0xEA60, 0xEA61, 0xEA62}) {
    std::wstring path = ProductKeyPath(productId);
    // Drops the trailing backslash that ProductKeyPath adds, so the name handed to DeleteTree ends
    // with the product key itself.
    path.pop_back();
    DeleteTree(HKEY_LOCAL_MACHINE, path);
  }
}

void DeviceRegistry::Add(std::uint16_t productId, const std::vector<RegistryInstance>& instances) {
  for (const RegistryInstance& instance : instances) {
    HKEY key = nullptr;
    // Missing parent keys are created along the way. An instance whose key cannot be created is
    // skipped without any report.
    if (::RegCreateKeyExW(HKEY_LOCAL_MACHINE, (ProductKeyPath(productId) + instance.name).c_str(), 0, nullptr, 0,
                          KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS)
      continue;
    if (instance.driver) SetText(key, L"Driver", L"{36fc9e60-c465-11cf-8056-444553540000}\\0001");
    if (instance.service) SetText(key, L"Service", L"SiUSBXp");
    ::RegCloseKey(key);
  }
}

}  // namespace n5::test
