#pragma once
// n5-update's commands over a USB context: status, update and restore, with
// the messages they print and the exit codes they end with.
#include "cp210x/usb/UsbBridge.h"
#include "n5update/Backup.h"
#include "n5update/CommandLine.h"
#include "n5update/ExitCodes.h"
#include "n5update/Inspection.h"

#include <chrono>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <vector>

namespace n5::update {

struct Settings {
  std::chrono::milliseconds wait = kDefaultWait;
  std::chrono::milliseconds poll{250};
  std::filesystem::path backupFolder;  // empty: no folder found for backups
  bool progressDots = false;           // on a terminal: a dot a second while waiting
};

class Updater {
 public:
  Updater(cp210x::usb::UsbContext& context, std::ostream& out, std::ostream& err, Settings settings)
      : context_(context), out_(out), err_(err), settings_(std::move(settings)) {}

  ExitCode Status(bool json);
  ExitCode Update(bool dryRun);
  ExitCode Restore(const std::filesystem::path& file);

 private:
  // What the bridge must show once it is back.
  struct Expected {
    Word vendorId = 0;
    Word productId = 0;
    std::u16string serialNumber;
    std::u16string productText;
    const cp210x::usb::PartInfo* part = nullptr;
    std::vector<Byte> configuration;  // compared too when not empty
  };

  std::optional<std::vector<cp210x::usb::BridgeEntry>> List(ExitCode& code);
  // The one attachment, inspected and open, ready to be written; else the exit code.
  std::optional<Inspection> SingleWritableAttachment(ExitCode& code, bool upToDateIsDone);
  ExitCode Refuse(const Inspection& inspection);
  std::optional<Backup> ReadWhole(Inspection& inspection, ExitCode& code);
  std::optional<std::filesystem::path> Save(const Backup& backup, ExitCode& code);
  // The exit code when the reset failed; nothing when the bridge is on its way back.
  std::optional<ExitCode> ResetBridge(Inspection& inspection, const std::filesystem::path& backupPath);
  ExitCode WaitAndVerify(const cp210x::usb::BridgeLocation& where, const Expected& expected,
                         const std::filesystem::path& backupPath);
  std::vector<std::string> Differences(const Expected& expected, cp210x::usb::UsbBridge& bridge);

  cp210x::usb::UsbContext& context_;
  std::ostream& out_;
  std::ostream& err_;
  Settings settings_;
};

}  // namespace n5::update
