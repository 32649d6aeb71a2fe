// The library's exported entry points. Each one serialises on one lock and
// forwards to the platform-free operations; no C++ exception leaves the DLL,
// since unwinding into a caller's frame would crash it.
#include "cp210x/EntryPoints.h"
#include "cp210x/ManufacturingLibrary.h"
#include "cp210x/simulated/SimulatedTransport.h"
#include "cp210x/windows/EnvironmentDescription.h"

#include <windows.h>

#include <string>
#include <type_traits>

namespace n5::cp210x {
namespace {

// Holds what every export shares: the lock that serialises them, the description source, the
// simulated transport reading it, the library over that transport, and the last problem text sent
// to the debugger.
class LibraryState {
 public:
  // Members are built in declaration order, so source_ exists before transport_ takes it, and
  // transport_ exists before library_ takes it. Reordering the fields below would hand each one a
  // reference to an object not yet built. The critical section is initialised in the body, before
  // any export can enter it.
  LibraryState() : transport_(source_), library_(transport_) { ::InitializeCriticalSection(&lock_); }
  ~LibraryState() { ::DeleteCriticalSection(&lock_); }
  LibraryState(const LibraryState&) = delete;
  LibraryState& operator=(const LibraryState&) = delete;

  // Runs one library call under the lock and returns its status. Any exception becomes
  // kGlobalDataError. Because the catch-all absorbs every throw, control always reaches
  // LeaveCriticalSection, so an exception never leaves the lock held.
  template <typename Call>
  Status Run(Call call) noexcept {
    ::EnterCriticalSection(&lock_);
    Status status = kGlobalDataError;
    try {
      status = call(library_);
      // The problem is checked after every call that returns, successful or not, so a description
      // that turns bad or good is reported after the first call that sees the change.
      ReportProblem();
    } catch (...) {
      status = kGlobalDataError;
    }
    ::LeaveCriticalSection(&lock_);
    return status;
  }

 private:
  // Status codes cannot say what is wrong with a description, so the reason
  // goes to the debugger once each time it changes.
  void ReportProblem() {
    // Comparing with the last reported text prints each problem once: the same text on later calls
    // stays silent. An empty problem after a non-empty one only clears reported_, so if the same
    // problem returns, it is reported again.
    if (transport_.Problem() == reported_) return;
    reported_ = transport_.Problem();
    if (reported_.empty()) return;
    const std::string text = "CP210xManufacturing: N5_CP210X_BRIDGES: " + reported_ + "\n";
    ::OutputDebugStringA(text.c_str());
  }

  // Guards library_, transport_ and reported_; it is entered only through Run.
  CRITICAL_SECTION lock_{};
  EnvironmentDescription source_;
  // The exports serve simulated bridges, which read their description from source_.
  SimulatedTransport transport_;
  ManufacturingLibrary library_;
  // The problem text last sent to the debugger; empty at start and after a problem clears.
  std::string reported_;
};

// The single instance behind every export. It is built with the DLL's static objects and destroyed
// with them, so no export may run outside that span.
LibraryState state;

}  // namespace
}  // namespace n5::cp210x

using namespace n5::cp210x;
using Library = ManufacturingLibrary;

extern "C" {

// Each export captures its arguments by reference in a lambda and hands it to Run. All of the work
// is the library's; the export adds only the lock and the exception barrier.
Status N5_CP210X_CALL CP210x_GetNumDevices(Dword* numDevices) {
  return state.Run([&](Library& l) { return l.GetNumDevices(numDevices); });
}
Status N5_CP210X_CALL CP210x_GetProductString(Dword deviceIndex, void* buffer, Dword flags) {
  return state.Run([&](Library& l) { return l.GetProductString(deviceIndex, buffer, flags); });
}
// Open and Close take the same lock as the getters and setters, so no call on a handle can overlap
// its closing.
Status N5_CP210X_CALL CP210x_Open(Dword deviceIndex, DeviceHandle* handle) {
  return state.Run([&](Library& l) { return l.Open(deviceIndex, handle); });
}
Status N5_CP210X_CALL CP210x_Close(DeviceHandle handle) {
  return state.Run([&](Library& l) { return l.Close(handle); });
}
Status N5_CP210X_CALL CP210x_GetPartNumber(DeviceHandle handle, Byte* partNumber) {
  return state.Run([&](Library& l) { return l.GetPartNumber(handle, partNumber); });
}
Status N5_CP210X_CALL CP210x_SetVid(DeviceHandle handle, Word vid) {
  return state.Run([&](Library& l) { return l.SetVid(handle, vid); });
}
Status N5_CP210X_CALL CP210x_SetPid(DeviceHandle handle, Word pid) {
  return state.Run([&](Library& l) { return l.SetPid(handle, pid); });
}
// The text pointer and length go to the library unchanged, and isAscii tells it how to read them.
Status N5_CP210X_CALL CP210x_SetProductString(DeviceHandle handle, void* text, Byte length, Bool isAscii) {
  return state.Run([&](Library& l) { return l.SetProductString(handle, text, length, isAscii); });
}
Status N5_CP210X_CALL CP210x_SetSerialNumber(DeviceHandle handle, void* text, Byte length, Bool isAscii) {
  return state.Run([&](Library& l) { return l.SetSerialNumber(handle, text, length, isAscii); });
}
Status N5_CP210X_CALL CP210x_SetSelfPower(DeviceHandle handle, Bool selfPower) {
  return state.Run([&](Library& l) { return l.SetSelfPower(handle, selfPower); });
}
Status N5_CP210X_CALL CP210x_SetMaxPower(DeviceHandle handle, Byte maxPower) {
  return state.Run([&](Library& l) { return l.SetMaxPower(handle, maxPower); });
}
Status N5_CP210X_CALL CP210x_SetDeviceVersion(DeviceHandle handle, Word version) {
  return state.Run([&](Library& l) { return l.SetDeviceVersion(handle, version); });
}
Status N5_CP210X_CALL CP210x_SetBaudRateConfig(DeviceHandle handle, void* config) {
  return state.Run([&](Library& l) { return l.SetBaudRateConfig(handle, config); });
}
Status N5_CP210X_CALL CP210x_SetLockValue(DeviceHandle handle) {
  return state.Run([&](Library& l) { return l.SetLockValue(handle); });
}
// length is passed through as a pointer, so the library can report how long the text it returns
// is.
Status N5_CP210X_CALL CP210x_GetDeviceProductString(DeviceHandle handle, void* text, Byte* length,
                                                    Bool convertToAscii) {
  return state.Run([&](Library& l) { return l.GetDeviceProductString(handle, text, length, convertToAscii); });
}
Status N5_CP210X_CALL CP210x_GetDeviceSerialNumber(DeviceHandle handle, void* text, Byte* length, Bool convertToAscii) {
  return state.Run([&](Library& l) { return l.GetDeviceSerialNumber(handle, text, length, convertToAscii); });
}
Status N5_CP210X_CALL CP210x_GetDeviceVid(DeviceHandle handle, Word* vid) {
  return state.Run([&](Library& l) { return l.GetDeviceVid(handle, vid); });
}
Status N5_CP210X_CALL CP210x_GetDevicePid(DeviceHandle handle, Word* pid) {
  return state.Run([&](Library& l) { return l.GetDevicePid(handle, pid); });
}
Status N5_CP210X_CALL CP210x_GetSelfPower(DeviceHandle handle, Bool* selfPower) {
  return state.Run([&](Library& l) { return l.GetSelfPower(handle, selfPower); });
}
Status N5_CP210X_CALL CP210x_GetMaxPower(DeviceHandle handle, Byte* maxPower) {
  return state.Run([&](Library& l) { return l.GetMaxPower(handle, maxPower); });
}
Status N5_CP210X_CALL CP210x_GetDeviceVersion(DeviceHandle handle, Word* version) {
  return state.Run([&](Library& l) { return l.GetDeviceVersion(handle, version); });
}
Status N5_CP210X_CALL CP210x_GetBaudRateConfig(DeviceHandle handle, void* config) {
  return state.Run([&](Library& l) { return l.GetBaudRateConfig(handle, config); });
}
Status N5_CP210X_CALL CP210x_GetLockValue(DeviceHandle handle, Byte* lockValue) {
  return state.Run([&](Library& l) { return l.GetLockValue(handle, lockValue); });
}
// The file name is handed to the library as it stands.
Status N5_CP210X_CALL CP210x_CreateHexFile(DeviceHandle handle, const char* fileName) {
  return state.Run([&](Library& l) { return l.CreateHexFile(handle, fileName); });
}
// Reset is serialised like the rest, so no other call runs on the handle while the device is
// reset.
Status N5_CP210X_CALL CP210x_Reset(DeviceHandle handle) {
  return state.Run([&](Library& l) { return l.Reset(handle); });
}
Status N5_CP210X_CALL CP210x_GetPortConfig(DeviceHandle handle, void* portConfig) {
  return state.Run([&](Library& l) { return l.GetPortConfig(handle, portConfig); });
}
Status N5_CP210X_CALL CP210x_SetPortConfig(DeviceHandle handle, void* portConfig) {
  return state.Run([&](Library& l) { return l.SetPortConfig(handle, portConfig); });
}

}  // extern "C"

// Every export has exactly the type through which the program calls it.
static_assert(std::is_same_v<decltype(&CP210x_GetNumDevices), GetNumDevicesFn>);
// A mismatch in calling convention, parameter or return type fails the build here, rather than at
// run time in a caller that calls the export through its Fn type.
static_assert(std::is_same_v<decltype(&CP210x_GetProductString), GetProductStringFn>);
static_assert(std::is_same_v<decltype(&CP210x_Open), OpenFn>);
static_assert(std::is_same_v<decltype(&CP210x_Close), CloseFn>);
static_assert(std::is_same_v<decltype(&CP210x_GetPartNumber), GetPartNumberFn>);
static_assert(std::is_same_v<decltype(&CP210x_SetVid), SetVidFn>);
static_assert(std::is_same_v<decltype(&CP210x_SetPid), SetPidFn>);
static_assert(std::is_same_v<decltype(&CP210x_SetProductString), SetProductStringFn>);
static_assert(std::is_same_v<decltype(&CP210x_SetSerialNumber), SetSerialNumberFn>);
static_assert(std::is_same_v<decltype(&CP210x_SetSelfPower), SetSelfPowerFn>);
static_assert(std::is_same_v<decltype(&CP210x_SetMaxPower), SetMaxPowerFn>);
static_assert(std::is_same_v<decltype(&CP210x_SetDeviceVersion), SetDeviceVersionFn>);
static_assert(std::is_same_v<decltype(&CP210x_SetBaudRateConfig), SetBaudRateConfigFn>);
static_assert(std::is_same_v<decltype(&CP210x_SetLockValue), SetLockValueFn>);
static_assert(std::is_same_v<decltype(&CP210x_GetDeviceProductString), GetDeviceProductStringFn>);
static_assert(std::is_same_v<decltype(&CP210x_GetDeviceSerialNumber), GetDeviceSerialNumberFn>);
static_assert(std::is_same_v<decltype(&CP210x_GetDeviceVid), GetDeviceVidFn>);
static_assert(std::is_same_v<decltype(&CP210x_GetDevicePid), GetDevicePidFn>);
static_assert(std::is_same_v<decltype(&CP210x_GetSelfPower), GetSelfPowerFn>);
static_assert(std::is_same_v<decltype(&CP210x_GetMaxPower), GetMaxPowerFn>);
static_assert(std::is_same_v<decltype(&CP210x_GetDeviceVersion), GetDeviceVersionFn>);
static_assert(std::is_same_v<decltype(&CP210x_GetBaudRateConfig), GetBaudRateConfigFn>);
static_assert(std::is_same_v<decltype(&CP210x_GetLockValue), GetLockValueFn>);
static_assert(std::is_same_v<decltype(&CP210x_CreateHexFile), CreateHexFileFn>);
static_assert(std::is_same_v<decltype(&CP210x_Reset), ResetFn>);
static_assert(std::is_same_v<decltype(&CP210x_GetPortConfig), GetPortConfigFn>);
// The last export checked; a new export needs its own assertion here to get the same build-time
// check.
static_assert(std::is_same_v<decltype(&CP210x_SetPortConfig), SetPortConfigFn>);
