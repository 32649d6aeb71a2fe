/*
 * Disables the calling thread's visible, enabled top-level windows, all but one kept window, for
 * as long as the object lives, and enables the same windows again when it is destroyed.
 */
#include "gui/TaskWindows.h"

#include "gui/Dispatch.h"

namespace n5::gui {

DisabledTaskWindows::DisabledTaskWindows(HWND keep) : keep_(keep) {
  ::EnumThreadWindows(::GetCurrentThreadId(), &Collect, reinterpret_cast<LPARAM>(this));
  for (HWND window : disabled_) ::EnableWindow(window, FALSE);
}

DisabledTaskWindows::~DisabledTaskWindows() {
  for (HWND window : disabled_) {
    // A window destroyed while disabled is skipped, since its handle may no longer name that
    // window.
    if (::IsWindow(window)) ::EnableWindow(window, TRUE);
  }
}

BOOL CALLBACK DisabledTaskWindows::Collect(HWND window, LPARAM self) noexcept {
  Dispatch([&] {
    auto* windows = reinterpret_cast<DisabledTaskWindows*>(self);
    if (window != windows->keep_ && ::IsWindowVisible(window) && ::IsWindowEnabled(window))
      windows->disabled_.push_back(window);
  });
  // Returning TRUE keeps the enumeration going through every window of the thread.
  return TRUE;
}

}  // namespace n5::gui
