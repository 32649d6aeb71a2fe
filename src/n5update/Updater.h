#pragma once
// n5-update's commands over a USB context: status, update and restore, with
// the exit codes they end with.
#include "cp210x/usb/UsbBridge.h"
#include "n5update/ExitCodes.h"
#include "n5update/Inspection.h"
#include "n5update/Machine.h"
#include "n5update/Outcome.h"
#include "n5update/Settings.h"

#include <filesystem>
#include <iosfwd>
#include <vector>

namespace n5::update {

class Updater {
 public:
  Updater(cp210x::usb::UsbContext& context, const Machine& machine, std::ostream& out, std::ostream& err,
          Settings settings)
      : context_(context), machine_(machine), out_(out), err_(err), settings_(std::move(settings)) {}

  ExitCode Status(bool json);
  ExitCode Update(bool dryRun);
  ExitCode Restore(const std::filesystem::path& file);

 private:
  Outcome<std::vector<cp210x::usb::BridgeEntry>> List();
  // The one bridge attached, inspected and open; the end when there is none or more than one.
  Outcome<Inspection> TheAttachment();
  // Says why it is not written and returns the exit code.
  ExitCode Refuse(const Inspection& inspection);

  cp210x::usb::UsbContext& context_;
  const Machine& machine_;
  std::ostream& out_;
  std::ostream& err_;
  Settings settings_;
};

}  // namespace n5::update
