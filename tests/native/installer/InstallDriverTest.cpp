/*
 * Tests how InstallDriver chooses a system function and what it reports, by running it against a
 * DeviceInstallSystem whose answers are set per case and which records each call it gets. Each row
 * of the case table configures that system and then checks the exit code, the method, the headline
 * and the name of the last recorded call. For any nonzero error, it also checks that the system's
 * text for that error appears in the detail. Separate tests fix the exact calls with their
 * arguments, the steps passed to the progress callback, and the advice that refusals and
 * BadArgumentsOutcome put in the detail.
 */
#include "installer/InstallDriver.h"

#include <gtest/gtest.h>

#include <vector>

namespace n5::installer {
namespace {

// Errors the configured system answers with. The table expects kAccessDenied and kCancelled to
// give Refused, kGenFailure to give Failed, and kInWow64 and kProcNotFound to give Unavailable.
// From Update, kNoSuchDevinst falls back to DiInstallDriver.
constexpr unsigned long kAccessDenied = 5;
constexpr unsigned long kCancelled = 1223;
constexpr unsigned long kProcNotFound = 127;
constexpr unsigned long kNoSuchDevinst = 0xE000020B;
constexpr unsigned long kInWow64 = 0xE0000235;
constexpr unsigned long kGenFailure = 31;

// Answers as configured and notes which system functions were called.
class FakeSystem : public DeviceInstallSystem {
 public:
  // Returned by CheckInf. Zero lets InstallDriver go on to FindDevice, while the nonzero values in
  // the table stop it there with InfUnusable and Method None.
  unsigned long InfError = 0;
  DeviceSearch Search;
  SystemAnswer Update, DiInstall, CopyInf;
  // Returned by HasDiInstallDriver, which records nothing in Calls. False sends an absent device
  // to SetupCopyOEMInf instead of DiInstallDriver.
  bool Vista = true;
  // Each entry is the function's short name, a blank, then its arguments, so the name can be cut
  // off at the first blank.
  std::vector<std::wstring> Calls;

  unsigned long CheckInf(const std::wstring& infPath) override {
    Calls.push_back(L"CheckInf " + infPath);
    return InfError;
  }
  DeviceSearch FindDevice(const std::wstring& hardwareId) override {
    Calls.push_back(L"FindDevice " + hardwareId);
    return Search;
  }
  SystemAnswer UpdateDriverForPlugAndPlayDevices(const std::wstring& hardwareId, const std::wstring& infPath) override {
    Calls.push_back(L"Update " + hardwareId + L" " + infPath);
    return Update;
  }
  bool HasDiInstallDriver() override { return Vista; }
  SystemAnswer DiInstallDriver(const std::wstring& infPath) override {
    Calls.push_back(L"DiInstallDriver " + infPath);
    return DiInstall;
  }
  SystemAnswer SetupCopyOEMInf(const std::wstring& infPath) override {
    Calls.push_back(L"SetupCopyOEMInf " + infPath);
    return CopyInf;
  }
  // The number is embedded in the text, so a test can find this exact text in an outcome's Detail
  // and know the system's message for that error was used.
  std::wstring ErrorText(unsigned long error) override { return L"system text " + std::to_wstring(error); }
};

// Hardware id, INF path, then X and Y. Only the first two reach the recorded calls.
const InstallerArguments kArguments{L"USB\\Vid_10C4&Pid_EA61", L"C:\\N5\\SiUSBXp.inf", 10, 20};

struct Case {
  const char* name;
  void (*setUp)(FakeSystem&);
  ExitCode code;
  InstallMethod method;
  // Compared with the recorded entry cut at its first blank, e.g. "Update" from "Update
  // USB\\Vid_10C4&Pid_EA61 C:\\N5\\SiUSBXp.inf".
  const wchar_t* lastCall;  // the last system function called
  const wchar_t* headline;
};

// A default FakeSystem reports no error and no device, so a row that sets nothing exercises the
// absent-device path. A present device takes Update, and an absent one takes DiInstallDriver, or
// SetupCopyOEMInf when HasDiInstallDriver says false. The XP copy reports "ready" rather than
// "installed".
const Case kCases[] = {
    {"inf missing", [](FakeSystem& s) { s.InfError = 2; }, ExitCode::InfUnusable, InstallMethod::None, L"CheckInf",
     L"The setup information file is missing."},
    {"inf unreadable", [](FakeSystem& s) { s.InfError = 0xE0000102; }, ExitCode::InfUnusable, InstallMethod::None,
     L"CheckInf", L"The setup information file cannot be used."},
    {"device list unreadable", [](FakeSystem& s) { s.Search.Error = kGenFailure; }, ExitCode::Failed,
     InstallMethod::None, L"FindDevice", L"Windows could not list the devices."},
    {"present, updated", [](FakeSystem& s) { s.Search.Present = true; }, ExitCode::Installed,
     InstallMethod::UpdateDriverForPlugAndPlayDevices, L"Update", L"The driver is installed."},
    {"present, restart needed",
     [](FakeSystem& s) {
       s.Search.Present = true;
       s.Update.RebootRequired = true;
     },
     ExitCode::RebootRequired, InstallMethod::UpdateDriverForPlugAndPlayDevices, L"Update",
     L"The driver is installed. Restart Windows to finish."},
    {"present, no rights",
     [](FakeSystem& s) {
       s.Search.Present = true;
       s.Update.Error = kAccessDenied;
     },
     ExitCode::Refused, InstallMethod::UpdateDriverForPlugAndPlayDevices, L"Update",
     L"Windows refused to install the driver."},
    {"present, cancelled",
     [](FakeSystem& s) {
       s.Search.Present = true;
       s.Update.Error = kCancelled;
     },
     ExitCode::Refused, InstallMethod::UpdateDriverForPlugAndPlayDevices, L"Update",
     L"Windows refused to install the driver."},
    {"present, failed",
     [](FakeSystem& s) {
       s.Search.Present = true;
       s.Update.Error = kGenFailure;
     },
     ExitCode::Failed, InstallMethod::UpdateDriverForPlugAndPlayDevices, L"Update",
     L"The driver could not be installed."},
    {"unplugged during the update",
     [](FakeSystem& s) {
       s.Search.Present = true;
       // The device vanishing during Update is not a failure. InstallDriver then calls
       // DiInstallDriver, which becomes the last call, and still reports Installed.
       s.Update.Error = kNoSuchDevinst;
     },
     ExitCode::Installed, InstallMethod::DiInstallDriver, L"DiInstallDriver", L"The driver is installed."},
    {"absent, into the driver store", [](FakeSystem&) {}, ExitCode::Installed, InstallMethod::DiInstallDriver,
     L"DiInstallDriver", L"The driver is installed."},
    {"absent, 32-bit installer on 64-bit Windows", [](FakeSystem& s) { s.DiInstall.Error = kInWow64; },
     ExitCode::Unavailable, InstallMethod::DiInstallDriver, L"DiInstallDriver",
     L"This installer cannot install drivers on this Windows."},
    {"absent, function missing", [](FakeSystem& s) { s.DiInstall.Error = kProcNotFound; }, ExitCode::Unavailable,
     InstallMethod::DiInstallDriver, L"DiInstallDriver", L"This installer cannot install drivers on this Windows."},
    {"absent, Windows XP", [](FakeSystem& s) { s.Vista = false; }, ExitCode::Installed, InstallMethod::SetupCopyOEMInf,
     L"SetupCopyOEMInf", L"The driver is ready."},
    {"absent, Windows XP, copy failed",
     [](FakeSystem& s) {
       s.Vista = false;
       s.CopyInf.Error = kAccessDenied;
     },
     ExitCode::Refused, InstallMethod::SetupCopyOEMInf, L"SetupCopyOEMInf", L"Windows refused to install the driver."},
};

TEST(InstallDriverTest, ChoosesTheSystemFunctionAndReportsItsOutcome) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    FakeSystem system;
    c.setUp(system);
    // The progress callback ignores every step, since this test only checks the outcome.
    const InstallOutcome outcome = InstallDriver(system, kArguments, [](InstallStep) {});
    EXPECT_EQ(outcome.Code, c.code);
    EXPECT_EQ(outcome.Method, c.method);
    EXPECT_EQ(outcome.Headline, c.headline);
    // ASSERT rather than EXPECT, because back() on an empty vector would be undefined.
    ASSERT_FALSE(system.Calls.empty());
    // If there is no blank, find gives npos and substr keeps the whole string.
    EXPECT_EQ(system.Calls.back().substr(0, system.Calls.back().find(L' ')), c.lastCall);
    if (outcome.Error != 0)
      EXPECT_NE(outcome.Detail.find(L"system text " + std::to_wstring(outcome.Error)), std::wstring::npos)
          << testing::PrintToString(outcome.Detail);
  }
}

// With the device present and nothing failing, the run stops after Update.
TEST(InstallDriverTest, HandsTheArgumentsToTheSystemAndTellsEachStep) {
  FakeSystem system;
  system.Search.Present = true;
  std::vector<InstallStep> steps;
  InstallDriver(system, kArguments, [&](InstallStep step) { steps.push_back(step); });
  // HasDiInstallDriver is left out here only because the fake does not record it.
  EXPECT_EQ(system.Calls,
            (std::vector<std::wstring>{L"CheckInf C:\\N5\\SiUSBXp.inf", L"FindDevice USB\\Vid_10C4&Pid_EA61",
                                       L"Update USB\\Vid_10C4&Pid_EA61 C:\\N5\\SiUSBXp.inf"}));
  // One step is reported before each of the three recorded calls, in the same order.
  EXPECT_EQ(steps, (std::vector<InstallStep>{InstallStep::CheckingInf, InstallStep::LookingForDevice,
                                             InstallStep::UpdatingDevice}));
}

TEST(InstallDriverTest, ExplainsWhatTheUserCanDo) {
  FakeSystem system;
  system.Search.Present = true;
  system.Update.Error = kAccessDenied;
  // An access-denied refusal must tell the user to act as administrator.
  EXPECT_NE(InstallDriver(system, kArguments, [](InstallStep) {}).Detail.find(L"administrator"), std::wstring::npos);
  system.Update.Error = 0xE0000228;
  // This error's number must appear in the detail as eight upper-case hex digits inside
  // parentheses.
  EXPECT_NE(InstallDriver(system, kArguments, [](InstallStep) {}).Detail.find(L"(0xE0000228)"), std::wstring::npos);

  // The given message is kept, and the usage with its -d<hardware id> form is added.
  const InstallOutcome bad = BadArgumentsOutcome(L"The option -d is given twice.");
  EXPECT_EQ(bad.Code, ExitCode::BadArguments);
  EXPECT_NE(bad.Detail.find(L"The option -d is given twice."), std::wstring::npos);
  EXPECT_NE(bad.Detail.find(L"-d<hardware id>"), std::wstring::npos);
}

}  // namespace
}  // namespace n5::installer
