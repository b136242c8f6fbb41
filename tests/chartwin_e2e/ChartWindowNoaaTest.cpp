// The whole program's chart window over the real NOAA cell: started as the program starts it
// (application object, frame, MDI client, chart window at the world band), then centred on
// the cell and switched to its band. Skipped without the shared data. With
// FEROLUND_SCREENSHOT_DIR set, the pictures are written there as PNG files for a look.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <vector>
#include <filesystem>
#include <string>

#include "chartwin/ChartEngineAccess.h"
#include "chartwin/ChartWindowState.h"
#include "chartwin/MapWindow.h"
#include "platform/chart/BandScales.h"
#include "platform/chart/ColorsMap.h"
#include "platform/isam/Isam.h"
#include "platform/os/Quit.h"
#include "shell/Globals.h"
#include "shell/KavlonApp.h"
#include "shell/MdiClient.h"
#include "shell/Palette.h"
#include "userdata/SetupRecord.h"
#include "tests/support/ProgramFixture.h"
#include "tests/support/Stage.h"

namespace {

namespace fs = std::filesystem;

constexpr double kCellLon = -76.40, kCellLat = 38.95;  // Annapolis approach, inside the cell
constexpr int kCellLevel = 4;                         // the cell's usage band (approach)

class ChartWindowNoaa : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path enc = fs::path(FEROLUND_SHARED_DATA) / "enc";
    if (!fs::exists(enc / "US4MD81M" / "US4MD81M.000")) GTEST_SKIP() << "no NOAA cell in the shared data";
    ChartBufferSize = 256 << 20;
    AsWindow = 1;
    ASSERT_TRUE(program_.Start({.folderPrefix = "chartwin-noaa", .palette = testsupport::PaletteFile::Demo,
                                .chartRoot = enc.string()}));
    QApplication::processEvents();
  }

  void TearDown() override { program_.Stop(); }

  // Lets the chart window paint what it has now and returns the window's picture.
  QImage Shown(const char* name) {
    TheMapWindow->UpdateWindow();
    QApplication::processEvents();
    QImage picture = TheMapWindow->Surface()->copy();
    testsupport::SaveScreenshot(picture, name);
    testsupport::SaveScreenshot(App()->GetMainWindow()->Widget(), std::string("frame-") + name);
    return picture;
  }

  static int DistinctColours(const QImage& picture) {
    std::vector<QRgb> seen;
    for (int y = 0; y < picture.height(); y += 3)
      for (int x = 0; x < picture.width(); x += 3) {
        const QRgb p = picture.pixel(x, y) & 0xFFFFFF;
        if (std::find(seen.begin(), seen.end(), p) == seen.end()) seen.push_back(p);
      }
    return static_cast<int>(seen.size());
  }

  KavlonApp* App() const { return program_.App(); }

  testsupport::Program program_;
};

TEST_F(ChartWindowNoaa, StartsAtTheWorldBandAndShowsTheCellAtItsBand) {
  ASSERT_NE(TheMapWindow, nullptr);
  EXPECT_EQ(TheMapWindow->Level, chart::kWorldLevel);
  const QImage world = Shown("world.png");
  EXPECT_GT(DistinctColours(world), 2) << "coastlines: land and sea";

  FollowShip = 0;  // no fix: the view stays where it is put
  TheMapWindow->CentreChartOn(kCellLon, kCellLat);
  App()->SendCommand(110 + kCellLevel);
  ASSERT_EQ(TheMapWindow->Level, kCellLevel);
  EXPECT_TRUE(CentreHasChartData);
  EXPECT_TRUE(TheMapWindow->HasChartDataAt(kCellLevel, &TheMapWindow->Centre));
  const uint64_t before = chartwin::ChartQueriesOpened();
  const QImage cell = Shown("cell-band.png");
  EXPECT_GT(chartwin::ChartQueriesOpened(), before);
  EXPECT_GT(DistinctColours(cell), 4) << "depth areas, land, soundings and symbols of the cell";
  EXPECT_NE(cell, world);

  // The detailed band next to it has no cell here: the picture falls back to the background
  // with the graticule, and the band buttons know where chart data is.
  App()->SendCommand(110 + kCellLevel + 1);
  EXPECT_FALSE(CentreHasChartData);
  Shown("finer-band.png");
  App()->SendCommand(110 + kCellLevel);
  EXPECT_TRUE(BandHasData[kCellLevel]);
  EXPECT_FALSE(BandHasData[kCellLevel + 1]);
}

// F2 and the information command freeze the picture and show the chart's own labels (buoys,
// beacons): they are drawn into the composed picture, so the copies that follow keep them.
TEST_F(ChartWindowNoaa, AFrozenPictureShowsTheChartLabelsAndKeepsThem) {
  FollowShip = 0;
  TheMapWindow->CentreChartOn(kCellLon, kCellLat);
  App()->SendCommand(110 + kCellLevel);
  ASSERT_EQ(TheMapWindow->Level, kCellLevel);
  Shown("unsettled.png");
  ViewSettled = 1;  // as the timer leaves it once the view stands still
  RedrawRequest = 1;
  TheMapWindow->Invalidate(false);
  const QImage plain = Shown("unlabelled.png");

  RedrawRequest = -2;
  TheMapWindow->CollectChartLabels(ChartDC, &ChartViewRect);
  ASSERT_GT(ChartLabelCount, 0) << "the cell has named buoys and beacons in view";
  TheMapWindow->Invalidate(false);
  const QImage labelled = Shown("labelled.png");
  int changed = 0;
  for (int y = 0; y < plain.height(); ++y)
    for (int x = 0; x < plain.width(); ++x) changed += plain.pixel(x, y) != labelled.pixel(x, y);
  EXPECT_GT(changed, 50 * ChartLabelCount) << "each label is a boxed text";
  TheMapWindow->Invalidate(false);
  EXPECT_EQ(Shown("labelled-again.png"), labelled) << "the next copy of the picture keeps them";
  RedrawRequest = 1;
}

}  // namespace
