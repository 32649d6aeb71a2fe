/*
 * Makes every failure leave a nonzero error: a zero from GetLastError after a failed load becomes
 * ERROR_PATH_NOT_FOUND.
 */
#include "installer/SystemLibrary.h"

#include "win/DllSearch.h"

namespace n5::installer {

Library LoadSystemLibrary(const wchar_t* name, DWORD& lastError) {
  Library library(win::LoadSystemLibrary(name));
  lastError = library ? 0 : ::GetLastError();
  if (!library && lastError == 0) lastError = ERROR_PATH_NOT_FOUND;
  return library;
}

}  // namespace n5::installer
