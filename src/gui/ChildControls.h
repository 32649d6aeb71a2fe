#pragma once
// The children of a windowed control: every child in child order (the order
// they were given the parent), and the windowed ones in tab order. The dialog
// manager's Tab key walks sibling windows in z-order, so the tab order is also
// the z-order of the children's windows.
#include <windows.h>

#include <vector>

namespace n5::gui {

class Control;
class WinControl;

class ChildControls {
 public:
  const std::vector<Control*>& All() const noexcept { return controls_; }
  // A windowed child goes last in the tab order.
  void Add(Control* control);
  void Remove(const Control* control) noexcept;
  void Clear() noexcept;

  // The windowed children in tab order.
  const std::vector<WinControl*>& TabList() const noexcept { return tabList_; }
  // The child's place in the tab order, or -1 when it is not a windowed child.
  int TabOrderOf(const WinControl* control) const;
  // Moves the child to that place; an order past either end puts it at that end.
  void SetTabOrder(WinControl* control, int order);
  // Puts the children's windows under the parent's into tab order.
  void UpdateZOrder(HWND parent) const;

 private:
  std::vector<Control*> controls_;
  std::vector<WinControl*> tabList_;
};

}  // namespace n5::gui
