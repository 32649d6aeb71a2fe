#pragma once
// Where DLLs come from. The program is often started from a Downloads folder,
// where a browser may have left a DLL with a system name; nothing may be
// loaded from there.
#include <windows.h>

#include <string>

namespace n5::win {

// First statement of the program: search the system folder only (Windows 8,
// or 7 and Vista with KB2533623), else at least drop the current folder.
void RestrictDllSearch();

// Loads a system DLL from the system folder by its bare name.
HMODULE LoadSystemLibrary(const wchar_t* name);

// Loads a DLL by full path; its own imports resolve from its folder and the
// system folder only where the system can say so.
HMODULE LoadLibraryFromPath(const std::wstring& path);

// The system folder, with a trailing backslash.
std::wstring SystemFolder();

// The function of that name in the module, as the given pointer type; nullptr
// when the module or the function is missing.
template <typename Fn>
Fn ProcAddress(HMODULE module, const char* name) {
  if (module == nullptr) return nullptr;
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
}

}  // namespace n5::win
