#pragma once
// The Align layout of a windowed control's children.
#include <windows.h>

#include <vector>

namespace n5::gui {

class Control;

// Lays out the visible children with an Align other than None in the area, in
// child order within each kind: first those aligned to the top, downwards from
// its top edge, then those aligned to the bottom, upwards from its bottom edge,
// each across the area's width at its own height; then those aligned to the
// client fill what is left.
void AlignControls(const std::vector<Control*>& controls, RECT area);

}  // namespace n5::gui
