#include "n5update/Inspection.h"

#include "cp210x/DeviceText.h"
#include "cp210x/TextCodecs.h"
#include "core/Attachment.h"

namespace n5::update {

using namespace cp210x::usb;

namespace {

void Fail(Inspection& inspection, Verdict verdict, std::string step, UsbResult failure) {
  inspection.verdict = verdict;
  inspection.failedStep = std::move(step);
  inspection.failure = std::move(failure);
}

std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

}  // namespace

std::string Printable(std::u16string_view text) {
  std::u16string safe(text);
  for (char16_t& c : safe)
    if (c < 0x20 || (c >= 0x7F && c < 0xA0)) c = u'?';
  return cp210x::Utf8FromText(safe);
}

std::string Quoted(const std::optional<std::u16string>& text) {
  return text ? "\"" + Printable(*text) + "\"" : "(not read)";
}

std::string IdText(cp210x::Word vendorId, cp210x::Word productId) {
  return Lower(cp210x::FormatHex(vendorId, 4) + ":" + cp210x::FormatHex(productId, 4));
}

std::string PermissionAdvice() {
  return "This user may not open the bridge. Install the udev rule that comes with n5-update\n"
         "(70-n5-update.rules, in /usr/lib/udev/rules.d or /etc/udev/rules.d), run\n"
         "'sudo udevadm control --reload-rules', plug the attachment in again and retry;\n"
         "or run n5-update with sudo.";
}

const PartInfo* Inspection::Part() const { return partNumber ? FindPart(*partNumber) : nullptr; }

std::optional<bool> Inspection::NeedsUpdate() const {
  if (!IsReprogrammableProductId(entry.productId)) return false;
  if (entry.productId != kUpdatedProductId) return true;
  if (!serialNumber || !productText) return std::nullopt;
  return !IsUpdatedIdentity(entry.vendorId, entry.productId, *serialNumber, *productText);
}

std::string Inspection::Explanation() const {
  switch (verdict) {
    case Verdict::UpToDate:
      return "up to date: it already shows " + IdText(kAttachmentVendorId, kUpdatedProductId) +
             " with the N5 serial number and product text";
    case Verdict::NeedsUpdate:
      return "needs the update: run 'n5-update update'";
    case Verdict::NotAttachment:
      return "not the N5 attachment (product id " + Lower(cp210x::FormatHex(entry.productId, 4)) +
             "): this program leaves it alone";
    case Verdict::NoAccess:
      return "permission denied: this user may not open it; see the udev rule in the README";
    case Verdict::Unreadable:
      return "cannot " + failedStep + ": " + failure.Text() + ". Unplug the attachment, plug it in again and retry";
    case Verdict::UnknownPart:
      return "refused: the bridge is an " + PartName(partNumber.value_or(0)) +
             ", whose configuration this program does not know how to write";
    case Verdict::OneTimeProgrammable:
      return "refused: a " + PartName(partNumber.value_or(0)) +
             " keeps its configuration in one-time programmable memory; writing it again could leave it unusable";
    case Verdict::Locked:
      return "refused: the bridge's configuration is locked and can no longer be changed by anyone";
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
  UsbBridge& bridge = *inspection.bridge;
  if (UsbResult r = bridge.ReadLiveDescriptors(inspection.live); !r.Ok()) {
    Fail(inspection, Verdict::Unreadable, "read its serial number and product text", r);
    return inspection;
  }
  inspection.serialNumber = TextOfStringDescriptor(inspection.live.serialNumber).value_or(u"");
  inspection.productText = TextOfStringDescriptor(inspection.live.product).value_or(u"");
  if (!IsReprogrammableProductId(entry.productId)) {
    inspection.verdict = Verdict::NotAttachment;
    return inspection;
  }
  cp210x::Byte partNumber = 0;
  if (UsbResult r = bridge.ReadPartNumber(partNumber); !r.Ok()) {
    Fail(inspection, Verdict::Unreadable, "read its part number", r);
    return inspection;
  }
  inspection.partNumber = partNumber;
  const PartInfo* part = FindPart(partNumber);
  if (part == nullptr) {
    inspection.verdict = Verdict::UnknownPart;
    return inspection;
  }
  if (part->oneTimeProgrammable) {
    inspection.verdict = Verdict::OneTimeProgrammable;
    return inspection;
  }
  cp210x::Byte lockByte = 0;
  if (UsbResult r = bridge.ReadLockByte(lockByte); !r.Ok()) {
    Fail(inspection, Verdict::Unreadable, "read its lock byte", r);
    return inspection;
  }
  inspection.lockByte = lockByte;
  switch (LockStateOf(lockByte)) {
    case LockState::Locked:
      inspection.verdict = Verdict::Locked;
      return inspection;
    case LockState::Unrecognised:
      Fail(inspection, Verdict::Unreadable, "tell whether it is locked",
           UsbResult{UsbError::Other, "its lock byte " + Lower(cp210x::FormatHex(lockByte, 2)) +
                                          " is neither unlocked (ff) nor locked (f0)"});
      return inspection;
    case LockState::Unlocked:
      break;
  }
  inspection.verdict =
      IsUpdatedIdentity(entry.vendorId, entry.productId, *inspection.serialNumber, *inspection.productText)
          ? Verdict::UpToDate
          : Verdict::NeedsUpdate;
  return inspection;
}

}  // namespace n5::update
