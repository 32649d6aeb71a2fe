#pragma once
// What one write to the attachment is to do, worked out before anything is
// sent: the configuration saved first, the values that change, and the
// configuration and identity the bridge must hold afterwards.
#include "cp210x/usb/ConfigurationLayout.h"
#include "n5update/Backup.h"
#include "n5update/Identity.h"
#include "n5update/Inspection.h"

#include <vector>

namespace n5::update {

struct Plan {
  const cp210x::usb::PartInfo* part = nullptr;
  Backup present;     // saved before anything is written
  Identity before;    // what the bridge shows now
  Identity expected;  // what it must show once it is back
  // The values that differ, written field by field; a block part writes `planned` whole.
  cp210x::usb::IdentityChange change;
  std::vector<cp210x::Byte> planned;  // the configuration once written
  std::vector<cp210x::usb::ByteRange> slack;

  // Whether the bridge holds all of it already.
  bool NothingToDo() const;
};

// For a bridge whose inspection found it writable.
Plan PlanUpdate(const Inspection& inspection, const Identity& wanted);
Plan PlanRestore(const Inspection& inspection, const Backup& saved);

}  // namespace n5::update
