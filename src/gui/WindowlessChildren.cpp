/*
 * Works over the parent's child list, skipping every child that is a WinControl or hidden. It
 * paints each such child clipped to its own bounds, hit-tests them with the last added on top, and
 * turns a press and a release on the same enabled child into a click.
 */
#include "gui/WindowlessChildren.h"

#include "gui/WinControl.h"
#include "win/Handles.h"

#include <utility>

namespace n5::gui {
namespace {

// Any child that is not a WinControl has no window of its own.
bool Windowless(const Control* child) { return dynamic_cast<const WinControl*>(child) == nullptr; }

}  // namespace

void WindowlessChildren::Paint(HDC dc, const RECT& area) const {
  for (Control* child : children_) {
    if (!child->Visible() || !Windowless(child)) continue;
    const RECT bounds = child->BoundsRect();
    RECT visible{};
    if (!::IntersectRect(&visible, &bounds, &area)) continue;
    // Restoring the DC after each child undoes its clip region before the next child is painted.
    const win::SavedDC saved(dc);
    ::IntersectClipRect(dc, bounds.left, bounds.top, bounds.right, bounds.bottom);
    child->Paint(dc);
  }
}

Control* WindowlessChildren::At(POINT point) const {
  // Searched backwards, so that where children overlap, the one added last wins.
  for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
    Control* child = *it;
    if (!child->Visible() || !Windowless(child)) continue;
    const RECT bounds = child->BoundsRect();
    if (::PtInRect(&bounds, point)) return child;
  }
  return nullptr;
}

void WindowlessChildren::MouseButton(UINT message, POINT point) {
  Control* hit = At(point);
  // A disabled child under the mouse counts as a miss, so it is never pressed or clicked.
  if (hit && !hit->Enabled()) hit = nullptr;
  if (message == WM_LBUTTONDOWN) {
    pressed_ = hit;
    return;
  }
  Control* pressed = std::exchange(pressed_, nullptr);
  // For example, a press on label A and a release on label B clicks neither, because pressed_ is
  // cleared by each release.
  if (hit && hit == pressed) hit->Click();
}

void WindowlessChildren::Forget(const Control* child) noexcept {
  if (pressed_ == child) pressed_ = nullptr;
}

}  // namespace n5::gui
