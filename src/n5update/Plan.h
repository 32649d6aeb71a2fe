#pragma once
// What one write to the attachment is to do, worked out before anything is
// sent: the backup saved first, the writes in the order they go out, and the
// configuration and identity the bridge must hold afterwards.
#include "cp210x/Identity.h"
#include "cp210x/usb/Parts.h"
#include "n5update/Backup.h"
#include "n5update/Inspection.h"

#include <vector>

namespace n5::update {

struct Plan {
  const cp210x::usb::PartInfo* part = nullptr;
  Backup backup;                       // saved before anything is written
  cp210x::Identity before;             // what the bridge shows now
  cp210x::Identity expected;           // what it must show once it is back
  cp210x::usb::IdentityChange change;  // the values that differ
  std::vector<cp210x::usb::ConfigurationWrite> writes;
  std::vector<cp210x::Byte> planned;  // the configuration once written
  std::vector<cp210x::usb::ByteRange> slack;

  // Whether the bridge holds all of it already.
  bool NothingToDo() const;
};

// For a bridge whose inspection found it writable.
Plan PlanUpdate(const Inspection& inspection, const cp210x::Identity& wanted);
Plan PlanRestore(const Inspection& inspection, const Backup& saved);

}  // namespace n5::update
