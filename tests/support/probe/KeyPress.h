#pragma once
// Key presses delivered as the keyboard delivers them: to the foreground
// window's focus, with the modifier keys really held down.
#include <windows.h>

#include <string>

namespace n5::probe {

struct KeyChord {
  WORD VirtualKey = 0;
  bool Ctrl = false;
  bool Shift = false;
  bool Alt = false;
};

// A number (decimal or 0x hex), a letter or digit, or a name such as ESC,
// RETURN, TAB, SPACE, F1 to F12; a usage error otherwise.
WORD ParseVirtualKey(const std::wstring& text);

// Brings the window to the foreground (failing when it will not come within
// timeoutMs), then presses the chord.
void PressKey(HWND window, const KeyChord& chord, DWORD timeoutMs);

}  // namespace n5::probe
