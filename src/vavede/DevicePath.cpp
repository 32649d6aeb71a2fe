#include "vavede/DevicePath.h"

#include "core/Text.h"

namespace n5 {

PathProductId ProductIdFromDevicePath(std::string_view devicePath) {
  const std::string upper = UpperAscii(devicePath);
  const auto marker = upper.find("PID_");
  PathProductId result;
  if (marker == std::string::npos) return result;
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
  for (const char* id : {"PID_EA60", "PID_EA61", "PID_EA62"})
    if (upper.find(id) != std::string::npos) return true;
  return false;
}

}  // namespace n5
