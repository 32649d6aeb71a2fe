#pragma once
// The attachment unit: the driver folder, what the registry records about the
// attachment's identities, the carried driver package, the installer, and the
// identification of the attachment plugged in now.
#include <windows.h>

#include <string>

#include "driver/DriverPackage.h"
#include "driver/RunDriverInstaller.h"
#include "driver/ScanDriverRegistry.h"
#include "vavede/Identification.h"
#include "vavede/SiCP210x.h"

namespace n5 {

class N5_USB {
 public:
  N5_USB(HMODULE resourceModule, SiCP210x& library, VavedeIdentification::FolderSource tempFolder);
  N5_USB(const N5_USB&) = delete;
  N5_USB& operator=(const N5_USB&) = delete;

  // "N5_USB_Driver\" under the base folder, ending in a backslash; empty until
  // the main window sets it, and empty for good when no base folder was found.
  // The package holds it; the installer runs from it.
  void SetDriverFolder(std::wstring driverFolder) { package_.SetDriverFolder(std::move(driverFolder)); }
  const std::wstring& DriverFolder() const { return package_.DriverFolder(); }

  VavedeIdentification& Identification() { return identification_; }
  DriverRegistry& Registry() { return registry_; }
  DriverPackage& Package() { return package_; }
  DriverInstaller& Installer() { return installer_; }

 private:
  VavedeIdentification identification_;
  DriverRegistry registry_;
  DriverPackage package_;
  DriverInstaller installer_;
};

}  // namespace n5
