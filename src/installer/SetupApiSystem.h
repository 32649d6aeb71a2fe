#pragma once
// The real device-installation functions: SetupAPI and newdev.dll, loaded from
// the system folder when first needed, never imported.
#include "installer/DeviceInstallSystem.h"
#include "win/Handles.h"

#include <windows.h>

namespace n5::installer {

class SetupApiSystem : public DeviceInstallSystem {
 public:
  // owner: the window that the system's own dialogs (an unsigned driver, say) belong to.
  explicit SetupApiSystem(HWND owner);

  unsigned long CheckInf(const std::wstring& infPath) override;
  DeviceSearch FindDevice(const std::wstring& hardwareId) override;
  SystemAnswer UpdateDriverForPlugAndPlayDevices(const std::wstring& hardwareId, const std::wstring& infPath) override;
  bool HasDiInstallDriver() override;
  SystemAnswer DiInstallDriver(const std::wstring& infPath) override;
  SystemAnswer SetupCopyOEMInf(const std::wstring& infPath) override;
  std::wstring ErrorText(unsigned long error) override;

 private:
  HMODULE SetupApi();
  HMODULE NewDev();

  HWND owner_;
  win::UniqueModule setupApi_, newDev_;
  bool setupApiTried_ = false, newDevTried_ = false;
  DWORD setupApiError_ = 0, newDevError_ = 0;
};

}  // namespace n5::installer
