// n5-update: updates the N5 attachment from Linux and macOS over libusb.
#include "n5update/Backup.h"
#include "n5update/CommandLine.h"
#include "n5update/Machine.h"
#include "n5update/Updater.h"

#include <libusb.h>
#include <unistd.h>

#include <csignal>
#include <exception>
#include <iostream>
#include <memory>
#include <string_view>
#include <vector>

namespace {

using namespace n5::update;

// Pairs the build-time N5_VERSION with the version of the libusb library loaded at run time.
std::string VersionText() {
  const libusb_version* usb = libusb_get_version();
  return "n5-update " N5_VERSION " (libusb " + std::to_string(usb->major) + "." + std::to_string(usb->minor) + "." +
         std::to_string(usb->micro) + ")\n";
}

// Help and version need no USB. Every other command first starts the USB library and ends with
// Failed if that cannot be done.
ExitCode Run(const Command& command) {
  switch (command.kind) {
    case CommandKind::Help:
      std::cout << HelpText(command.helpFor);
      return ExitCode::Done;
    case CommandKind::Version:
      std::cout << VersionText();
      return ExitCode::Done;
    default:
      break;
  }
  std::string error;
  const auto context = n5::cp210x::usb::UsbContext::Create(error);
  if (context == nullptr) {
    std::cerr << "n5-update: cannot start the USB library: " << error << "\n";
    return ExitCode::Failed;
  }
  Settings settings;
  settings.wait = command.wait;
  settings.backupFolder = BackupFolder();
  // Progress dots are drawn only when standard error is a terminal.
  settings.progressDots = isatty(STDERR_FILENO) != 0;
  const std::unique_ptr<Machine> machine = ThisMachine();
  Updater updater(*context, *machine, std::cout, std::cerr, settings);
  switch (command.kind) {
    case CommandKind::Status:
      return updater.Status(command.json);
    case CommandKind::Update:
      return updater.Update(command.dryRun);
    case CommandKind::Restore:
      return updater.Restore(command.file);
    // ParseCommandLine yields only the five kinds, so this is reached for none of them.
    default:
      return ExitCode::Failed;
  }
}

}  // namespace

int main(int argc, char** argv) {
  // A closed output pipe must not end the program between two writes to the bridge.
  std::signal(SIGPIPE, SIG_IGN);
  // argc can be 0, so the program name is skipped only when it is present.
  const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  std::string error;
  const auto command = ParseCommandLine(args, error);
  if (!command) {
    std::cerr << "n5-update: " << error << "\nRun 'n5-update --help' for the commands.\n";
    return ToInt(ExitCode::Usage);
  }
  // An exception escaping any command becomes exit code 1, with its message on standard error.
  try {
    const ExitCode code = Run(*command);
    // Standard output is flushed before the code is returned.
    std::cout.flush();
    return ToInt(code);
  } catch (const std::exception& e) {
    std::cerr << "n5-update: unexpected failure: " << e.what() << "\n";
    return ToInt(ExitCode::Failed);
  }
}
