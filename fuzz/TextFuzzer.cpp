// UTF-8 <-> wide conversions. Every byte string must convert without fault,
// valid UTF-8 must come back unchanged, and what the conversion makes of any
// input must itself be valid and stable.
#include "FuzzCheck.h"
#include "core/Text.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

// An independent reading of RFC 3629: shortest forms, no surrogates, at most U+10FFFF.
bool IsValidUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto b0 = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    unsigned lowest = 0x80, highest = 0xBF;
    if (b0 < 0x80) length = 1;
    else if (b0 >= 0xC2 && b0 <= 0xDF) length = 2;
    else if (b0 == 0xE0) length = 3, lowest = 0xA0;
    else if (b0 >= 0xE1 && b0 <= 0xEC) length = 3;
    else if (b0 == 0xED) length = 3, highest = 0x9F;
    else if (b0 >= 0xEE && b0 <= 0xEF) length = 3;
    else if (b0 == 0xF0) length = 4, lowest = 0x90;
    else if (b0 >= 0xF1 && b0 <= 0xF3) length = 4;
    else if (b0 == 0xF4) length = 4, highest = 0x8F;
    else return false;
    if (i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const auto b = static_cast<unsigned char>(text[i + k]);
      const unsigned lo = k == 1 ? lowest : 0x80, hi = k == 1 ? highest : 0xBF;
      if (b < lo || b > hi) return false;
    }
    i += length;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  const std::wstring wide = n5::WideFromUtf8(bytes);
  const std::string back = n5::Utf8FromWide(wide);
  N5_FUZZ_CHECK(IsValidUtf8(back));
  if (IsValidUtf8(bytes)) N5_FUZZ_CHECK(back == bytes);
  N5_FUZZ_CHECK(n5::WideFromUtf8(back) == wide);
  // Each input byte yields at most one character.
  N5_FUZZ_CHECK(wide.size() <= bytes.size());

  // The same bytes read as wide characters, with whatever values they carry.
  std::wstring raw;
  for (std::size_t i = 0; i + sizeof(wchar_t) <= size; i += sizeof(wchar_t)) {
    std::uint32_t unit = 0;
    for (std::size_t k = 0; k < sizeof(wchar_t); ++k) unit |= static_cast<std::uint32_t>(data[i + k]) << (8 * k);
    raw.push_back(static_cast<wchar_t>(unit));
  }
  const std::string narrow = n5::Utf8FromWide(raw);
  N5_FUZZ_CHECK(IsValidUtf8(narrow));
  N5_FUZZ_CHECK(n5::Utf8FromWide(n5::WideFromUtf8(narrow)) == narrow);

  const std::wstring ascii = n5::WideFromAscii(bytes);
  N5_FUZZ_CHECK(ascii.size() == bytes.size());
  N5_FUZZ_CHECK(n5::UpperAscii(bytes).size() == bytes.size());
  const auto hex = n5::ParseHex(bytes);
  if (hex) N5_FUZZ_CHECK(n5::ParseHex(n5::Utf8FromWide(n5::HexUpper(*hex, 1))) == hex);
  return 0;
}
