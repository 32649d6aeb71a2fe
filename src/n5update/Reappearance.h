#pragma once
// After the reset: waiting for the bridge to show the values written. Public
// sources disagree on whether a port reset makes a CP210x take its new
// configuration (cp210x-program says it does; the CP2102N fork of cp210x-cfg
// tells its users to re-plug), and on macOS the reset can be refused while the system's serial
// driver holds the device; "some changes" may need a re-plug, so a bridge may
// take its texts at the reset and its ids only at a re-plug. Where the reset
// is not enough, the user is asked to unplug the attachment and plug it in
// again, and the wait goes on. The wait wakes when a device of the chip vendor
// arrives or leaves, where the system tells.
#include "cp210x/Identity.h"
#include "cp210x/usb/UsbBridge.h"
#include "n5update/Machine.h"
#include "n5update/Outcome.h"
#include "n5update/Settings.h"

#include <filesystem>
#include <iosfwd>
#include <memory>
#include <string>

namespace n5::update {

struct Expectation {
  cp210x::usb::BridgeEntry before;  // where and what it was before the write
  cp210x::Identity old;
  cp210x::Identity expected;
  cp210x::usb::ResetOutcome reset = cp210x::usb::ResetOutcome::Reenumerating;
  std::string resetFailure;  // what the system said, for Failed
  std::filesystem::path backup;
  // Whether the memory read back as written before the reset. A CP2102N that
  // read back its old block may still take the new one at its reset.
  bool storedBeforeReset = true;
};

enum class Return {
  Expected,
  NotTaken,  // it shows its old ids: they may take a re-plug
  Other,     // neither what was written nor what it was: written wrong, or another device
};

// What a bridge that came back shows, held against what it showed before and what was written.
Return JudgeReturn(const cp210x::Identity& found, const cp210x::Identity& old, const cp210x::Identity& expected);

// The bridge, open, once it shows the expected identity; otherwise the exit
// code, after saying what was written and what to do.
Outcome<std::unique_ptr<cp210x::usb::UsbBridge>> AwaitIdentity(cp210x::usb::UsbContext& context, const Machine& machine,
                                                               std::ostream& err, const Settings& settings,
                                                               const Expectation& e);

}  // namespace n5::update
