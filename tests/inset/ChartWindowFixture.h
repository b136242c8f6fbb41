#pragma once
// The shared offscreen chart window with the told-apart palette, in a frame of 1000 x 700; the
// window answers chart coverage from a set of levels, so that the band choices can be steered.
#include <gtest/gtest.h>

#include <QImage>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "chartwin/ChartWindowState.h"
#include "chartwin/InsetWindow.h"
#include "chartwin/MapWindow.h"
#include "platform/chart/ColorsMap.h"
#include "shell/Globals.h"
#include "tests/support/ChartWindowFixture.h"

namespace insettest {

class CoverageWindow : public TMapWindow {
 public:
  using TMapWindow::TMapWindow;
  bool HasChartDataAt(int level, const chart::GeoPoint* point) override {
    asked.push_back(level);
    if (realCoverage) return TMapWindow::HasChartDataAt(level, point);
    return covered.count(level) != 0 && point != nullptr;
  }
  bool realCoverage = false;
  std::set<int> covered;
  std::vector<int> asked;
};

class ChartWindowFixture : public testsupport::ChartWindowTest<CoverageWindow> {
 protected:
  ChartWindowFixture()
      : ChartWindowTest({.folderPrefix = "inset", .frameWidth = 1000, .frameHeight = 700, .tellApartPalette = true}) {}

  void StartState() override {
    ChartBackground2D = 0;
    View3DReady = 0;
    ChartBand = 0;
    NoModalDialogRestore = 0;
    MainWindowVisible = 1;
  }

  void Open(int level, std::set<int> covered = {}) {
    window = std::make_unique<CoverageWindow>(Client(), "", level, 10.0, 59.0);
    window->covered = std::move(covered);
    window->Create();
  }

  // The inset as the inset command makes it.
  TXMapWindow* OpenInset() {
    window->Inset = new TXMapWindow(window.get(), "");
    window->Inset->Create();
    return window->Inset;
  }

  static ui::COLORREF Rgb(ui::COLORREF c) { return testsupport::Rgb(c); }
};

}  // namespace insettest
