#pragma once
// n5-update's exit codes; the help text and the README list them.

namespace n5::update {

enum class ExitCode {
  Done = 0,    // done, verified; or nothing to do
  Failed = 1,  // the USB library could not start, or another unexpected failure
  Usage = 2,   // the command line is wrong
  NoBridge = 3,
  SeveralBridges = 4,
  Refused = 5,           // the bridge or the backup file is not one this program writes
  PermissionDenied = 6,  // the system denies this user the bridge: the message says what gives access
  WriteFailed = 7,       // a write failed or was cut short by an unplug; see the message for what was written
  VerifyFailed = 8,      // the bridge did not come back with the values written
};

constexpr int ToInt(ExitCode code) { return static_cast<int>(code); }

}  // namespace n5::update
