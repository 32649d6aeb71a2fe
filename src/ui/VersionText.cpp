/*
 * Maps field indices 0 to 9 onto the string keys of a version resource. It builds the query path
 * for one language and code page, and rewrites version numbers with a chosen separator. All of it
 * works on plain strings; VersnInf.cpp supplies the language pair from the file and the locale's
 * separator.
 */
#include "ui/VersionText.h"

#include "core/Text.h"

#include <array>

namespace n5 {
namespace {

constexpr std::array<std::wstring_view, kVersionFieldCount> kVersionFieldKeys = {
    L"\\CompanyName",     L"\\Comments",        L"\\FileDescription",  L"\\FileVersion", L"\\InternalName",
    L"\\LegalCopyright",  L"\\LegalTrademarks", L"\\OriginalFilename", L"\\ProductName", L"\\ProductVersion",
};

constexpr int kFileVersionField = 3;
constexpr int kProductVersionField = 9;

}  // namespace

std::wstring_view VersionFieldKey(int fieldIndex) {
  if (fieldIndex < 0 || fieldIndex >= kVersionFieldCount) return {};
  return kVersionFieldKeys[static_cast<std::size_t>(fieldIndex)];
}

std::wstring StringFileInfoPath(std::uint16_t language, std::uint16_t codePage, int fieldIndex) {
  const std::wstring_view key = VersionFieldKey(fieldIndex);
  if (key.empty()) return {};
  std::wstring path = L"\\StringFileInfo\\";
  // Language comes first, then code page: language 0x0409 with code page 0x04B0 gives "040904B0".
  path += HexUpper(language, 4);
  path += HexUpper(codePage, 4);
  path += key;
  return path;
}

bool IsVersionNumberField(int fieldIndex) {
  return fieldIndex == kFileVersionField || fieldIndex == kProductVersionField;
}

std::wstring WithDecimalSeparator(std::wstring text, wchar_t separator) {
  if (separator == L'\0') separator = L'.';
  for (wchar_t& c : text) {
    const bool kept = (c >= L'0' && c <= L'9') || c == L'a' || c == L'b';
    if (!kept) c = separator;
  }
  return text;
}

}  // namespace n5
