// What a survey costs: the sounder's depth entry on the reader thread (it runs inside the
// navigation lock, so it must stay short), and saving and loading a block when the sounder
// moves on, which the chart timer does between two ticks.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "navio/NavRecords.h"
#include "platform/isam/Isam.h"
#include "platform/os/MessageBox.h"
#include "shell/Globals.h"
#include "userdata/Database.h"
#include "userdata/SeabedGrid.h"
#include "userdata/SetupRecord.h"
#include "bench/support/BenchSupport.h"

namespace {

constexpr int16_t kRow = 100, kColumn = 30;

// With the 3D link, so that the seabed file exists.
struct BenchDb : benchsupport::BenchDb {
  BenchDb() : benchsupport::BenchDb("seabed-bench") {
    View3DAvailable = 1;
    Open();
  }
};

BenchDb& Db() {
  static BenchDb db;
  return db;
}

// A tile with `cells` soundings spread over the block.
void FillTile(int cells) {
  ResetSeabedGrid();
  Db().db->LoadSaveSeabedTile(true, false, kColumn, kRow);
  std::lock_guard<std::mutex> lock(SeabedMutex);
  for (int i = 0; i < cells; ++i) {
    const int x = (i * 7919) % 256, y = (i * 104729 / 256) % 256;
    SeabedTile.Cells[x][y] = {static_cast<uint8_t>(x), static_cast<uint8_t>(y), 250, 3};
  }
}

// One depth sentence during a survey at 8 knots: the ship crosses a cell every few
// soundings, so writes and accumulations both occur.
void BM_HandleDepthSurvey(benchmark::State& state) {
  Db();
  ResetSeabedGrid();
  SurveyRecording = 1;
  NavRecord.sog = 8.0f;
  SteeringHeading = 45.0f;
  VesselOutline.SounderDistance = 12.0f;
  const chart::GeoPoint start = SeabedCellCentre(kRow, kColumn, 10, 10);
  NavRecord.latitude = chart::nrm2deg(start.y);
  NavRecord.longitude = chart::nrm2deg(start.x);
  {
    NavDataLock lock(NavDataMutex);
    HandleDepth(20.0f);
  }
  ServiceSeabedBlock();
  int i = 0, blockRequests = 0;
  for (auto _ : state) {
    NavDataLock lock(NavDataMutex);
    // About 4 m per sounding (8 knots, one sentence a second): a new cell every few.
    NavRecord.latitude += 0.000025;
    NavRecord.longitude += 0.000025;
    if (++i == 1000) {   // stay inside the block
      NavRecord.latitude = chart::nrm2deg(start.y);
      NavRecord.longitude = chart::nrm2deg(start.x);
      i = 0;
    }
    if (HandleDepth(20.0f + (i % 7) * 0.1f) == 4) ++blockRequests;
  }
  state.counters["block_requests"] = blockRequests;
  state.SetItemsProcessed(state.iterations());
  int filled = 0;
  for (auto& column : SeabedTile.Cells)
    for (auto& c : column) filled += c.Depth != 0;
  state.counters["cells_written"] = filled;
  SurveyRecording = 0;
}
BENCHMARK(BM_HandleDepthSurvey);

// Saving a block of n soundings (the record exists: a rewrite).
void BM_SaveTile(benchmark::State& state) {
  FillTile(static_cast<int>(state.range(0)));
  Db().db->LoadSaveSeabedTile(false, true, 0, 0);
  for (auto _ : state) {
    SeabedDirty = 1;
    Db().db->LoadSaveSeabedTile(false, true, 0, 0);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SaveTile)->Arg(100)->Arg(5000)->Arg(65536)->Unit(benchmark::kMillisecond);

// What the timer does when the sounder enters the next block: save the full one, load the other.
void BM_SaveAndLoadOnBlockChange(benchmark::State& state) {
  FillTile(static_cast<int>(state.range(0)));
  Db().db->LoadSaveSeabedTile(false, true, 0, 0);
  Db().db->LoadSaveSeabedTile(true, false, kColumn + 1, kRow);
  FillTile(static_cast<int>(state.range(0)));
  Db().db->LoadSaveSeabedTile(true, false, kColumn, kRow);
  int16_t column = kColumn;
  for (auto _ : state) {
    column = column == kColumn ? kColumn + 1 : kColumn;
    SeabedDirty = 1;
    Db().db->LoadSaveSeabedTile(true, true, column, kRow);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SaveAndLoadOnBlockChange)->Arg(5000)->Arg(65536)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
