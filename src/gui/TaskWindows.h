#pragma once
// While a modal form or message box is open, the thread's other windows take no input.
#include <windows.h>

#include <vector>

namespace n5::gui {

class DisabledTaskWindows {
 public:
  // Disables every visible, enabled top-level window of this thread except `keep`.
  explicit DisabledTaskWindows(HWND keep);
  DisabledTaskWindows(const DisabledTaskWindows&) = delete;
  DisabledTaskWindows& operator=(const DisabledTaskWindows&) = delete;
  ~DisabledTaskWindows();

 private:
  static BOOL CALLBACK Collect(HWND window, LPARAM self) noexcept;
  HWND keep_;
  std::vector<HWND> disabled_;
};

}  // namespace n5::gui
