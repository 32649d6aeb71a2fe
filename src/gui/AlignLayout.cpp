/*
 * Lays out a control's children in three passes over the list (Top, Bottom, Client), narrowing the
 * area as each top or bottom child is placed.
 */
#include "gui/AlignLayout.h"

#include "gui/Control.h"

namespace n5::gui {

void AlignControls(const std::vector<Control*>& controls, RECT area) {
  for (gui::Align side : {gui::Align::Top, gui::Align::Bottom, gui::Align::Client}) {
    for (Control* child : controls) {
      if (child->Align() != side || !child->Visible()) continue;
      const int width = area.right - area.left;
      // Example: area 0..100 high, a Top child of 20 moves area.top to 20, a Bottom child of 10
      // moves area.bottom to 90, and a Client child gets 20..90, height 70; Client never narrows
      // the area, so every Client child gets that same rectangle.
      if (side == gui::Align::Top) {
        child->SetBounds(area.left, area.top, width, child->Height());
        area.top += child->Height();
      } else if (side == gui::Align::Bottom) {
        child->SetBounds(area.left, area.bottom - child->Height(), width, child->Height());
        area.bottom -= child->Height();
      } else {
        child->SetBounds(area.left, area.top, width, area.bottom - area.top);
      }
    }
  }
}

}  // namespace n5::gui
