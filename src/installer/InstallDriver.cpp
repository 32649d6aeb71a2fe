/*
 * Turns checked arguments into one InstallOutcome by driving a DeviceInstallSystem in a fixed
 * order: check the INF, look for the device, then either update the plugged-in device or stage the
 * driver for later. Staging uses DiInstallDriver where the system has it, else SetupCopyOEMInf.
 * System error codes are looked up in kKnownErrors, which gives both the exit code ClassifyError
 * returns and the advice line SystemWords puts above the system's own text. progress is called
 * before each system call.
 */
#include "installer/InstallDriver.h"

#include "core/Text.h"

namespace n5::installer {
namespace {

// Error codes of the system, spelled out since this file sees no Windows header.
constexpr unsigned long kFileNotFound = 2;
constexpr unsigned long kPathNotFound = 3;
constexpr unsigned long kAccessDenied = 5;
constexpr unsigned long kModNotFound = 126;
constexpr unsigned long kProcNotFound = 127;
constexpr unsigned long kElevationRequired = 740;
constexpr unsigned long kCancelled = 1223;
constexpr unsigned long kDriverBlocked = 1275;
constexpr unsigned long kNoDriverSelected = 0xE0000203;
constexpr unsigned long kNoSuchDevinst = 0xE000020B;
constexpr unsigned long kNoCompatDrivers = 0xE0000228;
constexpr unsigned long kInWow64 = 0xE0000235;
constexpr unsigned long kAuthenticodeDisallowed = 0xE0000240;
constexpr unsigned long kAuthenticodePublisherNotTrusted = 0xE0000243;

// A table row: a code, the exit code it stands for, and advice shown above the system's own words.
struct ErrorKind {
  unsigned long Error;
  ExitCode Code;
  const wchar_t* Advice;  // what it means for the user, where the system's words may not say
};

// Searched in order by FindKnown, so only the first row for a code counts; codes not listed get no
// advice and classify as Failed.
constexpr ErrorKind kKnownErrors[] = {
    {kAccessDenied, ExitCode::Refused, L"Installing a driver needs administrator rights."},
    {kElevationRequired, ExitCode::Refused, L"Installing a driver needs administrator rights."},
    {kCancelled, ExitCode::Refused, L"The installation was cancelled."},
    {kDriverBlocked, ExitCode::Refused, L"Windows blocks this driver."},
    {kAuthenticodeDisallowed, ExitCode::Refused, L"Windows does not accept the publisher of this driver."},
    {kAuthenticodePublisherNotTrusted, ExitCode::Refused, L"The publisher of this driver was not trusted."},
    {kModNotFound, ExitCode::Unavailable, L"This Windows lacks the device installation functions."},
    {kProcNotFound, ExitCode::Unavailable, L"This Windows lacks the device installation functions."},
    {kInWow64, ExitCode::Unavailable,
     L"This is the 32-bit installer: a 64-bit Windows needs N5VavedeDriverInstall64.exe."},
    {kNoDriverSelected, ExitCode::Failed, L"The setup information file holds no driver for this device."},
    {kNoCompatDrivers, ExitCode::Failed, L"The setup information file holds no driver for this device."},
};

const ErrorKind* FindKnown(unsigned long error) {
  for (const ErrorKind& kind : kKnownErrors)
    if (kind.Error == error) return &kind;
  return nullptr;
}

// Keeps what follows the last backslash or slash: C:\drv\a.inf gives a.inf; a path without either
// is kept whole.
std::wstring FileName(std::wstring_view path) {
  const std::size_t slash = path.find_last_of(L"\\/");
  return std::wstring(slash == std::wstring_view::npos ? path : path.substr(slash + 1));
}

// Codes below 0x10000 print in decimal, others as eight hex digits: kCancelled gives 1223,
// kNoDriverSelected gives 0xE0000203.
std::wstring CodeText(unsigned long error) {
  return error < 0x10000 ? std::to_wstring(error) : L"0x" + HexUpper(static_cast<std::uint32_t>(error), 8);
}

// The advice line comes first when the code is listed, then the system's text and the code in
// parentheses; empty system text becomes the word error.
std::wstring SystemWords(DeviceInstallSystem& system, unsigned long error) {
  std::wstring text = system.ErrorText(error);
  std::wstring detail;
  if (const ErrorKind* known = FindKnown(error)) detail = std::wstring(known->Advice) + L"\r\n";
  detail += L"Windows reports: " + (text.empty() ? L"error" : text) + L" (" + CodeText(error) + L")";
  return detail;
}

// headline is used only for codes that classify as neither Refused nor Unavailable; those two get
// fixed headlines whatever the caller passed.
InstallOutcome Failure(DeviceInstallSystem& system, InstallMethod method, unsigned long error,
                       const std::wstring& headline) {
  InstallOutcome outcome;
  outcome.Code = ClassifyError(error);
  outcome.Method = method;
  outcome.Error = error;
  switch (outcome.Code) {
    case ExitCode::Refused:
      outcome.Headline = L"Windows refused to install the driver.";
      break;
    case ExitCode::Unavailable:
      outcome.Headline = L"This installer cannot install drivers on this Windows.";
      break;
    default:
      outcome.Headline = headline;
      break;
  }
  outcome.Detail = SystemWords(system, error);
  return outcome;
}

// Only the plug-and-play update speaks of the device using the driver; the other two methods begin
// by saying no device is plugged in.
InstallOutcome Success(InstallMethod method, const SystemAnswer& answer, const InstallerArguments& arguments) {
  InstallOutcome outcome;
  outcome.Method = method;
  outcome.Code = answer.RebootRequired ? ExitCode::RebootRequired : ExitCode::Installed;
  const std::wstring inf = FileName(arguments.InfPath);
  const std::wstring notPresent = L"No device " + arguments.HardwareId + L" is plugged in right now. ";
  switch (method) {
    case InstallMethod::UpdateDriverForPlugAndPlayDevices:
      outcome.Headline = L"The driver is installed.";
      outcome.Detail = L"The attachment " + arguments.HardwareId + L" now uses the driver of " + inf + L".";
      break;
    case InstallMethod::DiInstallDriver:
      outcome.Headline = L"The driver is installed.";
      outcome.Detail = notPresent + L"Windows keeps the driver of " + inf +
                       L" in its driver store and uses it as soon as the attachment is plugged in.";
      break;
    default:
      outcome.Headline = L"The driver is ready.";
      outcome.Detail = notPresent + L"This Windows cannot install a driver ahead of time, so " + inf +
                       L" was copied into Windows: when the attachment is plugged in, the Found New Hardware "
                       L"wizard finds the driver by itself.";
      break;
  }
  // A restart overrides the headline for every method but keeps its detail, adding one restart
  // line.
  if (answer.RebootRequired) {
    outcome.Headline = L"The driver is installed. Restart Windows to finish.";
    outcome.Detail += L"\r\nWindows needs a restart before the attachment can use the driver.";
  }
  return outcome;
}

// Any nonzero error goes to Failure; RebootRequired is read only on success.
InstallOutcome Finish(DeviceInstallSystem& system, InstallMethod method, const SystemAnswer& answer,
                      const InstallerArguments& arguments) {
  if (answer.Error != 0) return Failure(system, method, answer.Error, L"The driver could not be installed.");
  return Success(method, answer, arguments);
}

// Stages the driver for a device that is absent: into the driver store where DiInstallDriver
// exists, otherwise just a copy of the INF.
InstallOutcome MakeReady(DeviceInstallSystem& system, const InstallerArguments& arguments,
                         const std::function<void(InstallStep)>& progress) {
  if (system.HasDiInstallDriver()) {
    progress(InstallStep::AddingToDriverStore);
    return Finish(system, InstallMethod::DiInstallDriver, system.DiInstallDriver(arguments.InfPath), arguments);
  }
  progress(InstallStep::CopyingInf);
  return Finish(system, InstallMethod::SetupCopyOEMInf, system.SetupCopyOEMInf(arguments.InfPath), arguments);
}

}  // namespace

// Zero is success, a listed code takes its table's class, and any other code counts as Failed.
ExitCode ClassifyError(unsigned long error) {
  if (error == 0) return ExitCode::Installed;
  if (const ErrorKind* known = FindKnown(error)) return known->Code;
  return ExitCode::Failed;
}

InstallOutcome InstallDriver(DeviceInstallSystem& system, const InstallerArguments& arguments,
                             const std::function<void(InstallStep)>& progress) {
  progress(InstallStep::CheckingInf);
  // An unusable INF stops before any device is touched and always exits InfUnusable, even for
  // codes ClassifyError would call Refused, such as kAccessDenied.
  if (const unsigned long error = system.CheckInf(arguments.InfPath); error != 0) {
    InstallOutcome outcome;
    outcome.Code = ExitCode::InfUnusable;
    outcome.Error = error;
    // Only file-not-found and path-not-found read as missing; every other code gets the
    // cannot-be-used headline.
    outcome.Headline = (error == kFileNotFound || error == kPathNotFound)
                           ? L"The setup information file is missing."
                           : L"The setup information file cannot be used.";
    outcome.Detail = SystemWords(system, error);
    return outcome;
  }

  progress(InstallStep::LookingForDevice);
  const DeviceSearch search = system.FindDevice(arguments.HardwareId);
  // Reported with Method None, since no installation was tried yet.
  if (search.Error != 0)
    return Failure(system, InstallMethod::None, search.Error, L"Windows could not list the devices.");
  // An absent device is not an error: staging succeeds with Installed or RebootRequired.
  if (!search.Present) return MakeReady(system, arguments, progress);

  progress(InstallStep::UpdatingDevice);
  const SystemAnswer answer = system.UpdateDriverForPlugAndPlayDevices(arguments.HardwareId, arguments.InfPath);
  // Unplugged between the search and the update: the driver can still wait for it.
  if (answer.Error == kNoSuchDevinst) return MakeReady(system, arguments, progress);
  return Finish(system, InstallMethod::UpdateDriverForPlugAndPlayDevices, answer, arguments);
}

// The parser's error comes first, then the usage text; Method stays None and Error stays 0.
InstallOutcome BadArgumentsOutcome(const std::wstring& error) {
  InstallOutcome outcome;
  outcome.Code = ExitCode::BadArguments;
  outcome.Headline = L"The installer was started with unusable options. Nothing was changed.";
  outcome.Detail = error + L"\r\n" + std::wstring(UsageText());
  return outcome;
}

std::wstring_view StepText(InstallStep step) {
  switch (step) {
    case InstallStep::CheckingInf:
      return L"Reading the setup information file...";
    case InstallStep::LookingForDevice:
      return L"Looking for the attachment...";
    case InstallStep::UpdatingDevice:
      return L"Installing the driver for the attachment...";
    case InstallStep::AddingToDriverStore:
      return L"Adding the driver to the driver store...";
    case InstallStep::CopyingInf:
      return L"Copying the setup information file into Windows...";
  }
  // Reached only for a value outside the enumeration, and returns an empty view.
  return {};
}

}  // namespace n5::installer
