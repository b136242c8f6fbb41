// What the navigator feels of the chart window at 1920 x 1080 over the NOAA cell: a paint that
// composes the main view anew (the chart queries, the engine's drawing, the overlays and the
// copy to the screen; goal: within a share of one 100 ms timer tick, 25 ms), and the
// copy-only paint that every later expose of a settled view costs.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "chartwin/ChartEngineAccess.h"
#include "chartwin/ChartWindowState.h"
#include "chartwin/MapWindow.h"
#include "platform/chart/BandScales.h"
#include "platform/chart/ChartDb.h"
#include "platform/chart/Dictionary.h"
#include "platform/chart/PresLib.h"
#include "platform/isam/Isam.h"
#include "platform/os/MessageBox.h"
#include "platform/ui/Application.h"
#include "platform/ui/Frame.h"
#include "shell/Globals.h"
#include "shell/Palette.h"

namespace {

namespace fs = std::filesystem;

constexpr double kCellLon = -76.40, kCellLat = 38.95;
constexpr int kCellLevel = 4;

class Bench {
 public:
  Bench() {
    std::string pattern = (fs::temp_directory_path() / "chartwin-bench-XXXXXX").string();
    folder_ = mkdtemp(pattern.data());
    chart::SetChartCacheFolder(folder_ + "/cache");
    const char* names[4] = {"id", "point", "info", "seadpt"};
    for (int i = 0; i < 4; ++i)
      std::snprintf(DbFileNames[i], sizeof DbFileNames[i], "%s/%s", folder_.c_str(), names[i]);
    app_ = std::make_unique<ui::Application>("Ferolund B");
    os::SetMessageBoxHandler([](const std::string&, const std::string&, unsigned) { return os::IDOK; });
    LoadPaletteFile((std::string(FEROLUND_SOURCE_DIR) + "/demo").c_str());
    ScreenPixels = {1920, 1080};
    ScreenMillimetres = {280, 210};

    dictionary_ = std::make_unique<chart::TCm93Dictionary>("CM93Dictionary", "");
    presentation_ = std::make_unique<chart::TPresLib>(dictionary_.get(), "INT1Pres", "");
    dictionary_->SetPresentation(presentation_.get());
    db_ = std::make_unique<chart::TCm93Db>(*dictionary_, (std::string(FEROLUND_SHARED_DATA) + "/enc").c_str(),
                                           256ul << 20, "");
    chartwin::SetChartEngine(db_.get(), presentation_.get());

    client_ = new ui::MDIClient();
    frame_ = new ui::DecoratedMDIFrame("Ferolund B", client_);
    frame_->Attr.Style = ui::WS_POPUP | ui::WS_VISIBLE;
    frame_->Attr.W = 1920;
    frame_->Attr.H = 1080;
    app_->SetMainWindow(frame_);
    frame_->Create();
    FollowShip = 0;
    window_ = std::make_unique<TMapWindow>(*client_, "", kCellLevel, kCellLon, kCellLat);
    window_->Create();
    QApplication::processEvents();
    window_->SetChartScale(chart::DisplayScaleTable[kCellLevel]);
    Compose();  // the cell is ingested (or read from the cache) here, not in the timing
  }
  ~Bench() {
    window_.reset();
    app_.reset();
    isam::CloseAllFiles();
    chartwin::SetChartEngine(nullptr, nullptr);
    db_.reset();
    presentation_.reset();
    dictionary_.reset();
    chart::SetChartCacheFolder("");
    fs::remove_all(folder_);
  }

  void Compose() {
    RedrawRequest = 1;
    window_->Invalidate(true);
    window_->UpdateWindow();
  }
  void CopyOnly() {
    ViewSettled = 1;
    RedrawRequest = -1;
    window_->Invalidate(false);
    window_->UpdateWindow();
  }
  int Width() const { return window_->GetClientRect().Width(); }
  int Height() const { return window_->GetClientRect().Height(); }

 private:
  std::string folder_;
  std::unique_ptr<ui::Application> app_;
  std::unique_ptr<chart::TCm93Dictionary> dictionary_;
  std::unique_ptr<chart::TPresLib> presentation_;
  std::unique_ptr<chart::TCm93Db> db_;
  ui::MDIClient* client_ = nullptr;
  ui::DecoratedMDIFrame* frame_ = nullptr;
  std::unique_ptr<TMapWindow> window_;
};

Bench* TheBench() {
  static Bench* bench = fs::exists(fs::path(FEROLUND_SHARED_DATA) / "enc") ? new Bench() : nullptr;
  return bench;
}

void BM_ComposeMainViewNoaa(benchmark::State& state) {
  Bench* b = TheBench();
  if (!b) {
    state.SkipWithError("shared data folder absent");
    return;
  }
  const uint64_t before = chartwin::ChartQueriesOpened();
  for (auto _ : state) b->Compose();
  state.counters["queries/paint"] =
      static_cast<double>(chartwin::ChartQueriesOpened() - before) / static_cast<double>(state.iterations());
  state.counters["width"] = b->Width();
  state.counters["height"] = b->Height();
}

void BM_CopyOnlyPaint(benchmark::State& state) {
  Bench* b = TheBench();
  if (!b) {
    state.SkipWithError("shared data folder absent");
    return;
  }
  for (auto _ : state) b->CopyOnly();
}

BENCHMARK(BM_ComposeMainViewNoaa)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_CopyOnlyPaint)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
BENCHMARK_MAIN();
