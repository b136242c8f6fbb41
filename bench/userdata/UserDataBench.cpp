// What the navigator feels of the user database: point writes while a track is recorded,
// walks and batch reads of long tracks, and the settings record at start and exit.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include <sqlite3.h>

#include "platform/isam/Isam.h"
#include "platform/os/MessageBox.h"
#include "shell/Globals.h"
#include "userdata/Database.h"
#include "userdata/SetupRecord.h"
#include "bench/support/BenchSupport.h"

namespace {

// One database in a fresh folder for the whole run.
struct BenchDb : benchsupport::BenchDb {
  BenchDb() : benchsupport::BenchDb("userdb-bench") { Open(); }
};

BenchDb& Db() {
  static BenchDb db;
  return db;
}

void WritePoints(int32_t owner, int count) {
  for (int i = 0; i < count; ++i) {
    PointBuffer = TPointRecord{};
    PointBuffer.OwnerId = owner;
    PointBuffer.Number = static_cast<uint16_t>(i);
    PointBuffer.Lat = 35000000 + i * 10;
    PointBuffer.Lon = 6000000 - i * 7;
    PointBuffer.Time = 1700000000 + i;
    Db().db->WritePointRecord();
  }
}

// 10 000 points of a recorded track, each written as it comes: its own durable transaction.
void BM_WritePointRecord10000(benchmark::State& state) {
  int32_t owner = 1000000;
  for (auto _ : state) WritePoints(++owner, 10000);
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_WritePointRecord10000)->Unit(benchmark::kMillisecond)->Iterations(3);

// What the disk allows: the same 10 000 rows of a point's size into one plain SQLite table,
// each its own transaction, with the data file's journal, synchronous setting and page size.
void BM_BareSqliteWrite10000(benchmark::State& state) {
  const std::string path = Db().folder + "/bare.sqlite";
  for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path + suffix);
  sqlite3* db = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) {
    state.SkipWithError("cannot open the bare database");
    return;
  }
  for (const char* pragma : {"PRAGMA locking_mode=EXCLUSIVE", "PRAGMA page_size=1024", "PRAGMA journal_mode=WAL",
                             "PRAGMA synchronous=FULL", "PRAGMA cache_size=-8192",
                             "CREATE TABLE points(k BLOB PRIMARY KEY, rec BLOB) WITHOUT ROWID"})
    sqlite3_exec(db, pragma, nullptr, nullptr, nullptr);
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO points VALUES(?, ?)", -1, &insert, nullptr);
  int64_t key = 0;
  unsigned char rec[38] = {};
  for (auto _ : state) {
    for (int i = 0; i < 10000; ++i) {
      ++key;
      sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
      sqlite3_bind_blob(insert, 1, &key, sizeof key, SQLITE_STATIC);
      sqlite3_bind_blob(insert, 2, rec, sizeof rec, SQLITE_STATIC);
      sqlite3_step(insert);
      sqlite3_reset(insert);
      sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
  }
  state.SetItemsProcessed(state.iterations() * 10000);
  sqlite3_finalize(insert);
  sqlite3_close(db);
}
BENCHMARK(BM_BareSqliteWrite10000)->Unit(benchmark::kMillisecond)->Iterations(3);

constexpr int32_t kLongTrack = 5000000;
constexpr int32_t kBatchTrack = 6000000;

void EnsureLongTracks() {
  static bool done = false;
  if (done) return;
  done = true;
  // Five owners of 20 000 points each: 100 000 point records in key order.
  for (int32_t o = 0; o < 5; ++o) WritePoints(kLongTrack + o, 20000);
  WritePoints(kBatchTrack, 500);
}

// A walk by key over 100 000 point records, the way the transfer and track-to-route read.
void BM_WalkPointsByKey100000(benchmark::State& state) {
  EnsureLongTracks();
  for (auto _ : state) {
    TPointRecord p;
    TKey1 from = PointKey(kLongTrack, 0);
    int n = 0;
    for (int rc = isam::GTEREC(kPointKey, from.b, &p); rc == isam::kOk && p.OwnerId < kLongTrack + 5;
         rc = isam::NXTREC(kPointKey, &p))
      ++n;
    if (n != 100000) state.SkipWithError("walk did not see 100 000 points");
    benchmark::DoNotOptimize(p);
  }
  state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_WalkPointsByKey100000)->Unit(benchmark::kMillisecond);

// The batch read of one object's 500 points, as the stored-object drawing does it.
void BM_BatchRead500(benchmark::State& state) {
  EnsureLongTracks();
  static uint8_t buffer[21000];
  for (auto _ : state) {
    isam::BatchRequest request;
    request.significantLength = 4;
    TKey1 target = PointKey(kBatchTrack, 0);
    int rc = isam::BATSET(kPointKey, target.b, &request, buffer, sizeof buffer, isam::kBatchFirst);
    if (rc != isam::kOk || request.returned != 500) state.SkipWithError("batch did not return 500 points");
    isam::BATSET(kPointKey, nullptr, nullptr, nullptr, 0, isam::kBatchClose);
    benchmark::DoNotOptimize(buffer);
  }
}
BENCHMARK(BM_BatchRead500)->Unit(benchmark::kMicrosecond);

// The record at exit, with the ring moved on since the last save (an unchanged record costs
// the store nothing to write).
void BM_SaveSetup(benchmark::State& state) {
  Db().db->LoadSetup();
  for (auto _ : state) {
    TrackRingTime[TrackRingIndex] += 1;
    TrackRingIndex = (TrackRingIndex + 1) % kTrackRingSlots;
    Db().db->SaveSetup();
  }
}
BENCHMARK(BM_SaveSetup)->Unit(benchmark::kMicrosecond);

void BM_LoadSetup(benchmark::State& state) {
  Db().db->SaveSetup();
  for (auto _ : state) Db().db->LoadSetup();
}
BENCHMARK(BM_LoadSetup)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
