#pragma once
// What n5-update finds out about one bridge before it decides anything, and
// the verdict the rules give it. Only the attachment's identities are sent
// vendor requests; any other device is read from its descriptors alone.
#include "cp210x/usb/UsbBridge.h"

#include <memory>
#include <optional>
#include <string>

namespace n5::update {

enum class Verdict {
  UpToDate,
  NeedsUpdate,
  NotAttachment,  // another product id: left alone
  NoAccess,
  Unreadable,
  UnknownPart,
  OneTimeProgrammable,
  Locked,
};

struct Inspection {
  cp210x::usb::BridgeEntry entry;
  std::unique_ptr<cp210x::usb::UsbBridge> bridge;  // open unless it could not be opened
  Verdict verdict = Verdict::Unreadable;
  // For NoAccess and Unreadable: what failed, and how.
  std::string failedStep;
  cp210x::usb::UsbResult failure;
  cp210x::usb::LiveDescriptors live;
  std::optional<std::u16string> serialNumber;
  std::optional<std::u16string> productText;
  std::optional<cp210x::Byte> partNumber;
  std::optional<cp210x::Byte> lockByte;

  const cp210x::usb::PartInfo* Part() const;
  // Whether the bridge needs the update; nullopt when that cannot be told.
  std::optional<bool> NeedsUpdate() const;
  // One sentence: why this verdict, and for a refusal what the user can do.
  std::string Explanation() const;
};

Inspection Inspect(cp210x::usb::UsbContext& context, const cp210x::usb::BridgeEntry& entry);

// For terminals: control characters (an answer may hold escape sequences) become '?'.
std::string Printable(std::u16string_view text);
std::string Quoted(const std::optional<std::u16string>& text);
std::string IdText(cp210x::Word vendorId, cp210x::Word productId);
std::string PermissionAdvice();

}  // namespace n5::update
