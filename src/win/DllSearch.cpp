/*
 * Narrows where the process looks for DLLs and loads libraries either from the system folder or
 * from a full path. Each call chooses between the newer search flags and the older
 * altered-search-path mode. Every kernel32 function that an older system may lack is looked up at
 * run time, so a missing one is skipped instead of stopping the program from loading.
 * HasSearchFlags keeps its answer in a function-local static, so its first call decides for the
 * rest of the run.
 */
#include "win/DllSearch.h"

namespace n5::win {
namespace {

// Defined here because the XP headers do not declare them.
constexpr DWORD kLoadLibrarySearchDllLoadDir = 0x00000100;
constexpr DWORD kLoadLibrarySearchSystem32 = 0x00000800;

using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);
using SetDllDirectoryFn = BOOL(WINAPI*)(LPCWSTR);
using SetSearchPathModeFn = BOOL(WINAPI*)(DWORD);

// kernel32 is mapped into every Win32 process, so GetModuleHandleW finds it without loading
// anything or taking a reference that would need freeing.
HMODULE Kernel32() { return ::GetModuleHandleW(L"kernel32.dll"); }

template <typename Fn>
Fn Lookup(const char* name) {
  return ProcAddress<Fn>(Kernel32(), name);
}

bool HasSearchFlags() {
  // The flags are understood exactly where SetDefaultDllDirectories exists.
  static const bool has = Lookup<SetDefaultDllDirectoriesFn>("SetDefaultDllDirectories") != nullptr;
  return has;
}

}  // namespace

void RestrictDllSearch() {
  // Each step is taken only when the running system exports its function; once
  // SetDefaultDllDirectories has run, default loads search System32 alone.
  if (auto setDefault = Lookup<SetDefaultDllDirectoriesFn>("SetDefaultDllDirectories")) {
    setDefault(kLoadLibrarySearchSystem32);
  }
  if (auto setDirectory = Lookup<SetDllDirectoryFn>("SetDllDirectoryW")) {
    // An empty string takes the current folder out of the standard search order.
    setDirectory(L"");
  }
  if (auto setMode = Lookup<SetSearchPathModeFn>("SetSearchPathMode")) {
    setMode(0x00000001 | 0x00008000);  // BASE_SEARCH_PATH_ENABLE_SAFE_SEARCHMODE | PERMANENT
  }
}

std::wstring SystemFolder() {
  wchar_t buffer[MAX_PATH + 1];
  const UINT length = ::GetSystemDirectoryW(buffer, MAX_PATH + 1);
  if (length == 0 || length > MAX_PATH) return {};
  std::wstring folder(buffer, length);
  if (folder.back() != L'\\') folder.push_back(L'\\');
  return folder;
}

HMODULE LoadSystemLibrary(const wchar_t* name) {
  // With the flags, the bare name can resolve only in System32; without them the full system path
  // is built, so no other file of that name can match.
  if (HasSearchFlags()) return ::LoadLibraryExW(name, nullptr, kLoadLibrarySearchSystem32);
  const std::wstring folder = SystemFolder();
  if (folder.empty()) return nullptr;
  // With a full path, LOAD_WITH_ALTERED_SEARCH_PATH makes the DLL's own imports search its folder
  // first.
  return ::LoadLibraryExW((folder + name).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

HMODULE LoadLibraryFromPath(const std::wstring& path) {
  // The DLL_LOAD_DIR flag lets the library's imports come from its own folder and SYSTEM32 adds
  // the system folder; no other folder is searched.
  if (HasSearchFlags())
    return ::LoadLibraryExW(path.c_str(), nullptr, kLoadLibrarySearchDllLoadDir | kLoadLibrarySearchSystem32);
  return ::LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

}  // namespace n5::win
