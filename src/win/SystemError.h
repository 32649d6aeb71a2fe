#pragma once
#include <windows.h>

#include <string>

namespace n5::win {

// The system's own text for an error code, without its trailing line break;
// "Error <code>" when the system has none.
std::wstring SystemErrorText(DWORD code);

}  // namespace n5::win
