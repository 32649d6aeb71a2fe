/*
 * Reads and writes the value forms of the description: hexadecimal numbers, texts, byte blocks and
 * entry point lists. The formatters produce text that the parsers accept again. Only spaces and
 * tabs count as blanks.
 */
#include "cp210x/simulated/DescriptionValues.h"

#include "cp210x/DeviceText.h"

namespace n5::cp210x {
namespace {

constexpr std::string_view kHexDigits = "0123456789ABCDEF";

// Accepts hex digits in either case, so "ea60" and "EA60" read alike.
std::optional<std::uint32_t> HexDigit(char c) {
  if (c >= '0' && c <= '9') return static_cast<std::uint32_t>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<std::uint32_t>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<std::uint32_t>(c - 'A' + 10);
  return std::nullopt;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

std::optional<std::uint32_t> ParseHexNumber(std::string_view value, std::uint32_t max) {
  // The prefix is dropped only when something follows it, so "0x" alone fails on the x.
  if (value.size() > 2 && value[0] == '0' && (value[1] == 'x' || value[1] == 'X')) value.remove_prefix(2);
  if (value.empty()) return std::nullopt;
  std::uint32_t result = 0;
  for (char c : value) {
    const auto digit = HexDigit(c);
    if (!digit) return std::nullopt;
    result = result * 16 + *digit;
    // The limit is checked after every digit, so leading zeros pass: with max 0xFF, "00FF" gives
    // 255 and "1FF" fails at its third digit.
    if (result > max) return std::nullopt;
  }
  return result;
}

std::optional<std::u16string> ParseText(std::string_view value, std::size_t maxLength) {
  // Quotes are removed only in pairs; a lone quote stays part of the text.
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
  std::optional<std::u16string> text = TextFromUtf8(value);
  // The length limit counts UTF-16 code units, not bytes.
  if (!text || text->size() > maxLength || !IsStorableText(*text)) return std::nullopt;
  return text;
}

bool ParseBlock(std::string_view value, std::span<Byte> out) {
  std::size_t digits = 0;
  for (char c : value) {
    if (IsBlank(c)) continue;
    const auto digit = HexDigit(c);
    // A digit beyond the block's last byte fails at once; too few digits fail at the end.
    if (!digit || digits / 2 >= out.size()) return false;
    Byte& target = out[digits / 2];
    // An even-numbered digit sets the high nibble and clears the low one, and the next digit adds
    // the low nibble: "A 5" gives 0xA5.
    target = static_cast<Byte>(digits % 2 == 0 ? *digit << 4 : target | *digit);
    ++digits;
  }
  return digits == out.size() * 2;
}

std::optional<EntryPointSet> ParseEntryPoints(std::string_view value) {
  EntryPointSet result;
  while (!value.empty()) {
    const std::size_t comma = value.find(',');
    const std::string_view name = TrimBlanks(value.substr(0, comma));
    value = comma == std::string_view::npos ? std::string_view() : value.substr(comma + 1);
    if (name.empty()) continue;
    const auto entryPoint = EntryPointByName(name);
    if (!entryPoint) return std::nullopt;
    result.Add(*entryPoint);
  }
  return result;
}

std::string FormatHex(std::uint32_t value, int width) {
  std::string result(static_cast<std::size_t>(width), '0');
  // Fills digits from the right and leaves zeros in front: 0x5 with width 4 gives "0005".
  for (int i = width - 1; i >= 0 && value != 0; --i, value >>= 4)
    result[static_cast<std::size_t>(i)] = kHexDigits[value & 0xF];
  return result;
}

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
    // Writes upper-case pairs without blanks, which ParseBlock reads back.
    result.push_back(kHexDigits[b >> 4]);
    result.push_back(kHexDigits[b & 0xF]);
  }
  return result;
}

}  // namespace n5::cp210x
