// Stands in for SHELL32's known-folder entry points: the path lookup always
// fails, the item-list lookup is the system's own, and the flags of the last
// call are kept for the test.
#include <windows.h>

typedef HRESULT(WINAPI* IdListFn)(const GUID*, DWORD, HANDLE, void**);

static DWORD lastFlags = 0xFFFFFFFFu;

__declspec(dllexport) HRESULT WINAPI SHGetKnownFolderPath(const GUID* id, DWORD flags, HANDLE token, PWSTR* path) {
  (void)id;
  (void)token;
  lastFlags = flags;
  *path = NULL;
  return E_FAIL;
}

__declspec(dllexport) HRESULT WINAPI SHGetKnownFolderIDList(const GUID* id, DWORD flags, HANDLE token, void** list) {
  IdListFn real = (IdListFn)(void*)GetProcAddress(GetModuleHandleW(L"shell32.dll"), "SHGetKnownFolderIDList");
  lastFlags = flags;
  *list = NULL;
  return real ? real(id, flags, token, list) : E_NOTIMPL;
}

__declspec(dllexport) DWORD WINAPI LastKnownFolderFlags(void) { return lastFlags; }
