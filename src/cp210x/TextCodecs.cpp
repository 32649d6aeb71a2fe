/*
 * Parses and formats the values that the bridge's text files hold: hex numbers, UTF-8 texts that
 * may be in double quotes, and byte blocks written as hex pairs. The parsers answer nullopt or
 * false for anything they refuse, and the formatters write fixed-width upper- or lower-case hex.
 */
#include "cp210x/TextCodecs.h"

#include "core/Text.h"
#include "cp210x/DeviceText.h"

#include <algorithm>

namespace n5::cp210x {
namespace {

constexpr std::string_view kUpperDigits = "0123456789ABCDEF";
constexpr std::string_view kLowerDigits = "0123456789abcdef";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string Digits(std::uint32_t value, int width, std::string_view digits) {
  // Digits are filled from the right and the loop stops when value runs out, so the leading places
  // stay '0' and any digits beyond width are dropped: Digits(0x1A2B, 2) gives "2B".
  std::string result(static_cast<std::size_t>(width), '0');
  for (int i = width - 1; i >= 0 && value != 0; --i, value >>= 4)
    result[static_cast<std::size_t>(i)] = digits[value & 0xF];
  return result;
}

}  // namespace

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

std::optional<std::uint32_t> ParseHexNumber(std::string_view value, std::uint32_t max) {
  // The prefix is stripped only when something follows it, so "0x" alone is not stripped here.
  if (value.size() > 2 && value[0] == '0' && (value[1] == 'x' || value[1] == 'X')) value.remove_prefix(2);
  if (value.empty()) return std::nullopt;
  // Leading zeros may pad a number to any width; what is left must fit in 32 bits.
  value.remove_prefix(std::min(value.find_first_not_of('0'), value.size() - 1));
  const auto result = n5::ParseHex(value);
  if (!result || *result > max) return std::nullopt;
  return result;
}

std::optional<std::u16string> ParseText(std::string_view value, std::size_t maxLength) {
  // Both quotes are needed, so a lone '"' stays as part of the text.
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
  std::optional<std::u16string> text = TextFromUtf8(value);
  if (!text || text->size() > maxLength || !IsStorableText(*text)) return std::nullopt;
  return text;
}

bool ParseBlock(std::string_view value, std::span<Byte> out) {
  std::size_t digits = 0;
  for (const char& c : value) {
    if (IsBlank(c)) continue;
    const auto digit = n5::ParseHex(std::string_view(&c, 1));
    // Fails on a character that is not a hex digit, or on a digit that falls past the last byte of
    // out.
    if (!digit || digits / 2 >= out.size()) return false;
    Byte& target = out[digits / 2];
    // An even-numbered digit sets the high nibble and clears the low one; the odd digit after it
    // ORs in the low nibble, so "A 5" gives 0xA5.
    target = static_cast<Byte>(digits % 2 == 0 ? *digit << 4 : target | *digit);
    ++digits;
  }
  // An odd number of digits, or too few of them, fails here.
  return digits == out.size() * 2;
}

std::optional<std::vector<Byte>> ParseBytes(std::string_view value) {
  const auto digits =
      static_cast<std::size_t>(std::count_if(value.begin(), value.end(), [](char c) { return !IsBlank(c); }));
  // The count includes every non-blank character, so non-hex characters pass this check and
  // ParseBlock rejects them afterwards.
  if (digits % 2 != 0) return std::nullopt;
  std::vector<Byte> bytes(digits / 2);
  if (!ParseBlock(value, bytes)) return std::nullopt;
  return bytes;
}

std::string FormatHex(std::uint32_t value, int width) { return Digits(value, width, kUpperDigits); }

std::string FormatHexLower(std::uint32_t value, int width) { return Digits(value, width, kLowerDigits); }

std::string FormatText(std::u16string_view text) {
  std::string utf8 = Utf8FromText(text);
  // Quotes keep outer blanks, and a text that itself starts with a quote.
  const bool quote = !utf8.empty() && (IsBlank(utf8.front()) || IsBlank(utf8.back()) || utf8.front() == '"');
  return quote ? '"' + utf8 + '"' : utf8;
}

std::string FormatBlock(std::span<const Byte> bytes) {
  std::string result;
  result.reserve(bytes.size() * 2);
  for (Byte b : bytes) {
    // High nibble first, in upper case, with no separators: {0x0F, 0xA0} gives "0FA0".
    result.push_back(kUpperDigits[b >> 4]);
    result.push_back(kUpperDigits[b & 0xF]);
  }
  return result;
}

}  // namespace n5::cp210x
