/*
 * Keeps the list of forms and the active form, and reads the screen size and resolution from the
 * system on each request.
 */
#include "gui/Screen.h"

#include "gui/Font.h"

#include <windows.h>

#include <algorithm>

namespace n5::gui {

void Screen::RemoveForm(Form* form) noexcept {
  std::erase(forms_, form);
  if (activeForm_ == form) activeForm_ = nullptr;
}

int Screen::Width() const { return ::GetSystemMetrics(SM_CXSCREEN); }

int Screen::Height() const { return ::GetSystemMetrics(SM_CYSCREEN); }

int Screen::PixelsPerInch() const { return ScreenPixelsPerInch(); }

}  // namespace n5::gui
