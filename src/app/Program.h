#pragma once
#include <windows.h>

namespace n5 {

// Start-up, the message loop and the end, in that order; returns the exit code.
int RunProgram(HINSTANCE instance);

}  // namespace n5
