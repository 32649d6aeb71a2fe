#pragma once
// The 27 entry points by name, in the order of the exported table. Simulated
// bridges name entry points that are to fail for them.
#include <array>
#include <bitset>
#include <cstddef>
#include <optional>
#include <string_view>

namespace n5::cp210x {

enum class EntryPoint {
  GetNumDevices,
  GetProductString,
  Open,
  Close,
  GetPartNumber,
  SetVid,
  SetPid,
  SetProductString,
  SetSerialNumber,
  SetSelfPower,
  SetMaxPower,
  SetDeviceVersion,
  SetBaudRateConfig,
  SetLockValue,
  GetDeviceProductString,
  GetDeviceSerialNumber,
  GetDeviceVid,
  GetDevicePid,
  GetSelfPower,
  GetMaxPower,
  GetDeviceVersion,
  GetBaudRateConfig,
  GetLockValue,
  CreateHexFile,
  Reset,
  GetPortConfig,
  SetPortConfig,
};

inline constexpr std::size_t kEntryPointCount = 27;

inline constexpr std::array<std::string_view, kEntryPointCount> kEntryPointNames = {
    "CP210x_GetNumDevices",
    "CP210x_GetProductString",
    "CP210x_Open",
    "CP210x_Close",
    "CP210x_GetPartNumber",
    "CP210x_SetVid",
    "CP210x_SetPid",
    "CP210x_SetProductString",
    "CP210x_SetSerialNumber",
    "CP210x_SetSelfPower",
    "CP210x_SetMaxPower",
    "CP210x_SetDeviceVersion",
    "CP210x_SetBaudRateConfig",
    "CP210x_SetLockValue",
    "CP210x_GetDeviceProductString",
    "CP210x_GetDeviceSerialNumber",
    "CP210x_GetDeviceVid",
    "CP210x_GetDevicePid",
    "CP210x_GetSelfPower",
    "CP210x_GetMaxPower",
    "CP210x_GetDeviceVersion",
    "CP210x_GetBaudRateConfig",
    "CP210x_GetLockValue",
    "CP210x_CreateHexFile",
    "CP210x_Reset",
    "CP210x_GetPortConfig",
    "CP210x_SetPortConfig",
};

constexpr std::string_view NameOf(EntryPoint entryPoint) {
  return kEntryPointNames[static_cast<std::size_t>(entryPoint)];
}

// Exact, case-sensitive: the names are what GetProcAddress looks up.
std::optional<EntryPoint> EntryPointByName(std::string_view name);

class EntryPointSet {
 public:
  void Add(EntryPoint entryPoint) { bits_.set(static_cast<std::size_t>(entryPoint)); }
  bool Contains(EntryPoint entryPoint) const { return bits_.test(static_cast<std::size_t>(entryPoint)); }
  bool Empty() const { return bits_.none(); }
  bool operator==(const EntryPointSet&) const = default;

 private:
  std::bitset<kEntryPointCount> bits_;
};

}  // namespace n5::cp210x
