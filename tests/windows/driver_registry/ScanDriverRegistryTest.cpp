/*
 * Checks DriverRegistry against real keys under the USB enumeration branch of HKEY_LOCAL_MACHINE.
 * Helpers build a product key for a fixed vendor and each of three product IDs, with instance
 * subkeys that may carry a Driver value, a Service value, both or neither. Each test writes the
 * keys it needs, calls ScanDriverRegistry and then reads DriverInstalled for each product ID. The
 * fixture deletes every product key before and after each test, so a scan only sees what the test
 * created.
 */
#include "driver/ScanDriverRegistry.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace n5 {
namespace {

const std::wstring kUsbEnum = L"SYSTEM\\CurrentControlSet\\Enum\\USB\\";
constexpr std::uint16_t kProductIds[] = {0xEA60, 0xEA61, 0xEA62};

// Formats the ID as four upper-case hex digits; upperCase only changes the spelling of the fixed
// letters. For example, 0xEA62 with false gives Vid_10C4&Pid_EA62. Tests use both spellings to
// show that the scan matches either one.
std::wstring ProductKeyName(std::uint16_t productId, bool upperCase) {
  wchar_t name[32];
  swprintf(name, 32, upperCase ? L"VID_10C4&PID_%04X" : L"Vid_10C4&Pid_%04X", productId);
  return name;
}

// One instance subkey to create; driver and service say whether it gets a Driver value and a
// Service value.
struct Instance {
  std::wstring name;
  bool driver;
  bool service;
};

// Deletes depth first, because RegDeleteKeyW only removes a key that has no subkeys. Index 0 is
// enumerated each time since deleting a child shifts the rest down. The loop stops when
// enumeration fails (no children left) or a child cannot be deleted. A key that does not exist
// counts as success.
bool DeleteTree(HKEY parent, const std::wstring& name) {
  HKEY key = nullptr;
  if (::RegOpenKeyExW(parent, name.c_str(), 0, KEY_READ | KEY_WRITE, &key) != ERROR_SUCCESS) return true;
  for (;;) {
    wchar_t child[256];
    DWORD length = 256;
    if (::RegEnumKeyExW(key, 0, child, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    if (!DeleteTree(key, child)) break;
  }
  ::RegCloseKey(key);
  return ::RegDeleteKeyW(parent, name.c_str()) == ERROR_SUCCESS;
}

// Registry key names are case-insensitive, so the lower-case spelling here also removes keys that
// tests created in upper case.
void RemoveProductKeys() {
  for (std::uint16_t productId : kProductIds)
    DeleteTree(HKEY_LOCAL_MACHINE, kUsbEnum + ProductKeyName(productId, false));
}

// Opens read-only, so probing never creates the key it looks for.
bool KeyExists(const std::wstring& path) {
  HKEY key = nullptr;
  if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  ::RegCloseKey(key);
  return true;
}

// The size counts the terminating null as well; for example, a 7-character text is stored as (7 +
// 1) * 2 = 16 bytes.
void SetText(HKEY key, const wchar_t* name, const std::wstring& text) {
  ::RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                   static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

// ASSERT_EQ in a void helper only returns from this function on failure; the calling test goes on
// with the fatal failure recorded.
void AddProductKey(const std::wstring& keyName, const std::vector<Instance>& instances) {
  HKEY product = nullptr;
  ASSERT_EQ(::RegCreateKeyExW(HKEY_LOCAL_MACHINE, (kUsbEnum + keyName).c_str(), 0, nullptr, 0, KEY_WRITE, nullptr,
                              &product, nullptr),
            ERROR_SUCCESS);
  for (const Instance& instance : instances) {
    HKEY key = nullptr;
    ASSERT_EQ(::RegCreateKeyExW(product, instance.name.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    if (instance.driver) SetText(key, L"Driver", L"{36fc9e60-c465-11cf-8056-444553540000}\\0001");
    if (instance.service) SetText(key, L"Service", L"SIUSBXP");
    ::RegCloseKey(key);
  }
  ::RegCloseKey(product);
}

class ScanDriverRegistryTest : public ::testing::Test {
 protected:
  void SetUp() override { RemoveProductKeys(); }
  void TearDown() override { RemoveProductKeys(); }
  DriverRegistry registry_;
};

// With no product keys the scan must return false and must also leave no key behind.
TEST_F(ScanDriverRegistryTest, NoKeysMeansNoDriverAndCreatesNothing) {
  EXPECT_FALSE(registry_.ScanDriverRegistry());
  for (std::uint16_t productId : kProductIds) {
    EXPECT_FALSE(registry_.DriverInstalled(productId));
    EXPECT_FALSE(KeyExists(kUsbEnum + ProductKeyName(productId, false))) << "the scan must only read";
  }
}

// Names instances 0000, 0001 and so on. All of them have Driver and only the last has Service, so
// a scan that stops early misses the one qualifying instance.
std::vector<Instance> ManyInstancesLastQualifies(int count) {
  std::vector<Instance> instances;
  for (int i = 0; i < count; ++i) {
    wchar_t name[16];
    swprintf(name, 16, L"%04d", i);
    const bool last = i == count - 1;
    instances.push_back({name, true, last});
  }
  return instances;
}

struct InstanceCase {
  const char* what;
  bool upperCaseKey;
  std::vector<Instance> instances;
  bool installed;
};

// Each case writes only product 0xEA62 and expects the other two IDs to stay false. The
// 255-character name is the longest key name the registry allows.
TEST_F(ScanDriverRegistryTest, InstanceNeedsBothDriverAndService) {
  const std::wstring longName(255, L'L');
  const std::vector<InstanceCase> cases = {
      {"key without instances", false, {}, false},
      {"attachment seen, no driver installed", false, {{L"5&1A2B&0&1", false, false}}, false},
      {"Driver without Service", false, {{L"5&1A2B&0&1", true, false}}, false},
      {"Service without Driver", false, {{L"5&1A2B&0&1", false, true}}, false},
      {"Driver and Service", false, {{L"5&1A2B&0&1", true, true}}, true},
      {"key stored in upper case", true, {{L"0001", true, true}}, true},
      {"only the second of two qualifies", false, {{L"A", true, false}, {L"B", true, true}}, true},
      {"instance name of the registry's maximum length", false, {{longName, true, true}}, true},
      {"many instances, only the last qualifies", false, ManyInstancesLastQualifies(300), true},
  };
  for (const InstanceCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears keys left by the previous case so that cases cannot affect each other.
    RemoveProductKeys();
    AddProductKey(ProductKeyName(0xEA62, c.upperCaseKey), c.instances);
    EXPECT_EQ(registry_.ScanDriverRegistry(), c.installed);
    EXPECT_EQ(registry_.DriverInstalled(0xEA62), c.installed);
    EXPECT_FALSE(registry_.DriverInstalled(0xEA60));
    EXPECT_FALSE(registry_.DriverInstalled(0xEA61));
  }
}

// In turn, one ID gets a qualifying instance under an upper-case key and the others get
// Driver-only instances, so only that ID may report true.
TEST_F(ScanDriverRegistryTest, EachIdentityHasItsOwnFlag) {
  for (std::uint16_t installed : kProductIds) {
    SCOPED_TRACE(installed);
    RemoveProductKeys();
    AddProductKey(ProductKeyName(installed, true), {{L"0001", true, true}});
    for (std::uint16_t other : kProductIds) {
      if (other != installed) AddProductKey(ProductKeyName(other, false), {{L"0001", true, false}});
    }
    EXPECT_TRUE(registry_.ScanDriverRegistry());
    for (std::uint16_t productId : kProductIds) EXPECT_EQ(registry_.DriverInstalled(productId), productId == installed);
  }
  // IDs outside the list never report an installed driver, whatever the last scan found.
  for (std::uint16_t unrelated : {0x0000, 0xEA63, 0xEA6, 0xFFFF}) EXPECT_FALSE(registry_.DriverInstalled(unrelated));
}

// Shows that each scan recomputes every flag. After 0xEA62's key is deleted, the scan still
// returns true because 0xEA61 qualifies, yet 0xEA62 turns false. With all keys gone the scan
// returns false and 0xEA61 clears too.
TEST_F(ScanDriverRegistryTest, EntriesRemovedBetweenScansClearTheFlag) {
  AddProductKey(ProductKeyName(0xEA62, false), {{L"0001", true, true}});
  AddProductKey(ProductKeyName(0xEA61, false), {{L"0001", true, true}});
  ASSERT_TRUE(registry_.ScanDriverRegistry());
  ASSERT_TRUE(registry_.DriverInstalled(0xEA62));

  DeleteTree(HKEY_LOCAL_MACHINE, kUsbEnum + ProductKeyName(0xEA62, false));
  EXPECT_TRUE(registry_.ScanDriverRegistry());
  EXPECT_FALSE(registry_.DriverInstalled(0xEA62));

  RemoveProductKeys();
  EXPECT_FALSE(registry_.ScanDriverRegistry());
  EXPECT_FALSE(registry_.DriverInstalled(0xEA61));
}

}  // namespace
}  // namespace n5
