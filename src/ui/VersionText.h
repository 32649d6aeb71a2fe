#pragma once
// The platform-free rules of the version reader: which key a field index
// names, the query path into the version data, and how version numbers are
// shown under the user's decimal separator.
#include <cstdint>
#include <string>
#include <string_view>

namespace n5 {

inline constexpr int kVersionFieldCount = 10;

// The key of field 0 to 9, beginning with a backslash; empty for any other index.
std::wstring_view VersionFieldKey(int fieldIndex);

// "\StringFileInfo\" + language id and code page as four upper-case hex digits
// each + the field's key. Empty for an index without a key.
std::wstring StringFileInfoPath(std::uint16_t language, std::uint16_t codePage, int fieldIndex);

// FileVersion (3) and ProductVersion (9) are shown as numbers.
bool IsVersionNumberField(int fieldIndex);

// Every character except 0-9, "a" and "b" becomes the separator; a NUL
// separator (the locale gave none) stands for ".".
std::wstring WithDecimalSeparator(std::wstring text, wchar_t separator);

}  // namespace n5
