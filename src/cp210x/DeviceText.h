#pragma once
// The texts a bridge stores (USB string descriptors: UTF-16) and the forms in
// which they cross the library's boundary: 8-bit characters (each byte one
// character, U+0000 to U+00FF), UTF-16 code units, and UTF-8 in description files.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace n5::cp210x {

// A bridge stores no control characters and no unpaired surrogates.
bool IsStorableText(std::u16string_view text);

// Text as a caller hands it to a setter: length characters, 8-bit or UTF-16
// (little-endian, as Windows keeps it). nullopt when it is not storable.
std::optional<std::u16string> TextFromCaller(const void* text, std::size_t length, bool eightBit);

// 8-bit form: characters beyond U+00FF become '?', one per character.
std::string EightBitFromText(std::u16string_view text);

// Strict UTF-8: nullopt for malformed, overlong or surrogate sequences.
std::optional<std::u16string> TextFromUtf8(std::string_view utf8);
std::string Utf8FromText(std::u16string_view text);
bool IsValidUtf8(std::string_view utf8);

// Copies text into a caller's buffer of capacity bytes with a terminating NUL,
// cutting the text if it does not fit. capacity must be at least 1.
void CopyEightBit(std::string_view text, void* buffer, std::size_t capacity);

}  // namespace n5::cp210x
