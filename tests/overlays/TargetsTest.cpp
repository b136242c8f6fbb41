// Radar and AIS targets, their trails and the CPA vectors, drawn offscreen at known places.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "chartwin/ChartWindowState.h"
#include "navio/NavRecords.h"
#include "routes/OverlayHost.h"
#include "routes/OwnShipOverlay.h"
#include "routes/TargetOverlays.h"
#include "shell/Globals.h"
#include "shell/KavlonApp.h"
#include "tests/overlays/OverlayCanvas.h"

using namespace overlaytest;

namespace {

std::vector<std::string> Names;
void RecordLabel(ui::DC&, int, int, int, int, int, const char* text, bool) { Names.push_back(text); }

class Targets : public ::testing::Test {
 protected:
  static constexpr int kW = 200, kH = 160;  // client centre (100, 80)
  void SetUp() override {
    ChartWindowRect = {0, 0, kW, kH};
    ScreenPixels = {kW, kH};
    OsIsNT = 1;
    MainWindowVisible = 1;
    ShowRadarTargets = ShowAisTargets = 1;
    PixelsPerNm = 100;
    CourseVectorMinutes = 6;
    MainView.setAzimuth(0, 1);
    Names.clear();
    DrawObjectLabelHook = RecordLabel;
    NavDataLock lock(NavDataMutex);
    for (auto& t : TargetTable) t.number = -1;
  }
  void TearDown() override {
    DrawObjectLabelHook = nullptr;
    NavDataLock lock(NavDataMutex);
    for (auto& t : TargetTable) t.number = -1;
  }
  // A target at window point (wx, wy) moving `course` at `speed` knots.
  static TTargetRecord& Put(int slot, uint8_t kind, int wx, int wy, float course, float speed) {
    TTargetRecord& t = TargetTable[slot];
    t = TTargetRecord();
    t.number = 100 + slot;
    t.kind = kind;
    t.windowPoint = {wx, wy};
    t.drawnPoint = {7999, 0};
    t.course = course;
    t.speed = speed;
    t.aisPosition.trueHeading = 511;
    t.aisPosition.rateOfTurn = 128;
    std::snprintf(t.name, sizeof t.name, "T%d", slot);
    return t;
  }
  // Pixels of colour c inside the rectangle.
  static int CountIn(const Canvas& c, ui::COLORREF colour, ui::Rect r) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) n += c.At(x, y) == colour;
    return n;
  }
  TestPalette palette;
  TestPens pens;
};

TEST_F(Targets, RadarTargetHasSquareSpeedVectorAndName) {
  Put(0, 0, 0, 0, 90, 10);  // 10 kn for 6 minutes at 100 px/Nm: 100 px
  Canvas c(kW, kH);
  DrawTarget(c.dc, pens.pens, 0);
  c.Save("target_radar");
  EXPECT_EQ(TargetTable[0].vectorEnd.x, 100);
  EXPECT_EQ(TargetTable[0].vectorEnd.y, 0);
  EXPECT_EQ(c.At(150, 80), PenRgb(9)) << "speed vector east";
  EXPECT_EQ(c.At(100, 60), kWhite);
  const ui::Rect square = c.BoxOf(PenRgb(2));
  // (P.x - 4, P.y - 4)..(P.x + 6, P.y + 6) in the 4-pixel pen 2.
  EXPECT_NEAR(square.left, 96 - 2, 1);
  EXPECT_NEAR(square.bottom, 86 + 2, 1);
  ASSERT_EQ(Names.size(), 1u);
  EXPECT_EQ(Names[0], "T0");
}

TEST_F(Targets, VectorsTurnWithTheView) {
  // Course 90 on a view turned 90 degrees (heading up for an eastbound ship) points up.
  MainView.setAzimuth(static_cast<float>(3.141592653589793 / 2), 1);
  Put(0, 0, 0, 0, 90, 5);
  Canvas c(kW, kH);
  DrawTarget(c.dc, pens.pens, 0);
  EXPECT_EQ(TargetTable[0].vectorEnd.x, 0);
  EXPECT_EQ(TargetTable[0].vectorEnd.y, -49) << "each component is truncated (49.99...)";
  EXPECT_EQ(c.At(100, 40), PenRgb(9));
}

TEST_F(Targets, AisTriangleFollowsHeadingOrCourse) {
  struct Case { int heading; float course; int bowX, bowY; } cases[] = {
      {511, 90, 114, 80},  // heading not available: along the course
      {0, 90, 100, 66},    // heading given: the bow points north whatever the course
      {-359, 90, 100, 66}, // -359 is a heading too (|h| <= 359)
  };
  const ui::COLORREF fill = MapRgb(4);
  for (const auto& k : cases) {
    TTargetRecord& t = Put(1, 4, 0, 0, k.course, 0);
    t.aisPosition.trueHeading = k.heading;
    Canvas c(kW, kH);
    DrawTarget(c.dc, pens.pens, 1);
    if (k.heading == 511) c.Save("target_ais");
    // The bow is the far corner of the triangle: 14 px from the position.
    const ui::Rect box = c.BoxOf(PenRgb(1));
    const int bowX = k.bowX > 100 ? box.right - 1 : (box.left + box.right) / 2;
    const int bowY = k.bowY < 80 ? box.top : (box.top + box.bottom) / 2;
    EXPECT_NEAR(bowX, k.bowX, 2) << k.heading;
    EXPECT_NEAR(bowY, k.bowY, 2) << k.heading;
    EXPECT_GT(c.Count(fill), 10) << "the triangle is filled";
  }
}

TEST_F(Targets, RateOfTurnTick) {
  // Heading north: the heading line runs up from 14 to 45 px; the tick turns 10 degrees off it.
  struct Case { int rot; int ticksRight, ticksLeft; } cases[] = {{0, 0, 0}, {128, 0, 0}, {1, 1, 0}, {127, 1, 0}, {255, 0, 1}, {129, 0, 1}};
  for (const auto& k : cases) {
    TTargetRecord& t = Put(1, 4, 0, 0, 0, 0);
    t.aisPosition.trueHeading = 0;
    t.aisPosition.rateOfTurn = k.rot;
    Canvas c(kW, kH);
    DrawTarget(c.dc, pens.pens, 1);
    if (k.rot == 1) c.Save("target_ais_turning");
    EXPECT_EQ(CountIn(c, PenRgb(4), {103, 33, 110, 37}) > 0, k.ticksRight == 1) << k.rot;
    EXPECT_EQ(CountIn(c, PenRgb(4), {90, 33, 97, 37}) > 0, k.ticksLeft == 1) << k.rot;
    EXPECT_GT(CountIn(c, PenRgb(4), {99, 36, 102, 66}), 20) << "heading line " << k.rot;
  }
}

TEST_F(Targets, FarTargetIsSkippedButItsTrailClamped) {
  TTargetRecord& t = Put(2, 0, 8001, 0, 0, 10);
  t.trailMode = 1;
  t.trailColour = 1;
  t.trailCount = 2;
  t.trailWindowPoints[0] = {-20, 0};
  t.trailWindowPoints[1] = {0, 0};
  Canvas c(kW, kH);
  DrawTarget(c.dc, pens.pens, 2);
  EXPECT_TRUE(c.Blank());
  EXPECT_TRUE(Names.empty());
  // The whole trail on a DC in window coordinates: points, then on to the (clamped) target.
  c.dc.SetMapMode(ui::MM_ANISOTROPIC);
  c.dc.SetViewportExt(1, -1);
  c.dc.SetViewportOrg(100, 80);
  DrawTargetTrail(c.dc, 2, false);
  c.dc.SetMapMode(ui::MM_TEXT);
  const ui::COLORREF red = PaletteEntry(chart::kPalRed);
  EXPECT_EQ(c.At(90, 80), red);
  EXPECT_EQ(c.At(190, 80), red) << "the last segment runs towards x 15000";
  EXPECT_EQ(TargetTable[2].drawnPoint.x, 0) << "the drawn point is the last trail point";
}

TEST_F(Targets, HiddenRadarTargetsKeepTheirTrailsAsTheyAre) {
  ShowRadarTargets = 0;
  for (int slot : {3, 4}) {
    TTargetRecord& t = Put(slot, slot == 3 ? 0 : 4, 10 * slot, 0, 0, 5);
    t.trailMode = 2;
    t.trailColour = 2;
    t.trailCount = 3;
    t.drawnPoint = {1, 1};
  }
  Canvas c(kW, kH);
  for (int slot : {3, 4}) {
    DrawTarget(c.dc, pens.pens, slot);
    DrawTargetTrail(c.dc, slot, true);
  }
  EXPECT_EQ(TargetTable[3].drawnPoint.x, 1) << "radar: untouched";
  EXPECT_EQ(TargetTable[3].vectorEnd.x, 0);
  EXPECT_EQ(TargetTable[4].drawnPoint.x, 40) << "AIS: moved on to its position";
  ASSERT_EQ(Names.size(), 1u);
  EXPECT_EQ(Names[0], "T4");
}

TEST_F(Targets, NewestTrailSegmentAndOnePointTrail) {
  TTargetRecord& t = Put(5, 0, 50, 0, 0, 0);
  t.trailMode = 1;
  t.trailColour = 3;
  t.trailCount = 2;
  t.drawnPoint = {-50, 0};
  Canvas c(kW, kH);
  DrawTargetTrail(c.dc, 5, true);  // client pixels: (50, 80) to (150, 80)
  const ui::COLORREF green = PaletteEntry(chart::kPalGreen);
  EXPECT_EQ(c.BoxOf(green), (ui::Rect{50, 80, 150, 81}));
  EXPECT_EQ(TargetTable[5].drawnPoint.x, 50);

  TTargetRecord& one = Put(6, 0, 30, 30, 0, 0);
  one.trailMode = 1;
  one.trailCount = 1;
  one.drawnPoint = {-50, 0};
  Canvas d(kW, kH);
  DrawTargetTrail(d.dc, 6, true);
  EXPECT_TRUE(d.Blank());
  EXPECT_EQ(TargetTable[6].drawnPoint.x, 30);
  EXPECT_EQ(TargetTable[6].drawnPoint.y, 30);
}

TEST_F(Targets, TrailTailJoinsTheTargetToWhereItWasDrawn) {
  TTargetRecord& t = Put(7, 0, 0, 0, 0, 0);
  t.trailMode = 2;
  t.trailColour = 1;
  t.drawnPoint = {-60, 0};
  Canvas c(kW, kH);
  DrawTarget(c.dc, pens.pens, 7);
  EXPECT_EQ(c.At(60, 80), PaletteEntry(chart::kPalRed));
}

TEST_F(Targets, CpaVectorsRunOnOrBackFromTheCourseVectors) {
  // Own ship drawn at (100, 80) with its course vector 30 px north; 10 kn north.
  CourseVector = {0, -30};
  {
    NavDataLock lock(NavDataMutex);
    NavRecord.sog = 10;
    NavRecord.cog = 0;
  }
  SelectedTarget = 8;
  // The target at (40, 80) with its vector end 20 px east, 10 kn east.
  struct Case { float tcpa; int ownEndY, targetEndX; } cases[] = {
      {3, 100, 10},     // 3 minutes, less than the 6 of the vectors: back 0.05 h = 50 px
      {7.2f, 30, 80},   // 1.2 minutes beyond: on 20 px
  };
  for (const auto& k : cases) {
    TTargetRecord& t = Put(8, 0, -60, 0, 90, 10);
    t.vectorEnd = {20, 0};
    t.tcpa = k.tcpa;
    Canvas c(kW, kH);
    DrawCpaVectors(c.dc, pens.pens, {100, 80});
    if (k.tcpa == 3) c.Save("cpa_back");
    // Dotted lines from the ends of the course vectors: the own one at (100, 50).
    EXPECT_GT(CountIn(c, PenRgb(8), {99, std::min(50, k.ownEndY), 102, std::max(50, k.ownEndY)}), 5) << k.tcpa;
    EXPECT_GT(CountIn(c, PenRgb(8), {std::min(60, k.targetEndX), 79, std::max(60, k.targetEndX), 82}), 5) << k.tcpa;
    // The ring (pen 1) at the own ship's end and the square at the target's.
    EXPECT_GT(CountIn(c, PenRgb(1), {94, k.ownEndY - 7, 107, k.ownEndY + 7}), 12) << k.tcpa;
    EXPECT_GT(CountIn(c, PenRgb(1), {k.targetEndX - 6, 74, k.targetEndX + 6, 86}), 12) << k.tcpa;
    EXPECT_EQ(CountIn(c, PenRgb(8), {99, 0, 102, std::min(50, k.ownEndY) - 8}), 0) << k.tcpa;
  }
}

}  // namespace
