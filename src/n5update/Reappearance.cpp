#include "n5update/Reappearance.h"

#include "n5update/Report.h"

#include <algorithm>
#include <ostream>
#include <set>
#include <thread>
#include <utility>

namespace n5::update {

using namespace cp210x::usb;
using cp210x::Byte;
using Clock = std::chrono::steady_clock;

namespace {

struct Sighting {
  BridgeEntry entry;
  std::unique_ptr<UsbBridge> bridge;
  std::optional<Identity> identity;  // unless it could not be opened or read
  UsbResult failure;
};

std::vector<std::string> IdentityDifferences(const Identity& expected, const Identity& found) {
  std::vector<std::string> lines;
  if (found.vendorId != expected.vendorId || found.productId != expected.productId)
    lines.push_back("vendor:product: expected " + IdText(expected.vendorId, expected.productId) + ", found " +
                    IdText(found.vendorId, found.productId));
  if (found.serialNumber != expected.serialNumber)
    lines.push_back("serial number: expected " + Quoted(expected.serialNumber) + ", found " +
                    Quoted(found.serialNumber));
  if (found.productText != expected.productText)
    lines.push_back("product text: expected " + Quoted(expected.productText) + ", found " + Quoted(found.productText));
  return lines;
}

class Watch {
 public:
  Watch(UsbContext& context, std::ostream& err, const Settings& settings, const Expectation& e)
      : context_(context), err_(err), settings_(settings), e_(e) {}

  Outcome<std::unique_ptr<UsbBridge>> Run();

 private:
  // The one bridge where it may come back: at its port until a re-plug is
  // asked, then the only bridge attached anywhere.
  std::optional<Sighting> Look(std::vector<BridgeEntry>& listed);
  void AskReplug(const std::string& why, const std::vector<BridgeEntry>& listed);
  ExitCode CameBackWrong(const Sighting& sighting);
  ExitCode TimedOut();

  UsbContext& context_;
  std::ostream& err_;
  const Settings& settings_;
  const Expectation& e_;
  bool replugAsked_ = false;
  std::set<std::pair<Byte, Byte>> attachedWhenAsked_;  // bus and address
  bool deniedWithNewIds_ = false;
  Clock::time_point deadline_;
};

std::optional<Sighting> Watch::Look(std::vector<BridgeEntry>& listed) {
  listed.clear();
  if (!context_.ListBridges(listed).Ok()) listed.clear();
  std::vector<BridgeEntry> candidates;
  for (const BridgeEntry& entry : listed) {
    if (replugAsked_) {
      candidates.push_back(entry);
      continue;
    }
    const BridgeLocation& before = e_.before.location;
    if (!before.ports.empty() && !entry.location.SamePort(before)) continue;
    // Until it has left, the listing may still show it at its old address.
    if (e_.reset == ResetOutcome::Reenumerating && entry.location.address == before.address) continue;
    candidates.push_back(entry);
  }
  if (candidates.size() != 1) return std::nullopt;
  Sighting sighting;
  sighting.entry = candidates.front();
  sighting.failure = context_.Open(sighting.entry, sighting.bridge);
  if (!sighting.failure.Ok()) return sighting;
  LiveDescriptors live;
  sighting.failure = sighting.bridge->ReadLiveDescriptors(live);
  if (!sighting.failure.Ok()) return sighting;
  sighting.identity = Identity{sighting.entry.vendorId, sighting.entry.productId,
                               TextOfStringDescriptor(live.serialNumber).value_or(u""),
                               TextOfStringDescriptor(live.product).value_or(u"")};
  return sighting;
}

void Watch::AskReplug(const std::string& why, const std::vector<BridgeEntry>& listed) {
  replugAsked_ = true;
  attachedWhenAsked_.clear();
  for (const BridgeEntry& entry : listed) attachedWhenAsked_.emplace(entry.location.bus, entry.location.address);
  err_ << "\nThe new values are written and read back from the bridge's memory, but " << why << ".\n"
       << "Unplug the attachment and plug it in again. Waiting up to " << Seconds(settings_.wait) << " for it ..."
       << std::flush;
  deadline_ = Clock::now() + settings_.wait;
}

ExitCode Watch::CameBackWrong(const Sighting& sighting) {
  err_ << " back, but not as written.\n"
       << "n5-update: verification failed: the bridge came back at " << sighting.entry.location.PortPath()
       << " with other values than were written:\n";
  for (const std::string& line : IdentityDifferences(e_.expected, *sighting.identity)) err_ << "  " << line << "\n";
  err_ << "The configuration before this change is saved in " << e_.backup.string() << ".\n";
  return ExitCode::VerifyFailed;
}

ExitCode Watch::TimedOut() {
  if (deniedWithNewIds_) {
    err_ << " not opened.\n"
         << "n5-update: the bridge came back as " << IdText(e_.expected.vendorId, e_.expected.productId)
         << ", but cannot be opened to check it.\n"
         << PermissionAdvice() << "\n";
    return ExitCode::PermissionDenied;
  }
  err_ << " not back.\n"
       << "n5-update: the bridge did not show the new values within " << Seconds(settings_.wait) << ".\n"
       << "Written, and read back from its memory before the reset: " << IdentityText(e_.expected) << ".\n"
       << "They take effect once the attachment is unplugged and plugged in again; then check it\n"
       << "with 'n5-update status'. The configuration before this change is saved in " << e_.backup.string() << ".\n";
  return ExitCode::VerifyFailed;
}

Outcome<std::unique_ptr<UsbBridge>> Watch::Run() {
  const Clock::time_point start = Clock::now();
  Clock::time_point nextDot = start + std::chrono::seconds(1);
  deadline_ = start + settings_.wait;
  std::vector<BridgeEntry> listed;
  if (e_.reset == ResetOutcome::Failed) {
    context_.ListBridges(listed);
    AskReplug("it could not be reset (" + e_.resetFailure + ")", listed);
  } else {
    err_ << "Waiting up to " << Seconds(settings_.wait) << " for the bridge to come back as "
         << IdText(e_.expected.vendorId, e_.expected.productId) << " ..." << std::flush;
  }
  for (;;) {
    std::optional<Sighting> sighting = Look(listed);
    if (sighting && sighting->identity) {
      if (*sighting->identity == e_.expected) {
        err_ << " back after " << Seconds(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start))
             << ".\n";
        return std::move(sighting->bridge);
      }
      const bool old = *sighting->identity == e_.old;
      const bool replugged =
          !attachedWhenAsked_.contains({sighting->entry.location.bus, sighting->entry.location.address});
      if (old && !replugAsked_) {
        AskReplug("it came back with its old identity " + IdText(e_.old.vendorId, e_.old.productId), listed);
        continue;
      }
      if (!old || replugged) return CameBackWrong(*sighting);
    } else if (sighting && sighting->failure.error == UsbError::Access) {
      // udev may not have granted access yet: denied is only final at the deadline.
      deniedWithNewIds_ =
          sighting->entry.vendorId == e_.expected.vendorId && sighting->entry.productId == e_.expected.productId;
    }
    const Clock::time_point now = Clock::now();
    if (now >= deadline_) {
      if (replugAsked_ || deniedWithNewIds_) return TimedOut();
      AskReplug("it did not come back at port " + e_.before.location.PortPath() + " within " + Seconds(settings_.wait),
                listed);
      continue;
    }
    if (settings_.progressDots && now >= nextDot) {
      err_ << "." << std::flush;
      nextDot += std::chrono::seconds(1);
    }
    std::this_thread::sleep_for(std::min<Clock::duration>(settings_.poll, deadline_ - now));
  }
}

}  // namespace

Outcome<std::unique_ptr<UsbBridge>> AwaitIdentity(UsbContext& context, std::ostream& err, const Settings& settings,
                                                  const Expectation& e) {
  return Watch(context, err, settings, e).Run();
}

}  // namespace n5::update
