// A DLL planted beside the program under a system DLL's name. When loaded it
// leaves a marker file named after itself in N5_PLANTED_MARKERS, so a test can
// tell whether the program ever took it.
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason != DLL_PROCESS_ATTACH) return TRUE;
  wchar_t folder[MAX_PATH];
  wchar_t self[MAX_PATH];
  const DWORD folderLength = ::GetEnvironmentVariableW(L"N5_PLANTED_MARKERS", folder, MAX_PATH);
  const DWORD selfLength = ::GetModuleFileNameW(instance, self, MAX_PATH);
  if (folderLength == 0 || folderLength >= MAX_PATH || selfLength == 0 || selfLength >= MAX_PATH) return TRUE;
  const wchar_t* name = self;
  for (const wchar_t* p = self; *p; ++p)
    if (*p == L'\\' || *p == L'/') name = p + 1;
  wchar_t marker[2 * MAX_PATH];
  ::wsprintfW(marker, L"%s\\%s.loaded", folder, name);
  HANDLE file = ::CreateFileW(marker, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) ::CloseHandle(file);
  return TRUE;
}

extern "C" __declspec(dllexport) void CALLBACK Touch(HWND, HINSTANCE, LPSTR, int) {}
