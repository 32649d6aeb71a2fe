/*
 * Implements the manufacturing entry points over a Transport. GetNumDevices caches the enumerated
 * bridges that GetProductString and Open index into, Open puts each Connection in a HandleTable,
 * and every per-handle call looks its connection up there. Field reads and writes pass through
 * Read and Write, which move one member of a scratch BridgeConfig; the Get, Set, GetText and
 * SetText templates pick that member through kMemberOf and convert it to or from the caller's
 * argument. When a bridge's failing set names an entry point, that call fails before it reaches
 * the transport.
 */
#include "cp210x/ManufacturingLibrary.h"

#include "cp210x/DeviceText.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <type_traits>
#include <utility>

namespace n5::cp210x {

Status ManufacturingLibrary::GetNumDevices(Dword* numDevices) {
  if (numDevices == nullptr) return kInvalidParameter;
  *numDevices = 0;
  devices_.clear();
  enumerated_ = true;
  std::vector<DeviceInfo> found;
  const Status status = transport_.Enumerate(found);
  if (status != kSuccess) return status;
  // If any single bridge is told to fail GetNumDevices, the whole count fails and no bridge is
  // kept.
  const bool told = std::any_of(found.begin(), found.end(),
                                [](const DeviceInfo& d) { return d.failing.Contains(EntryPoint::GetNumDevices); });
  if (told) return kDeviceIoFailed;
  devices_ = std::move(found);
  *numDevices = static_cast<Dword>(devices_.size());
  return kSuccess;
}

const DeviceInfo* ManufacturingLibrary::Device(Dword deviceIndex) {
  // A caller that asks before counting gets the bridges present now.
  if (!enumerated_) {
    Dword ignored = 0;
    GetNumDevices(&ignored);
  }
  // The index is checked against the cached list, so bridges added or removed since the last
  // GetNumDevices are seen only after another one; enumerated_ stays true even after a failed
  // scan, so no retry happens here.
  return deviceIndex < devices_.size() ? &devices_[deviceIndex] : nullptr;
}

Status ManufacturingLibrary::GetProductString(Dword deviceIndex, void* buffer, Dword flags) {
  if (buffer == nullptr) return kInvalidParameter;
  // The buffer is emptied first, so on every failure after this point the caller sees an empty
  // string.
  static_cast<char*>(buffer)[0] = '\0';
  if (flags > kReturnFullPath) return kInvalidParameter;
  const DeviceInfo* device = Device(deviceIndex);
  if (device == nullptr) return kDeviceNotFound;
  if (device->failing.Contains(EntryPoint::GetProductString)) return kDeviceIoFailed;
  std::string text;
  // The serial number and the description are narrowed to 8-bit text; the path is stored as 8-bit
  // already.
  if (flags == kReturnSerialNumber) text = EightBitFromText(device->serialNumber);
  if (flags == kReturnDescription) text = EightBitFromText(device->description);
  if (flags == kReturnFullPath) text = device->path;
  CopyEightBit(text, buffer, kMaxTextBytes);
  return kSuccess;
}

Status ManufacturingLibrary::Open(Dword deviceIndex, DeviceHandle* handle) {
  if (handle == nullptr) return kInvalidParameter;
  *handle = nullptr;
  const DeviceInfo* device = Device(deviceIndex);
  if (device == nullptr) return kDeviceNotFound;
  if (device->failing.Contains(EntryPoint::Open)) return kDeviceIoFailed;
  std::unique_ptr<Connection> connection;
  const Status status = transport_.Open(deviceIndex, *device, connection);
  if (status != kSuccess) return status;
  // A transport that reports success but gives no connection is treated as an I/O failure.
  if (connection == nullptr) return kDeviceIoFailed;
  DeviceHandle added = handles_.Add(std::move(connection));
  // Add returns null once kMaxOpen (256) handles are open; the new connection is then destroyed
  // along with Add's parameter.
  if (added == nullptr) return kDeviceIoFailed;
  *handle = added;
  return kSuccess;
}

Status ManufacturingLibrary::Close(DeviceHandle handle) {
  // The connection is taken out before Close runs, so the handle is gone whatever Close answers,
  // and a second Close gets kInvalidHandle.
  std::unique_ptr<Connection> connection = handles_.Take(handle);
  if (connection == nullptr) return kInvalidHandle;
  return connection->Close();
}

Status ManufacturingLibrary::Reset(DeviceHandle handle) {
  // Reset leaves the handle in the table, so later calls on it still reach this connection until
  // Close removes it.
  Connection* connection = handles_.Find(handle);
  if (connection == nullptr) return kInvalidHandle;
  return connection->Reset();
}

// A bad handle is reported before a missing argument.
Status ManufacturingLibrary::MissingArgument(DeviceHandle handle) const {
  return handles_.Find(handle) == nullptr ? kInvalidHandle : kInvalidParameter;
}

Status ManufacturingLibrary::Read(DeviceHandle handle, Field field,
                                  const std::function<void(const BridgeConfig&)>& deliver) {
  // The config starts out default and ReadField fills only the one member; deliver runs only on
  // success, so the caller's output stays untouched on any failure.
  Connection* connection = handles_.Find(handle);
  if (connection == nullptr) return kInvalidHandle;
  BridgeConfig config;
  const Status status = connection->ReadField(field, config);
  if (status == kSuccess) deliver(config);
  return status;
}

Status ManufacturingLibrary::Write(DeviceHandle handle, Field field, const BridgeConfig& config) {
  Connection* connection = handles_.Find(handle);
  if (connection == nullptr) return kInvalidHandle;
  // Only the member that belongs to field carries a value; the other members of config stay
  // default.
  return connection->WriteField(field, config);
}

template <Field field, typename Value>
Status ManufacturingLibrary::Get(DeviceHandle handle, Value* value) {
  // With a null output pointer, an unknown handle answers kInvalidHandle and a known one
  // kInvalidParameter.
  if (value == nullptr) return MissingArgument(handle);
  return Read(handle, field, [&](const BridgeConfig& c) {
    const auto& member = c.*kMemberOf<field>;
    // A void* output (the baud-rate and port blocks) gets the member's whole byte array, so the
    // caller must supply member.size() bytes; any other output gets the member cast to its own
    // integer type.
    if constexpr (std::is_void_v<Value>) {
      std::memcpy(value, member.data(), member.size());
    } else {
      *value = static_cast<Value>(member);
    }
  });
}

template <Field field, typename Value>
Status ManufacturingLibrary::Set(DeviceHandle handle, Value value) {
  BridgeConfig config;
  auto& member = config.*kMemberOf<field>;
  // A pointer value names a byte block that is copied in at the member's full size; a plain value
  // is cast to the member's type.
  if constexpr (std::is_pointer_v<Value>) {
    if (value == nullptr) return MissingArgument(handle);
    std::memcpy(member.data(), value, member.size());
  } else {
    member = static_cast<std::remove_reference_t<decltype(member)>>(value);
  }
  return Write(handle, field, config);
}

template <Field field>
Status ManufacturingLibrary::GetText(DeviceHandle handle, void* text, Byte* length, Bool convertToAscii) {
  if (text == nullptr || length == nullptr) return MissingArgument(handle);
  return Read(handle, field, [&](const BridgeConfig& c) {
    const std::u16string& value = c.*kMemberOf<field>;
    if (convertToAscii != 0) {
      // For 8-bit output the length is capped at kMaxTextBytes - 1: a 300-character text reports
      // 255.
      const std::string eightBit = EightBitFromText(value);
      CopyEightBit(eightBit, text, kMaxTextBytes);
      *length = static_cast<Byte>(std::min<std::size_t>(eightBit.size(), kMaxTextBytes - 1));
      return;
    }
    // Code units, little-endian, then a NUL unit: all within kMaxTextBytes.
    const std::size_t units = std::min<std::size_t>(value.size(), kMaxTextBytes / 2 - 1);
    auto* out = static_cast<unsigned char*>(text);
    // For example, a 200-unit text is cut to 127 units, which fill bytes 0 to 253, and the NUL
    // unit goes to bytes 254 and 255.
    for (std::size_t i = 0; i <= units; ++i) {
      const char16_t unit = i < units ? value[i] : u'\0';
      out[2 * i] = static_cast<unsigned char>(unit & 0xFF);
      out[2 * i + 1] = static_cast<unsigned char>(unit >> 8);
    }
    *length = static_cast<Byte>(units);
  });
}

template <Field field>
Status ManufacturingLibrary::SetText(DeviceHandle handle, const void* text, Byte length, Bool isAscii) {
  // The handle is checked before the text and the length, so an unknown handle answers
  // kInvalidHandle even when the length is also too long.
  if (handles_.Find(handle) == nullptr) return kInvalidHandle;
  // The length counts characters or code units and is checked against the field's own maxLength
  // before any decoding.
  if (text == nullptr || length > FieldRowOf(field).maxLength) return kInvalidParameter;
  std::optional<std::u16string> value = TextFromCaller(text, length, isAscii != 0);
  // A text that the conversion refuses (nullopt) also answers kInvalidParameter.
  if (!value) return kInvalidParameter;
  BridgeConfig config;
  config.*kMemberOf<field> = std::move(*value);
  return Write(handle, field, config);
}

Status ManufacturingLibrary::GetPartNumber(DeviceHandle handle, Byte* partNumber) {
  return Get<Field::PartNumber>(handle, partNumber);
}

Status ManufacturingLibrary::GetDeviceVid(DeviceHandle handle, Word* vid) { return Get<Field::Vid>(handle, vid); }

Status ManufacturingLibrary::GetDevicePid(DeviceHandle handle, Word* pid) { return Get<Field::Pid>(handle, pid); }

Status ManufacturingLibrary::GetSelfPower(DeviceHandle handle, Bool* selfPower) {
  return Get<Field::SelfPower>(handle, selfPower);
}

Status ManufacturingLibrary::GetMaxPower(DeviceHandle handle, Byte* maxPower) {
  return Get<Field::MaxPower>(handle, maxPower);
}

Status ManufacturingLibrary::GetDeviceVersion(DeviceHandle handle, Word* version) {
  return Get<Field::DeviceVersion>(handle, version);
}

Status ManufacturingLibrary::GetLockValue(DeviceHandle handle, Byte* lockValue) {
  return Get<Field::LockValue>(handle, lockValue);
}

Status ManufacturingLibrary::GetBaudRateConfig(DeviceHandle handle, void* config) {
  return Get<Field::BaudRateConfig>(handle, config);
}

Status ManufacturingLibrary::GetPortConfig(DeviceHandle handle, void* portConfig) {
  return Get<Field::PortConfig>(handle, portConfig);
}

Status ManufacturingLibrary::GetDeviceProductString(DeviceHandle handle, void* text, Byte* length,
                                                    Bool convertToAscii) {
  return GetText<Field::ProductString>(handle, text, length, convertToAscii);
}

Status ManufacturingLibrary::GetDeviceSerialNumber(DeviceHandle handle, void* text, Byte* length, Bool convertToAscii) {
  return GetText<Field::SerialNumber>(handle, text, length, convertToAscii);
}

Status ManufacturingLibrary::SetVid(DeviceHandle handle, Word vid) { return Set<Field::Vid>(handle, vid); }

Status ManufacturingLibrary::SetPid(DeviceHandle handle, Word pid) { return Set<Field::Pid>(handle, pid); }

Status ManufacturingLibrary::SetProductString(DeviceHandle handle, const void* text, Byte length, Bool isAscii) {
  return SetText<Field::ProductString>(handle, text, length, isAscii);
}

Status ManufacturingLibrary::SetSerialNumber(DeviceHandle handle, const void* text, Byte length, Bool isAscii) {
  return SetText<Field::SerialNumber>(handle, text, length, isAscii);
}

Status ManufacturingLibrary::SetSelfPower(DeviceHandle handle, Bool selfPower) {
  return Set<Field::SelfPower>(handle, selfPower);
}

Status ManufacturingLibrary::SetMaxPower(DeviceHandle handle, Byte maxPower) {
  return Set<Field::MaxPower>(handle, maxPower);
}

Status ManufacturingLibrary::SetDeviceVersion(DeviceHandle handle, Word version) {
  return Set<Field::DeviceVersion>(handle, version);
}

Status ManufacturingLibrary::SetBaudRateConfig(DeviceHandle handle, const void* config) {
  return Set<Field::BaudRateConfig>(handle, config);
}

// No value comes from the caller; the call always writes kLockedValue.
Status ManufacturingLibrary::SetLockValue(DeviceHandle handle) { return Set<Field::LockValue>(handle, kLockedValue); }

Status ManufacturingLibrary::SetPortConfig(DeviceHandle handle, const void* portConfig) {
  return Set<Field::PortConfig>(handle, portConfig);
}

Status ManufacturingLibrary::CreateHexFile(DeviceHandle handle, const char* fileName) {
  if (handles_.Find(handle) == nullptr) return kInvalidHandle;
  if (fileName == nullptr) return kInvalidParameter;
  // Even with a valid handle and a file name the answer is kFunctionNotSupported, and nothing is
  // written.
  return kFunctionNotSupported;
}

}  // namespace n5::cp210x
