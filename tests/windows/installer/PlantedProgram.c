/* Planted in the driver folder in place of the driver installer: it only
   leaves a mark (the file named by N5_PLANTED_MARK), so that a test sees
   whether it was the program that ran. */
#include <windows.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show) {
  wchar_t mark[MAX_PATH + 1];
  const DWORD length = GetEnvironmentVariableW(L"N5_PLANTED_MARK", mark, MAX_PATH + 1);
  (void)instance;
  (void)previous;
  (void)commandLine;
  (void)show;
  if (length > 0 && length <= MAX_PATH) {
    const HANDLE file = CreateFileW(mark, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  }
  return 0;
}
