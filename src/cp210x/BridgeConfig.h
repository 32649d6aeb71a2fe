#pragma once
// The configuration a CP210x bridge keeps in its memory, as this library
// models it: every value a manufacturing entry point reads or writes.
#include "cp210x/EntryPoints.h"

#include <array>
#include <cstddef>
#include <string>

namespace n5::cp210x {

// Text lengths in UTF-16 code units, as the bridge's string descriptors hold them.
inline constexpr std::size_t kMaxProductStringLength = 126;
inline constexpr std::size_t kMaxSerialNumberLength = 63;

// The baud-rate table and the port configuration are kept as opaque blocks:
// the library stores and returns them unchanged, and callers pass buffers of
// exactly this size.
inline constexpr std::size_t kBaudRateConfigSize = 64;
inline constexpr std::size_t kPortConfigSize = 16;

// A locked bridge refuses every further configuration write.
inline constexpr Byte kUnlockedValue = 0x00;
inline constexpr Byte kLockedValue = 0x01;

// One configuration value: the unit in which a transport reads or writes.
enum class Field {
  Vid,
  Pid,
  ProductString,
  SerialNumber,
  SelfPower,
  MaxPower,
  DeviceVersion,
  BaudRateConfig,
  LockValue,
  PartNumber,
  PortConfig,
};

struct BridgeConfig {
  Word vid = 0;
  Word pid = 0;
  std::u16string productString;
  std::u16string serialNumber;
  bool selfPower = false;
  Byte maxPower = 0x32;
  Word deviceVersion = 0x0100;
  std::array<Byte, kBaudRateConfigSize> baudRateConfig{};
  Byte lockValue = kUnlockedValue;
  Byte partNumber = 0;
  std::array<Byte, kPortConfigSize> portConfig{};

  bool operator==(const BridgeConfig&) const = default;
};

}  // namespace n5::cp210x
