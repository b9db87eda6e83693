/*
 * Checks the rectangle PlacementRect gives a picture in a pane, one table row per test. Each row
 * carries the sizes, the settings and the expected rectangle, and the single test body compares
 * them. Whole-number rounding is part of what is checked, so a change of one pixel fails.
 */
#include "ui/PlacementRect.h"

#include <gtest/gtest.h>

#include <ostream>

namespace colvarin {
namespace {

// The rows fill these fields by position, so reordering them would silently change the meaning of
// the integers.
struct PlacementCase {
  const char* What;
  int W, H, CW, CH;
  TPlacementSettings Settings;
  TRect Expected;
};

// Test names show the case, not its bytes.
void PrintTo(const PlacementCase& Case, std::ostream* Out) { *Out << Case.What; }

// The settings most rows share; members not named keep the defaults of TPlacementSettings.
const TPlacementSettings kPane{.Center = true, .Proportional = true};

class PlacementRectTest : public testing::TestWithParam<PlacementCase> {};

TEST_P(PlacementRectTest, PlacesThePicture) {
  const PlacementCase& c = GetParam();
  EXPECT_EQ(PlacementRect(c.W, c.H, c.CW, c.CH, c.Settings), c.Expected) << c.What;
}

// Bounds takes a corner and a size, Rect two corners. Halves are cut: 642 x 321 shrinks to 321 x
// 160, and (321 - 160) / 2 puts it at 80. For 65535 x 10 the height would be 0 and is held at 1.
// Zoom is applied after placing: 50 % of 642 x 321 removes 321 and 160, half on each side, so
// 0..321 becomes 160..161 and 80..240 becomes 160..160.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlacementRectTest,
    testing::Values(
        PlacementCase{"small picture centred, unscaled", 200, 100, 321, 321, kPane, Bounds(60, 110, 200, 100)},
        PlacementCase{"landscape twice the pane width", 642, 321, 321, 321, kPane, Bounds(0, 80, 321, 160)},
        PlacementCase{"very flat picture", 1000, 10, 321, 321, kPane, Bounds(0, 159, 321, 3)},
        PlacementCase{"flatter than a pixel keeps one row", 65535, 10, 321, 321, kPane, Bounds(0, 160, 321, 1)},
        PlacementCase{"far flatter than a pixel keeps one row", 70000, 10, 321, 321, kPane, Bounds(0, 160, 321, 1)},
        PlacementCase{"thinner than a pixel keeps one column", 10, 70000, 321, 321, kPane, Bounds(160, 0, 1, 321)},
        PlacementCase{"portrait shrinks to the height", 100, 600, 321, 321, kPane, Bounds(134, 0, 53, 321)},
        PlacementCase{"square larger than the pane", 500, 500, 321, 321, kPane, Bounds(0, 0, 321, 321)},
        PlacementCase{"landscape limited by a low pane", 450, 310, 400, 100, kPane, Bounds(127, 0, 145, 100)},
        PlacementCase{"portrait limited by a narrow pane", 310, 450, 100, 400, kPane, Bounds(0, 127, 100, 145)},
        PlacementCase{"picture exactly the pane size", 321, 321, 321, 321, kPane, Bounds(0, 0, 321, 321)},
        PlacementCase{"not centred: picture's own size even when too big", 642, 321, 321, 321,
                      {.Proportional = true}, Bounds(0, 0, 642, 321)},
        PlacementCase{"stretch takes the whole client area", 200, 100, 321, 321,
                      {.Center = true, .Proportional = true, .Stretch = true}, Bounds(0, 0, 321, 321)},
        PlacementCase{"zoom 200 centred grows both ways", 100, 50, 321, 321,
                      {.Center = true, .ZoomX = 200, .ZoomY = 200}, Rect(60, 110, 260, 210)},
        PlacementCase{"zoom 150 not centred grows right and down", 100, 50, 321, 321,
                      {.ZoomX = 150, .ZoomY = 150}, Rect(0, 0, 150, 75)},
        PlacementCase{"zoom counts on the picture size, not the shrunk one", 642, 321, 321, 321,
                      {.Center = true, .Proportional = true, .ZoomX = 50, .ZoomY = 50}, Rect(160, 160, 161, 160)},
        PlacementCase{"empty picture with proportional gives the client", 0, 500, 321, 321, kPane,
                      Bounds(0, 0, 321, 321)}));

}  // namespace
}  // namespace colvarin
