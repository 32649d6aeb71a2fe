#include "cp210x/ManufacturingLibrary.h"

#include "cp210x/DeviceText.h"

#include <algorithm>
#include <cstring>
#include <optional>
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
  return deviceIndex < devices_.size() ? &devices_[deviceIndex] : nullptr;
}

Status ManufacturingLibrary::GetProductString(Dword deviceIndex, void* buffer, Dword flags) {
  if (buffer == nullptr) return kInvalidParameter;
  static_cast<char*>(buffer)[0] = '\0';
  if (flags > kReturnFullPath) return kInvalidParameter;
  const DeviceInfo* device = Device(deviceIndex);
  if (device == nullptr) return kDeviceNotFound;
  if (device->failing.Contains(EntryPoint::GetProductString)) return kDeviceIoFailed;
  std::string text;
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
  if (connection == nullptr) return kDeviceIoFailed;
  DeviceHandle added = handles_.Add(std::move(connection));
  if (added == nullptr) return kDeviceIoFailed;
  *handle = added;
  return kSuccess;
}

Status ManufacturingLibrary::Close(DeviceHandle handle) {
  std::unique_ptr<Connection> connection = handles_.Take(handle);
  if (connection == nullptr) return kInvalidHandle;
  return connection->Close();
}

Status ManufacturingLibrary::Reset(DeviceHandle handle) {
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
  return connection->WriteField(field, config);
}

Status ManufacturingLibrary::GetPartNumber(DeviceHandle handle, Byte* partNumber) {
  if (partNumber == nullptr) return MissingArgument(handle);
  return Read(handle, Field::PartNumber, [&](const BridgeConfig& c) { *partNumber = c.partNumber; });
}

Status ManufacturingLibrary::GetDeviceVid(DeviceHandle handle, Word* vid) {
  if (vid == nullptr) return MissingArgument(handle);
  return Read(handle, Field::Vid, [&](const BridgeConfig& c) { *vid = c.vid; });
}

Status ManufacturingLibrary::GetDevicePid(DeviceHandle handle, Word* pid) {
  if (pid == nullptr) return MissingArgument(handle);
  return Read(handle, Field::Pid, [&](const BridgeConfig& c) { *pid = c.pid; });
}

Status ManufacturingLibrary::GetSelfPower(DeviceHandle handle, Bool* selfPower) {
  if (selfPower == nullptr) return MissingArgument(handle);
  return Read(handle, Field::SelfPower, [&](const BridgeConfig& c) { *selfPower = c.selfPower ? 1 : 0; });
}

Status ManufacturingLibrary::GetMaxPower(DeviceHandle handle, Byte* maxPower) {
  if (maxPower == nullptr) return MissingArgument(handle);
  return Read(handle, Field::MaxPower, [&](const BridgeConfig& c) { *maxPower = c.maxPower; });
}

Status ManufacturingLibrary::GetDeviceVersion(DeviceHandle handle, Word* version) {
  if (version == nullptr) return MissingArgument(handle);
  return Read(handle, Field::DeviceVersion, [&](const BridgeConfig& c) { *version = c.deviceVersion; });
}

Status ManufacturingLibrary::GetLockValue(DeviceHandle handle, Byte* lockValue) {
  if (lockValue == nullptr) return MissingArgument(handle);
  return Read(handle, Field::LockValue, [&](const BridgeConfig& c) { *lockValue = c.lockValue; });
}

Status ManufacturingLibrary::GetBaudRateConfig(DeviceHandle handle, void* config) {
  if (config == nullptr) return MissingArgument(handle);
  return Read(handle, Field::BaudRateConfig,
              [&](const BridgeConfig& c) { std::memcpy(config, c.baudRateConfig.data(), c.baudRateConfig.size()); });
}

Status ManufacturingLibrary::GetPortConfig(DeviceHandle handle, void* portConfig) {
  if (portConfig == nullptr) return MissingArgument(handle);
  return Read(handle, Field::PortConfig,
              [&](const BridgeConfig& c) { std::memcpy(portConfig, c.portConfig.data(), c.portConfig.size()); });
}

Status ManufacturingLibrary::ReadText(DeviceHandle handle, Field field, void* text, Byte* length, Bool convertToAscii) {
  if (text == nullptr || length == nullptr) return MissingArgument(handle);
  return Read(handle, field, [&](const BridgeConfig& c) {
    const std::u16string& value = field == Field::ProductString ? c.productString : c.serialNumber;
    if (convertToAscii != 0) {
      const std::string eightBit = EightBitFromText(value);
      CopyEightBit(eightBit, text, kMaxTextBytes);
      *length = static_cast<Byte>(std::min<std::size_t>(eightBit.size(), kMaxTextBytes - 1));
      return;
    }
    // Code units, little-endian, then a NUL unit: all within kMaxTextBytes.
    const std::size_t units = std::min<std::size_t>(value.size(), kMaxTextBytes / 2 - 1);
    auto* out = static_cast<unsigned char*>(text);
    for (std::size_t i = 0; i <= units; ++i) {
      const char16_t unit = i < units ? value[i] : u'\0';
      out[2 * i] = static_cast<unsigned char>(unit & 0xFF);
      out[2 * i + 1] = static_cast<unsigned char>(unit >> 8);
    }
    *length = static_cast<Byte>(units);
  });
}

Status ManufacturingLibrary::GetDeviceProductString(DeviceHandle handle, void* text, Byte* length,
                                                    Bool convertToAscii) {
  return ReadText(handle, Field::ProductString, text, length, convertToAscii);
}

Status ManufacturingLibrary::GetDeviceSerialNumber(DeviceHandle handle, void* text, Byte* length, Bool convertToAscii) {
  return ReadText(handle, Field::SerialNumber, text, length, convertToAscii);
}

Status ManufacturingLibrary::SetVid(DeviceHandle handle, Word vid) {
  BridgeConfig config;
  config.vid = vid;
  return Write(handle, Field::Vid, config);
}

Status ManufacturingLibrary::SetPid(DeviceHandle handle, Word pid) {
  BridgeConfig config;
  config.pid = pid;
  return Write(handle, Field::Pid, config);
}

Status ManufacturingLibrary::WriteText(DeviceHandle handle, Field field, const void* text, Byte length, Bool isAscii) {
  if (handles_.Find(handle) == nullptr) return kInvalidHandle;
  const std::size_t limit = field == Field::ProductString ? kMaxProductStringLength : kMaxSerialNumberLength;
  if (text == nullptr || length > limit) return kInvalidParameter;
  std::optional<std::u16string> value = TextFromCaller(text, length, isAscii != 0);
  if (!value) return kInvalidParameter;
  BridgeConfig config;
  (field == Field::ProductString ? config.productString : config.serialNumber) = std::move(*value);
  return Write(handle, field, config);
}

Status ManufacturingLibrary::SetProductString(DeviceHandle handle, const void* text, Byte length, Bool isAscii) {
  return WriteText(handle, Field::ProductString, text, length, isAscii);
}

Status ManufacturingLibrary::SetSerialNumber(DeviceHandle handle, const void* text, Byte length, Bool isAscii) {
  return WriteText(handle, Field::SerialNumber, text, length, isAscii);
}

Status ManufacturingLibrary::SetSelfPower(DeviceHandle handle, Bool selfPower) {
  BridgeConfig config;
  config.selfPower = selfPower != 0;
  return Write(handle, Field::SelfPower, config);
}

Status ManufacturingLibrary::SetMaxPower(DeviceHandle handle, Byte maxPower) {
  BridgeConfig config;
  config.maxPower = maxPower;
  return Write(handle, Field::MaxPower, config);
}

Status ManufacturingLibrary::SetDeviceVersion(DeviceHandle handle, Word version) {
  BridgeConfig config;
  config.deviceVersion = version;
  return Write(handle, Field::DeviceVersion, config);
}

Status ManufacturingLibrary::SetBaudRateConfig(DeviceHandle handle, const void* config) {
  if (config == nullptr) return MissingArgument(handle);
  BridgeConfig value;
  std::memcpy(value.baudRateConfig.data(), config, value.baudRateConfig.size());
  return Write(handle, Field::BaudRateConfig, value);
}

Status ManufacturingLibrary::SetLockValue(DeviceHandle handle) {
  BridgeConfig config;
  config.lockValue = kLockedValue;
  return Write(handle, Field::LockValue, config);
}

Status ManufacturingLibrary::SetPortConfig(DeviceHandle handle, const void* portConfig) {
  if (portConfig == nullptr) return MissingArgument(handle);
  BridgeConfig value;
  std::memcpy(value.portConfig.data(), portConfig, value.portConfig.size());
  return Write(handle, Field::PortConfig, value);
}

Status ManufacturingLibrary::CreateHexFile(DeviceHandle handle, const char* fileName) {
  if (handles_.Find(handle) == nullptr) return kInvalidHandle;
  if (fileName == nullptr) return kInvalidParameter;
  return kFunctionNotSupported;
}

}  // namespace n5::cp210x
