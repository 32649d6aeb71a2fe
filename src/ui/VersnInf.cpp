/*
 * Reads one string from a file's version resource through version.dll functions looked up at
 * construction. The size call sizes a buffer and the data call fills it. The first translation
 * entry then picks the language and code page, and QueryString takes the field text out of the
 * block, bounded by the block's size. Version-number fields then pass through
 * WithDecimalSeparator. Missing functions or data raise EVerInfoError with one of the three
 * messages here.
 */
#include "ui/VersnInf.h"

#include "ui/VersionText.h"
#include "win/DllSearch.h"

#include <memory>
#include <string>

namespace n5 {
namespace {

constexpr wchar_t kNoVersionInfo[] = L"File not found or file doesn't contain version information.";
constexpr wchar_t kCannotObtain[] = L"Cannot obtain version info.";
constexpr wchar_t kNoLanguage[] = L"No language info.";

}  // namespace

TVerInfoRes::TVerInfoRes(wchar_t decimalSeparator)
    : decimalSeparator_(decimalSeparator), versionDll_(win::LoadSystemLibrary(L"version.dll")) {
  // Any of the three may stay null when the library or a function is missing, which is why
  // ReadVersionField checks all of them before the first call.
  getFileVersionInfoSize_ = win::ProcAddress<GetFileVersionInfoSizeWFn>(versionDll_.Get(), "GetFileVersionInfoSizeW");
  getFileVersionInfo_ = win::ProcAddress<GetFileVersionInfoWFn>(versionDll_.Get(), "GetFileVersionInfoW");
  verQueryValue_ = win::ProcAddress<VerQueryValueWFn>(versionDll_.Get(), "VerQueryValueW");
}

std::wstring TVerInfoRes::ReadVersionField(const std::wstring& fileName, int fieldIndex) {
  if (fileName.empty()) return fileName;
  if (VersionFieldKey(fieldIndex).empty()) return {};
  if (!getFileVersionInfoSize_ || !getFileVersionInfo_ || !verQueryValue_) throw EVerInfoError(kCannotObtain);

  DWORD handle = 0;
  const DWORD size = getFileVersionInfoSize_(fileName.c_str(), &handle);
  // Zero means there is no version data; the signed cast also counts sizes of 2 GB and above as
  // failure.
  if (static_cast<LONG>(size) < 1) throw EVerInfoError(kNoVersionInfo);

  // DWORD elements keep the block aligned as the version functions expect.
  const auto data = std::make_unique<DWORD[]>((size + sizeof(DWORD) - 1) / sizeof(DWORD));
  if (!getFileVersionInfo_(fileName.c_str(), handle, size, data.get())) throw EVerInfoError(kCannotObtain);

  void* translation = nullptr;
  UINT translationLength = 0;
  // A table without entries would have us read past it.
  if (!verQueryValue_(data.get(), L"\\VarFileInfo\\Translation", &translation, &translationLength) ||
      translation == nullptr || translationLength < sizeof(DWORD))
    throw EVerInfoError(kNoLanguage);
  const auto* entry = static_cast<const WORD*>(translation);
  // Each entry is a language WORD followed by a code-page WORD. Only the first entry is read, so a
  // file with several languages answers in its first.
  const WORD language = entry[0];
  const WORD codePage = entry[1];

  std::wstring text = QueryString(data.get(), size, StringFileInfoPath(language, codePage, fieldIndex));
  if (IsVersionNumberField(fieldIndex)) text = WithDecimalSeparator(std::move(text), decimalSeparator_);
  return text;
}

std::wstring TVerInfoRes::QueryString(const void* data, DWORD size, const std::wstring& path) const {
  void* value = nullptr;
  UINT length = 0;
  if (!verQueryValue_(data, path.c_str(), &value, &length) || value == nullptr || length == 0) return {};
  // The text ends at its NUL, and a damaged resource without one still ends
  // at the returned length or the block's end.
  const auto* begin = static_cast<const BYTE*>(data);
  const auto* text = static_cast<const BYTE*>(value);
  if (text < begin || text >= begin + size) return {};
  // This is the count of whole wchar_t between the text and the block's end. A 100-byte block with
  // the text at byte 90 gives 5.
  const std::size_t available = static_cast<std::size_t>(begin + size - text) / sizeof(wchar_t);
  const std::size_t limit = length < available ? length : available;
  const auto* chars = static_cast<const wchar_t*>(value);
  // find gives nullptr when no NUL lies within limit characters, and the text is then cut at
  // limit.
  const wchar_t* end = std::char_traits<wchar_t>::find(chars, limit, L'\0');
  return std::wstring(chars, end != nullptr ? end : chars + limit);
}

}  // namespace n5
