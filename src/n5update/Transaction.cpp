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

// Empty when the bridge's configuration reads back as planned; else why not,
// with readFailure set when it could not be read at all.
std::string ConfigurationProblem(UsbBridge& bridge, const Plan& plan, UsbResult& readFailure) {
  std::vector<Byte> stored;
  readFailure = bridge.ReadConfiguration(*plan.part, stored);
  if (!readFailure.Ok()) return "cannot read its configuration back: " + readFailure.Text();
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
      if (r.error == UsbError::NoDevice)
        return Unplugged("while its configuration block was being written", r, {},
                         "Whether the bridge stored the block is not known.", backup);
      err_ << "n5-update: writing the configuration block failed: " << r.Text() << ".\n"
           << "The bridge was not reset. " << RestoreAdvice(backup);
      return r.error == UsbError::Refused ? ExitCode::Refused : ExitCode::WriteFailed;
    }
    return std::nullopt;
  }
  // Field by field, to tell exactly what was written if one fails.
  struct Step {
    std::string name;
    IdentityChange change;
  };
  std::vector<Step> steps;
  if (plan.change.productId) steps.push_back({"the product id", {.productId = plan.change.productId}});
  if (plan.change.serialNumber) steps.push_back({"the serial number", {.serialNumber = plan.change.serialNumber}});
  if (plan.change.productString) steps.push_back({"the product text", {.productString = plan.change.productString}});
  std::string written;
  for (const Step& step : steps) {
    if (UsbResult r = bridge.WriteIdentity(part, step.change); !r.Ok()) {
      if (r.error == UsbError::NoDevice)
        return Unplugged("while " + step.name + " was being written", r, written,
                         "Whether " + step.name + " was written is not known.", backup);
      err_ << "n5-update: writing " << step.name << " failed: " << r.Text() << ".\n"
           << (written.empty() ? "Nothing was written before it" : "Written before it: " + written) << ".\n"
           << "The bridge was not reset; it shows its old identity until it is unplugged.\n"
           << RestoreAdvice(backup);
      return r.error == UsbError::Refused ? ExitCode::Refused : ExitCode::WriteFailed;
    }
    written += (written.empty() ? "" : ", ") + step.name;
  }
  // A block's write reads the block back itself; fields are read back here.
  return CheckMemory(bridge, plan, written, backup);
}

std::optional<ExitCode> Transaction::CheckMemory(UsbBridge& bridge, const Plan& plan, const std::string& written,
                                                 const std::filesystem::path& backup) {
  UsbResult readFailure;
  const std::string problem = ConfigurationProblem(bridge, plan, readFailure);
  if (problem.empty()) return std::nullopt;
  if (readFailure.error == UsbError::NoDevice)
    return Unplugged("after the writes, before its memory was read back", readFailure, written,
                     "Whether its memory holds them is not known.", backup);
  err_ << "n5-update: the bridge took the writes, but " << problem << ".\n"
       << "The bridge was not reset, so it still shows its old identity. " << RestoreAdvice(backup);
  return ExitCode::WriteFailed;
}

ExitCode Transaction::Unplugged(std::string_view during, const UsbResult& failure, const std::string& written,
                                std::string_view unknown, const std::filesystem::path& backup) {
  err_ << "n5-update: the attachment was unplugged or disconnected " << during << ":\n"
       << failure.Text() << ".\n"
       << (written.empty() ? "Nothing was written before that" : "Written before that: " + written) << ". " << unknown
       << "\n"
       << "Plug the attachment in again and check it with 'n5-update status'.\n"
       << RestoreAdvice(backup);
  return ExitCode::WriteFailed;
}

ExitCode Transaction::ReadBack(UsbBridge& bridge, const Plan& plan, const std::filesystem::path& backup) {
  UsbResult readFailure;
  const std::string problem = ConfigurationProblem(bridge, plan, readFailure);
  const std::string port = bridge.Entry().location.PortPath();
  if (readFailure.error == UsbError::NoDevice) {
    err_ << "n5-update: the bridge came back at " << port << " with the new identity, but was unplugged or\n"
         << "disconnected before its configuration could be read back: " << readFailure.Text() << ".\n"
         << "Plug the attachment in again and check it with 'n5-update status'.\n"
         << RestoreAdvice(backup);
    return ExitCode::VerifyFailed;
  }
  if (!problem.empty()) {
    err_ << "n5-update: verification failed: the bridge came back at " << port << " with the new identity, but "
         << problem << ".\n"
         << RestoreAdvice(backup);
    return ExitCode::VerifyFailed;
  }
  out_ << "Done: the bridge at " << port << " shows " << IdentityText(plan.expected)
       << "; read back, with the configuration as written.\n";
  return ExitCode::Done;
}

ExitCode Transaction::Run(Inspection& inspection, const Plan& plan) {
  out_ << SerialPortNote(machine_.SerialPorts(inspection.entry.location));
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
  Outcome<std::unique_ptr<UsbBridge>> back = AwaitIdentity(context_, machine_, err_, settings_, expectation);
  if (!back) return back.Code();
  return ReadBack(**back, plan, *backup);
}

}  // namespace n5::update
