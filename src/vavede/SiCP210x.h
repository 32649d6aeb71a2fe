#pragma once
// The run-time binding of the CP210x manufacturing library, the writing of the
// library file from the program's resources, the re-programming of the
// attachment and the deletion of the library file at exit.
#include <windows.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/Attachment.h"
#include "core/ExitSteps.h"
#include "cp210x/EntryPoints.h"

namespace n5 {

// The library's entry points in binding order; a missing one is reported with
// its check number (252 + 2 * position).
struct CP210xEntryPoints {
  cp210x::GetNumDevicesFn GetNumDevices = nullptr;
  cp210x::GetProductStringFn GetProductString = nullptr;
  cp210x::OpenFn Open = nullptr;
  cp210x::CloseFn Close = nullptr;
  cp210x::GetPartNumberFn GetPartNumber = nullptr;
  cp210x::SetVidFn SetVid = nullptr;
  cp210x::SetPidFn SetPid = nullptr;
  cp210x::SetProductStringFn SetProductString = nullptr;
  cp210x::SetSerialNumberFn SetSerialNumber = nullptr;
  cp210x::SetSelfPowerFn SetSelfPower = nullptr;
  cp210x::SetMaxPowerFn SetMaxPower = nullptr;
  cp210x::SetDeviceVersionFn SetDeviceVersion = nullptr;
  cp210x::SetBaudRateConfigFn SetBaudRateConfig = nullptr;
  cp210x::SetLockValueFn SetLockValue = nullptr;
  cp210x::GetDeviceProductStringFn GetDeviceProductString = nullptr;
  cp210x::GetDeviceSerialNumberFn GetDeviceSerialNumber = nullptr;
  cp210x::GetDeviceVidFn GetDeviceVid = nullptr;
  cp210x::GetDevicePidFn GetDevicePid = nullptr;
  cp210x::GetSelfPowerFn GetSelfPower = nullptr;
  cp210x::GetMaxPowerFn GetMaxPower = nullptr;
  cp210x::GetDeviceVersionFn GetDeviceVersion = nullptr;
  cp210x::GetBaudRateConfigFn GetBaudRateConfig = nullptr;
  cp210x::GetLockValueFn GetLockValue = nullptr;
  cp210x::CreateHexFileFn CreateHexFile = nullptr;
  cp210x::ResetFn Reset = nullptr;
  cp210x::GetPortConfigFn GetPortConfig = nullptr;
  cp210x::SetPortConfigFn SetPortConfig = nullptr;
};

inline constexpr wchar_t kCP210xLibraryName[] = L"CP210xManufacturing.dll";
inline constexpr wchar_t kCP210xLibraryResource[] = L"N5_USB_CP210";
// The library takes 8-bit texts; the same values as kUpdatedSerialNumber and kUpdatedProductText.
inline constexpr char kSerialNumber[] = "0001";
inline constexpr char kProductText[] = "Bathycorder N5 Multifunction Vavedement";

class SiCP210x {
 public:
  // resourceModule carries the library as RCDATA N5_USB_CP210.
  SiCP210x(ExitSteps& exitSteps, HMODULE resourceModule);
  SiCP210x(const SiCP210x&) = delete;
  SiCP210x& operator=(const SiCP210x&) = delete;
  ~SiCP210x();

  bool LoadCP210xLibrary(const std::wstring& folder);
  void BindCP210xLibrary(const std::wstring& fileName);
  void ReleaseCP210xLibrary();

  bool WriteCP210xLibrary(const std::wstring& folder);
  bool ReprogramVavedement(std::uint16_t newProductId);
  void DeleteCP210xLibrary();

  bool CP210xLibraryLoaded() const { return loaded_; }
  HMODULE CP210xLibraryHandle() const { return handle_; }
  const std::wstring& CP210xLibraryFolder() const { return libraryFolder_; }
  const std::wstring& CP210xLibraryFile() const { return libraryFile_; }
  const CP210xEntryPoints& EntryPoints() const { return entryPoints_; }

  // The device path of bridge `index` into the 256-byte work buffer; false
  // on any failure. The text is always terminated within the buffer.
  bool ReadDevicePath(cp210x::Dword index, std::string& path);

 private:
  bool LibraryFileIsOurs(const std::wstring& fileName) const;

  ExitSteps& exitSteps_;
  HMODULE resourceModule_;
  bool loaded_ = false;
  bool released_ = false;
  HMODULE handle_ = nullptr;
  ExitSteps::Token releaseStep_ = 0;
  CP210xEntryPoints entryPoints_;
  std::wstring libraryFolder_;
  std::wstring libraryFile_;
  // Every copy written in this run; all of them go at exit, not just the last.
  std::vector<std::wstring> writtenFiles_;
  std::array<char, cp210x::kMaxTextBytes> workBuffer_{};
};

}  // namespace n5
