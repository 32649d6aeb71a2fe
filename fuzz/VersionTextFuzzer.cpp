// The post-processing of version fields read from a version resource: the
// query path for any field index and the decimal separator put into a version
// number of any content.
#include "FuzzCheck.h"
#include "core/Text.h"
#include "ui/VersionText.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const int field = input.ConsumeIntegral<int>();
  const auto language = input.ConsumeIntegral<std::uint16_t>();
  const auto codePage = input.ConsumeIntegral<std::uint16_t>();
  const auto separator = static_cast<wchar_t>(input.ConsumeIntegral<std::uint16_t>());
  const std::wstring text = n5::WideFromUtf8(input.ConsumeRemainingBytesAsString());

  const std::wstring path = n5::StringFileInfoPath(language, codePage, field);
  const bool known = field >= 0 && field < n5::kVersionFieldCount;
  N5_FUZZ_CHECK(n5::VersionFieldKey(field).empty() == !known);
  N5_FUZZ_CHECK(path.empty() == !known);
  if (known) {
    N5_FUZZ_CHECK(path.starts_with(L"\\StringFileInfo\\" + n5::HexUpper(language, 4) + n5::HexUpper(codePage, 4)));
    N5_FUZZ_CHECK(path.ends_with(n5::VersionFieldKey(field)));
  }

  const std::wstring shown = n5::WithDecimalSeparator(text, separator);
  N5_FUZZ_CHECK(shown.size() == text.size());
  const wchar_t expected = separator == L'\0' ? L'.' : separator;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const wchar_t c = text[i];
    const bool kept = (c >= L'0' && c <= L'9') || c == L'a' || c == L'b';
    N5_FUZZ_CHECK(shown[i] == (kept ? c : expected));
  }
  return 0;
}
