#include "n5update/Plan.h"

#include <ctime>

namespace n5::update {

using namespace cp210x::usb;

namespace {

Backup PresentBackup(const Inspection& inspection) {
  Backup backup;
  backup.saved = IsoTime(std::time(nullptr));
  backup.partNumber = inspection.partNumber.value_or(0);
  backup.lockByte = inspection.lockByte.value_or(0);
  backup.deviceDescriptor = inspection.entry.deviceDescriptor;
  backup.serialDescriptor = inspection.live.serialNumber;
  backup.productDescriptor = inspection.live.product;
  backup.configuration = inspection.configuration;
  return backup;
}

Plan Begin(const Inspection& inspection, const Identity& wanted) {
  Plan plan;
  plan.part = inspection.Part();
  plan.present = PresentBackup(inspection);
  plan.before = inspection.Shown();
  plan.expected = wanted;
  if (wanted.productId != plan.before.productId) plan.change.productId = wanted.productId;
  // A CP2102N serving its factory serial number ignores its own until the flag is cleared.
  if (wanted.serialNumber != plan.before.serialNumber || inspection.factorySerial)
    plan.change.serialNumber = wanted.serialNumber;
  if (wanted.productText != plan.before.productText) plan.change.productString = wanted.productText;
  plan.planned = ApplyChange(*plan.part->layout, inspection.configuration, plan.change);
  plan.slack = Slack(*plan.part, plan.planned, plan.change);
  return plan;
}

}  // namespace

bool Plan::NothingToDo() const { return before == expected && planned == present.configuration; }

Plan PlanUpdate(const Inspection& inspection, const Identity& wanted) { return Begin(inspection, wanted); }

Plan PlanRestore(const Inspection& inspection, const Backup& saved) {
  Plan plan = Begin(inspection, saved.Shown());
  // A block goes back whole, its other settings and its serial number flag with it.
  if (plan.part->style == WriteStyle::Block) plan.planned = saved.configuration;
  return plan;
}

}  // namespace n5::update
