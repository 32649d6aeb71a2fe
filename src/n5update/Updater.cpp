#include "n5update/Updater.h"

#include "cp210x/DeviceText.h"
#include "cp210x/TextCodecs.h"
#include "core/Attachment.h"

#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <cctype>
#include <ctime>
#include <ostream>
#include <thread>

namespace n5::update {

using namespace cp210x::usb;
using Clock = std::chrono::steady_clock;

namespace {

std::string Hex2(Byte value) {
  std::string text = cp210x::FormatHex(value, 2);
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string Hex4(Word value) {
  std::string text = cp210x::FormatHex(value, 4);
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string LockText(const std::optional<Byte>& lockByte) {
  if (!lockByte) return "(not read)";
  switch (LockStateOf(*lockByte)) {
    case LockState::Unlocked:
      return "unlocked";
    case LockState::Locked:
      return "locked";
    case LockState::Unrecognised:
      break;
  }
  return "unrecognised (" + Hex2(*lockByte) + ")";
}

std::string Seconds(std::chrono::milliseconds duration) {
  const auto ms = duration.count();
  std::string text = std::to_string(ms / 1000);
  if (ms % 1000 != 0) {
    std::string fraction = std::to_string(1000 + ms % 1000).substr(1);
    while (fraction.back() == '0') fraction.pop_back();
    text += "." + fraction;
  }
  return text + " s";
}

std::string Json(std::string_view utf8) {
  std::string text = "\"";
  for (char c : utf8) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      text += '\\';
      text += c;
    } else if (u < 0x20 || u == 0x7F) {
      text += "\\u00" + Hex2(u);
    } else {
      text += c;
    }
  }
  return text + "\"";
}

std::string JsonText(const std::optional<std::u16string>& text) {
  return text ? Json(cp210x::Utf8FromText(*text)) : "null";
}

std::string_view StateName(Verdict verdict) {
  switch (verdict) {
    case Verdict::UpToDate:
      return "up-to-date";
    case Verdict::NeedsUpdate:
      return "needs-update";
    case Verdict::NotAttachment:
      return "not-n5-attachment";
    case Verdict::NoAccess:
      return "permission-denied";
    case Verdict::Unreadable:
      return "unreadable";
    case Verdict::UnknownPart:
      return "unknown-part";
    case Verdict::OneTimeProgrammable:
      return "one-time-programmable";
    case Verdict::Locked:
      return "locked";
  }
  return "unreadable";
}

std::string Where(const BridgeEntry& entry) {
  return "bus " + std::to_string(entry.location.bus) + ", port " + entry.location.PortPath() + ", address " +
         std::to_string(entry.location.address);
}

std::string Describe(const Inspection& in) {
  std::string text;
  text += "  vendor:product  " + IdText(in.entry.vendorId, in.entry.productId) + "\n";
  text += "  part            " + (in.partNumber ? PartName(*in.partNumber) : std::string("(not read)")) + "\n";
  text += "  serial number   " + Quoted(in.serialNumber) + "\n";
  text += "  product text    " + Quoted(in.productText) + "\n";
  text += "  lock            " + LockText(in.lockByte) + "\n";
  const std::optional<bool> needs = in.NeedsUpdate();
  text += "  needs update    " + std::string(!needs ? "cannot tell" : *needs ? "yes" : "no") + "\n";
  text += "  state           " + in.Explanation() + "\n";
  return text;
}

std::string DescribeJson(const Inspection& in) {
  const std::optional<bool> needs = in.NeedsUpdate();
  std::string text = "    {";
  text += "\"bus\": " + std::to_string(in.entry.location.bus);
  text += ", \"address\": " + std::to_string(in.entry.location.address);
  text += ", \"port\": " + Json(in.entry.location.PortPath());
  text += ", \"vendorId\": " + Json(Hex4(in.entry.vendorId));
  text += ", \"productId\": " + Json(Hex4(in.entry.productId));
  text += ", \"part\": " + (in.partNumber ? Json(PartName(*in.partNumber)) : "null");
  text += ", \"partNumber\": " + (in.partNumber ? Json(Hex2(*in.partNumber)) : "null");
  text += ", \"serialNumber\": " + JsonText(in.serialNumber);
  text += ", \"productText\": " + JsonText(in.productText);
  text += ", \"lock\": " + (in.lockByte ? Json(LockText(in.lockByte)) : "null");
  text += ", \"needsUpdate\": " + std::string(!needs ? "null" : *needs ? "true" : "false");
  text += ", \"state\": " + Json(StateName(in.verdict));
  text += ", \"explanation\": " + Json(in.Explanation());
  return text + "}";
}

std::string ChangeLine(std::string_view label, const std::string& before, const std::string& after) {
  std::string text = "  " + std::string(label);
  text.resize(17, ' ');
  return text + before + (before == after ? "  (unchanged)" : "  ->  " + after) + "\n";
}

// The differing bytes of two configurations, the first few by offset.
std::string ConfigurationDifference(const std::vector<Byte>& expected, const std::vector<Byte>& found) {
  if (expected.size() != found.size())
    return std::to_string(found.size()) + " bytes instead of " + std::to_string(expected.size());
  std::size_t count = 0;
  std::string offsets;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    if (expected[i] == found[i]) continue;
    if (++count <= 8) offsets += (offsets.empty() ? "" : ", ") + Hex4(static_cast<Word>(i));
  }
  if (count == 0) return {};
  return std::to_string(count) + " byte(s) differ, at offset(s) " + offsets + (count > 8 ? ", ..." : "");
}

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

}  // namespace

std::optional<std::vector<BridgeEntry>> Updater::List(ExitCode& code) {
  std::vector<BridgeEntry> bridges;
  if (UsbResult r = context_.ListBridges(bridges); !r.Ok()) {
    err_ << "n5-update: cannot list the USB devices: " << r.Text() << "\n";
    code = r.error == UsbError::Access ? ExitCode::PermissionDenied : ExitCode::Failed;
    return std::nullopt;
  }
  return bridges;
}

ExitCode Updater::Status(bool json) {
  ExitCode code = ExitCode::Done;
  const auto bridges = List(code);
  if (!bridges) return code;
  std::vector<Inspection> inspections;
  bool denied = false;
  for (const BridgeEntry& entry : *bridges) {
    inspections.push_back(Inspect(context_, entry));
    inspections.back().bridge.reset();
    // Another device this user may not open is no reason for the udev advice.
    denied = denied || (inspections.back().verdict == Verdict::NoAccess && IsReprogrammableProductId(entry.productId));
  }
  if (json) {
    out_ << "{\n  \"bridges\": [";
    for (std::size_t i = 0; i < inspections.size(); ++i)
      out_ << (i == 0 ? "\n" : ",\n") << DescribeJson(inspections[i]);
    out_ << (inspections.empty() ? "]\n}\n" : "\n  ]\n}\n");
  } else if (inspections.empty()) {
    out_ << "No CP210x bridge is attached. Plug the N5 attachment in and try again.\n";
  } else {
    out_ << inspections.size() << (inspections.size() == 1 ? " CP210x bridge" : " CP210x bridges") << " attached.\n";
    for (std::size_t i = 0; i < inspections.size(); ++i)
      out_ << "\nBridge " << i + 1 << " at " << Where(inspections[i].entry) << "\n" << Describe(inspections[i]);
  }
  if (denied) err_ << "\n" << PermissionAdvice() << "\n";
  if (inspections.empty()) return ExitCode::NoBridge;
  return denied ? ExitCode::PermissionDenied : ExitCode::Done;
}

ExitCode Updater::Refuse(const Inspection& inspection) {
  err_ << "n5-update: the bridge at " << inspection.entry.location.PortPath() << " ("
       << IdText(inspection.entry.vendorId, inspection.entry.productId) << "): " << inspection.Explanation()
       << ".\nNothing was written.\n";
  switch (inspection.verdict) {
    case Verdict::NoAccess:
      err_ << PermissionAdvice() << "\n";
      return ExitCode::PermissionDenied;
    case Verdict::UnknownPart:
    case Verdict::OneTimeProgrammable:
    case Verdict::Locked:
    case Verdict::Unreadable:
    case Verdict::NotAttachment:
      return ExitCode::Refused;
    case Verdict::UpToDate:
    case Verdict::NeedsUpdate:
      break;
  }
  return ExitCode::Done;
}

std::optional<Inspection> Updater::SingleWritableAttachment(ExitCode& code, bool upToDateIsDone) {
  const auto bridges = List(code);
  if (!bridges) return std::nullopt;
  if (bridges->empty()) {
    err_ << "n5-update: no CP210x bridge is attached. Plug the N5 attachment in and try again.\n";
    code = ExitCode::NoBridge;
    return std::nullopt;
  }
  if (bridges->size() > 1) {
    err_ << "n5-update: " << bridges->size() << " CP210x bridges are attached:\n";
    for (const BridgeEntry& entry : *bridges)
      err_ << "  " << IdText(entry.vendorId, entry.productId) << " at " << Where(entry) << "\n";
    err_ << "This program writes only when the N5 attachment is the one bridge attached, so that\n"
            "it cannot write the wrong one. Unplug the others and try again. Nothing was written.\n";
    code = ExitCode::SeveralBridges;
    return std::nullopt;
  }
  Inspection inspection = Inspect(context_, bridges->front());
  if (inspection.verdict == Verdict::UpToDate && upToDateIsDone) {
    out_ << "Nothing to do: the attachment at " << inspection.entry.location.PortPath() << " is up to date ("
         << IdText(inspection.entry.vendorId, inspection.entry.productId) << ", serial number "
         << Quoted(inspection.serialNumber) << ").\n";
    code = ExitCode::Done;
    return std::nullopt;
  }
  if (inspection.verdict != Verdict::NeedsUpdate && inspection.verdict != Verdict::UpToDate) {
    code = Refuse(inspection);
    return std::nullopt;
  }
  return inspection;
}

std::optional<Backup> Updater::ReadWhole(Inspection& inspection, ExitCode& code) {
  Backup backup;
  backup.saved = IsoTime(std::time(nullptr));
  backup.partNumber = *inspection.partNumber;
  backup.lockByte = *inspection.lockByte;
  backup.deviceDescriptor = inspection.entry.deviceDescriptor;
  backup.serialDescriptor = inspection.live.serialNumber;
  backup.productDescriptor = inspection.live.product;
  // A bridge without a string serves none; the backup keeps it as an empty text.
  if (backup.serialDescriptor.empty()) backup.serialDescriptor = StringDescriptor(u"");
  if (backup.productDescriptor.empty()) backup.productDescriptor = StringDescriptor(u"");
  const PartInfo& part = *inspection.Part();
  if (UsbResult r = inspection.bridge->ReadConfiguration(part, backup.configuration); !r.Ok()) {
    err_ << "n5-update: cannot read the whole configuration of the " << part.name << " at "
         << inspection.entry.location.PortPath() << ": " << r.Text()
         << ".\nIt is not written without a backup. Unplug it, plug it in again and retry. Nothing was written.\n";
    code = ExitCode::Refused;
    return std::nullopt;
  }
  if (part.style == WriteStyle::Block && !BlockChecksumValid(backup.configuration)) {
    err_ << "n5-update: the configuration block of the " << part.name
         << " fails its checksum, so its contents cannot be trusted. Nothing was written.\n";
    code = ExitCode::Refused;
    return std::nullopt;
  }
  return backup;
}

std::optional<std::filesystem::path> Updater::Save(const Backup& backup, ExitCode& code) {
  std::string error = "no folder for it: set XDG_STATE_HOME or HOME";
  std::filesystem::path path;
  if (!settings_.backupFolder.empty())
    path = SaveBackup(settings_.backupFolder, BackupFileName(backup.SerialNumber(), std::time(nullptr)),
                      FormatBackup(backup), error);
  if (path.empty()) {
    err_ << "n5-update: cannot save the backup: " << error << ".\nNothing was written.\n";
    code = ExitCode::Refused;
    return std::nullopt;
  }
  out_ << "Saved the bridge's configuration to " << path.string() << "\n";
  return path;
}

ExitCode Updater::Update(bool dryRun) {
  ExitCode code = ExitCode::Done;
  std::optional<Inspection> inspection = SingleWritableAttachment(code, true);
  if (!inspection) return code;
  const PartInfo& part = *inspection->Part();

  IdentityChange change;
  change.productId = kUpdatedProductId;
  change.serialNumber = std::u16string(kUpdatedSerialNumber);
  change.productString = std::u16string(kUpdatedProductText);
  std::optional<Backup> backup = ReadWhole(*inspection, code);
  if (!backup) return code;
  if (part.style == WriteStyle::Block) {
    // The change must find its place in the block before anything is promised.
    std::vector<Byte> trial = backup->configuration;
    if (std::string problem = EditBlock(trial, inspection->live, change); !problem.empty()) {
      err_ << "n5-update: refused: " << problem << ".\nNothing was written.\n";
      return ExitCode::Refused;
    }
  }

  out_ << "The N5 attachment at " << inspection->entry.location.PortPath() << " (" << part.name << "):\n";
  out_ << ChangeLine("product id", IdText(inspection->entry.vendorId, inspection->entry.productId),
                     IdText(kAttachmentVendorId, kUpdatedProductId));
  out_ << ChangeLine("serial number", Quoted(inspection->serialNumber), Quoted(*change.serialNumber));
  out_ << ChangeLine("product text", Quoted(inspection->productText), Quoted(*change.productString));
  if (dryRun) {
    out_ << "Dry run: nothing was written.\n";
    return ExitCode::Done;
  }

  const std::optional<std::filesystem::path> backupPath = Save(*backup, code);
  if (!backupPath) return code;

  // Field by field where the part is written so, to tell exactly what was written if one fails.
  struct Step {
    std::string_view name;
    IdentityChange change;
  };
  std::vector<Step> steps;
  if (part.style == WriteStyle::Block) {
    steps.push_back({"the configuration block", change});
  } else {
    steps.push_back({"the product id", {}});
    steps.back().change.productId = change.productId;
    steps.push_back({"the serial number", {}});
    steps.back().change.serialNumber = change.serialNumber;
    steps.push_back({"the product text", {}});
    steps.back().change.productString = change.productString;
  }
  const BridgeLocation where = inspection->entry.location;
  std::optional<DeferredSignals> deferred(std::in_place);
  std::string written;
  for (const Step& step : steps) {
    if (UsbResult r = inspection->bridge->WriteIdentity(part, step.change); !r.Ok()) {
      err_ << "n5-update: writing " << step.name << " failed: " << r.Text() << ".\n"
           << (written.empty() ? "Nothing was written before it" : "Written before it: " + written) << ".\n"
           << "The bridge was not reset; it shows its old identity until it is unplugged.\n"
           << "Run 'n5-update update' again, or write the saved configuration back with\n"
           << "'n5-update restore " << backupPath->string() << "'.\n";
      return r.error == UsbError::Refused ? ExitCode::Refused : ExitCode::WriteFailed;
    }
    written += (written.empty() ? "" : ", ") + std::string(step.name);
  }

  Expected expected;
  expected.vendorId = kAttachmentVendorId;
  expected.productId = kUpdatedProductId;
  expected.serialNumber = std::u16string(kUpdatedSerialNumber);
  expected.productText = std::u16string(kUpdatedProductText);
  expected.part = &part;
  if (const auto failed = ResetBridge(*inspection, *backupPath)) return *failed;
  deferred.reset();
  return WaitAndVerify(where, expected, *backupPath);
}

ExitCode Updater::Restore(const std::filesystem::path& file) {
  std::string error;
  const std::optional<std::string> text = ReadBackupFile(file, error);
  std::optional<Backup> saved = text ? ParseBackup(*text, error) : std::nullopt;
  if (!saved) {
    err_ << "n5-update: refused: " << file.string() << " is not a usable backup: " << error
         << ".\nNothing was written.\n";
    return ExitCode::Refused;
  }
  if (!IsReprogrammableProductId(saved->ProductId())) {
    err_ << "n5-update: refused: the backup gives product id " << Hex4(saved->ProductId())
         << ", which is not one of the N5 attachment's. Nothing was written.\n";
    return ExitCode::Refused;
  }
  ExitCode code = ExitCode::Done;
  std::optional<Inspection> inspection = SingleWritableAttachment(code, false);
  if (!inspection) return code;
  const PartInfo& part = *inspection->Part();
  if (part.number != saved->partNumber) {
    err_ << "n5-update: refused: the backup is of a " << PartName(saved->partNumber) << ", the attached bridge is a "
         << part.name << ". Nothing was written.\n";
    return ExitCode::Refused;
  }
  std::optional<Backup> present = ReadWhole(*inspection, code);
  if (!present) return code;

  out_ << "The bridge at " << inspection->entry.location.PortPath() << " (" << part.name << "), back to "
       << saved->saved << ":\n";
  out_ << ChangeLine("product id", IdText(inspection->entry.vendorId, inspection->entry.productId),
                     IdText(saved->VendorId(), saved->ProductId()));
  out_ << ChangeLine("serial number", Quoted(inspection->serialNumber), Quoted(saved->SerialNumber()));
  out_ << ChangeLine("product text", Quoted(inspection->productText), Quoted(saved->ProductText()));
  if (present->configuration == saved->configuration && inspection->entry.deviceDescriptor == saved->deviceDescriptor &&
      inspection->serialNumber == saved->SerialNumber() && inspection->productText == saved->ProductText()) {
    out_ << "Nothing to do: the bridge holds this configuration already.\n";
    return ExitCode::Done;
  }
  const std::optional<std::filesystem::path> backupPath = Save(*present, code);
  if (!backupPath) return code;

  const BridgeLocation where = inspection->entry.location;
  std::optional<DeferredSignals> deferred(std::in_place);
  UsbResult written;
  if (part.style == WriteStyle::Block) {
    written = inspection->bridge->WriteBlock(part, saved->configuration);
  } else {
    IdentityChange change;
    change.productId = saved->ProductId();
    change.serialNumber = saved->SerialNumber();
    change.productString = saved->ProductText();
    written = inspection->bridge->WriteIdentity(part, change);
  }
  if (!written.Ok()) {
    err_ << "n5-update: writing the saved configuration failed: " << written.Text() << ".\n"
         << "Part of it may have been written. The bridge was not reset. Its configuration before this\n"
         << "attempt is saved in " << backupPath->string() << ".\n";
    return written.error == UsbError::Refused ? ExitCode::Refused : ExitCode::WriteFailed;
  }

  Expected expected;
  expected.vendorId = saved->VendorId();
  expected.productId = saved->ProductId();
  expected.serialNumber = saved->SerialNumber();
  expected.productText = saved->ProductText();
  expected.part = &part;
  expected.configuration = saved->configuration;
  if (const auto failed = ResetBridge(*inspection, *backupPath)) return *failed;
  deferred.reset();
  return WaitAndVerify(where, expected, *backupPath);
}

std::vector<std::string> Updater::Differences(const Expected& expected, UsbBridge& bridge) {
  std::vector<std::string> differences;
  const BridgeEntry& entry = bridge.Entry();
  if (entry.vendorId != expected.vendorId || entry.productId != expected.productId)
    differences.push_back("vendor:product: expected " + IdText(expected.vendorId, expected.productId) + ", found " +
                          IdText(entry.vendorId, entry.productId));
  LiveDescriptors live;
  if (UsbResult r = bridge.ReadLiveDescriptors(live); !r.Ok()) {
    differences.push_back("serial number and product text: cannot read them: " + r.Text());
    return differences;
  }
  const std::u16string serial = TextOfStringDescriptor(live.serialNumber).value_or(u"");
  const std::u16string product = TextOfStringDescriptor(live.product).value_or(u"");
  if (serial != expected.serialNumber)
    differences.push_back("serial number: expected " + Quoted(expected.serialNumber) + ", found " + Quoted(serial));
  if (product != expected.productText)
    differences.push_back("product text: expected " + Quoted(expected.productText) + ", found " + Quoted(product));
  if (!expected.configuration.empty()) {
    std::vector<Byte> configuration;
    if (UsbResult r = bridge.ReadConfiguration(*expected.part, configuration); !r.Ok())
      differences.push_back("configuration: cannot read it back: " + r.Text());
    else if (std::string d = ConfigurationDifference(expected.configuration, configuration); !d.empty())
      differences.push_back("configuration: " + d);
  }
  return differences;
}

std::optional<ExitCode> Updater::ResetBridge(Inspection& inspection, const std::filesystem::path& backupPath) {
  const UsbResult reset = inspection.bridge->Reset();
  inspection.bridge.reset();
  // Gone or not found afterwards: it is re-enumerating with its new descriptors.
  if (reset.Ok() || reset.error == UsbError::NoDevice || reset.error == UsbError::NotFound) return std::nullopt;
  err_ << "n5-update: the new values are written, but the reset failed: " << reset.Text() << ".\n"
       << "Unplug the attachment, plug it in again and check it with 'n5-update status'.\n"
       << "The configuration before this change is saved in " << backupPath.string() << ".\n";
  return ExitCode::WriteFailed;
}

ExitCode Updater::WaitAndVerify(const BridgeLocation& where, const Expected& expected,
                                const std::filesystem::path& backupPath) {
  const std::string wanted = IdText(expected.vendorId, expected.productId);
  err_ << "Waiting up to " << Seconds(settings_.wait) << " for the bridge to come back as " << wanted << " ..."
       << std::flush;
  const Clock::time_point start = Clock::now();
  const Clock::time_point deadline = start + settings_.wait;
  Clock::time_point nextDot = start + std::chrono::seconds(1);
  std::unique_ptr<UsbBridge> back;
  std::optional<BridgeEntry> seen;  // what was at the port at the last look
  UsbResult openFailure;
  for (;;) {
    std::vector<BridgeEntry> bridges;
    seen.reset();
    if (context_.ListBridges(bridges).Ok()) {
      std::vector<BridgeEntry> here;
      for (const BridgeEntry& entry : bridges)
        if (where.ports.empty() || entry.location.SamePort(where)) here.push_back(entry);
      if (here.size() == 1) seen = here.front();
    }
    if (seen && seen->vendorId == expected.vendorId && seen->productId == expected.productId) {
      // udev may not have granted access yet: denied is only final at the deadline.
      openFailure = context_.Open(*seen, back);
      if (openFailure.Ok()) break;
    }
    const Clock::time_point now = Clock::now();
    if (now >= deadline) break;
    if (settings_.progressDots && now >= nextDot) {
      err_ << "." << std::flush;
      nextDot += std::chrono::seconds(1);
    }
    std::this_thread::sleep_for(std::min<Clock::duration>(settings_.poll, deadline - now));
  }
  const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);

  if (back == nullptr) {
    err_ << " not back.\n";
    if (seen && seen->vendorId == expected.vendorId && seen->productId == expected.productId &&
        openFailure.error == UsbError::Access) {
      err_ << "n5-update: the bridge came back as " << wanted << ", but cannot be opened to check it.\n"
           << PermissionAdvice() << "\n";
      return ExitCode::PermissionDenied;
    }
    err_ << "n5-update: verification failed: ";
    if (seen) {
      err_ << "the bridge came back as " << IdText(seen->vendorId, seen->productId) << ", not " << wanted << ".\n";
      std::unique_ptr<UsbBridge> other;
      if (context_.Open(*seen, other).Ok())
        for (const std::string& d : Differences(expected, *other)) err_ << "  " << d << "\n";
    } else {
      err_ << "no bridge came back at port " << where.PortPath() << " within " << Seconds(settings_.wait) << ".\n";
    }
    err_ << "Unplug the attachment, plug it in again and check it with 'n5-update status'.\n"
         << "The configuration before this change is saved in " << backupPath.string() << ".\n";
    return ExitCode::VerifyFailed;
  }

  err_ << " back after " << Seconds(waited) << ".\n";
  const std::vector<std::string> differences = Differences(expected, *back);
  if (!differences.empty()) {
    err_ << "n5-update: verification failed: the bridge came back at " << back->Entry().location.PortPath()
         << " with other values than were written:\n";
    for (const std::string& d : differences) err_ << "  " << d << "\n";
    err_ << "The configuration before this change is saved in " << backupPath.string() << ".\n";
    return ExitCode::VerifyFailed;
  }
  out_ << "Done: the bridge at " << back->Entry().location.PortPath() << " shows " << wanted << ", serial number "
       << Quoted(expected.serialNumber) << " and product text " << Quoted(expected.productText)
       << (expected.configuration.empty() ? "" : ", and its configuration matches the backup") << ", read back.\n";
  return ExitCode::Done;
}

}  // namespace n5::update
