#pragma once
// The CP210x manufacturing library's C interface as this project uses it: every
// entry point is exported undecorated, __stdcall, and returns a 32-bit status
// where 0 means success. The library (ours, or the chip vendor's) is bound at
// run time; this header gives the program and the library one set of types.
#include <cstddef>
#include <cstdint>

#if defined(_WIN32)
#define N5_CP210X_CALL __stdcall
#else
#define N5_CP210X_CALL
#endif

namespace n5::cp210x {

using Status = std::int32_t;
using DeviceHandle = void*;
using Dword = std::uint32_t;
using Word = std::uint16_t;
using Byte = std::uint8_t;
using Bool = std::int32_t;

inline constexpr Status kSuccess = 0x00;
inline constexpr Status kInvalidHandle = 0x01;
inline constexpr Status kInvalidParameter = 0x02;
inline constexpr Status kDeviceIoFailed = 0x03;
inline constexpr Status kFunctionNotSupported = 0x04;
inline constexpr Status kGlobalDataError = 0x05;
inline constexpr Status kFileError = 0x06;
inline constexpr Status kCommandFailed = 0x08;
inline constexpr Status kInvalidAccessType = 0x09;
inline constexpr Status kDeviceNotFound = 0xFF;

// Flags of GetProductString: which text of the bridge to return.
inline constexpr Dword kReturnSerialNumber = 0x00;
inline constexpr Dword kReturnDescription = 0x01;
inline constexpr Dword kReturnFullPath = 0x02;

// Text buffers passed to and from the library hold at most this many bytes.
inline constexpr std::size_t kMaxTextBytes = 256;

// The 27 entry points, in the order the program binds them.
using GetNumDevicesFn = Status(N5_CP210X_CALL*)(Dword* numDevices);
using GetProductStringFn = Status(N5_CP210X_CALL*)(Dword deviceIndex, void* buffer, Dword flags);
using OpenFn = Status(N5_CP210X_CALL*)(Dword deviceIndex, DeviceHandle* handle);
using CloseFn = Status(N5_CP210X_CALL*)(DeviceHandle handle);
using GetPartNumberFn = Status(N5_CP210X_CALL*)(DeviceHandle handle, Byte* partNumber);
using SetVidFn = Status(N5_CP210X_CALL*)(DeviceHandle handle, Word vid);
using SetPidFn = Status(N5_CP210X_CALL*)(DeviceHandle handle, Word pid);
// Text setters: length in characters; isAscii 1 means the text is 8-bit characters.
using SetProductStringFn = Status(N5_CP210X_CALL*)(DeviceHandle handle, void* text, Byte length, Bool isAscii);
using SetSerialNumberFn = Status(N5_CP210X_CALL*)(DeviceHandle handle, void* text, Byte length, Bool isAscii);
using SetSelfPowerFn = Status(N5_CP210X_CALL*)(DeviceHandle handle, Bool selfPower);
using SetMaxPowerFn = Status(N5_CP210X_CALL*)(DeviceHandle handle, Byte maxPower);
using SetDeviceVersionFn = Status(N5_CP210X_CALL*)(DeviceHandle handle, Word version);
using SetBaudRateConfigFn = Status(N5_CP210X_CALL*)(DeviceHandle handle, void* config);
using SetLockValueFn = Status(N5_CP210X_CALL*)(DeviceHandle handle);
// Text getters: the buffer receives the 8-bit text, length its character count.
using GetDeviceProductStringFn = Status(N5_CP210X_CALL*)(DeviceHandle handle, void* text, Byte* length, Bool convertToAscii);
using GetDeviceSerialNumberFn = Status(N5_CP210X_CALL*)(DeviceHandle handle, void* text, Byte* length, Bool convertToAscii);
using GetDeviceVidFn = Status(N5_CP210X_CALL*)(DeviceHandle handle, Word* vid);
using GetDevicePidFn = Status(N5_CP210X_CALL*)(DeviceHandle handle, Word* pid);
using GetSelfPowerFn = Status(N5_CP210X_CALL*)(DeviceHandle handle, Bool* selfPower);
using GetMaxPowerFn = Status(N5_CP210X_CALL*)(DeviceHandle handle, Byte* maxPower);
using GetDeviceVersionFn = Status(N5_CP210X_CALL*)(DeviceHandle handle, Word* version);
using GetBaudRateConfigFn = Status(N5_CP210X_CALL*)(DeviceHandle handle, void* config);
using GetLockValueFn = Status(N5_CP210X_CALL*)(DeviceHandle handle, Byte* lockValue);
using CreateHexFileFn = Status(N5_CP210X_CALL*)(DeviceHandle handle, const char* fileName);
using ResetFn = Status(N5_CP210X_CALL*)(DeviceHandle handle);
using GetPortConfigFn = Status(N5_CP210X_CALL*)(DeviceHandle handle, void* portConfig);
using SetPortConfigFn = Status(N5_CP210X_CALL*)(DeviceHandle handle, void* portConfig);

}  // namespace n5::cp210x
