#pragma once
// The configuration a CP210x bridge keeps in its memory, as this library
// models it: every value a manufacturing entry point reads or writes.
#include "cp210x/EntryPointNames.h"
#include "cp210x/EntryPoints.h"
#include "cp210x/Identity.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <variant>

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

// A field's place in BridgeConfig, and in Identity for the fields the USB shows.
using ConfigMember = std::variant<bool BridgeConfig::*, Byte BridgeConfig::*, Word BridgeConfig::*,
                                  std::u16string BridgeConfig::*, std::array<Byte, kBaudRateConfigSize> BridgeConfig::*,
                                  std::array<Byte, kPortConfigSize> BridgeConfig::*>;
using IdentityMember = std::variant<std::monostate, Word Identity::*, std::u16string Identity::*>;

struct FieldRow {
  Field field;
  ConfigMember member;
  EntryPoint read;
  std::optional<EntryPoint> write;  // none: the bridge keeps the value it was made with
  std::size_t maxLength = 0;        // texts, in UTF-16 code units
  IdentityMember shownAs;           // none for the fields the USB does not show
};

// Where each field lives and which entry points reach it: one row per Field,
// in the enumeration's order (BridgeConfig.cpp checks it).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
// clang-format off
inline constexpr FieldRow kFieldRows[] = {
  {.field = Field::Vid, .member = &BridgeConfig::vid,
   .read = EntryPoint::GetDeviceVid, .write = EntryPoint::SetVid, .shownAs = &Identity::vendorId},
  {.field = Field::Pid, .member = &BridgeConfig::pid,
   .read = EntryPoint::GetDevicePid, .write = EntryPoint::SetPid, .shownAs = &Identity::productId},
  {.field = Field::ProductString, .member = &BridgeConfig::productString,
   .read = EntryPoint::GetDeviceProductString, .write = EntryPoint::SetProductString,
   .maxLength = kMaxProductStringLength, .shownAs = &Identity::productText},
  {.field = Field::SerialNumber, .member = &BridgeConfig::serialNumber,
   .read = EntryPoint::GetDeviceSerialNumber, .write = EntryPoint::SetSerialNumber,
   .maxLength = kMaxSerialNumberLength, .shownAs = &Identity::serialNumber},
  {.field = Field::SelfPower, .member = &BridgeConfig::selfPower,
   .read = EntryPoint::GetSelfPower, .write = EntryPoint::SetSelfPower},
  {.field = Field::MaxPower, .member = &BridgeConfig::maxPower,
   .read = EntryPoint::GetMaxPower, .write = EntryPoint::SetMaxPower},
  {.field = Field::DeviceVersion, .member = &BridgeConfig::deviceVersion,
   .read = EntryPoint::GetDeviceVersion, .write = EntryPoint::SetDeviceVersion},
  {.field = Field::BaudRateConfig, .member = &BridgeConfig::baudRateConfig,
   .read = EntryPoint::GetBaudRateConfig, .write = EntryPoint::SetBaudRateConfig},
  {.field = Field::LockValue, .member = &BridgeConfig::lockValue,
   .read = EntryPoint::GetLockValue, .write = EntryPoint::SetLockValue},
  {.field = Field::PartNumber, .member = &BridgeConfig::partNumber,
   .read = EntryPoint::GetPartNumber},
  {.field = Field::PortConfig, .member = &BridgeConfig::portConfig,
   .read = EntryPoint::GetPortConfig, .write = EntryPoint::SetPortConfig},
};
// clang-format on
#pragma GCC diagnostic pop

constexpr const FieldRow& FieldRowOf(Field field) { return kFieldRows[static_cast<std::size_t>(field)]; }

// field's member of BridgeConfig, typed, for code that names the field.
template <Field field>
inline constexpr auto kMemberOf = std::get<FieldRowOf(field).member.index()>(FieldRowOf(field).member);

// Calls visit with field's member of config: a bool, Byte, Word, std::u16string
// or byte block, const where config is.
template <typename Config, typename Visit>
decltype(auto) VisitField(Field field, Config& config, Visit&& visit) {
  return std::visit([&](auto member) -> decltype(auto) { return visit(config.*member); }, FieldRowOf(field).member);
}

void CopyField(Field field, const BridgeConfig& from, BridgeConfig& to);
// For a field the USB shows: copies config's value of it into identity. False for the others.
bool CopyToIdentity(Field field, const BridgeConfig& config, Identity& identity);
// Whether identity shows config's value of field; false for a field the USB does not show.
bool IdentityShows(const Identity& identity, Field field, const BridgeConfig& config);

}  // namespace n5::cp210x
