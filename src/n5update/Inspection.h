#pragma once
// What n5-update finds out about one bridge before it decides anything, and
// the verdict the rules give it. Only the attachment's identities are sent
// vendor requests; any other device is read from its descriptors alone.
#include "cp210x/Identity.h"
#include "cp210x/usb/Parts.h"
#include "cp210x/usb/UsbBridge.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace n5::update {

enum class Verdict {
  UpToDate,       // shows the new identity: nothing is written, whatever else was found
  Writable,       // every check passed: it may be written
  NotAttachment,  // another product id: left alone
  NoAccess,
  Unreadable,
  UnknownPart,
  OneTimeProgrammable,
  UnpublishedLayout,
  Locked,       // its lock byte says so (f0)
  NotWritable,  // a CP2102N whose update byte is not ff, the one value a source shows as writable
  Unsound,      // its configuration, or its lock byte, is not what a sound part holds
  NotGenuine,   // its configuration does not hold what it shows on the USB
};

struct Inspection {
  cp210x::usb::BridgeEntry entry;
  std::unique_ptr<cp210x::usb::UsbBridge> bridge;  // open unless it could not be opened
  // What the checks say of writing it (never UpToDate), and whether it shows
  // the new identity already; StatusVerdict() is what a listing shows.
  Verdict writeVerdict = Verdict::Unreadable;
  bool showsUpdate = false;
  // For NoAccess and Unreadable: what failed, and how; for Unsound and NotGenuine: why.
  std::string failedStep;
  cp210x::usb::UsbResult failure;
  std::string problem;
  cp210x::usb::LiveDescriptors live;
  std::optional<cp210x::Identity> shown;  // once its strings were read
  std::optional<cp210x::Byte> partNumber;
  std::optional<cp210x::Byte> lockByte;  // CP2102N: its block's configuration-update byte
  std::optional<std::size_t> partNumberAnswer;
  std::vector<cp210x::Byte> configuration;  // the whole configuration, once read
  bool factorySerial = false;               // CP2102N serving its factory serial number

  Verdict StatusVerdict() const { return showsUpdate ? Verdict::UpToDate : writeVerdict; }
  const cp210x::usb::PartInfo* Part() const;
  cp210x::usb::LiveFacts Facts() const;
  // Whether the bridge needs the update; nullopt when that cannot be told.
  std::optional<bool> NeedsUpdate() const;
  // One sentence: why this verdict, and for a refusal what the user can do.
  std::string Explanation() const;
};

// What the update makes the attachment show.
cp210x::Identity N5Identity();

Inspection Inspect(cp210x::usb::UsbContext& context, const cp210x::usb::BridgeEntry& entry);

}  // namespace n5::update
