// What the navigator waits for: the start-up load of the harmonics file, and the tides
// dialog's day curve at its 0.06 h step (401 points, with the day's sun times).
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>

#include "platform/tides/TideLibrary.h"
#include "platform/tides/TideWave.h"

namespace {

const char* kHarmonics = "/usr/share/xtide/harmonics-dwf-20191229-free.tcd";

void BM_LoadDebianHarmonics(benchmark::State& state) {
  if (!std::filesystem::exists(kHarmonics)) {
    state.SkipWithError("xtide-data not installed");
    return;
  }
  // Each load is paired with TD_DoneTides, so every iteration starts unloaded and the release is
  // timed too.
  for (auto _ : state) {
    benchmark::DoNotOptimize(TD_LoadDataFiles(kHarmonics));
    TD_DoneTides();
  }
}
BENCHMARK(BM_LoadDebianHarmonics)->Unit(benchmark::kMillisecond);

// Picks the first station of the given kind whose name contains match, or simply the first of that
// kind when match is null. The search ends as soon as found is set, so rec still holds the chosen
// station afterwards.
void DayCurve(benchmark::State& state, int kind, const char* match) {
  if (!std::filesystem::exists(kHarmonics) || TD_LoadDataFiles(kHarmonics) != 0) {
    state.SkipWithError("xtide-data not installed");
    return;
  }
  IndexFileStruct rec{};
  int found = -1;
  for (int i = 0; i < TD_GetNumPorts() && found < 0; ++i) {
    TD_GetTidePoint(i, &rec);
    if (rec.kind == kind && (!match || std::strstr(rec.name, match))) found = i;
  }
  if (found < 0) {
    state.SkipWithError("station not found");
    return;
  }
  TideWave w(rec.latitude, rec.longitude, nullptr, 0);
  int day = 0;
  for (auto _ : state) {
    // The day cycles through 1 to 28 June, the 29th pass returning to day 1, so successive passes
    // never ask for the same day.
    w.Calculate(0.06f, 1 + day++ % 28, 6, 2024);
    // Point 200 of the 401 is the middle of the curve: 200 * 0.06 h = 12 h.
    benchmark::DoNotOptimize(w.GetPoint(200));
  }
  state.counters["points"] = w.GetNumPoints();
  TD_DoneTides();
}

void BM_DayCurveReference(benchmark::State& state) { DayCurve(state, 1, "Boston, Boston Harbor"); }
void BM_DayCurveSubordinate(benchmark::State& state) { DayCurve(state, 2, nullptr); }
BENCHMARK(BM_DayCurveReference)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DayCurveSubordinate)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
