#pragma once
// Text helpers free of any platform API: conversions and small string rules.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace n5 {

// UTF-8 <-> wide text (UTF-16 where wchar_t is 16 bits, UTF-32 elsewhere).
// Invalid input becomes U+FFFD; nothing throws.
std::string Utf8FromWide(std::wstring_view text);
std::wstring WideFromUtf8(std::string_view text);

// Code points and their encodings, shared by every text conversion.
// DecodeUtf8 reads one code point at text[i] and advances i past it; nullopt
// (i unchanged) for a malformed, overlong or surrogate sequence.
std::optional<char32_t> DecodeUtf8(std::string_view text, std::size_t& i);
void AppendUtf8(std::string& out, char32_t codePoint);
void AppendUtf16(std::u16string& out, char32_t codePoint);

// Widens text that is known to be 7-bit ASCII (constants, device paths after checking).
std::wstring WideFromAscii(std::string_view text);

// Changes the case of the letters a to z only; every other character stays as it is.
std::string UpperAscii(std::string_view text);
std::wstring UpperAscii(std::wstring_view text);
std::string LowerAscii(std::string_view text);

bool EndsWith(std::wstring_view text, std::wstring_view tail);
bool StartsWith(std::wstring_view text, std::wstring_view head);

// "C:\a" -> "C:\a\"; "" stays "".
std::wstring WithTrailingBackslash(std::wstring path);

// Value of hexadecimal digits, as the classic integer parser reads "$" + digits:
// nullopt when any character is not a hex digit or the text is empty.
std::optional<std::uint32_t> ParseHex(std::string_view digits);

// Hex digits, upper case, zero-padded to width.
std::wstring HexUpper(std::uint32_t value, int width);

}  // namespace n5
