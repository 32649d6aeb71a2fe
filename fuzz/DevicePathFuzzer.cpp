// The product id read out of the device path a manufacturing library reports.
#include "FuzzCheck.h"
#include "core/Text.h"
#include "vavede/DevicePath.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view path(reinterpret_cast<const char*>(data), size);
  const n5::PathProductId id = n5::ProductIdFromDevicePath(path);
  const std::string upper = n5::UpperAscii(path);
  // The marker is sought case-blind in an upper-cased copy, and only its first occurrence decides
  // the outcome this check expects.
  const std::size_t marker = upper.find("PID_");

  if (marker == std::string::npos) {
    N5_FUZZ_CHECK(id.outcome == n5::PathProductId::Outcome::NoMarker);
    N5_FUZZ_CHECK(!n5::IsReprogrammableDevicePath(path));
    return 0;
  }
  // Up to four characters follow the marker, fewer if the path ends early: "pid_ea" yields "EA",
  // still all hex, so it must be Found with value 0xEA; nothing after the marker leaves digits
  // empty, which must be NotHex.
  const std::string digits = upper.substr(marker + 4, 4);
  N5_FUZZ_CHECK(id.parsedText == "$" + digits);
  bool allHex = !digits.empty();
  std::uint32_t value = 0;
  for (char c : digits) {
    const bool decimal = c >= '0' && c <= '9';
    const bool letter = c >= 'A' && c <= 'F';
    allHex = allHex && (decimal || letter);
    // A non-hex character adds zero here, but allHex is then false and the value is never
    // compared.
    value = value * 16 + static_cast<std::uint32_t>(decimal ? c - '0' : letter ? c - 'A' + 10 : 0);
  }
  if (allHex) {
    N5_FUZZ_CHECK(id.outcome == n5::PathProductId::Outcome::Found);
    N5_FUZZ_CHECK(id.productId == value);
  } else {
    N5_FUZZ_CHECK(id.outcome == n5::PathProductId::Outcome::NotHex);
  }
  // The first marker naming a re-programmable identity makes the path one.
  if (allHex && digits.size() == 4 && (value == 0xEA60 || value == 0xEA61 || value == 0xEA62))
    N5_FUZZ_CHECK(n5::IsReprogrammableDevicePath(path));
  return 0;
}
