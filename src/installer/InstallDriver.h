#pragma once
// What the installer does with its arguments, and what it tells the user. Free
// of any platform call: the system comes in through DeviceInstallSystem.
#include "installer/CommandLine.h"
#include "installer/DeviceInstallSystem.h"
#include "installer/ExitCodes.h"

#include <functional>
#include <string>
#include <string_view>

namespace n5::installer {

enum class InstallStep { CheckingInf, LookingForDevice, UpdatingDevice, AddingToDriverStore, CopyingInf };

enum class InstallMethod { None, UpdateDriverForPlugAndPlayDevices, DiInstallDriver, SetupCopyOEMInf };

struct InstallOutcome {
  ExitCode Code = ExitCode::Failed;
  InstallMethod Method = InstallMethod::None;
  unsigned long Error = 0;
  std::wstring Headline;
  std::wstring Detail;
};

// Installs the driver for a device that is plugged in, else makes it ready for
// when it is. progress hears of each step before it starts.
InstallOutcome InstallDriver(DeviceInstallSystem& system, const InstallerArguments& arguments,
                             const std::function<void(InstallStep)>& progress);

InstallOutcome BadArgumentsOutcome(const std::wstring& error);

// The kind of failure an error code of the system stands for.
ExitCode ClassifyError(unsigned long error);

std::wstring_view StepText(InstallStep step);

}  // namespace n5::installer
