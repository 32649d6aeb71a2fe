#pragma once
// Reads one string field of a file's version resource.
#include "core/Errors.h"
#include "win/Handles.h"

#include <windows.h>

#include <string>

namespace n5 {

class EVerInfoError : public Exception {
 public:
  using Exception::Exception;
};

class TVerInfoRes {
 public:
  // decimalSeparator replaces the non-digits of version numbers (fields 3 and 9).
  explicit TVerInfoRes(wchar_t decimalSeparator);

  // Field 0 to 9 of the first language in the file's version resource; empty
  // when that language lacks the field, for an empty file name and for an
  // index outside 0 to 9. Throws EVerInfoError when the file has no usable
  // version data.
  std::wstring ReadVersionField(const std::wstring& fileName, int fieldIndex);

 private:
  using GetFileVersionInfoSizeWFn = DWORD(WINAPI*)(LPCWSTR, LPDWORD);
  using GetFileVersionInfoWFn = BOOL(WINAPI*)(LPCWSTR, DWORD, DWORD, LPVOID);
  using VerQueryValueWFn = BOOL(WINAPI*)(LPCVOID, LPCWSTR, LPVOID*, PUINT);

  std::wstring QueryString(const void* data, DWORD size, const std::wstring& path) const;

  wchar_t decimalSeparator_;
  // version.dll is no known system DLL: taken from the system folder only, so
  // that a copy planted beside the program is never used.
  win::UniqueModule versionDll_;
  GetFileVersionInfoSizeWFn getFileVersionInfoSize_ = nullptr;
  GetFileVersionInfoWFn getFileVersionInfo_ = nullptr;
  VerQueryValueWFn verQueryValue_ = nullptr;
};

}  // namespace n5
