#pragma once
// The system's device-installation functions as the installer uses them. The
// real one calls SetupAPI and newdev.dll; tests put their own in its place to
// reach the failures a test machine cannot produce.
#include <string>

namespace n5::installer {

struct SystemAnswer {
  unsigned long Error = 0;  // the system's error code; 0 for success
  bool RebootRequired = false;
};

struct DeviceSearch {
  unsigned long Error = 0;  // set when the list of devices could not be read
  bool Present = false;
};

class DeviceInstallSystem {
 public:
  virtual ~DeviceInstallSystem() = default;

  // 0 when the file exists and the system reads it as a setup information file.
  virtual unsigned long CheckInf(const std::wstring& infPath) = 0;
  // Whether a device that is plugged in now carries this hardware id.
  virtual DeviceSearch FindDevice(const std::wstring& hardwareId) = 0;
  virtual SystemAnswer UpdateDriverForPlugAndPlayDevices(const std::wstring& hardwareId,
                                                         const std::wstring& infPath) = 0;
  // False before Windows Vista, which has no DiInstallDriverW.
  virtual bool HasDiInstallDriver() = 0;
  virtual SystemAnswer DiInstallDriver(const std::wstring& infPath) = 0;
  virtual SystemAnswer SetupCopyOEMInf(const std::wstring& infPath) = 0;
  // The system's own words for an error code.
  virtual std::wstring ErrorText(unsigned long error) = 0;
};

}  // namespace n5::installer
