// What the navigator feels of the chart database: reading a new cell, starting again with
// the cache, and asking what lies under the cursor; and what it costs in memory.
#include <benchmark/benchmark.h>

#include <gdal.h>
#include <ogr_api.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/chart/BandScales.h"
#include "platform/chart/ChartDb.h"
#include "platform/chart/Dictionary.h"
#include "platform/chart/Map.h"
#include "platform/chart/Query.h"

namespace fs = std::filesystem;
using namespace chart;

namespace {

const std::string kCellFolder = std::string(FEROLUND_SHARED_DATA) + "/enc/US4MD81M";
const std::string kCell = kCellFolder + "/US4MD81M.000";

bool HaveCell(benchmark::State& state) {
  if (fs::exists(kCell)) return true;
  state.SkipWithError("shared NOAA cell not present");
  return false;
}

std::string TempFolder(const char* name) {
  const fs::path p = fs::temp_directory_path() / ("chartdata-bench-" + std::to_string(::getpid())) / name;
  fs::create_directories(p);
  return p.string();
}

TCm93Dictionary& Dict() {
  static TCm93Dictionary d("CM93Dictionary", "");
  return d;
}

long ResidentKb() {
  std::ifstream in("/proc/self/statm");
  long pages = 0, resident = 0;
  in >> pages >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// GDAL's own read of the cell with its updates: every feature and its geometry.
void BM_GdalPlainRead(benchmark::State& state) {
  if (!HaveCell(state)) return;
  GDALAllRegister();
  for (auto _ : state) {
    GDALDatasetH ds = GDALOpenEx(kCell.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, nullptr, nullptr);
    long n = 0;
    for (int i = 0; i < GDALDatasetGetLayerCount(ds); ++i) {
      OGRLayerH l = GDALDatasetGetLayer(ds, i);
      OGR_L_ResetReading(l);
      while (OGRFeatureH f = OGR_L_GetNextFeature(l)) {
        n += OGR_F_GetGeometryRef(f) != nullptr;
        OGR_F_Destroy(f);
      }
    }
    benchmark::DoNotOptimize(n);
    GDALClose(ds);
  }
}
BENCHMARK(BM_GdalPlainRead)->Unit(benchmark::kMillisecond);

// A cell never seen before: read, ingested into the compact form and cached.
void BM_ColdIngest(benchmark::State& state) {
  if (!HaveCell(state)) return;
  const std::string cache = TempFolder("cold");
  SetChartCacheFolder(cache);
  setenv("FEROLUND_GSHHG", TempFolder("none").c_str(), 1);
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(cache);
    state.ResumeTiming();
    TCm93Db db(Dict(), kCellFolder.c_str(), 256u << 20, "");
    benchmark::DoNotOptimize(db.cells().size());
  }
  unsetenv("FEROLUND_GSHHG");
  SetChartCacheFolder("");
}
BENCHMARK(BM_ColdIngest)->Unit(benchmark::kMillisecond);

// A restart: the database built again and the cell's objects loaded from the cache.
void BM_WarmLoad(benchmark::State& state) {
  if (!HaveCell(state)) return;
  SetChartCacheFolder(TempFolder("warm"));
  setenv("FEROLUND_GSHHG", TempFolder("none").c_str(), 1);
  { TCm93Db prime(Dict(), kCellFolder.c_str(), 256u << 20, ""); }
  for (auto _ : state) {
    TCm93Db db(Dict(), kCellFolder.c_str(), 1u << 20, "");
    TGdbQuery q(db);
    TGdbQueryBlock all;
    q.open(kWorldRect, 50000, &all);
    benchmark::DoNotOptimize(q.next());
  }
  unsetenv("FEROLUND_GSHHG");
  SetChartCacheFolder("");
}
BENCHMARK(BM_WarmLoad)->Unit(benchmark::kMillisecond);

// The object query of a click: everything within 10 pixels, each object's geometry fetched.
void BM_PointQuery(benchmark::State& state) {
  if (!HaveCell(state)) return;
  SetChartCacheFolder(TempFolder("query"));
  TCm93Db db(Dict(), kCellFolder.c_str(), 256u << 20, "");
  const GeoPoint p{deg2nrm(-76.4632436), deg2nrm(38.9273839)};
  Map::TPMap map = newMap(PRJ_MERCATOR, 50000, p, 140, 105, 4571, 4876, nullptr);
  Rect win{-10, -10, 10, 10};
  GeoRect r;
  map->Map2Geo(&win, &r, 1);
  TGdbQueryBlock block;
  block.order = 2;
  long objects = 0;
  for (auto _ : state) {
    TGdbQuery q(db);
    q.open(r, 50000, &block);
    while (GdbObject* o = q.next()) {
      MapObject mo(1, -1);
      objects += o->geometry(map.get(), r, &mo);
      benchmark::DoNotOptimize(o->attrText());
    }
  }
  state.counters["objects"] = benchmark::Counter(static_cast<double>(objects), benchmark::Counter::kAvgIterations);
  SetChartCacheFolder("");
}
BENCHMARK(BM_PointQuery)->Unit(benchmark::kMicrosecond);

// Memory with the cell and the world coastlines (all three resolutions) loaded.
void BM_ResidentMemory(benchmark::State& state) {
  if (!HaveCell(state)) return;
  SetChartCacheFolder(TempFolder("memory"));
  const long before = ResidentKb();
  TCm93Db db(Dict(), kCellFolder.c_str(), 512u << 20, "");
  for (int level : {4, 0, 1, kWorldLevel}) {
    TGdbQuery q(db);
    TGdbQueryBlock all;
    q.open(kWorldRect, static_cast<unsigned long>(BandScaleTable[level]), &all);
  }
  for (auto _ : state) benchmark::DoNotOptimize(db.residentBytes());
  state.counters["engine_MiB"] = static_cast<double>(db.residentBytes()) / (1 << 20);
  state.counters["process_growth_MiB"] = static_cast<double>(ResidentKb() - before) / 1024;
  SetChartCacheFolder("");
}
BENCHMARK(BM_ResidentMemory)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
