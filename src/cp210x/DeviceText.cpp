/*
 * Checks and converts the UTF-16 texts a bridge stores. It reads caller buffers as 8-bit or
 * little-endian UTF-16, refuses control characters and unpaired surrogates, and produces 8-bit and
 * UTF-8 forms. The UTF-8 routines reuse DecodeUtf8 and AppendUtf8 from the core text helpers, so
 * strict decoding follows the same rules there.
 */
#include "cp210x/DeviceText.h"

#include "core/Text.h"

#include <cstdint>
#include <cstring>

namespace n5::cp210x {
namespace {

bool IsHighSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
bool IsControl(char32_t c) { return c < 0x20 || c == 0x7F; }

}  // namespace

bool IsStorableText(std::u16string_view text) {
  // Each high surrogate consumes the low surrogate after it. A low surrogate on its own, or a high
  // surrogate at the end of the text, fails the check.
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char32_t c = text[i];
    if (IsControl(c) || IsLowSurrogate(c)) return false;
    if (IsHighSurrogate(c)) {
      if (i + 1 >= text.size() || !IsLowSurrogate(text[i + 1])) return false;
      ++i;
    }
  }
  return true;
}

std::optional<std::u16string> TextFromCaller(const void* text, std::size_t length, bool eightBit) {
  const auto* bytes = static_cast<const unsigned char*>(text);
  std::u16string result;
  result.reserve(length);
  for (std::size_t i = 0; i < length; ++i) {
    if (eightBit) {
      result.push_back(bytes[i]);
    } else {
      // UTF-16 input is read two bytes per character, low byte first, so the buffer must hold 2 *
      // length bytes.
      result.push_back(static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8)));
    }
  }
  if (!IsStorableText(result)) return std::nullopt;
  return result;
}

std::string EightBitFromText(std::u16string_view text) {
  std::string result;
  result.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char32_t c = text[i];
    // A surrogate pair is treated as one character and becomes a single '?'. So U+1F600 gives '?',
    // while U+00E9 keeps byte 0xE9.
    if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) ++i;
    result.push_back(c <= 0xFF ? static_cast<char>(c) : '?');
  }
  return result;
}

std::optional<std::u16string> TextFromUtf8(std::string_view utf8) {
  std::u16string result;
  result.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const auto cp = DecodeUtf8(utf8, i);
    // Any bad sequence fails the whole text, unlike WideFromUtf8, which replaces it.
    if (!cp) return std::nullopt;
    AppendUtf16(result, *cp);
  }
  return result;
}

std::string Utf8FromText(std::u16string_view text) {
  std::string result;
  result.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t cp = text[i];
    if (IsHighSurrogate(cp) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (IsHighSurrogate(cp) || IsLowSurrogate(cp)) {
      cp = 0xFFFD;
    }
    AppendUtf8(result, cp);
  }
  return result;
}

bool IsValidUtf8(std::string_view utf8) {
  for (std::size_t i = 0; i < utf8.size();) {
    if (!DecodeUtf8(utf8, i)) return false;
  }
  return true;
}

void CopyEightBit(std::string_view text, void* buffer, std::size_t capacity) {
  // When the text does not fit, the last byte is kept for the NUL. With capacity 4, "ABCDE" is
  // stored as "ABC".
  const std::size_t count = text.size() < capacity ? text.size() : capacity - 1;
  std::memcpy(buffer, text.data(), count);
  static_cast<char*>(buffer)[count] = '\0';
}

}  // namespace n5::cp210x
