#include "installer/Placement.h"

#include <gtest/gtest.h>

#include <climits>

namespace n5::installer {
namespace {

TEST(PlacementTest, KeepsTheWindowWhollyOnTheWorkArea) {
  const ScreenRect area{0, 0, 1024, 738};
  struct Case {
    std::optional<int> x, y;
    int width, height;
    ScreenRect area;
    ScreenRect placed;
  };
  const Case cases[] = {
      {150, 300, 400, 200, area, {150, 300, 550, 500}},
      {-70, -100, 400, 200, area, {0, 0, 400, 200}},      // main window off the left edge
      {900, 700, 400, 200, area, {624, 538, 1024, 738}},  // off the right and bottom
      {std::nullopt, std::nullopt, 400, 200, area, {312, 269, 712, 469}},
      {INT_MAX, INT_MIN, 400, 200, area, {624, 0, 1024, 200}},               // no arithmetic overflow
      {10, 10, 2000, 1000, area, {0, 0, 2000, 1000}},                        // larger than the area
      {-1000, 100, 400, 200, {-1920, 0, 0, 1080}, {-1000, 100, -600, 300}},  // a monitor left of the main one
  };
  for (const Case& c : cases) EXPECT_EQ(PlaceWindow(c.x, c.y, c.width, c.height, c.area), c.placed);
}

}  // namespace
}  // namespace n5::installer
