#pragma once
// A chart window on a fresh user database in an offscreen frame, with a palette whose
// entries are told apart by their pixels. The window answers chart coverage from a set of
// levels, so that the band choices can be steered.
#include <gtest/gtest.h>

#include <QImage>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "chartwin/ChartWindowState.h"
#include "chartwin/InsetWindow.h"
#include "chartwin/MapWindow.h"
#include "platform/chart/ColorsMap.h"
#include "platform/isam/Isam.h"
#include "platform/os/MessageBox.h"
#include "platform/os/Quit.h"
#include "platform/ui/Application.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/Frame.h"
#include "shell/Globals.h"
#include "userdata/Database.h"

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

class TestApp : public ui::Application {
 public:
  TestApp() : ui::Application("Ferolund T") {}
};

class ChartWindowFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "inset-XXXXXX").string();
    folder = mkdtemp(pattern.data());
    const char* names[4] = {"id", "point", "info", "seadpt"};
    for (int i = 0; i < 4; ++i) std::snprintf(DbFileNames[i], sizeof DbFileNames[i], "%s/%s", folder.c_str(), names[i]);
    previousCursor_ = ui::SetCursorService(std::make_unique<ui::RecordingCursor>());
    previousClipboard_ = ui::SetClipboardService(std::make_unique<ui::RecordingClipboard>());
    std::vector<ui::COLORREF> entries(256);
    for (int i = 0; i < 256; ++i) entries[i] = ui::RGB(i, 255 - i, (i * 7) & 0xFF);
    palette_ = std::make_unique<ui::Palette>(entries);
    ui::SetDrawPalette(palette_.get());

    kept_ = {MainView.ViewTransformScale, MainView.ViewTransformCentre, InsetView.ViewTransformScale,
             InsetView.ViewTransformCentre};
    ScreenPixels = {1280, 1024};
    ScreenMillimetres = {280, 210};
    MonitorInches = 0;
    View3DAvailable = 0;
    FollowShip = 0;
    ViewSettled = 0;
    RedrawRequest = 0;
    ChartBackground2D = 0;
    View3DReady = 0;
    ChartBand = 0;
    NoModalDialog = 1;
    NoModalDialogRestore = 0;
    MainWindowVisible = 1;

    app_ = std::make_unique<TestApp>();
    previousBoxes_ = os::SetMessageBoxHandler([](const std::string&, const std::string&, unsigned) { return os::IDOK; });
    client_ = new ui::MDIClient();
    frame = new ui::DecoratedMDIFrame("Ferolund T", client_);
    frame->Attr.Style = ui::WS_POPUP | ui::WS_VISIBLE;
    frame->Attr.W = 1000;
    frame->Attr.H = 700;
    app_->SetMainWindow(frame);
    frame->Create();
  }

  void TearDown() override {
    window.reset();
    app_.reset();
    client_ = nullptr;
    MainView.ReleaseMap();
    InsetView.ReleaseMap();
    MainView.ViewTransformScale = kept_.mainScale;
    MainView.ViewTransformCentre = kept_.mainCentre;
    InsetView.ViewTransformScale = kept_.insetScale;
    InsetView.ViewTransformCentre = kept_.insetCentre;
    MainView.setAzimuth(0.0f, 1);
    isam::CloseAllFiles();
    int code = 0;
    os::TakeQuitRequest(&code);
    os::RunPendingGuiTasks();
    ui::SetDrawPalette(nullptr);
    ui::SetClipboardService(std::move(previousClipboard_));
    ui::SetCursorService(std::move(previousCursor_));
    os::SetMessageBoxHandler(previousBoxes_);
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }

  void Open(int level, std::set<int> covered = {}) {
    window = std::make_unique<CoverageWindow>(*client_, "", level, 10.0, 59.0);
    window->covered = std::move(covered);
    window->Create();
  }

  // The inset as the inset command makes it.
  TXMapWindow* OpenInset() {
    window->Inset = new TXMapWindow(window.get(), "");
    window->Inset->Create();
    return window->Inset;
  }

  static ui::COLORREF Rgb(ui::COLORREF c) {
    return (ui::GetRValue(c) << 16) | (ui::GetGValue(c) << 8) | ui::GetBValue(c);
  }
  static ui::COLORREF Entry(int colourMapEntry) {
    return Rgb(ui::ResolveColour(ui::PALETTEINDEX(chart::_anSp57ColorsMap[colourMapEntry])));
  }

  std::string folder;
  std::unique_ptr<CoverageWindow> window;
  ui::DecoratedMDIFrame* frame = nullptr;

 private:
  struct {
    double mainScale;
    chart::GeoPoint mainCentre;
    double insetScale;
    chart::GeoPoint insetCentre;
  } kept_{};
  os::MessageBoxHandler previousBoxes_;
  std::unique_ptr<ui::CursorService> previousCursor_;
  std::unique_ptr<ui::ClipboardService> previousClipboard_;
  std::unique_ptr<ui::Palette> palette_;
  std::unique_ptr<TestApp> app_;
  ui::MDIClient* client_ = nullptr;
};

}  // namespace insettest
