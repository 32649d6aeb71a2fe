/*
 * Turns a Win32 error code into the system's message text, with a numbered fallback when
 * FormatMessageW has none.
 */
#include "win/SystemError.h"

namespace n5::win {

std::wstring SystemMessage(DWORD code) {
  wchar_t* buffer = nullptr;
  // With ALLOCATE_BUFFER the system allocates the text itself, so the address of the pointer is
  // passed as the buffer and LocalFree returns the memory.
  const DWORD length =
      ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring text;
  if (length != 0 && buffer != nullptr) text.assign(buffer, length);
  if (buffer != nullptr) ::LocalFree(buffer);
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ')) text.pop_back();
  return text;
}

std::wstring SystemErrorText(DWORD code) {
  std::wstring text = SystemMessage(code);
  if (text.empty()) text = L"Error " + std::to_wstring(code);
  return text;
}

}  // namespace n5::win
