/*
 * Runs n5-update's commands against the USB context. Status inspects every listed bridge and
 * prints a report. Update and Restore go through TheAttachment, which accepts exactly one bridge,
 * then check the inspection's write verdict, build a plan, print the planned changes and hand the
 * plan to a Transaction that does the writing. Restore first reads and checks the backup file, so
 * a bad file is refused before any USB work. Every refusal writes its reason to err_ and returns
 * an ExitCode, and a failure in List reaches the caller's result unchanged.
 */
#include "n5update/Updater.h"

#include "core/Attachment.h"
#include "n5update/Backup.h"
#include "n5update/Plan.h"
#include "n5update/Report.h"
#include "n5update/Transaction.h"
#include "n5update/Values.h"

#include <ostream>

namespace n5::update {

using namespace cp210x::usb;

Outcome<std::vector<BridgeEntry>> Updater::List() {
  std::vector<BridgeEntry> bridges;
  if (UsbResult r = context_.ListBridges(bridges); !r.Ok()) {
    err_ << "n5-update: cannot list the USB devices: " << r.Text() << "\n";
    // Only an access error becomes PermissionDenied; every other listing failure is Failed, and
    // the Outcome then carries that code instead of a list.
    return r.error == UsbError::Access ? ExitCode::PermissionDenied : ExitCode::Failed;
  }
  return bridges;
}

ExitCode Updater::Status(bool json) {
  const auto bridges = List();
  if (!bridges) return bridges.Code();
  std::vector<Inspection> inspections;
  bool denied = false;
  for (const BridgeEntry& entry : *bridges) {
    inspections.push_back(Inspect(context_, entry));
    // The inspection's bridge is dropped right away, so no bridge stays held while the next one is
    // inspected or the report is printed.
    inspections.back().bridge.reset();
    // Another device this user may not open is no reason for the udev advice.
    denied = denied ||
             (inspections.back().writeVerdict == Verdict::NoAccess && IsReprogrammableProductId(entry.ProductId()));
  }
  // The report is printed even for an empty list, before NoBridge is returned.
  out_ << (json ? StatusJson(inspections) : StatusText(inspections));
  if (denied) err_ << "\n" << PermissionAdvice(machine_.FindUdevRule()) << "\n";
  if (inspections.empty()) return ExitCode::NoBridge;
  // A NoAccess verdict on a bridge that is not reprogrammable does not set denied, so it still
  // ends with Done.
  return denied ? ExitCode::PermissionDenied : ExitCode::Done;
}

ExitCode Updater::Refuse(const Inspection& inspection) {
  err_ << "n5-update: the bridge at " << inspection.entry.location.PortPath() << " ("
       << IdText(inspection.entry.VendorId(), inspection.entry.ProductId()) << "): " << inspection.Explanation()
       << ".\nNothing was written.\n";
  // Only NoAccess adds the udev advice and PermissionDenied; every other verdict that is not
  // Writable ends as Refused.
  if (inspection.writeVerdict != Verdict::NoAccess) return ExitCode::Refused;
  err_ << PermissionAdvice(machine_.FindUdevRule()) << "\n";
  return ExitCode::PermissionDenied;
}

Outcome<Inspection> Updater::TheAttachment() {
  const auto bridges = List();
  if (!bridges) return bridges.Code();
  if (bridges->empty()) {
    err_ << "n5-update: no CP210x bridge is attached. Plug the N5 attachment in and try again.\n";
    return ExitCode::NoBridge;
  }
  // Several bridges are refused even when only one of them is the attachment; each is listed with
  // its ids and place.
  if (bridges->size() > 1) {
    err_ << "n5-update: " << bridges->size() << " CP210x bridges are attached:\n";
    for (const BridgeEntry& entry : *bridges)
      err_ << "  " << IdText(entry.VendorId(), entry.ProductId()) << " at " << Where(entry) << "\n";
    err_ << "This program writes only when the N5 attachment is the one bridge attached, so that\n"
            "it cannot write the wrong one. Unplug the others and try again. Nothing was written.\n";
    return ExitCode::SeveralBridges;
  }
  return Inspect(context_, bridges->front());
}

ExitCode Updater::Update(bool dryRun) {
  Outcome<Inspection> inspection = TheAttachment();
  if (!inspection) return inspection.Code();
  // This is checked before the write verdict, so an attachment that is already up to date ends
  // with Done even when it could not be written.
  if (inspection->showsUpdate) {
    out_ << "Nothing to do: the attachment at " << inspection->entry.location.PortPath() << " is up to date ("
         << IdText(inspection->entry.VendorId(), inspection->entry.ProductId()) << ", serial number "
         << Quoted(inspection->shown->serialNumber) << ").\n";
    return ExitCode::Done;
  }
  if (inspection->writeVerdict != Verdict::Writable) return Refuse(*inspection);
  const Plan plan = PlanUpdate(*inspection, N5Identity());
  out_ << "The N5 attachment at " << inspection->entry.location.PortPath() << " (" << plan.part->name << "):\n"
       << ChangeLines(plan.before, plan.expected, inspection->factorySerial);
  // A dry run stops after the change lines, so no Transaction is made.
  if (dryRun) {
    out_ << "Dry run: nothing was written.\n";
    return ExitCode::Done;
  }
  return Transaction(context_, machine_, out_, err_, settings_).Run(*inspection, plan);
}

ExitCode Updater::Restore(const std::filesystem::path& file) {
  std::string error;
  const std::optional<std::string> text = ReadBackupFile(file, error);
  // ParseBackup runs only when the file was read, so error holds the message of whichever step
  // failed.
  std::optional<Backup> saved = text ? ParseBackup(*text, error) : std::nullopt;
  if (!saved) {
    err_ << "n5-update: refused: " << file.string() << " is not a usable backup: " << error
         << ".\nNothing was written.\n";
    return ExitCode::Refused;
  }
  // The backup's own product id is checked before any bridge is listed.
  if (!IsReprogrammableProductId(saved->Shown().productId)) {
    err_ << "n5-update: refused: the backup gives product id " << Hex4(saved->Shown().productId)
         << ", which is not one of the N5 attachment's. Nothing was written.\n";
    return ExitCode::Refused;
  }
  Outcome<Inspection> inspection = TheAttachment();
  if (!inspection) return inspection.Code();
  if (inspection->writeVerdict != Verdict::Writable) return Refuse(*inspection);
  const PartInfo& part = *inspection->Part();
  // A backup taken from another part is refused even when the product ids are accepted.
  if (part.number != saved->partNumber) {
    err_ << "n5-update: refused: the backup is of a " << PartName(saved->partNumber) << ", the attached bridge is a "
         << part.name << ". Nothing was written.\n";
    return ExitCode::Refused;
  }
  const Plan plan = PlanRestore(*inspection, *saved);
  out_ << "The bridge at " << inspection->entry.location.PortPath() << " (" << part.name << "), back to "
       << saved->saved << ":\n"
       << ChangeLines(plan.before, plan.expected, inspection->factorySerial);
  // Differences compares the backup's configuration with the plan's planned bytes, allowing for
  // the plan's slack; any offsets it returns are named by their place in the layout.
  if (part.style == WriteStyle::PerField) {
    // Only the identity goes back into an EEPROM; say so when the rest differs too.
    if (const auto offsets = Differences(saved->configuration, plan.planned, plan.slack); !offsets.empty())
      out_ << "Outside the identity its configuration differs from the backup (" << OffsetsText(offsets, *part.layout)
           << "); only the identity is written back.\n";
  }
  // The change lines and the note above are printed before this check, so they appear even when
  // nothing is written.
  if (plan.NothingToDo()) {
    out_ << "Nothing to do: the bridge holds this configuration already.\n";
    return ExitCode::Done;
  }
  return Transaction(context_, machine_, out_, err_, settings_).Run(*inspection, plan);
}

}  // namespace n5::update
