#include "n5update/Inspection.h"

#include "core/Attachment.h"
#include "n5update/Report.h"

namespace n5::update {

using namespace cp210x::usb;
using cp210x::Byte;

namespace {

void Fail(Inspection& inspection, Verdict verdict, std::string step, UsbResult failure) {
  inspection.verdict = verdict;
  inspection.failedStep = std::move(step);
  inspection.failure = std::move(failure);
}

void Refuse(Inspection& inspection, Verdict verdict, std::string problem) {
  inspection.verdict = verdict;
  inspection.problem = std::move(problem);
}

// Part, lock and the whole configuration, held against what the bridge shows.
void Examine(Inspection& inspection) {
  UsbBridge& bridge = *inspection.bridge;
  Byte partNumber = 0;
  if (UsbResult r = bridge.ReadPartNumber(partNumber); !r.Ok())
    return Fail(inspection, Verdict::Unreadable, "read its part number", r);
  inspection.partNumber = partNumber;
  const PartInfo* part = FindPart(partNumber);
  if (part == nullptr) return void(inspection.verdict = Verdict::UnknownPart);
  if (part->support == PartSupport::OneTimeProgrammable) return void(inspection.verdict = Verdict::OneTimeProgrammable);
  if (!part->Writable()) return void(inspection.verdict = Verdict::UnpublishedLayout);

  if (part->style == WriteStyle::PerField) {
    Byte lockByte = 0;
    if (UsbResult r = bridge.ReadLockByte(lockByte); !r.Ok())
      return Fail(inspection, Verdict::Unreadable, "read its lock byte", r);
    inspection.lockByte = lockByte;
  }
  if (UsbResult r = bridge.ReadConfiguration(*part, inspection.configuration); !r.Ok())
    return Fail(inspection, Verdict::Unreadable, "read its whole configuration", r);
  if (std::string problem = CheckConfiguration(*part->layout, inspection.configuration); !problem.empty())
    return Refuse(inspection, Verdict::Unsound, problem);
  if (part->style == WriteStyle::Block) inspection.lockByte = inspection.configuration[part->layout->lock];
  inspection.factorySerial = IdentityIn(*part->layout, inspection.configuration).factorySerial;

  switch (LockStateOf(*part, inspection.lockByte.value_or(0))) {
    case LockState::Locked:
      return void(inspection.verdict = Verdict::Locked);
    case LockState::Unrecognised:
      return Refuse(inspection, Verdict::Unsound,
                    part->style == WriteStyle::Block
                        ? "its configuration block's update byte " + Hex2(*inspection.lockByte) +
                              " is neither enabled (ff) nor disabled (00)"
                        : "its lock byte " + Hex2(*inspection.lockByte) + " is neither unlocked (ff) nor locked (f0)");
    case LockState::Unlocked:
      break;
  }
  if (part->number == 0x02) {
    std::size_t answered = 0;
    if (bridge.ReadPartNumberAnswerSize(answered).Ok()) inspection.partNumberAnswer = answered;
  }
  if (std::string problem = CheckAgainstLive(*part, inspection.configuration, inspection.Facts()); !problem.empty())
    return Refuse(inspection, Verdict::NotGenuine, problem);
  inspection.verdict = Verdict::Writable;
}

}  // namespace

const PartInfo* Inspection::Part() const { return partNumber ? FindPart(*partNumber) : nullptr; }

Identity Inspection::Shown() const {
  return {entry.vendorId, entry.productId, serialNumber.value_or(u""), productText.value_or(u"")};
}

LiveFacts Inspection::Facts() const {
  LiveFacts facts;
  facts.partNumber = partNumber.value_or(0);
  const PartInfo* part = Part();
  if (part != nullptr && part->style == WriteStyle::PerField) facts.lockByte = lockByte;
  facts.partNumberAnswer = partNumberAnswer;
  facts.descriptors = live;
  return facts;
}

std::optional<bool> Inspection::NeedsUpdate() const {
  if (!IsReprogrammableProductId(entry.productId)) return false;
  if (entry.productId != kUpdatedProductId) return true;
  if (!serialNumber || !productText) return std::nullopt;
  return !IsUpdatedIdentity(entry.vendorId, entry.productId, *serialNumber, *productText);
}

Verdict Inspection::State() const { return upToDate ? Verdict::UpToDate : verdict; }

std::string Inspection::Explanation() const {
  const std::string part = PartName(partNumber.value_or(0));
  switch (State()) {
    case Verdict::UpToDate:
      return "up to date: it already shows " + IdText(kAttachmentVendorId, kUpdatedProductId) +
             " with the N5 serial number and product text";
    case Verdict::Writable:
      return "needs the update: run 'n5-update update'";
    case Verdict::NotAttachment:
      return "not the N5 attachment (product id " + Hex4(entry.productId) + "): this program leaves it alone";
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
      return Part() != nullptr && Part()->style == WriteStyle::Block
                 ? "refused: its configuration block is locked: its update byte is 00, not ff, so it takes no "
                   "configuration"
                 : "refused: the bridge's configuration is locked (lock byte f0): it takes no more writes";
    case Verdict::Unsound:
      return "refused: " + problem + ", so its configuration cannot be trusted";
    case Verdict::NotGenuine:
      return "refused: the bridge does not look like a genuine " + part + ": " + problem +
             ". Where its values are kept is uncertain, so it is not written";
  }
  return {};
}

Inspection Inspect(UsbContext& context, const BridgeEntry& entry) {
  Inspection inspection;
  inspection.entry = entry;
  if (UsbResult r = context.Open(entry, inspection.bridge); !r.Ok()) {
    // The udev rule covers only the attachment: other devices are often closed to the user.
    const Verdict verdict = !IsReprogrammableProductId(entry.productId) ? Verdict::NotAttachment
                            : r.error == UsbError::Access               ? Verdict::NoAccess
                                                                        : Verdict::Unreadable;
    Fail(inspection, verdict, "open it", r);
    return inspection;
  }
  if (UsbResult r = inspection.bridge->ReadLiveDescriptors(inspection.live); !r.Ok()) {
    Fail(inspection, Verdict::Unreadable, "read its serial number and product text", r);
    return inspection;
  }
  inspection.serialNumber = TextOfStringDescriptor(inspection.live.serialNumber).value_or(u"");
  inspection.productText = TextOfStringDescriptor(inspection.live.product).value_or(u"");
  if (!IsReprogrammableProductId(entry.productId)) {
    inspection.verdict = Verdict::NotAttachment;
    return inspection;
  }
  inspection.upToDate =
      IsUpdatedIdentity(entry.vendorId, entry.productId, *inspection.serialNumber, *inspection.productText);
  Examine(inspection);
  return inspection;
}

}  // namespace n5::update
