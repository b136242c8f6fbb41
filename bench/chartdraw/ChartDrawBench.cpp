// Composing a 1920 x 1080 chart picture: the NOAA cell at 1:50 000 (the goal is 20 ms,
// one thread) and the world band at 1:40 000 000.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/chartdraw/ChartPicture.h"
#include "bench/chartdraw/ChartScenes.h"
#include "platform/chart/ChartDb.h"
#include "platform/chart/Dictionary.h"
#include "platform/chart/PresLib.h"

namespace {

// The order of the members matters: the presentation and the database are both built from the
// dictionary, so it is declared first and destroyed last.
struct Engine {
  chart::TCm93Dictionary dictionary{"", ""};
  chart::TPresLib presentation{&dictionary, "INT1Pres", ""};
  std::unique_ptr<chart::TCm93Db> db;
  Engine() {
    const std::string root = std::string(FEROLUND_SHARED_DATA) + "/enc";
    db = std::make_unique<chart::TCm93Db>(dictionary, root.c_str(), 256ul << 20, "");
  }
};

// Built at the first call and then shared, so opening the database is paid for once and not by
// each benchmark or repetition.
Engine& TheEngine() {
  static Engine e;
  return e;
}

// The body shared by all the benchmarks here. The folder check comes before TheEngine is first
// touched, and the world scenes skip it by passing false for needsCell.
void Compose(benchmark::State& state, const chartdraw::PictureSpec& spec, bool needsCell) {
  if (needsCell && !std::filesystem::exists(std::string(FEROLUND_SHARED_DATA) + "/enc")) {
    state.SkipWithError("shared data folder absent");
    return;
  }
  chartdraw::SchemeScope palette(std::string(FEROLUND_SOURCE_DIR) + "/demo/VARUZARU.INI", 0);
  chartdraw::ChartPicture picture(TheEngine().db.get());
  QImage image;
  picture.Compose(spec, &image);  // loads the cell (from the cache after the first run)
  int drawn = 0;
  // The image already has the right size from the untimed call above, so the loop measures drawing
  // and not allocation. The counter reports the objects of the last pass.
  for (auto _ : state) drawn = picture.Compose(spec, &image);
  state.counters["objects"] = drawn;
}

void BM_ComposeNoaa50000(benchmark::State& state) { Compose(state, chartdraw::NoaaAt(50000), true); }
void BM_ComposeNoaa20000(benchmark::State& state) { Compose(state, chartdraw::NoaaAt(20000), true); }
void BM_ComposeWorld40M(benchmark::State& state) {
  // Level 7 is fixed here rather than derived from the scale, so the band queried stays the same
  // if the scale is changed.
  Compose(state, chartdraw::WorldAt(40000000, 10, 20, 7), false);
}
void BM_ComposeNorway3M(benchmark::State& state) { Compose(state, chartdraw::WorldAt(3000000, 13, 65, 0), false); }
// The demo's waters at bands A and B, where the coastlines come from the finer GSHHG sets.
void BM_ComposeChesapeakeBandA(benchmark::State& state) {
  Compose(state, chartdraw::WorldAt(3000000, -76.3, 38.6, 0), false);
}
void BM_ComposeChesapeakeBandB(benchmark::State& state) {
  Compose(state, chartdraw::WorldAt(1500000, -76.3, 38.6, 1), false);
}

// Five repetitions are run, and only their summary, such as mean, median and deviation, is
// printed.
BENCHMARK(BM_ComposeNoaa50000)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_ComposeNoaa20000)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_ComposeWorld40M)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_ComposeChesapeakeBandA)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_ComposeChesapeakeBandB)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_ComposeNorway3M)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  // Must come before the QGuiApplication, which picks its platform plugin as it is constructed.
  // The final 0 lets a value already in the environment win.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
