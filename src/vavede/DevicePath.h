#pragma once
// Reading an attachment's identity out of the device path the manufacturing
// library reports, e.g. \\?\usb#vid_10c4&pid_ea60#0001#{...}. Platform-free.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace n5 {

struct PathProductId {
  enum class Outcome { Found, NoMarker, NotHex };
  Outcome outcome = Outcome::NoMarker;
  std::uint16_t productId = 0;
  // The text the integer parser was given ("$" and up to four characters), for
  // the error message when it is not a number.
  std::string parsedText;
};

// The first "PID_" (letters a to z upper-cased) and the up to four characters
// after it, read as a hexadecimal number; its low 16 bits are the product id.
PathProductId ProductIdFromDevicePath(std::string_view devicePath);

// True when the path names one of the identities the utility re-programs:
// "PID_EA60", "PID_EA61" or "PID_EA62" anywhere in it, in any letter case.
bool IsReprogrammableDevicePath(std::string_view devicePath);

}  // namespace n5
