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
  backup.descriptors = inspection.live;
  backup.configuration = inspection.configuration;
  return backup;
}

// Field by field in this order, or the whole block: what goes out, so that a
// failed write can say what was written before it.
std::vector<ConfigurationWrite> Writes(const PartInfo& part, const IdentityChange& change,
                                       const std::vector<cp210x::Byte>& planned) {
  if (part.style == WriteStyle::Block) return {BlockWrite(planned)};
  std::vector<ConfigurationWrite> writes;
  if (change.productId) writes.push_back(ProductIdWrite(*change.productId));
  if (change.serialNumber) writes.push_back(SerialNumberWrite(*change.serialNumber));
  if (change.productText) writes.push_back(ProductTextWrite(*change.productText));
  return writes;
}

Plan Begin(const Inspection& inspection, const cp210x::Identity& wanted) {
  Plan plan;
  plan.part = inspection.Part();
  plan.backup = PresentBackup(inspection);
  plan.before = *inspection.shown;
  plan.expected = wanted;
  if (wanted.productId != plan.before.productId) plan.change.productId = wanted.productId;
  // A CP2102N serving its factory serial number ignores its own until the flag is cleared.
  if (wanted.serialNumber != plan.before.serialNumber || inspection.factorySerial)
    plan.change.serialNumber = wanted.serialNumber;
  if (wanted.productText != plan.before.productText) plan.change.productText = wanted.productText;
  plan.planned = ApplyChange(*plan.part->layout, inspection.configuration, plan.change);
  plan.slack = Slack(*plan.part, plan.planned, plan.change);
  return plan;
}

}  // namespace

bool Plan::NothingToDo() const { return before == expected && planned == backup.configuration; }

Plan PlanUpdate(const Inspection& inspection, const cp210x::Identity& wanted) {
  Plan plan = Begin(inspection, wanted);
  plan.writes = Writes(*plan.part, plan.change, plan.planned);
  return plan;
}

Plan PlanRestore(const Inspection& inspection, const Backup& saved) {
  Plan plan = Begin(inspection, saved.Shown());
  // A block goes back whole, its other settings and its serial number flag with it.
  if (plan.part->style == WriteStyle::Block) plan.planned = saved.configuration;
  plan.writes = Writes(*plan.part, plan.change, plan.planned);
  return plan;
}

}  // namespace n5::update
