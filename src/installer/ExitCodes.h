#pragma once
// Exit codes of the driver installer. The utility only tells 0 from the rest;
// the others are for people and scripts that start the installer by hand.
namespace n5::installer {

enum class ExitCode : unsigned long {
  Installed = 0,          // the driver is installed (or ready for the device, see the window)
  BadArguments = 1,       // the command line is unusable; nothing was changed
  InfUnusable = 2,        // the setup information file is missing, unreadable or no INF
  Refused = 3,            // Windows or the user refused: no administrator rights, cancelled, untrusted
  Failed = 4,             // the installation failed for another reason
  Unavailable = 5,        // this Windows lacks the functions, or this is the wrong installer for it
  RebootRequired = 3010,  // installed, but Windows must restart before the device uses it
};

}  // namespace n5::installer
