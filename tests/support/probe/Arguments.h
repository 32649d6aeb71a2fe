#pragma once
// The probe's command line: a command, its positional words and "--name value" options.
#include <windows.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace n5::probe {

class Arguments {
 public:
  // Words after the command; an option that the command does not know, or one
  // without its value, is a usage error.
  Arguments(const std::vector<std::wstring>& words, const std::vector<std::wstring_view>& knownOptions);

  const std::vector<std::wstring>& Positional() const { return positional_; }
  // The only positional word; a usage error when there is not exactly one.
  const std::wstring& Single(const wchar_t* what) const;
  bool Has(const std::wstring& option) const { return options_.count(option) != 0; }
  std::wstring Option(const std::wstring& option, const std::wstring& fallback = L"") const;
  std::wstring Required(const std::wstring& option) const;
  DWORD TimeoutMs() const;
  DWORD Number(const std::wstring& option) const;

 private:
  std::vector<std::wstring> positional_;
  std::map<std::wstring, std::wstring> options_;
};

}  // namespace n5::probe
