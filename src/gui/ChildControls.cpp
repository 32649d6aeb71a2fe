#include "gui/ChildControls.h"

#include "gui/WinControl.h"

#include <algorithm>

namespace n5::gui {

void ChildControls::Add(Control* control) {
  controls_.push_back(control);
  if (auto* windowed = dynamic_cast<WinControl*>(control)) tabList_.push_back(windowed);
}

void ChildControls::Remove(const Control* control) noexcept {
  std::erase(controls_, control);
  // Compared by address: a control that is being destroyed is no longer a WinControl.
  std::erase_if(tabList_, [&](WinControl* windowed) { return static_cast<const Control*>(windowed) == control; });
}

void ChildControls::Clear() noexcept {
  controls_.clear();
  tabList_.clear();
}

int ChildControls::TabOrderOf(const WinControl* control) const {
  const auto found = std::find(tabList_.begin(), tabList_.end(), control);
  return found == tabList_.end() ? -1 : static_cast<int>(found - tabList_.begin());
}

void ChildControls::SetTabOrder(WinControl* control, int order) {
  std::erase(tabList_, control);
  const int clamped = std::clamp(order, 0, static_cast<int>(tabList_.size()));
  tabList_.insert(tabList_.begin() + clamped, control);
}

void ChildControls::UpdateZOrder(HWND parent) const {
  // Only the windows out of place are moved: windows made in tab order are already in it.
  HWND after = HWND_TOP;
  HWND inPlace = parent ? ::GetWindow(parent, GW_CHILD) : nullptr;
  for (WinControl* control : tabList_) {
    if (!control->HandleAllocated()) continue;
    if (control->Handle() != inPlace)
      ::SetWindowPos(control->Handle(), after, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
    after = control->Handle();
    inPlace = ::GetWindow(after, GW_HWNDNEXT);
  }
}

}  // namespace n5::gui
