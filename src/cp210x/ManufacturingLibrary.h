#pragma once
// The 27 manufacturing operations with the entry points' own parameters,
// free of any platform: the export layer forwards each entry point here.
// Every pointer is checked; a bad handle answers kInvalidHandle.
#include "cp210x/EntryPoints.h"
#include "cp210x/HandleTable.h"
#include "cp210x/Transport.h"

#include <functional>
#include <vector>

namespace n5::cp210x {

class ManufacturingLibrary {
 public:
  explicit ManufacturingLibrary(Transport& transport) : transport_(transport) {}

  // Enumerates afresh; GetProductString and Open use the bridges this found.
  Status GetNumDevices(Dword* numDevices);
  // flags: kReturnSerialNumber, kReturnDescription or kReturnFullPath. Writes at
  // most kMaxTextBytes bytes including the terminating NUL.
  Status GetProductString(Dword deviceIndex, void* buffer, Dword flags);
  Status Open(Dword deviceIndex, DeviceHandle* handle);
  Status Close(DeviceHandle handle);
  Status Reset(DeviceHandle handle);

  Status GetPartNumber(DeviceHandle handle, Byte* partNumber);
  Status GetDeviceVid(DeviceHandle handle, Word* vid);
  Status GetDevicePid(DeviceHandle handle, Word* pid);
  Status GetSelfPower(DeviceHandle handle, Bool* selfPower);
  Status GetMaxPower(DeviceHandle handle, Byte* maxPower);
  Status GetDeviceVersion(DeviceHandle handle, Word* version);
  Status GetLockValue(DeviceHandle handle, Byte* lockValue);
  // kBaudRateConfigSize / kPortConfigSize bytes.
  Status GetBaudRateConfig(DeviceHandle handle, void* config);
  Status GetPortConfig(DeviceHandle handle, void* portConfig);
  // convertToAscii non-zero: 8-bit text; zero: UTF-16 code units. NUL-terminated
  // either way; length receives the number of characters.
  Status GetDeviceProductString(DeviceHandle handle, void* text, Byte* length, Bool convertToAscii);
  Status GetDeviceSerialNumber(DeviceHandle handle, void* text, Byte* length, Bool convertToAscii);

  Status SetVid(DeviceHandle handle, Word vid);
  Status SetPid(DeviceHandle handle, Word pid);
  // isAscii non-zero: length 8-bit characters; zero: length UTF-16 code units.
  Status SetProductString(DeviceHandle handle, const void* text, Byte length, Bool isAscii);
  Status SetSerialNumber(DeviceHandle handle, const void* text, Byte length, Bool isAscii);
  Status SetSelfPower(DeviceHandle handle, Bool selfPower);
  Status SetMaxPower(DeviceHandle handle, Byte maxPower);
  Status SetDeviceVersion(DeviceHandle handle, Word version);
  Status SetBaudRateConfig(DeviceHandle handle, const void* config);
  Status SetLockValue(DeviceHandle handle);
  Status SetPortConfig(DeviceHandle handle, const void* portConfig);

  // This library writes no image files.
  Status CreateHexFile(DeviceHandle handle, const char* fileName);

 private:
  const DeviceInfo* Device(Dword deviceIndex);
  Status MissingArgument(DeviceHandle handle) const;
  Status Read(DeviceHandle handle, Field field, const std::function<void(const BridgeConfig&)>& deliver);
  Status Write(DeviceHandle handle, Field field, const BridgeConfig& config);
  // One field to or from the caller's value: a number, or a pointer to a byte block.
  template <Field field, typename Value>
  Status Get(DeviceHandle handle, Value* value);
  template <Field field, typename Value>
  Status Set(DeviceHandle handle, Value value);
  template <Field field>
  Status GetText(DeviceHandle handle, void* text, Byte* length, Bool convertToAscii);
  template <Field field>
  Status SetText(DeviceHandle handle, const void* text, Byte length, Bool isAscii);

  Transport& transport_;
  std::vector<DeviceInfo> devices_;
  bool enumerated_ = false;
  HandleTable handles_;
};

}  // namespace n5::cp210x
