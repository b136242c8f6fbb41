// The cell limits in the chart window's own picture over the real NOAA cell, from the list
// the chart engine writes: drawn with the coverage option, absent without it.
#include <QImage>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "chartwin/ChartEngineAccess.h"
#include "chartwin/ChartWindowState.h"
#include "platform/chart/ChartDb.h"
#include "platform/chart/Dictionary.h"
#include "platform/chart/PresLib.h"
#include "shell/Palette.h"
#include "tests/inset/ChartWindowFixture.h"
#include "userdata/SetupRecord.h"
#include "tests/support/ChartEngine.h"

namespace {

namespace fs = std::filesystem;

class CellLimitsInTheWindow : public insettest::ChartWindowFixture {};

// The same view is drawn twice, without and with the option, and the pixels along the north edge
// of the cell are compared. Both pictures come from one window with one list, so the option is the
// only difference between them.
TEST_F(CellLimitsInTheWindow, TheNoaaCellIsOutlinedWithTheCoverageOption) {
  const std::string enc = testsupport::NoaaChartFolder();
  if (enc.empty()) GTEST_SKIP() << "no NOAA cell in the shared data";
  // Set before the engine is created, so that its cache goes into the test's own folder.
  chart::SetChartCacheFolder(folder + "/cache");
  testsupport::ChartEngine engine(enc);
  chart::TCm93Db& db = engine.Db();
  ResetChartPaletteForTesting();
  LoadPaletteFile((std::string(FEROLUND_SOURCE_DIR) + "/demo").c_str());
  const std::string lists = folder + "/lists";
  fs::create_directories(lists);
  ASSERT_TRUE(db.WriteChartCellList(lists.c_str()));
  std::snprintf(Cm93ChrList, sizeof Cm93ChrList, "%s\\", lists.c_str());

  // Band C around the cell's north-west corner: the outline runs through the picture.
  const chart::GeoRect extent = db.cells().front().extent;
  Open(2);
  window->realCoverage = true;
  // With the north-west corner in the middle, the north edge of the cell runs to the right from
  // there.
  window->CentreChartOn(chart::nrm2deg(extent.xmin), chart::nrm2deg(extent.ymax));
  auto picture = [&](bool coverage, const char* name) {
    ShowChartCoverage = coverage;
    RedrawRequest = 1;
    window->Invalidate(true);
    window->UpdateWindow();
    // A deep copy, because the next drawing reuses the window's surface.
    QImage shown = window->Surface()->copy();
    testsupport::SaveScreenshot(shown, name);
    return shown;
  };
  const QImage without = picture(false, "cell-limits-off.png");
  const QImage with = picture(true, "cell-limits-noaa.png");
  const chart::Point corner = MainView.GeoToWindow({extent.xmin, extent.ymax});
  const chart::Rect cr = ChartWindowRect;
  // Chart window coordinates start at the centre with y upwards, hence the minus for y below.
  const int cx = (cr.left + cr.right + 1) / 2, cy = (cr.top + cr.bottom + 1) / 2;
  const int x = cx + corner.x, y = cy - corner.y;
  ASSERT_GT(x, 20);
  ASSERT_GT(y, 20);
  // The limit colour is found through the palette, as the drawn pixels are, and compared without
  // alpha.
  const QRgb limit = Rgb(ui::ResolveColour(ui::PALETTEINDEX(chart::_anSp57ColorsMap[4])));
  int onEdge = 0, before = 0;
  // The first 20 columns are left out to stay clear of the corner. One row of tolerance on either
  // side absorbs rounding, and an unbroken line one pixel wide gives about 100 hits.
  for (int i = 20; i < 120; ++i) {
    for (int dy = -1; dy <= 1; ++dy) onEdge += (with.pixel(x + i, y + dy) & 0xFFFFFF) == limit;
    for (int dy = -1; dy <= 1; ++dy) before += (without.pixel(x + i, y + dy) & 0xFFFFFF) == limit;
  }
  EXPECT_GE(onEdge, 90) << "the north edge of the cell";
  // Not required to be zero, since the chart itself may use this colour.
  EXPECT_LT(before, onEdge / 4) << "no outline without the option";

  // These are globals of the process, so they are reset for later tests.
  ShowChartCoverage = 0;
  Cm93ChrList[0] = '\0';
  chart::SetChartCacheFolder("");
  ResetChartPaletteForTesting();
}

}  // namespace
