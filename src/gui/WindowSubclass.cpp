/*
 * Replaces a window's procedure through GWLP_WNDPROC and keeps the previous one, both to forward
 * messages to and to put back on Remove.
 */
#include "gui/WindowSubclass.h"

namespace n5::gui {

void WindowSubclass::Install(HWND window, WNDPROC procedure) noexcept {
  // Restores any earlier subclass first, so reinstalling never loses the original procedure.
  Remove();
  window_ = window;
  previous_ =
      reinterpret_cast<WNDPROC>(::SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(procedure)));
}

void WindowSubclass::Remove() noexcept {
  // previous_ is set only while installed, so a second Remove does nothing.
  if (!previous_) return;
  ::SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous_));
  previous_ = nullptr;
  window_ = nullptr;
}

LRESULT WindowSubclass::CallPrevious(UINT msg, WPARAM wParam, LPARAM lParam) const {
  return ::CallWindowProcW(previous_, window_, msg, wParam, lParam);
}

}  // namespace n5::gui
