#include "installer/Placement.h"

#include <algorithm>

namespace n5::installer {
namespace {

// In 64 bits: a position near the int limits plus the window's size must not wrap.
long long PlaceAlong(std::optional<int> wanted, long long size, long long low, long long high) {
  const long long start = wanted ? *wanted : low + (high - low - size) / 2;
  return std::max(low, std::min(start, high - size));
}

}  // namespace

ScreenRect PlaceWindow(std::optional<int> x, std::optional<int> y, int width, int height, const ScreenRect& workArea) {
  const long long left = PlaceAlong(x, width, workArea.Left, workArea.Right);
  const long long top = PlaceAlong(y, height, workArea.Top, workArea.Bottom);
  return {static_cast<int>(left), static_cast<int>(top), static_cast<int>(left + width),
          static_cast<int>(top + height)};
}

}  // namespace n5::installer
