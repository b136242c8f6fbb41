// The light scan's table limit over a written cell crowded with flashing lights: a view with
// 499 of them animates none rather than overrun the 500 records, one with 498 animates all.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "chartwin/ChartEngineAccess.h"
#include "chartwin/ChartWindowState.h"
#include "chartwin/LightFlash.h"
#include "chartwin/MapWindowChart.h"
#include "chartwin/RenderRules.h"
#include "platform/chart/BandScales.h"
#include "platform/chart/ChartDb.h"
#include "platform/chart/Dictionary.h"
#include "platform/chart/Geodesy.h"
#include "platform/chart/PresLib.h"
#include "platform/ui/DC.h"
#include "platform/ui/Gdi.h"
#include "tests/chartdraw/S57Fixture.h"
#include "tests/support/GuiEnvironment.h"
#include "tests/support/Stage.h"

namespace {

namespace fs = std::filesystem;

class ScanChart : public TMapWindowChart {
 public:
  chartwin::ChartPassSettings settings;

 protected:
  chartwin::ChartPassSettings PassSettings() const override { return settings; }
};

// Flashing lights (period 12 s: animated) on a grid inside the cell.
int ScanWithLights(int count) {
  char tmpl[] = "/tmp/lightscanXXXXXX";
  const std::string dir = mkdtemp(tmpl);
  fs::create_directories(dir + "/charts");
  chart::SetChartCacheFolder(dir + "/cache");
  int scanned = -1;
  {
    fixture::S57Cell cell(dir + "/charts/NO4LIGHT.000", 4, 50000);
    cell.Box("M_COVR", {10.0, 59.0}, {10.2, 59.1}, {{"CATCOV", "1"}});
    for (int i = 0; i < count; ++i)
      cell.Point("LIGHTS", {10.01 + (i % 25) * 0.007, 59.005 + (i / 25) * 0.0045},
                 {{"COLOUR", "3"}, {"LITCHR", "2"}, {"SIGPER", "12"}});
    EXPECT_TRUE(cell.Close());
    chart::TCm93Dictionary dict("", "");
    chart::TPresLib pres(&dict, "INT1Pres", "");
    dict.SetPresentation(&pres);
    chart::TCm93Db db(dict, (dir + "/charts").c_str(), 64ul << 20, "");
    chartwin::SetChartEngine(&db, &pres);
    ScanChart chart;
    chart.settings.ClientRect = {0, 0, 1920, 1080};
    chart.Level = 4;
    chart.BandScale = chart::BandScaleTable[4];
    chart.DisplayScale = chart::DisplayScaleTable[4] * 2;   // the whole cell in view
    const chart::GeoPoint centre{chart::deg2nrm(10.1), chart::deg2nrm(59.05)};
    // The main view outlives this test: it goes back to what the program starts with.
    testsupport::KeptViews kept;
    kept.Keep();
    MainView.setAzimuth(0, 1);
    MainView.Rebuild(chart.DisplayScale, centre, 140, 105, 4096, 4096);
    ui::Bitmap bitmap(1920, 1080);
    ui::MemoryDC dc;
    dc.SelectObject(&bitmap);
    const chart::Rect window = chartwin::ClientRectInWindow({0, 0, 1920, 1080});
    LightFlashCount = -1;
    chart.RenderChartCategory(&dc, &window, 4);
    scanned = LightFlashCount;
    chartwin::SetChartEngine(nullptr, nullptr);
    kept.GiveBack();
  }
  chart::SetChartCacheFolder("");
  fs::remove_all(dir);
  return scanned;
}

TEST(LightScanLimit, AViewWith499FlashingLightsAnimatesNone) {
  EXPECT_EQ(ScanWithLights(498), 498);
  EXPECT_EQ(ScanWithLights(499), 0) << "the table is abandoned, not overrun";
}

}  // namespace
