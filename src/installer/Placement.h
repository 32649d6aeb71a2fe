#pragma once
#include <optional>

namespace n5::installer {

struct ScreenRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
  bool operator==(const ScreenRect&) const = default;
};

// The window's place: at (x, y) moved as little as needed to lie wholly inside
// the work area; centred on it along an axis without a position. A window
// larger than the area keeps its top-left corner in it.
ScreenRect PlaceWindow(std::optional<int> x, std::optional<int> y, int width, int height, const ScreenRect& workArea);

}  // namespace n5::installer
