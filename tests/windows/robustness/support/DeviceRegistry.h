#pragma once
// Device registry entries of the three identities under HKEY_LOCAL_MACHINE, as
// Windows leaves them after it has seen an attachment; removed again when this goes.
#include <cstdint>
#include <string>
#include <vector>

namespace n5::test {

struct RegistryInstance {
  std::wstring name;
  bool driver = false;
  bool service = false;
};

class DeviceRegistry {
 public:
  DeviceRegistry();
  DeviceRegistry(const DeviceRegistry&) = delete;
  DeviceRegistry& operator=(const DeviceRegistry&) = delete;
  ~DeviceRegistry();

  void Add(std::uint16_t productId, const std::vector<RegistryInstance>& instances);
  void RemoveAll();
};

// "SYSTEM\CurrentControlSet\Enum\USB\Vid_10C4&Pid_EA60\" and so on.
std::wstring ProductKeyPath(std::uint16_t productId);

}  // namespace n5::test
