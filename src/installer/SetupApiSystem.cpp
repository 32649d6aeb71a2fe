/*
 * Calls SetupAPI and newdev.dll only through function pointers looked up at each call, so a
 * missing library or function becomes an error code in the answer rather than a failure to start.
 * SetupApi and NewDev load their library at most once per object and keep the load error beside it
 * for Unavailable. DeviceList and InfFile release their handles through pointers from the same
 * library on every return path, and every failure comes out as a nonzero code.
 */
#include "installer/SetupApiSystem.h"

#include "installer/HardwareIdList.h"
#include "win/DllSearch.h"
#include "win/SystemError.h"

#include <setupapi.h>
// The header's A/W switch would rename the method of the same name.
#undef SetupCopyOEMInf

#include <vector>

namespace n5::installer {
namespace {

using SetupDiGetClassDevsWFn = HDEVINFO(WINAPI*)(const GUID*, PCWSTR, HWND, DWORD);
using SetupDiEnumDeviceInfoFn = BOOL(WINAPI*)(HDEVINFO, DWORD, PSP_DEVINFO_DATA);
using SetupDiGetDeviceRegistryPropertyWFn = BOOL(WINAPI*)(HDEVINFO, PSP_DEVINFO_DATA, DWORD, PDWORD, PBYTE, DWORD,
                                                          PDWORD);
using SetupDiDestroyDeviceInfoListFn = BOOL(WINAPI*)(HDEVINFO);
using SetupOpenInfFileWFn = HINF(WINAPI*)(PCWSTR, PCWSTR, DWORD, PUINT);
using SetupCloseInfFileFn = void(WINAPI*)(HINF);
using SetupCopyOEMInfWFn = BOOL(WINAPI*)(PCWSTR, PCWSTR, DWORD, DWORD, PWSTR, DWORD, PDWORD, PWSTR*);
using UpdateDriverForPlugAndPlayDevicesWFn = BOOL(WINAPI*)(HWND, LPCWSTR, LPCWSTR, DWORD, PBOOL);
using DiInstallDriverWFn = BOOL(WINAPI*)(HWND, LPCWSTR, DWORD, PBOOL);

constexpr DWORD kInstallFlagForce = 0x00000001;  // INSTALLFLAG_FORCE

// The error of a missing library, else of a missing function.
DWORD Unavailable(DWORD libraryError) { return libraryError != 0 ? libraryError : ERROR_PROC_NOT_FOUND; }

// A failed call whose last error is zero still gets ERROR_GEN_FAILURE, so callers can take Error
// == 0 as success. A reboot request counts only when the call succeeded. It must run right after
// the system call, before anything else can change the last error.
SystemAnswer Answer(BOOL ok, BOOL reboot) {
  SystemAnswer answer;
  answer.Error = ok ? 0 : ::GetLastError();
  if (!ok && answer.Error == 0) answer.Error = ERROR_GEN_FAILURE;
  answer.RebootRequired = ok && reboot;
  return answer;
}

// Destroys the list whichever way FindDevice returns. An INVALID_HANDLE_VALUE list, as a failed
// SetupDiGetClassDevsW gives, is never passed to destroy.
class DeviceList {
 public:
  DeviceList(HDEVINFO list, SetupDiDestroyDeviceInfoListFn destroy) : list_(list), destroy_(destroy) {}
  DeviceList(const DeviceList&) = delete;
  DeviceList& operator=(const DeviceList&) = delete;
  ~DeviceList() {
    if (list_ != INVALID_HANDLE_VALUE) destroy_(list_);
  }
  HDEVINFO Get() const { return list_; }

 private:
  HDEVINFO list_;
  SetupDiDestroyDeviceInfoListFn destroy_;
};

class InfFile {
 public:
  InfFile(HINF inf, SetupCloseInfFileFn close) : inf_(inf), close_(close) {}
  InfFile(const InfFile&) = delete;
  InfFile& operator=(const InfFile&) = delete;
  ~InfFile() {
    if (inf_ != INVALID_HANDLE_VALUE) close_(inf_);
  }
  bool Valid() const { return inf_ != INVALID_HANDLE_VALUE; }

 private:
  HINF inf_;
  SetupCloseInfFileFn close_;
};

// The device's hardware ids as a multi-string; empty when it has none.
std::wstring HardwareIds(SetupDiGetDeviceRegistryPropertyWFn getProperty, HDEVINFO list, SP_DEVINFO_DATA& device) {
  // Starts at 512 bytes and grows to the size the system reports, with at most four tries: for
  // example 512 bytes, then 1200 if needed says 1200. Any of these ends with an empty result: a
  // need over 1 MiB, an error other than ERROR_INSUFFICIENT_BUFFER, or a need that would not grow
  // the buffer.
  std::vector<BYTE> buffer(512);
  for (int attempt = 0; attempt < 4; ++attempt) {
    DWORD type = 0;
    DWORD needed = 0;
    if (getProperty(list, &device, SPDRP_HARDWAREID, &type, buffer.data(), static_cast<DWORD>(buffer.size()),
                    &needed)) {
      if (type != REG_MULTI_SZ) return {};
      // The copy is limited to the buffer even if needed says more, and the division drops an odd
      // trailing byte.
      const DWORD size = needed <= buffer.size() ? needed : static_cast<DWORD>(buffer.size());
      return std::wstring(reinterpret_cast<const wchar_t*>(buffer.data()), size / sizeof(wchar_t));
    }
    if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER || needed <= buffer.size() || needed > 1u << 20) return {};
    buffer.assign(needed, 0);
  }
  return {};
}

// Loads <system folder>\<name>; on failure the error stays for the answer of
// each call that needed the library.
win::UniqueModule LoadFromSystemFolder(const wchar_t* name, DWORD& lastError) {
  win::UniqueModule library(win::LoadSystemLibrary(name));
  lastError = library ? 0 : ::GetLastError();
  // A zero last error after a failed load becomes ERROR_PATH_NOT_FOUND. Unavailable relies on a
  // nonzero value to tell a missing library from a missing function.
  if (!library && lastError == 0) lastError = ERROR_PATH_NOT_FOUND;
  return library;
}

}  // namespace

SetupApiSystem::SetupApiSystem(HWND owner) : owner_(owner) {}

HMODULE SetupApiSystem::SetupApi() {
  // The load is tried once only. After a failure, later calls get a null module at once and
  // setupApiError_ keeps the reason.
  if (!setupApiTried_) {
    setupApiTried_ = true;
    setupApi_ = LoadFromSystemFolder(L"setupapi.dll", setupApiError_);
  }
  return setupApi_.Get();
}

HMODULE SetupApiSystem::NewDev() {
  if (!newDevTried_) {
    newDevTried_ = true;
    newDev_ = LoadFromSystemFolder(L"newdev.dll", newDevError_);
  }
  return newDev_.Get();
}

unsigned long SetupApiSystem::CheckInf(const std::wstring& infPath) {
  // The checks go from cheap to thorough: the file exists, is not a folder (ERROR_DIRECTORY), can
  // be opened for reading, then parses as an INF. Each gives its own error, and 0 means the file
  // passed.
  const DWORD attributes = ::GetFileAttributesW(infPath.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return ::GetLastError();
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return ERROR_DIRECTORY;
  const win::UniqueFile file(
      ::CreateFileW(infPath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  if (!file) return ::GetLastError();

  // Without SetupAPI the installation itself reports what is missing.
  const auto open = win::ProcAddress<SetupOpenInfFileWFn>(SetupApi(), "SetupOpenInfFileW");
  const auto close = win::ProcAddress<SetupCloseInfFileFn>(SetupApi(), "SetupCloseInfFile");
  if (!open || !close) return 0;
  UINT errorLine = 0;
  const InfFile inf(open(infPath.c_str(), nullptr, INF_STYLE_WIN4, &errorLine), close);
  if (inf.Valid()) return 0;
  const DWORD error = ::GetLastError();
  return error != 0 ? error : ERROR_GEN_FAILURE;
}

DeviceSearch SetupApiSystem::FindDevice(const std::wstring& hardwareId) {
  DeviceSearch search;
  const HMODULE setupApi = SetupApi();
  const auto getClassDevs = win::ProcAddress<SetupDiGetClassDevsWFn>(setupApi, "SetupDiGetClassDevsW");
  const auto enumDevice = win::ProcAddress<SetupDiEnumDeviceInfoFn>(setupApi, "SetupDiEnumDeviceInfo");
  const auto getProperty =
      win::ProcAddress<SetupDiGetDeviceRegistryPropertyWFn>(setupApi, "SetupDiGetDeviceRegistryPropertyW");
  const auto destroy = win::ProcAddress<SetupDiDestroyDeviceInfoListFn>(setupApi, "SetupDiDestroyDeviceInfoList");
  if (!getClassDevs || !enumDevice || !getProperty || !destroy) {
    search.Error = Unavailable(setupApiError_);
    return search;
  }
  // Devices of all classes, present ones only, so a device that is not plugged in is not found.
  const DeviceList list(getClassDevs(nullptr, nullptr, nullptr, DIGCF_ALLCLASSES | DIGCF_PRESENT), destroy);
  if (list.Get() == INVALID_HANDLE_VALUE) {
    search.Error = ::GetLastError();
    if (search.Error == 0) search.Error = ERROR_GEN_FAILURE;
    return search;
  }
  // Stops at the first device whose hardware ids include hardwareId. ERROR_NO_MORE_ITEMS ends the
  // walk with Present false and no error. Any other enumeration error is reported, with Present
  // false.
  for (DWORD index = 0;; ++index) {
    SP_DEVINFO_DATA device{};
    device.cbSize = sizeof device;
    if (!enumDevice(list.Get(), index, &device)) {
      const DWORD error = ::GetLastError();
      if (error != ERROR_NO_MORE_ITEMS) search.Error = error;
      return search;
    }
    if (HardwareIdListHas(HardwareIds(getProperty, list.Get(), device), hardwareId)) {
      search.Present = true;
      return search;
    }
  }
}

SystemAnswer SetupApiSystem::UpdateDriverForPlugAndPlayDevices(const std::wstring& hardwareId,
                                                               const std::wstring& infPath) {
  // NewDev() runs before Unavailable reads newDevError_, so on a first call the error already
  // reflects this load attempt.
  const auto update =
      win::ProcAddress<UpdateDriverForPlugAndPlayDevicesWFn>(NewDev(), "UpdateDriverForPlugAndPlayDevicesW");
  if (!update) return {Unavailable(newDevError_), false};
  BOOL reboot = FALSE;
  // kInstallFlagForce makes the system install from this INF even when the device already has a
  // driver it would rank as good or better.
  const BOOL ok = update(owner_, hardwareId.c_str(), infPath.c_str(), kInstallFlagForce, &reboot);
  return Answer(ok, reboot);
}

bool SetupApiSystem::HasDiInstallDriver() {
  return win::ProcAddress<DiInstallDriverWFn>(NewDev(), "DiInstallDriverW") != nullptr;
}

SystemAnswer SetupApiSystem::DiInstallDriver(const std::wstring& infPath) {
  const auto install = win::ProcAddress<DiInstallDriverWFn>(NewDev(), "DiInstallDriverW");
  if (!install) return {Unavailable(newDevError_), false};
  BOOL reboot = FALSE;
  const BOOL ok = install(owner_, infPath.c_str(), 0, &reboot);
  return Answer(ok, reboot);
}

SystemAnswer SetupApiSystem::SetupCopyOEMInf(const std::wstring& infPath) {
  const auto copy = win::ProcAddress<SetupCopyOEMInfWFn>(SetupApi(), "SetupCopyOEMInfW");
  if (!copy) return {Unavailable(setupApiError_), false};
  // SPOST_PATH, no copy style and no output buffers: the name the copied INF receives is not asked
  // for, and no reboot is ever reported.
  const BOOL ok = copy(infPath.c_str(), nullptr, SPOST_PATH, 0, nullptr, 0, nullptr, nullptr);
  return Answer(ok, FALSE);
}

std::wstring SetupApiSystem::ErrorText(unsigned long error) {
  // For example, a code 0xE0000203 with no text of its own is looked up again as 0x800F0203: the
  // low 16 bits are kept and the high bits replaced.
  std::wstring text = win::SystemMessage(error);
  // SetupAPI's own codes have their text under their HRESULT form.
  if (text.empty() && (error & 0xE0000000) == 0xE0000000) text = win::SystemMessage(0x800F0000 | (error & 0xFFFF));
  // The text goes inside a sentence of the installer's own.
  while (!text.empty() && text.back() == L'.') text.pop_back();
  // Every trailing dot is stripped, so "text.." comes back as "text". An empty text stays empty.
  return text;
}

}  // namespace n5::installer
