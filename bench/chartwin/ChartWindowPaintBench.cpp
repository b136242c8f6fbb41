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
#include "bench/support/BenchSupport.h"

namespace {

namespace fs = std::filesystem;

constexpr double kCellLon = -76.40, kCellLat = 38.95;
constexpr int kCellLevel = 4;

class Bench {
 public:
  Bench() : stage_("chartwin-bench") {
    chart::SetChartCacheFolder(stage_.Folder() + "/cache");
    dictionary_ = std::make_unique<chart::TCm93Dictionary>("CM93Dictionary", "");
    presentation_ = std::make_unique<chart::TPresLib>(dictionary_.get(), "INT1Pres", "");
    dictionary_->SetPresentation(presentation_.get());
    db_ = std::make_unique<chart::TCm93Db>(*dictionary_, (std::string(FEROLUND_SHARED_DATA) + "/enc").c_str(),
                                           256ul << 20, "");
    chartwin::SetChartEngine(db_.get(), presentation_.get());
    // The cell is ingested (or read from the cache) here, not in the timing.
    stage_.Open(kCellLevel, kCellLon, kCellLat);
  }
  ~Bench() {
    stage_.Close();
    chartwin::SetChartEngine(nullptr, nullptr);
    db_.reset();
    presentation_.reset();
    dictionary_.reset();
    chart::SetChartCacheFolder("");
  }

  void Compose() { stage_.Compose(); }
  void CopyOnly() {
    ViewSettled = 1;
    RedrawRequest = -1;
    stage_.Window().Invalidate(false);
    stage_.Window().UpdateWindow();
  }
  int Width() const { return stage_.Window().GetClientRect().Width(); }
  int Height() const { return stage_.Window().GetClientRect().Height(); }

 private:
  benchsupport::BenchChartWindow stage_;
  std::unique_ptr<chart::TCm93Dictionary> dictionary_;
  std::unique_ptr<chart::TPresLib> presentation_;
  std::unique_ptr<chart::TCm93Db> db_;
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
