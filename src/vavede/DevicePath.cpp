/*
 * Scans an upper-cased device path for "PID_" and reads up to four characters after it as hex. The
 * first match alone decides the product id, while the reprogrammable check tries every match.
 */
#include "vavede/DevicePath.h"

#include "core/Attachment.h"
#include "core/Text.h"

namespace n5 {

PathProductId ProductIdFromDevicePath(std::string_view devicePath) {
  const std::string upper = UpperAscii(devicePath);
  const auto marker = upper.find("PID_");
  PathProductId result;
  if (marker == std::string::npos) return result;
  // substr stops at the string's end: a path ending in "PID_EA" gives "EA", and parsedText "$EA".
  const std::string digits = upper.substr(marker + 4, 4);
  result.parsedText = "$" + digits;
  const auto value = ParseHex(digits);
  if (!value) {
    result.outcome = PathProductId::Outcome::NotHex;
    return result;
  }
  result.outcome = PathProductId::Outcome::Found;
  result.productId = static_cast<std::uint16_t>(*value & 0xFFFF);
  return result;
}

bool IsReprogrammableDevicePath(std::string_view devicePath) {
  const std::string upper = UpperAscii(devicePath);
  for (auto marker = upper.find("PID_"); marker != std::string::npos; marker = upper.find("PID_", marker + 1)) {
    const std::string_view digits = std::string_view(upper).substr(marker + 4, 4);
    // Unlike ProductIdFromDevicePath, fewer than four characters never count here.
    const auto value = digits.size() == 4 ? ParseHex(digits) : std::nullopt;
    if (value && IsReprogrammableProductId(static_cast<std::uint16_t>(*value))) return true;
  }
  return false;
}

}  // namespace n5
