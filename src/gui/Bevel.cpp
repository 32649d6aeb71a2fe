/*
 * Gives a bevel a default 50 by 50 size and paints an etched edge along the top of its bounds.
 */
#include "gui/Bevel.h"

namespace n5::gui {

Bevel::Bevel(Component* owner) : Control(owner) { SetBounds(0, 0, 50, 50); }

void Bevel::Paint(HDC dc) {
  RECT bounds = BoundsRect();
  ::DrawEdge(dc, &bounds, EDGE_ETCHED, BF_TOP);
}

}  // namespace n5::gui
