#pragma once
// The system's words for its error codes: the one place that asks FormatMessageW.
#include <windows.h>

#include <string>

namespace n5::win {

// The system's own text for an error code, without the line break and blanks it
// ends in; empty when the system has none.
std::wstring SystemMessage(DWORD code);

// SystemMessage, or "Error <code>" when the system has none.
std::wstring SystemErrorText(DWORD code);

}  // namespace n5::win
