#pragma once
// One write to the attachment, from plan to read-back, shared by update and
// restore: save the backup, send the plan's writes, read the memory back
// before the reset, reset, wait for the bridge to show its new values (asking
// for a re-plug where the reset is not enough), and read them back.
#include "cp210x/usb/UsbBridge.h"
#include "n5update/ExitCodes.h"
#include "n5update/Inspection.h"
#include "n5update/Machine.h"
#include "n5update/Outcome.h"
#include "n5update/Plan.h"
#include "n5update/Settings.h"

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

namespace n5::update {

class Transaction {
 public:
  Transaction(cp210x::usb::UsbContext& context, const Machine& machine, std::ostream& out, std::ostream& err,
              const Settings& settings)
      : context_(context), machine_(machine), out_(out), err_(err), settings_(settings) {}

  ExitCode Run(Inspection& inspection, const Plan& plan);

 private:
  enum class Taken {
    AsPlanned,
    // A block that reads back exactly as before its write: a chip may take it
    // only at its reset, so the reset goes ahead and what comes back decides.
    NotYet,
  };

  Outcome<std::filesystem::path> Save(const Backup& backup);
  // Each says what failed and returns the exit code when a step fails.
  std::optional<ExitCode> Write(cp210x::usb::UsbBridge& bridge, const Plan& plan, const std::filesystem::path& backup);
  Outcome<Taken> CheckMemory(cp210x::usb::UsbBridge& bridge, const Plan& plan, const std::filesystem::path& backup);
  ExitCode ReadBack(cp210x::usb::UsbBridge& bridge, const Plan& plan, const std::filesystem::path& backup);
  // The bridge went away in the middle: what was written, what is not known, and what to do.
  ExitCode Unplugged(std::string_view during, const cp210x::usb::UsbResult& failure, const std::string& written,
                     std::string_view unknown, const std::filesystem::path& backup);

  cp210x::usb::UsbContext& context_;
  const Machine& machine_;
  std::ostream& out_;
  std::ostream& err_;
  const Settings& settings_;
};

}  // namespace n5::update
