#include "Arguments.h"

#include "Output.h"
#include "WindowQuery.h"

#include <algorithm>
#include <cwchar>

namespace n5::probe {

Arguments::Arguments(const std::vector<std::wstring>& words, const std::vector<std::wstring_view>& knownOptions) {
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::wstring& word = words[i];
    if (word.rfind(L"--", 0) != 0) {
      positional_.push_back(word);
      continue;
    }
    const std::wstring name = word.substr(2);
    if (std::find(knownOptions.begin(), knownOptions.end(), name) == knownOptions.end())
      UsageError(L"unknown option " + word);
    if (i + 1 >= words.size()) UsageError(L"option " + word + L" needs a value");
    options_[name] = words[++i];
  }
}

const std::wstring& Arguments::Single(const wchar_t* what) const {
  if (positional_.size() != 1) UsageError(std::wstring(L"exactly one ") + what + L" is needed");
  return positional_.front();
}

std::wstring Arguments::Option(const std::wstring& option, const std::wstring& fallback) const {
  const auto it = options_.find(option);
  return it == options_.end() ? fallback : it->second;
}

std::wstring Arguments::Required(const std::wstring& option) const {
  if (!Has(option)) UsageError(L"--" + option + L" is needed");
  return Option(option);
}

DWORD Arguments::Number(const std::wstring& option) const {
  const std::wstring text = Option(option);
  wchar_t* end = nullptr;
  const unsigned long value = std::wcstoul(text.c_str(), &end, 0);
  if (text.empty() || text[0] == L'-' || end == text.c_str() || *end != L'\0')
    UsageError(L"--" + option + L" wants a number, not \"" + text + L"\"");
  return static_cast<DWORD>(value);
}

DWORD Arguments::TimeoutMs() const {
  if (!Has(L"timeout-ms")) return kDefaultTimeoutMs;
  const DWORD timeout = Number(L"timeout-ms");
  // Bounded whatever is asked: a day at most.
  return std::min<DWORD>(timeout, 24u * 3600u * 1000u);
}

}  // namespace n5::probe
