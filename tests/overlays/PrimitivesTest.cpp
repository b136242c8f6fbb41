// The shared drawing pieces: coordinate guards, shapes, sounding marks, light flashes and the
// north arrow, drawn offscreen and read back pixel by pixel.
#include <cstring>
#include <string>
#include <vector>

#include "chartwin/ChartWindowState.h"
#include "routes/OverlayHost.h"
#include "routes/OverlayPrimitives.h"
#include "routes/ShapeElements.h"
#include "shell/Globals.h"
#include "shell/KavlonApp.h"
#include "tests/overlays/OverlayCanvas.h"
#include "userdata/Database.h"

using namespace overlaytest;

namespace {

struct Label {
  int x, y, colour, mode;
  std::string text;
};
std::vector<Label> Labels;
void RecordLabel(ui::DC&, int x, int y, int id, int colour, int mode, const char* text, bool) {
  EXPECT_EQ(id, 0);
  Labels.push_back({x, y, colour, mode, text});
}

class Primitives : public ::testing::Test {
 protected:
  void SetUp() override {
    ScreenPixels = {200, 150};
    OsIsNT = 1;
    ColourScheme = 0;
    DepthNotMetric = 0;
    DepthFactor = 0.1f;
    MainWindowVisible = 1;
    ObjectBuffer = {};
    ObjectBuffer.Colour = 2;
    Labels.clear();
    DrawObjectLabelHook = RecordLabel;
    ResetSoundingLabels();
  }
  void TearDown() override { DrawObjectLabelHook = nullptr; }
  TestPalette palette;
  TestPens pens;
};

TEST_F(Primitives, ScreenTestExcludesTheEdges) {
  struct Case { int x, y; bool inside; } cases[] = {
      {1, 1, true}, {199, 149, true}, {0, 50, false}, {200, 50, false}, {50, 0, false}, {50, 150, false}, {-5, 50, false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsInsideView(c.x, c.y), c.inside) << c.x << "," << c.y;
  EXPECT_EQ(ClampWindowPoint(-20000, 20000), (chart::Point{-15000, 15000}));
  EXPECT_EQ(ClampWindowPoint(14999, -3), (chart::Point{14999, -3}));
}

TEST_F(Primitives, ClampedLineKeepsItsSlopeOnlyOnNt) {
  // (0, 0) to (30000, 15000) has slope 1/2; clamped, its end becomes (15000, 15000): slope 1.
  for (int nt = 0; nt < 2; ++nt) {
    OsIsNT = static_cast<uint8_t>(nt);
    Canvas c(60, 60);
    ui::Pen pen(ui::PS_SOLID, 0, ui::RGB(0, 0, 0));
    c.dc.SelectObject(&pen);
    DrawClampedLine(c.dc, 0, 0, 30000, 15000);
    EXPECT_EQ(c.At(40, 20) == ui::RGB(0, 0, 0), nt == 1) << nt;
    EXPECT_EQ(c.At(40, 40) == ui::RGB(0, 0, 0), nt == 0) << nt;
  }
}

TEST_F(Primitives, RectangleAreasAreSkippedOrClampedToTheScreen) {
  const ui::COLORREF red = PaletteEntry(chart::kPalRed);  // colour index 1 is red
  ObjectBuffer.Colour = 1;
  {
    Canvas c(200, 150);
    DrawShapeElement(c.dc, -50, 20, -10, 60, kShapeRectangle, 0);
    EXPECT_TRUE(c.Blank()) << "wholly left of the screen";
  }
  {
    // Straddling the left edge it starts at x -1, so its left side is just off the picture;
    // beyond the right edge it ends at the screen width, so its right side shows in the
    // last column.
    Canvas c(200, 150);
    DrawShapeElement(c.dc, -50, 20, 500, 60, kShapeRectangle, 0);
    EXPECT_EQ(c.BoxOf(red), (ui::Rect{0, 20, 200, 60}));
    EXPECT_EQ(c.At(199, 40), red);
    EXPECT_EQ(c.At(0, 40), kWhite);
    c.Save("shape_rectangle_clamped");
  }
  {
    // Inside the screen: the corner square marks the first corner.
    Canvas c(200, 150);
    DrawShapeElement(c.dc, 40, 40, 120, 100, kShapeRectangle, 0);
    EXPECT_EQ(c.BoxOf(red), (ui::Rect{37, 37, 120, 100}));
  }
}

TEST_F(Primitives, CircleZonesFarOffscreenFollowTheSystemsDrawingLimits) {
  ObjectBuffer.Colour = 1;
  const ui::COLORREF red = PaletteEntry(chart::kPalRed);
  // Centre 9000 pixels left of the screen, rim through (100, 75).
  for (int nt = 0; nt < 2; ++nt) {
    OsIsNT = static_cast<uint8_t>(nt);
    Canvas c(200, 150);
    DrawShapeElement(c.dc, -8900, 75, 100, 75, kShapeCircle, 0);
    EXPECT_EQ(c.Count(red) > 0, nt == 1) << nt;
  }
  OsIsNT = 1;
  Canvas c(200, 150);
  DrawShapeElement(c.dc, 100, 75, 130, 115, kShapeCircle, 0);  // r = 50
  EXPECT_EQ(c.BoxOf(red), (ui::Rect{50, 25, 150, 125}));
  c.Save("shape_circle");
  Canvas far(200, 150);
  DrawShapeElement(far.dc, 1000, 75, 1100, 75, kShapeCircle, 0);  // m - r = 900 > width
  EXPECT_TRUE(far.Blank());
}

TEST_F(Primitives, FilledAreaDarkensByDayAndLightensAtNight) {
  const ui::COLORREF grey = ui::RGB(128, 128, 128);
  for (int scheme : {0, 3}) {
    ColourScheme = scheme;
    Canvas c(200, 150, grey);
    DrawShapeElement(c.dc, 20, 20, 180, 130, kShapeRectangle, 1);
    // The pattern has a dot every 4 pixels on every second row: 1 in 8 inside.
    const int dots = c.Count(scheme < 2 ? ui::RGB(0, 0, 0) : ui::RGB(255, 255, 255));
    EXPECT_GT(dots, 300) << scheme;
    EXPECT_LT(dots, 160 * 110 / 8 + 50) << scheme;
    EXPECT_EQ(c.At(101, 101), grey) << "the chart shows between the dots, scheme " << scheme;
    EXPECT_EQ(c.At(100, 100), scheme < 2 ? ui::RGB(0, 0, 0) : ui::RGB(255, 255, 255)) << "a dot, scheme " << scheme;
    c.Save(scheme ? "shape_fill_night" : "shape_fill_day");
  }
}

TEST_F(Primitives, SoundingLabelsStandAtLeastFiftyPixelsApart) {
  Canvas c(200, 150);
  ui::Pen pen(ui::PS_SOLID, 0, ui::RGB(0, 0, 0));
  c.dc.SelectObject(&pen);
  DrawSoundingMark(c.dc, 10, 10, 5.0f, 3);
  DrawSoundingMark(c.dc, 60, 60, 5.0f, 3);  // 50 on both axes: square only
  DrawSoundingMark(c.dc, 61, 10, 5.0f, 3);  // 51 on x: labelled
  ASSERT_EQ(Labels.size(), 2u);
  EXPECT_EQ(Labels[0].x, 10);
  EXPECT_EQ(Labels[1].x, 61);
  EXPECT_EQ(Labels[0].mode, 1);
  EXPECT_EQ(Labels[0].colour, 3);
  EXPECT_EQ(c.At(58, 58), ui::RGB(0, 0, 0)) << "the unlabelled sounding still has its square";
  EXPECT_EQ(c.At(62, 62), kWhite) << "the square is 4 pixels: (x - 2, y - 2)..(x + 2, y + 2)";
}

TEST_F(Primitives, SoundingDepthTexts) {
  struct Case { float depth; uint8_t feet; float factor; const char* text; } cases[] = {
      {9.96f, 0, 0.1f, " 10.0"}, {10.0f, 0, 0.1f, " 10"}, {3.25f, 0, 0.1f, " 3.2"},
      {0.1f, 0, 0.1f, nullptr},  {0.0f, 0, 0.1f, nullptr},
      // Feet: metres x 10 x 0.328 (decimetres to feet).
      {10.0f, 1, 0.328f, " 33"}, {2.0f, 1, 0.328f, " 6.6"},
  };
  Canvas c(200, 150);
  for (const auto& k : cases) {
    Labels.clear();
    ResetSoundingLabels();
    DepthNotMetric = k.feet;
    DepthFactor = k.factor;
    DrawSoundingMark(c.dc, 100, 100, k.depth, 1);
    if (!k.text) {
      EXPECT_TRUE(Labels.empty()) << k.depth;
    } else {
      ASSERT_EQ(Labels.size(), 1u) << k.depth;
      EXPECT_EQ(Labels[0].text, k.text) << k.depth;
    }
  }
  Labels.clear();
  DrawSoundingMark(c.dc, 201, 10, 5.0f, 1);  // beyond the screen width: nothing at all
  EXPECT_TRUE(Labels.empty());
}

TEST_F(Primitives, LightFlashLitRingAndDarkRestore) {
  Canvas chart(100, 100, ui::RGB(1, 2, 3));
  Canvas c(100, 100);
  std::memset(LightFlashTable, 0, sizeof(TLightFlashRecord) * 3);
  LightFlashTable[0].X = 30; LightFlashTable[0].Y = 30; LightFlashTable[0].Colour = 3;  // red
  LightFlashTable[1].X = 60; LightFlashTable[1].Y = 30; LightFlashTable[1].Colour = 4;  // green
  LightFlashTable[2].X = 30; LightFlashTable[2].Y = 70; LightFlashTable[2].Colour = 1;  // white
  for (int i = 0; i < 3; ++i) DrawLightFlash(c.dc, pens.pens, &chart.dc, true, i, 0, 0, 99, 99);
  EXPECT_GT(c.Count(PenRgb(3)), 0);
  EXPECT_GT(c.Count(PenRgb(10)), 0);
  EXPECT_GT(c.Count(PenRgb(11)), 0);
  const ui::Rect ring = c.BoxOf(PenRgb(10));
  EXPECT_NEAR((ring.left + ring.right) / 2.0, 60.5, 1.0) << "the ring's box is (x - 4, y - 5)..(x + 5, y + 4)";
  EXPECT_NEAR((ring.top + ring.bottom) / 2.0, 29.5, 1.0);
  c.Save("light_flash_lit");
  // Dark: the 15 x 15 block at (x - 7, y - 8) comes back from the chart picture.
  DrawLightFlash(c.dc, pens.pens, &chart.dc, false, 0, 0, 0, 99, 99);
  EXPECT_EQ(c.BoxOf(ui::RGB(1, 2, 3)), (ui::Rect{23, 22, 38, 37}));
  // Outside the clip rectangle nothing happens; its edges count as inside.
  Canvas d(100, 100);
  DrawLightFlash(d.dc, pens.pens, &chart.dc, true, 1, 0, 0, 59, 99);
  EXPECT_TRUE(d.Blank());
  DrawLightFlash(d.dc, pens.pens, &chart.dc, true, 1, 60, 30, 60, 30);
  EXPECT_FALSE(d.Blank());
}

TEST_F(Primitives, CrossMarkOnlyInsideTheScreen) {
  Canvas c(200, 150);
  DrawCrossMark(c.dc, pens.pens, 100, 75);
  EXPECT_EQ(c.At(100, 75), PenRgb(2));
  EXPECT_EQ(c.At(95, 80), PenRgb(2));
  Canvas d(200, 150);
  DrawCrossMark(d.dc, pens.pens, 0, 75);
  MainWindowVisible = 0;
  DrawCrossMark(d.dc, pens.pens, 100, 75);
  EXPECT_TRUE(d.Blank());
}

TEST_F(Primitives, NorthArrowTurnsWithTheViewAndTheBadgeNamesTheUnit) {
  TMapWindowCore view;
  for (float az : {0.0f, static_cast<float>(3.141592653589793 / 2)}) {
    view.setAzimuth(az, 1);
    Labels.clear();
    Canvas c(200, 150);
    DepthNotMetric = 1;
    DepthFactor = 0.328f;
    DrawDepthUnitBadge(c.dc, view);
    const ui::Rect box = c.BoxOf(MapRgb(4));
    const ui::Rect southHalf = c.BoxOf(MapRgb(12));
    ASSERT_EQ(Labels.size(), 2u);
    EXPECT_EQ(Labels[1].text, "FOOT ");
    EXPECT_EQ(Labels[1].x, 200 - 51);
    if (az == 0) {
      // North up: the diamond stands upright around (73, 113), 14 wide and 64 high.
      EXPECT_NEAR(box.left, 66, 1);
      EXPECT_NEAR(box.right, 80, 1);
      EXPECT_NEAR(box.top, 81, 1);
      EXPECT_NEAR(box.bottom, 146, 1);
      EXPECT_NEAR(southHalf.top, 113, 2) << "the southern half has the second brush";
      EXPECT_NEAR(southHalf.bottom, 145, 2);
      EXPECT_EQ(Labels[0].text, "N");
      EXPECT_EQ(Labels[0].x, 73 - 11);
      EXPECT_EQ(Labels[0].y, 113 - 39);
      c.Save("north_arrow");
    } else {
      // Turned a quarter (east up): the diamond lies on its side with north to the left, the
      // southern half to the right; a mirrored arrow would point the other way.
      EXPECT_GT(box.right - box.left, 25);
      EXPECT_LT(box.bottom - box.top, 20);
      EXPECT_NEAR(Labels[0].x, 73 - 39 - 11, 1);
      EXPECT_NEAR(Labels[0].y, 113, 1);
      EXPECT_GE(southHalf.left, 73 - 1);
      EXPECT_NEAR(southHalf.right, 73 + 32, 2);
      c.Save("north_arrow_turned");
    }
  }
  Labels.clear();
  DepthFactor = 0.0547f;
  Canvas c(200, 150);
  DrawDepthUnitBadge(c.dc, view);
  EXPECT_EQ(Labels.back().text, "FATH.");
  Labels.clear();
  DepthNotMetric = 0;
  DrawDepthUnitBadge(c.dc, view);
  EXPECT_EQ(Labels.size(), 1u) << "metres: no badge";
}

}  // namespace
