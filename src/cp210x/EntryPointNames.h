#pragma once
// The 27 entry points, in the order of the exported table. This list is the
// one place that names them: the enumeration and the names below, and the
// program's binding of the library (vavede/SiCP210x), are made from it. A
// simulated bridge names entry points that are to fail for it.
#include <array>
#include <bitset>
#include <cstddef>
#include <optional>
#include <string_view>

#define N5_CP210X_ENTRY_POINTS(X) \
  X(GetNumDevices)                \
  X(GetProductString)             \
  X(Open)                         \
  X(Close)                        \
  X(GetPartNumber)                \
  X(SetVid)                       \
  X(SetPid)                       \
  X(SetProductString)             \
  X(SetSerialNumber)              \
  X(SetSelfPower)                 \
  X(SetMaxPower)                  \
  X(SetDeviceVersion)             \
  X(SetBaudRateConfig)            \
  X(SetLockValue)                 \
  X(GetDeviceProductString)       \
  X(GetDeviceSerialNumber)        \
  X(GetDeviceVid)                 \
  X(GetDevicePid)                 \
  X(GetSelfPower)                 \
  X(GetMaxPower)                  \
  X(GetDeviceVersion)             \
  X(GetBaudRateConfig)            \
  X(GetLockValue)                 \
  X(CreateHexFile)                \
  X(Reset)                        \
  X(GetPortConfig)                \
  X(SetPortConfig)

namespace n5::cp210x {

#define N5_CP210X_ENUMERATOR(name) name,
enum class EntryPoint { N5_CP210X_ENTRY_POINTS(N5_CP210X_ENUMERATOR) };
#undef N5_CP210X_ENUMERATOR

#define N5_CP210X_EXPORTED_NAME(name) "CP210x_" #name,
inline constexpr auto kEntryPointNames =
    std::to_array<std::string_view>({N5_CP210X_ENTRY_POINTS(N5_CP210X_EXPORTED_NAME)});
#undef N5_CP210X_EXPORTED_NAME

inline constexpr std::size_t kEntryPointCount = kEntryPointNames.size();
static_assert(kEntryPointCount == 27);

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
