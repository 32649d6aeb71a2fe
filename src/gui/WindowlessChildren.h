#pragma once
// The children of a window that have no window of their own (labels, bevels,
// images): the parent window paints them, finds them under the mouse and
// clicks them.
#include <windows.h>

#include <vector>

namespace n5::gui {

class Control;

class WindowlessChildren {
 public:
  // The parent's child list, which outlives this object.
  explicit WindowlessChildren(const std::vector<Control*>& children) noexcept : children_(children) {}
  WindowlessChildren(const WindowlessChildren&) = delete;
  WindowlessChildren& operator=(const WindowlessChildren&) = delete;

  // Each visible one that meets the area paints itself, clipped to its bounds.
  void Paint(HDC dc, const RECT& area) const;
  // The visible one at a point of the parent's client area (the last added on
  // top), or nullptr.
  Control* At(POINT point) const;
  // WM_LBUTTONDOWN or WM_LBUTTONUP at a point: a press and a release on the
  // same enabled child click it.
  void MouseButton(UINT message, POINT point);
  // A child that leaves the parent is no longer the one pressed.
  void Forget(const Control* child) noexcept;

 private:
  const std::vector<Control*>& children_;
  Control* pressed_ = nullptr;
};

}  // namespace n5::gui
