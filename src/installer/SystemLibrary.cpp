#include "installer/SystemLibrary.h"

namespace n5::installer {
namespace {

// Not in the XP headers.
constexpr DWORD kLoadLibrarySearchSystem32 = 0x00000800;
constexpr DWORD kSafeSearchMode = 0x00000001 | 0x00008000;  // BASE_SEARCH_PATH_ENABLE_SAFE_SEARCHMODE | PERMANENT

template <typename Fn>
Fn Kernel32Function(const char* name) {
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), name)));
}

bool HasSearchFlags() { return Kernel32Function<BOOL(WINAPI*)(DWORD)>("SetDefaultDllDirectories") != nullptr; }

}  // namespace

void RestrictDllSearch() {
  if (auto setDefault = Kernel32Function<BOOL(WINAPI*)(DWORD)>("SetDefaultDllDirectories"))
    setDefault(kLoadLibrarySearchSystem32);
  if (auto setDirectory = Kernel32Function<BOOL(WINAPI*)(LPCWSTR)>("SetDllDirectoryW")) setDirectory(L"");
  if (auto setMode = Kernel32Function<BOOL(WINAPI*)(DWORD)>("SetSearchPathMode")) setMode(kSafeSearchMode);
}

std::wstring SystemFolder() {
  wchar_t buffer[MAX_PATH + 1];
  const UINT length = ::GetSystemDirectoryW(buffer, MAX_PATH + 1);
  if (length == 0 || length > MAX_PATH) return {};
  std::wstring folder(buffer, length);
  if (folder.back() != L'\\') folder.push_back(L'\\');
  return folder;
}

Library LoadSystemLibrary(const wchar_t* name, DWORD& lastError) {
  const std::wstring folder = SystemFolder();
  if (folder.empty()) {
    lastError = ERROR_PATH_NOT_FOUND;
    return {};
  }
  // The full path decides the DLL; the flags keep its own imports in the system folder too.
  const DWORD flags = HasSearchFlags() ? kLoadLibrarySearchSystem32 : LOAD_WITH_ALTERED_SEARCH_PATH;
  Library library(::LoadLibraryExW((folder + name).c_str(), nullptr, flags));
  lastError = library ? 0 : ::GetLastError();
  return library;
}

}  // namespace n5::installer
