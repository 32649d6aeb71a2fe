#include "driver/RunDriverInstaller.h"

#include "core/Text.h"
#include "driver/DriverPackage.h"
#include "installer/InstallerParameters.h"
#include "win/Handles.h"

#include <shellapi.h>
#include <windows.h>

namespace n5 {
namespace {

static_assert(sizeof(void*) != 4 || sizeof(SHELLEXECUTEINFOW) == 60, "the parameter block of 32-bit Windows");

// Waits without a time limit: the installer may be waiting for the user.
bool WaitForSuccess(HANDLE process) {
  if (::WaitForSingleObject(process, INFINITE) != WAIT_OBJECT_0) return false;
  DWORD exitCode = 1;
  return ::GetExitCodeProcess(process, &exitCode) && exitCode == 0;
}

}  // namespace

std::wstring ShortFolderPath(const std::wstring& folder) {
  if (folder.empty()) return {};
  std::wstring buffer(MAX_PATH + 1, L'\0');
  for (;;) {
    const DWORD length = ::GetShortPathNameW(folder.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return {};
    if (length < buffer.size()) {
      buffer.resize(length);
      return WithTrailingBackslash(std::move(buffer));
    }
    buffer.assign(length, L'\0');
  }
}

DriverInstaller::DriverInstaller(DriverPackage& package) : package_(package) {}

bool DriverInstaller::RunDriverInstaller(bool use64BitInstaller, std::uint16_t productId, int x, int y) {
  const std::wstring shortFolder = ShortFolderPath(package_.DriverFolder());
  const auto infName = SetupInformationFileFor(productId);
  if (!infName) return false;
  // Without the folder the bare program name would be searched for, in the
  // current folder among others, and whatever is found there run as administrator.
  if (shortFolder.empty()) return false;

  const std::wstring programName(InstallerProgramName(use64BitInstaller));
  const std::wstring parameters =
      InstallerParameters(HardwareIdFor(productId), shortFolder + std::wstring(*infName), x, y);
  const std::wstring program = shortFolder + programName;

  win::UniqueHandle process;
  {
    // The folder lies where the user's programs may write: what runs as
    // administrator must be our bytes from the check until it has started.
    // A held file can be neither replaced nor renamed, so the short path
    // names it as the long one does.
    const win::UniqueFile heldProgram = package_.HoldCarriedFile(programName);
    const win::UniqueFile heldInf = package_.HoldCarriedFile(*infName);
    if (!heldProgram || !heldInf) return false;

    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
    info.lpVerb = L"open";
    info.lpFile = program.c_str();
    info.lpParameters = parameters.c_str();
    info.lpDirectory = shortFolder.c_str();
    info.nShow = SW_SHOWNORMAL;
    if (!::ShellExecuteExW(&info)) return false;
    process.Reset(info.hProcess);
  }
  return process && WaitForSuccess(process.Get());
}

}  // namespace n5
