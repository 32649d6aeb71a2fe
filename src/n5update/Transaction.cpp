#include "n5update/Transaction.h"

#include "n5update/Reappearance.h"
#include "n5update/Report.h"

#include <pthread.h>
#include <signal.h>

#include <ctime>
#include <ostream>

namespace n5::update {

using namespace cp210x::usb;
using cp210x::Byte;

namespace {

// Ctrl+C between two writes would leave a half-written bridge: termination
// signals wait until the writes and the reset are done.
class DeferredSignals {
 public:
  DeferredSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&set, signal);
    pthread_sigmask(SIG_BLOCK, &set, &previous_);
  }
  ~DeferredSignals() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
  DeferredSignals(const DeferredSignals&) = delete;
  DeferredSignals& operator=(const DeferredSignals&) = delete;

 private:
  sigset_t previous_;
};

std::string RestoreAdvice(const std::filesystem::path& backup) {
  return "Its configuration before this attempt is saved in " + backup.string() + ";\n'n5-update restore " +
         backup.string() + "' writes it back.\n";
}

// Empty when the bridge's configuration reads back as planned; else why not.
std::string ConfigurationProblem(UsbBridge& bridge, const Plan& plan) {
  std::vector<Byte> stored;
  if (UsbResult r = bridge.ReadConfiguration(*plan.part, stored); !r.Ok())
    return "cannot read its configuration back: " + r.Text();
  if (const auto offsets = Differences(plan.planned, stored, plan.slack); !offsets.empty())
    return "its configuration is not what was written: " + OffsetsText(offsets, *plan.part->layout);
  return {};
}

}  // namespace

Outcome<std::filesystem::path> Transaction::Save(const Backup& backup) {
  std::string error = "no folder for it: set XDG_STATE_HOME or HOME";
  std::filesystem::path path;
  if (!settings_.backupFolder.empty())
    path = SaveBackup(settings_.backupFolder, BackupFileName(backup.SerialNumber(), std::time(nullptr)),
                      FormatBackup(backup), error);
  if (path.empty()) {
    err_ << "n5-update: cannot save the backup: " << error << ".\nNothing was written.\n";
    return ExitCode::Refused;
  }
  out_ << "Saved the bridge's configuration to " << path.string() << "\n";
  return path;
}

std::optional<ExitCode> Transaction::Write(UsbBridge& bridge, const Plan& plan, const std::filesystem::path& backup) {
  const PartInfo& part = *plan.part;
  if (part.style == WriteStyle::Block) {
    if (UsbResult r = bridge.WriteBlock(part, plan.planned); !r.Ok()) {
      err_ << "n5-update: writing the configuration block failed: " << r.Text() << ".\n"
           << "The bridge was not reset. " << RestoreAdvice(backup);
      return r.error == UsbError::Refused ? ExitCode::Refused : ExitCode::WriteFailed;
    }
    return std::nullopt;
  }
  // Field by field, to tell exactly what was written if one fails.
  struct Step {
    std::string_view name;
    IdentityChange change;
  };
  std::vector<Step> steps;
  if (plan.change.productId) steps.push_back({"the product id", {.productId = plan.change.productId}});
  if (plan.change.serialNumber) steps.push_back({"the serial number", {.serialNumber = plan.change.serialNumber}});
  if (plan.change.productString) steps.push_back({"the product text", {.productString = plan.change.productString}});
  std::string written;
  for (const Step& step : steps) {
    if (UsbResult r = bridge.WriteIdentity(part, step.change); !r.Ok()) {
      err_ << "n5-update: writing " << step.name << " failed: " << r.Text() << ".\n"
           << (written.empty() ? "Nothing was written before it" : "Written before it: " + written) << ".\n"
           << "The bridge was not reset; it shows its old identity until it is unplugged.\n"
           << RestoreAdvice(backup);
      return r.error == UsbError::Refused ? ExitCode::Refused : ExitCode::WriteFailed;
    }
    written += (written.empty() ? "" : ", ") + std::string(step.name);
  }
  // A block's write reads the block back itself; fields are read back here.
  return CheckMemory(bridge, plan, backup);
}

std::optional<ExitCode> Transaction::CheckMemory(UsbBridge& bridge, const Plan& plan,
                                                 const std::filesystem::path& backup) {
  const std::string problem = ConfigurationProblem(bridge, plan);
  if (problem.empty()) return std::nullopt;
  err_ << "n5-update: the bridge took the writes, but " << problem << ".\n"
       << "The bridge was not reset, so it still shows its old identity. " << RestoreAdvice(backup);
  return ExitCode::WriteFailed;
}

ExitCode Transaction::ReadBack(UsbBridge& bridge, const Plan& plan, const std::filesystem::path& backup) {
  const std::string problem = ConfigurationProblem(bridge, plan);
  const std::string port = bridge.Entry().location.PortPath();
  if (!problem.empty()) {
    err_ << "n5-update: verification failed: the bridge came back at " << port << " with the new identity, but "
         << problem << ".\nThe configuration before this change is saved in " << backup.string() << ".\n";
    return ExitCode::VerifyFailed;
  }
  out_ << "Done: the bridge at " << port << " shows " << IdentityText(plan.expected)
       << "; read back, with the configuration as written.\n";
  return ExitCode::Done;
}

ExitCode Transaction::Run(Inspection& inspection, const Plan& plan) {
  const Outcome<std::filesystem::path> backup = Save(plan.present);
  if (!backup) return backup.Code();
  Expectation expectation{inspection.entry, plan.before, plan.expected, ResetOutcome::Reenumerating, {}, *backup};
  {
    const DeferredSignals deferred;
    if (const auto failed = Write(*inspection.bridge, plan, *backup)) return *failed;
    const UsbResult reset = inspection.bridge->Reset();
    inspection.bridge.reset();
    if (reset.Ok()) {
      expectation.reset = ResetOutcome::Kept;
    } else if (reset.error != UsbError::NoDevice && reset.error != UsbError::NotFound) {
      expectation.reset = ResetOutcome::Failed;
      expectation.resetFailure = reset.Text();
    }
  }
  Outcome<std::unique_ptr<UsbBridge>> back = AwaitIdentity(context_, err_, settings_, expectation);
  if (!back) return back.Code();
  return ReadBack(**back, plan, *backup);
}

}  // namespace n5::update
