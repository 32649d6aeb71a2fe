#pragma once
// A window of a system class (BUTTON) whose window procedure is replaced by
// ours. What we leave alone goes to the previous procedure, which the window
// gets back before it goes, so that no message of its last moments reaches us.
#include <windows.h>

namespace n5::gui {

class WindowSubclass {
 public:
  WindowSubclass() noexcept = default;
  WindowSubclass(const WindowSubclass&) = delete;
  WindowSubclass& operator=(const WindowSubclass&) = delete;
  ~WindowSubclass() { Remove(); }

  void Install(HWND window, WNDPROC procedure) noexcept;
  // Gives the window its previous procedure back.
  void Remove() noexcept;
  bool Installed() const noexcept { return previous_ != nullptr; }
  LRESULT CallPrevious(UINT msg, WPARAM wParam, LPARAM lParam) const;

 private:
  HWND window_ = nullptr;
  WNDPROC previous_ = nullptr;
};

}  // namespace n5::gui
