/*
 * Waits after the reset for the bridge to come back showing the written identity, and hands it
 * back open. AwaitIdentity runs a fresh Watch. Its loop calls Look to find the one bridge it could
 * be, then JudgeReturn to weigh what that bridge shows against the old and expected identities.
 * Where the ids have not changed, AskReplug has the user unplug the attachment, notes which
 * bridges were attached, widens the search to every port and restarts the deadline. A second
 * deadline ends in TimedOut, and a wrong identity ends in CameBackWrong.
 */
#include "n5update/Reappearance.h"

#include "n5update/Report.h"
#include "n5update/Values.h"

#include <algorithm>
#include <ostream>
#include <set>
#include <utility>

namespace n5::update {

using namespace cp210x::usb;
using cp210x::Byte;
using cp210x::Identity;
using Clock = std::chrono::steady_clock;

namespace {

// entry is always set. bridge is set only once Open succeeded, and identity only once the live
// descriptors were read. failure holds the result of the last step tried, so a sighting without
// identity carries the reason.
struct Sighting {
  BridgeEntry entry;
  std::unique_ptr<UsbBridge> bridge;
  std::optional<Identity> identity;  // unless it could not be opened or read
  UsbResult failure;
};

// One line for each of the three compared values that differs. Vendor and product ids count as one
// value, reported together when either differs.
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

// The state of one wait, shared by Look, AskReplug, Run and TimedOut. It holds references only, so
// its arguments must outlive it; AwaitIdentity keeps it to a temporary.
class Watch {
 public:
  Watch(UsbContext& context, const Machine& machine, std::ostream& err, const Settings& settings, const Expectation& e)
      : context_(context), machine_(machine), err_(err), settings_(settings), e_(e) {}

  Outcome<std::unique_ptr<UsbBridge>> Run();

 private:
  // The one bridge where it may come back: at its port until a re-plug is
  // asked, then the only bridge attached anywhere.
  std::optional<Sighting> Look(std::vector<BridgeEntry>& listed);
  // cameBackUnchanged: the reset left its ids as they were.
  void AskReplug(const std::string& why, bool cameBackUnchanged, const std::vector<BridgeEntry>& listed);
  ExitCode CameBackWrong(const Sighting& sighting, std::string_view why);
  ExitCode TimedOut();

  UsbContext& context_;
  const Machine& machine_;
  std::ostream& err_;
  const Settings& settings_;
  const Expectation& e_;
  // Once set, it stays set. Look then takes bridges at any port, and the next deadline ends the
  // wait.
  bool replugAsked_ = false;
  // The bridges listed at the moment the re-plug was asked. A bridge still at one of these has not
  // been unplugged yet.
  std::set<std::pair<Byte, Byte>> attachedWhenAsked_;  // bus and address
  // Rewritten by each sighting refused with an access error. It is true only when that bridge's
  // listed ids are the expected ones.
  bool deniedWithNewIds_ = false;
  Clock::time_point deadline_;
};

// listed is refilled on each call and handed back, so AskReplug can take its snapshot from it. A
// failed listing counts as nothing attached.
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
    // A location with no port path cannot be matched, so then every port is a candidate.
    if (!before.ports.empty() && !entry.location.SamePort(before)) continue;
    // Until it has left, the listing may still show it at its old address.
    if (e_.reset == ResetOutcome::Reenumerating && entry.location.address == before.address) continue;
    candidates.push_back(entry);
  }
  // None or several candidates give no sighting, and the loop waits for a change. For example, two
  // bridges attached after a re-plug give nothing until one leaves.
  if (candidates.size() != 1) return std::nullopt;
  Sighting sighting;
  sighting.entry = candidates.front();
  // Stops at the first failing step. Run treats a sighting without identity as unsettled and polls
  // it again.
  sighting.failure = context_.Open(sighting.entry, sighting.bridge);
  if (!sighting.failure.Ok()) return sighting;
  LiveDescriptors live;
  sighting.failure = sighting.bridge->ReadLiveDescriptors(live);
  if (!sighting.failure.Ok()) return sighting;
  sighting.identity = IdentityOf(live);
  return sighting;
}

// Restarts the deadline, so the user has the whole wait from the moment the message appears.
void Watch::AskReplug(const std::string& why, bool cameBackUnchanged, const std::vector<BridgeEntry>& listed) {
  replugAsked_ = true;
  attachedWhenAsked_.clear();
  for (const BridgeEntry& entry : listed) attachedWhenAsked_.emplace(entry.location.bus, entry.location.address);
  const bool overUsbIp = machine_.OverUsbIp(e_.before.location.bus);
  err_ << "\n"
       << (e_.storedBeforeReset ? "The new values are written and read back from the bridge's memory"
                                : "The new configuration block was sent (before the reset the bridge still read back "
                                  "its old one)")
       << ", but " << why << ".\n";
  if (overUsbIp && cameBackUnchanged)
    err_ << "Over USB/IP the reset stays in the virtual host controller and never reaches the chip.\n";
  err_ << "Unplug the attachment and plug it in again.";
  if (overUsbIp) err_ << "\n" << UsbIpReplugAdvice(e_.expected);
  // The USB/IP advice already ends with a line break, so no space goes before the waiting text.
  err_ << (overUsbIp ? "" : " ") << "Waiting up to " << Seconds(settings_.wait) << " for it ..." << std::flush;
  deadline_ = Clock::now() + settings_.wait;
}

// Precondition: the sighting has an identity, which Run checks before each call. The text
// continues the waiting line begun with its dots.
ExitCode Watch::CameBackWrong(const Sighting& sighting, std::string_view why) {
  err_ << " back, but not as written.\n"
       << "n5-update: verification failed: the bridge came back at " << sighting.entry.location.PortPath() << " " << why
       << ":\n";
  for (const std::string& line : IdentityDifferences(e_.expected, *sighting.identity)) err_ << "  " << line << "\n";
  err_ << RestoreAdvice(e_.backup);
  return ExitCode::VerifyFailed;
}

// A bridge refused with the expected ids is reported as a permission problem, not as one that
// never came back.
ExitCode Watch::TimedOut() {
  if (deniedWithNewIds_) {
    err_ << " not opened.\n"
         << "n5-update: the bridge came back as " << IdText(e_.expected.vendorId, e_.expected.productId)
         << ", but cannot be opened to check it.\n"
         << PermissionAdvice(machine_.FindUdevRule()) << "\n";
    return ExitCode::PermissionDenied;
  }
  err_ << " not back.\n"
       << "n5-update: the bridge did not show the new values within " << Seconds(settings_.wait) << ".\n"
       << (e_.storedBeforeReset ? "Written, and read back from its memory before the reset: "
                                : "Sent, though before the reset the bridge still read back its old block: ")
       << IdentityText(e_.expected) << ".\n"
       << "They take effect once the attachment is unplugged and plugged in again; then check it\n"
       << "with 'n5-update status'. " << RestoreAdvice(e_.backup);
  return ExitCode::VerifyFailed;
}

Outcome<std::unique_ptr<UsbBridge>> Watch::Run() {
  // Watching from before the first look: nothing that arrives after it goes unnoticed.
  const std::unique_ptr<UsbChangeWatch> changes = context_.WatchChanges(settings_.poll);
  const Clock::time_point start = Clock::now();
  Clock::time_point nextDot = start + std::chrono::seconds(1);
  deadline_ = start + settings_.wait;
  std::vector<BridgeEntry> listed;
  // A failed reset cannot bring the bridge back, so the re-plug is asked at once. The bridges
  // listed now make up the snapshot.
  if (e_.reset == ResetOutcome::Failed) {
    context_.ListBridges(listed);
    AskReplug("it could not be reset (" + e_.resetFailure + ")", false, listed);
  } else {
    err_ << "Waiting up to " << Seconds(settings_.wait) << " for the bridge to come back as "
         << IdText(e_.expected.vendorId, e_.expected.productId) << " ..." << std::flush;
  }
  for (;;) {
    std::optional<Sighting> sighting = Look(listed);
    bool unsettled = false;
    if (sighting && sighting->identity) {
      const Identity& found = *sighting->identity;
      switch (JudgeReturn(found, e_.old, e_.expected)) {
        case Return::Expected:
          err_ << " back after " << Seconds(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start))
               << ".\n";
          return std::move(sighting->bridge);
        case Return::Other:
          return CameBackWrong(*sighting, "with other values than were written");
        case Return::NotTaken:
          break;
      }
      // The first old-ids sighting asks for a re-plug. continue looks again at once, with the
      // search now open to every port.
      if (!replugAsked_) {
        const std::string ids = IdText(e_.old.vendorId, e_.old.productId);
        AskReplug(found == e_.old ? "it came back with its old identity " + ids
                                  : "it came back still showing its old ids " + ids +
                                        " (a CP210x may take new ids only when plugged in again)",
                  true, listed);
        continue;
      }
      // After the re-plug, a bridge with old ids at a bus and address not in the snapshot was
      // plugged in again and still kept them. One still at a snapshot address has not left yet, so
      // the wait goes on.
      if (!attachedWhenAsked_.contains({sighting->entry.location.bus, sighting->entry.location.address}))
        return CameBackWrong(*sighting, "after the re-plug, still with its old ids");
    } else if (sighting) {
      // Nothing announces that this changes (udev granting access, a device still settling): look again soon.
      unsettled = true;
      // Denied is only final at the deadline.
      if (sighting->failure.error == UsbError::Access)
        deniedWithNewIds_ =
            sighting->entry.VendorId() == e_.expected.vendorId && sighting->entry.ProductId() == e_.expected.productId;
    }
    const Clock::time_point now = Clock::now();
    // At the first deadline without a re-plug, one is asked for and the deadline restarts. After a
    // re-plug, or once access was refused to a bridge with the new ids, the deadline ends the
    // wait.
    if (now >= deadline_) {
      if (replugAsked_ || deniedWithNewIds_) return TimedOut();
      AskReplug("it did not come back at port " + e_.before.location.PortPath() + " within " + Seconds(settings_.wait),
                false, listed);
      continue;
    }
    if (settings_.progressDots && now >= nextDot) {
      err_ << "." << std::flush;
      nextDot += std::chrono::seconds(1);
    }
    // Sleeps until a device change, the deadline, the next dot if dots are shown, or one poll
    // interval while a sighting is unsettled.
    Clock::time_point wake = deadline_;
    if (settings_.progressDots) wake = std::min(wake, nextDot);
    if (unsettled) wake = std::min(wake, now + settings_.poll);
    changes->WaitForChange(wake);
  }
}

}  // namespace

// With old ids A and expected ids B, a bridge showing A with any texts is NotTaken, because its
// ids may wait for a re-plug. Where A equals B, the ids prove nothing, so only the whole old
// identity is NotTaken and any other mix is Other. Ids that are neither A nor B are Other.
Return JudgeReturn(const Identity& found, const Identity& old, const Identity& expected) {
  if (found == expected) return Return::Expected;
  const bool oldIds = found.vendorId == old.vendorId && found.productId == old.productId;
  const bool expectedIds = found.vendorId == expected.vendorId && found.productId == expected.productId;
  // Where the ids stay as they were, only the whole old identity says that nothing was taken yet.
  if (oldIds && (!expectedIds || found == old)) return Return::NotTaken;
  return Return::Other;
}

// Each call starts with no re-plug asked and the deadline from now.
Outcome<std::unique_ptr<UsbBridge>> AwaitIdentity(UsbContext& context, const Machine& machine, std::ostream& err,
                                                  const Settings& settings, const Expectation& e) {
  return Watch(context, machine, err, settings, e).Run();
}

}  // namespace n5::update
