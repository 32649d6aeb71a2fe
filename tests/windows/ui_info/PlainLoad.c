// Loads version.dll by its bare name, as an unguarded program would.
// Exit code 3: the planted copy beside this program was taken.
#include <windows.h>

int main(void) {
  HMODULE version = LoadLibraryW(L"version.dll");
  if (version == NULL) return 2;
  return GetProcAddress(version, "PlantedVersionMarker") != NULL ? 3 : 0;
}
