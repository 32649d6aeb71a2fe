/*
 * Finds out what can be learned about one attached bridge and decides whether it may be written.
 * Inspect opens the bridge and reads its descriptors. Only for the attachment's product ids does
 * it go on to Examine, which asks for the part number, the lock byte, the whole configuration and,
 * where the part needs it, the size of the part-number answer. Examine stops at the first failed
 * request (Fail) or failed check (Refuse), each of which sets writeVerdict. Explanation turns the
 * verdict and its step, failure or problem into one sentence. showsUpdate is set separately, and
 * StatusVerdict lets it override writeVerdict.
 */
#include "n5update/Inspection.h"

#include "core/Attachment.h"
#include "n5update/Values.h"

namespace n5::update {

using namespace cp210x::usb;
using cp210x::Byte;

namespace {

// A request failed: records which step and the USB result, leaving problem empty.
void Fail(Inspection& inspection, Verdict verdict, std::string step, UsbResult failure) {
  inspection.writeVerdict = verdict;
  inspection.failedStep = std::move(step);
  inspection.failure = std::move(failure);
}

// A check failed: records its reason for Explanation to quote.
void Refuse(Inspection& inspection, Verdict verdict, std::string problem) {
  inspection.writeVerdict = verdict;
  inspection.problem = std::move(problem);
}

// Where the layout has no locked value, any byte other than the writable one is just not writable;
// otherwise the byte matched neither known value.
std::string LockProblem(const ConfigurationLayout& layout, Byte lock) {
  if (!layout.locked) return "not writable (its update byte is " + Hex2(lock) + ", not " + Hex2(layout.writable) + ")";
  return "its lock byte " + Hex2(lock) + " is neither unlocked (" + Hex2(layout.writable) + ") nor locked (" +
         Hex2(*layout.locked) + ")";
}

// Part, lock and the whole configuration, held against what the bridge shows;
// each request once.
void Examine(Inspection& inspection) {
  UsbBridge& bridge = *inspection.bridge;
  Byte partNumber = 0;
  if (UsbResult r = bridge.ReadPartNumber(partNumber); !r.Ok())
    return Fail(inspection, Verdict::Unreadable, "read its part number", r);
  inspection.partNumber = partNumber;
  const PartInfo* part = FindPart(partNumber);
  // The part number is kept before FindPart, so Explanation can name an unknown part; void(...)
  // lets an assignment be returned from this void function.
  if (part == nullptr) return void(inspection.writeVerdict = Verdict::UnknownPart);
  if (part->support == PartSupport::OneTimeProgrammable)
    return void(inspection.writeVerdict = Verdict::OneTimeProgrammable);
  if (!part->Writable()) return void(inspection.writeVerdict = Verdict::UnpublishedLayout);
  const ConfigurationLayout& layout = *part->layout;

  // Parts that answer the lock request give the byte directly. The others have it taken from the
  // configuration at layout.lock, which happens only after CheckConfiguration has passed.
  if (part->AnswersLockRequest()) {
    Byte lockByte = 0;
    if (UsbResult r = bridge.ReadLockByte(lockByte); !r.Ok())
      return Fail(inspection, Verdict::Unreadable, "read its lock byte", r);
    inspection.lockByte = lockByte;
  }
  if (UsbResult r = bridge.ReadConfiguration(*part, inspection.configuration); !r.Ok())
    return Fail(inspection, Verdict::Unreadable, "read its whole configuration", r);
  if (std::string problem = CheckConfiguration(layout, inspection.configuration); !problem.empty())
    return Refuse(inspection, Verdict::Unsound, problem);
  if (!part->AnswersLockRequest()) inspection.lockByte = inspection.configuration[layout.lock];
  inspection.factorySerial = IdentityIn(layout, inspection.configuration).factorySerial;

  // lockByte is set by now, either from the request or from the configuration above.
  switch (LockStateOf(layout, *inspection.lockByte)) {
    case LockState::Locked:
      return void(inspection.writeVerdict = Verdict::Locked);
    case LockState::Unrecognised:
      // An unrecognised byte is Unsound where the layout defines a locked value and NotWritable
      // where it does not, matching LockProblem's two wordings.
      return Refuse(inspection, layout.locked ? Verdict::Unsound : Verdict::NotWritable,
                    LockProblem(layout, *inspection.lockByte));
    case LockState::Unlocked:
      break;
  }
  if (part->genuinePartNumberAnswer != 0) {
    // Without this answer a clone cannot be told from a genuine part.
    constexpr const char* kStep = "read its part number with room for two bytes";
    std::size_t answered = 0;
    if (UsbResult r = bridge.ReadPartNumberAnswerSize(answered); !r.Ok())
      return Fail(inspection, Verdict::Unreadable, kStep, r);
    // An empty answer counts as unreadable rather than being passed on as a fact to
    // CheckAgainstLive.
    if (answered == 0)
      return Fail(inspection, Verdict::Unreadable, kStep, {UsbError::Short, "the bridge sent nothing"});
    inspection.partNumberAnswer = answered;
  }
  // Facts() gathers what was read so far, so this check must run last, once partNumberAnswer is
  // filled in.
  if (std::string problem = CheckAgainstLive(*part, inspection.configuration, inspection.Facts()); !problem.empty())
    return Refuse(inspection, Verdict::NotGenuine, problem);
  inspection.writeVerdict = Verdict::Writable;
}

}  // namespace

// nullptr until the part number has been read.
const PartInfo* Inspection::Part() const { return partNumber ? FindPart(*partNumber) : nullptr; }

// A part number that was not read is given as 0.
LiveFacts Inspection::Facts() const {
  LiveFacts facts;
  facts.partNumber = partNumber.value_or(0);
  facts.lockByte = lockByte;
  facts.partNumberAnswer = partNumberAnswer;
  facts.descriptors = live;
  return facts;
}

// False for any product id that cannot be reprogrammed. True for a reprogrammable id other than
// the updated one, without needing the strings. For the updated id the answer depends on the
// strings, and is nullopt if they were not read.
std::optional<bool> Inspection::NeedsUpdate() const {
  if (!IsReprogrammableProductId(entry.ProductId())) return false;
  if (entry.ProductId() != kUpdatedProductId) return true;
  if (!shown) return std::nullopt;
  return !showsUpdate;
}

std::string Inspection::Explanation() const {
  // PartName(0) stands in when the part number was never read.
  const std::string part = PartName(partNumber.value_or(0));
  switch (StatusVerdict()) {
    case Verdict::UpToDate:
      return "up to date: it already shows " + IdText(kAttachmentVendorId, kUpdatedProductId) +
             " with the N5 serial number and product text";
    case Verdict::Writable:
      return "needs the update: run 'n5-update update'";
    case Verdict::NotAttachment:
      return "not the N5 attachment (product id " + Hex4(entry.ProductId()) + "): this program leaves it alone";
    case Verdict::NoAccess:
      return "permission denied: this user may not open it";
    case Verdict::Unreadable:
      return "cannot " + failedStep + ": " + failure.Text() + ". Unplug the attachment, plug it in again and retry";
    case Verdict::UnknownPart:
      return "refused: the bridge is an " + part + ", whose configuration this program does not know how to write";
    case Verdict::OneTimeProgrammable:
      return "refused: a " + part +
             " keeps its configuration in one-time programmable memory; writing it again could leave it unusable";
    case Verdict::UnpublishedLayout:
      return "refused: no public source gives the layout of a " + part +
             "'s configuration memory, so it could not be backed up and checked; this program does not write it";
    case Verdict::Locked:
      return "refused: the bridge's configuration is locked (lock byte " + Hex2(lockByte.value_or(0)) +
             "): it takes no more writes";
    case Verdict::NotWritable:
      return "refused: its configuration block is " + problem;
    case Verdict::Unsound:
      return "refused: " + problem + ", so its configuration cannot be trusted";
    case Verdict::NotGenuine:
      return "refused: the bridge does not look like a genuine " + part + ": " + problem +
             ". Where its values are kept is uncertain, so it is not written";
  }
  // Reached only for a value outside the listed verdicts.
  return {};
}

cp210x::Identity N5Identity() {
  return {kAttachmentVendorId, kUpdatedProductId, std::u16string(kUpdatedSerialNumber),
          std::u16string(kUpdatedProductText)};
}

Inspection Inspect(UsbContext& context, const BridgeEntry& entry) {
  Inspection inspection;
  inspection.entry = entry;
  // A failed open is NotAttachment for any other product id, whatever the error. For the
  // attachment, an access error gives NoAccess and anything else Unreadable.
  if (UsbResult r = context.Open(entry, inspection.bridge); !r.Ok()) {
    // The udev rule covers only the attachment: other devices are often closed to the user.
    const Verdict verdict = !IsReprogrammableProductId(entry.ProductId()) ? Verdict::NotAttachment
                            : r.error == UsbError::Access                 ? Verdict::NoAccess
                                                                          : Verdict::Unreadable;
    Fail(inspection, verdict, "open it", r);
    return inspection;
  }
  if (UsbResult r = inspection.bridge->ReadLiveDescriptors(inspection.live); !r.Ok()) {
    Fail(inspection, Verdict::Unreadable, "read its serial number and product text", r);
    return inspection;
  }
  inspection.shown = IdentityOf(inspection.live);
  // Other devices are judged from their descriptors alone; no vendor request is sent to them.
  if (!IsReprogrammableProductId(entry.ProductId())) {
    inspection.writeVerdict = Verdict::NotAttachment;
    return inspection;
  }
  // Examine runs even when the bridge already shows the new identity, so writeVerdict is still
  // filled in while StatusVerdict reports UpToDate.
  inspection.showsUpdate = *inspection.shown == N5Identity();
  Examine(inspection);
  return inspection;
}

}  // namespace n5::update
