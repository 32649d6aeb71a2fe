/*
 * Carries out one planned write to the bridge. It refuses a change that CheckChange rejects, and
 * saves the backup before anything is sent. Then, with termination signals held back, it sends the
 * writes in order, reads the memory back, resets the bridge and releases it. It waits for the
 * bridge to come back under the expected identity and reads the configuration back once more. Each
 * step that fails says what was already written and how to restore, and returns its exit code.
 */
#include "n5update/Transaction.h"

#include "n5update/Reappearance.h"
#include "n5update/Report.h"
#include "n5update/Values.h"

#include <pthread.h>
#include <signal.h>

#include <ctime>
#include <ostream>
#include <span>

namespace n5::update {

using namespace cp210x::usb;
using cp210x::Byte;

namespace {

// Ctrl+C between two writes would leave a half-written bridge: termination
// signals wait until the writes and the reset are done.
class DeferredSignals {
 public:
  // Only the calling thread's mask changes. Signals that arrive meanwhile stay pending and are
  // delivered when the destructor restores the previous mask.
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

// "the product id, the serial number"
std::string Listed(std::span<const ConfigurationWrite> writes) {
  // The writes' names joined with commas. It is empty for no writes, which callers report as
  // nothing written.
  std::string text;
  for (const ConfigurationWrite& write : writes) text += (text.empty() ? "" : ", ") + std::string(write.what);
  return text;
}

// The bridge's configuration read back and held against the plan: before the
// reset and after it, the same question.
struct Stored {
  // A failed read leaves bytes and differences unused; Problem reports the read first.
  UsbResult read;
  std::vector<Byte> bytes;
  std::vector<std::size_t> differences;  // from the planned configuration, outside its slack

  // Empty when it holds what was planned.
  std::string Problem(const Plan& plan) const {
    if (!read.Ok()) return "cannot read its configuration back: " + read.Text();
    if (!differences.empty())
      return "its configuration is not what was written: " + OffsetsText(differences, *plan.part->layout);
    return {};
  }
};

// Differences are computed only after a successful read, so a failed read never shows as a
// mismatch.
Stored ReadStored(UsbBridge& bridge, const Plan& plan) {
  Stored stored;
  stored.read = bridge.ReadConfiguration(*plan.part, stored.bytes);
  if (stored.read.Ok()) stored.differences = Differences(plan.planned, stored.bytes, plan.slack);
  return stored;
}

}  // namespace

// Refused when no folder is set or an empty path comes back from SaveBackup, before anything is
// written. The default error text covers an unset folder.
Outcome<std::filesystem::path> Transaction::Save(const Backup& backup) {
  std::string error = "no folder for it: set XDG_STATE_HOME or HOME";
  std::filesystem::path path;
  if (!settings_.backupFolder.empty())
    path = SaveBackup(settings_.backupFolder, BackupFileName(backup.Shown().serialNumber, std::time(nullptr)),
                      FormatBackup(backup), error);
  if (path.empty()) {
    err_ << "n5-update: cannot save the backup: " << error << ".\nNothing was written.\n";
    return ExitCode::Refused;
  }
  out_ << "Saved the bridge's configuration to " << path.string() << "\n";
  return path;
}

// Sends in plan order and stops at the first failure. Only the writes before it count as written:
// a failure at the third write lists the first two. Returns no code once all went out.
std::optional<ExitCode> Transaction::Write(UsbBridge& bridge, const Plan& plan, const std::filesystem::path& backup) {
  for (std::size_t i = 0; i < plan.writes.size(); ++i) {
    const ConfigurationWrite& write = plan.writes[i];
    if (UsbResult r = bridge.Write(write); !r.Ok()) {
      const std::string what(write.what);
      const std::string written = Listed(std::span(plan.writes).first(i));
      if (r.error == UsbError::NoDevice)
        return Unplugged("while " + what + " was being written", r, written,
                         "Whether " + what + " was written is not known.", backup);
      err_ << "n5-update: writing " << what << " failed: " << r.Text() << ".\n"
           << (written.empty() ? "Nothing was written before it" : "Written before it: " + written) << ".\n"
           << "The bridge was not reset; it shows its old identity until it is unplugged.\n"
           << RestoreAdvice(backup);
      return ExitCode::WriteFailed;
    }
  }
  return std::nullopt;
}

// AsPlanned when the memory matches outside the slack. NotYet only for a block part that reads
// back exactly its backed-up old block. Anything else is an exit code, with the bridge not reset.
Outcome<Transaction::Taken> Transaction::CheckMemory(UsbBridge& bridge, const Plan& plan,
                                                     const std::filesystem::path& backup) {
  const Stored stored = ReadStored(bridge, plan);
  if (stored.read.error == UsbError::NoDevice)
    return Unplugged("after the writes, before its memory was read back", stored.read, Listed(plan.writes),
                     "Whether its memory holds them is not known.", backup);
  const std::string problem = stored.Problem(plan);
  if (problem.empty()) return Taken::AsPlanned;
  // Any other mismatch, even a partial one, means the block was not taken as sent.
  if (stored.read.Ok() && plan.part->style == WriteStyle::Block && stored.bytes == plan.backup.configuration) {
    err_ << "The bridge still reads back its old configuration block; it may take the new one only at its reset.\n";
    return Taken::NotYet;
  }
  err_ << "n5-update: the bridge took the writes, but " << problem << ".\n"
       << "The bridge was not reset, so it still shows its old identity. " << RestoreAdvice(backup);
  return ExitCode::WriteFailed;
}

// Always WriteFailed. The caller supplies the step and what remains unknown.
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

// The second read-back, after the reset. The bridge was found with the new identity, so failures
// here are VerifyFailed, not WriteFailed.
ExitCode Transaction::ReadBack(UsbBridge& bridge, const Plan& plan, const std::filesystem::path& backup) {
  const std::string port = bridge.Entry().location.PortPath();
  const Stored stored = ReadStored(bridge, plan);
  if (stored.read.error == UsbError::NoDevice) {
    err_ << "n5-update: the bridge came back at " << port << " with the new identity, but was unplugged or\n"
         << "disconnected before its configuration could be read back: " << stored.read.Text() << ".\n"
         << "Plug the attachment in again and check it with 'n5-update status'.\n"
         << RestoreAdvice(backup);
    return ExitCode::VerifyFailed;
  }
  if (const std::string problem = stored.Problem(plan); !problem.empty()) {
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
  if (std::string problem = CheckChange(plan.change); !problem.empty()) {
    err_ << "n5-update: refused: " << problem << ". Nothing was written.\n";
    return ExitCode::Refused;
  }
  out_ << SerialPortNote(machine_.SerialPorts(inspection.entry.location));
  const Outcome<std::filesystem::path> backup = Save(plan.backup);
  if (!backup) return backup.Code();
  // reset and storedBeforeReset keep their defaults until the steps below fill them in.
  Expectation expectation{.before = inspection.entry, .old = plan.before, .expected = plan.expected, .backup = *backup};
  {
    // Held from the first write until the bridge is reset and released. The scope ends before the
    // wait, so Ctrl+C can stop waiting but not a write.
    const DeferredSignals deferred;
    if (const auto failed = Write(*inspection.bridge, plan, *backup)) return *failed;
    const Outcome<Taken> taken = CheckMemory(*inspection.bridge, plan, *backup);
    if (!taken) return taken.Code();
    // NotYet only changes the wording of the messages given while waiting.
    expectation.storedBeforeReset = *taken == Taken::AsPlanned;
    UsbResult failure;
    expectation.reset = inspection.bridge->Reset(failure);
    expectation.resetFailure = failure.Text();
    // Releases the handle to the old device before the wait, which opens the bridge afresh once it
    // is back.
    inspection.bridge.reset();
  }
  Outcome<std::unique_ptr<UsbBridge>> back = AwaitIdentity(context_, machine_, err_, settings_, expectation);
  if (!back) return back.Code();
  return ReadBack(**back, plan, *backup);
}

}  // namespace n5::update
