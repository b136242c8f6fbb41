// What the navigator waits for on the data page: a backup of a season's user database to a
// zip file, with and without a password, and its restore into an empty database.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/isam/Isam.h"
#include "platform/os/MessageBox.h"
#include "shell/Globals.h"
#include "userdata/Backup.h"
#include "userdata/Database.h"
#include "userdata/SetupRecord.h"
#include "bench/support/BenchSupport.h"

namespace {

namespace fs = std::filesystem;

// A season: 60 recorded tracks of 500 fixes, 30 routes of 25 points, 60 lines of 10 points,
// 400 symbols, a note on every tenth object.
constexpr int kTracks = 60, kTrackPoints = 500, kRoutes = 30, kRoutePoints = 25, kLines = 60, kLinePoints = 10;
constexpr int kSymbols = 400;
// This comes to 60 + 30 + 60 + 400 = 550 objects. The restore benchmark compares the records it
// finds with this number, so Fill has to add exactly one object record for each.
constexpr int kObjects = kTracks + kRoutes + kLines + kSymbols;
// 30000 + 750 + 600 = 31350 points; symbols add none, because Fill passes 0 points for them.
constexpr int kPoints = kTracks * kTrackPoints + kRoutes * kRoutePoints + kLines * kLinePoints;

// Building a Bench sets the global folder names to its own folder, opens the database "db" in it
// and writes the whole season there. DictionaryFolder ends in a slash and ProgramFolder does not.
struct Bench : benchsupport::BenchDb {
  Bench() : benchsupport::BenchDb("backup-bench", os::IDYES) {
    std::snprintf(DictionaryFolder, sizeof DictionaryFolder, "%s/", folder.c_str());
    std::snprintf(ProgramFolder, sizeof ProgramFolder, "%s", folder.c_str());
    Open("db");
    Fill();
  }
  // Everything written follows from type and index alone, apart from the id the database hands
  // out, so each run measures the same data. The id is taken first because the points and the note
  // refer to the object by it.
  void Add(uint16_t type, int index, int points) {
    TObjectRecord o{};
    o.Type = type;
    o.Id = db->NewObjectId();
    o.Lat = 35000000 + type * 100000 + index * 1000;
    o.Lon = 6000000 + index * 777;
    o.Time = 1700000000 + index * 3600;
    o.Colour = static_cast<uint16_t>(1 + index % 6);
    // A symbol has no point records, so its Count is not a number of points but a value cycling
    // through 0 to 16.
    o.Count = static_cast<uint16_t>(type == kSymbol ? index % 17 : points);
    std::snprintf(o.Name, sizeof o.Name, "obj %d", index);
    isam::ADDREC(kIdFile, &o);
    for (int i = 0; i < points; ++i) {
      // The one global buffer serves every point, and clearing it keeps values of the previous
      // record out of the fields not set here.
      PointBuffer = TPointRecord{};
      PointBuffer.OwnerId = o.Id;
      PointBuffer.Number = static_cast<uint16_t>(i);
      // The remainder terms keep the track from being a straight, evenly spaced line. Point 20
      // lies 740 + 97 = 837 units from the object's latitude and 1060 - 51 = 1009 from its
      // longitude.
      PointBuffer.Lat = o.Lat + i * 37 + (i * i) % 101;
      PointBuffer.Lon = o.Lon + i * 53 - (i * 7) % 89;
      PointBuffer.Time = o.Time + i * 10;
      PointBuffer.Value1 = static_cast<uint16_t>(50 + i % 40);
      PointBuffer.Value2 = static_cast<uint16_t>((i * 13) % 3600);
      PointBuffer.Value4 = PointBuffer.Value5 = static_cast<uint16_t>(100 + i % 300);
      db->WritePointRecord();
    }
    // The index starts at 0 again for each type, so the notes number 6 + 3 + 6 + 40 = 55.
    if (index % 10 == 0) {
      InfoBuffer = TInfoRecord{};
      InfoBuffer.Id = o.Id;
      int n = std::snprintf(InfoBuffer.Text, 400, "Notat for objekt %d: fiskeplass, dybde og bunnforhold notert.", index);
      // The record is written with a length of 8 + n, where n leaves out the terminating zero, so
      // the unused rest of the text buffer is not stored.
      isam::ADDVREC(kInfoFile, &InfoBuffer, 8 + n);
    }
  }
  void Fill() {
    for (int i = 0; i < kTracks; ++i) Add(kTrack, i, kTrackPoints);
    for (int i = 0; i < kRoutes; ++i) Add(kRoute, i, kRoutePoints);
    for (int i = 0; i < kLines; ++i) Add(kLine, i, kLinePoints);
    for (int i = 0; i < kSymbols; ++i) Add(kSymbol, i, 0);
  }
  // The password and the path go to the transfer through globals, which keep their values after
  // the call. The second argument is true here and false for a restore.
  int Backup(const char* password) {
    std::snprintf(ZipPassword, sizeof ZipPassword, "%s", password);
    std::snprintf(DataFilePath, sizeof DataFilePath, "%s/SESONG.ZIP", folder.c_str());
    return TransferUserData(false, true, false, false, false, true, true, true, true, false);
  }

};

Bench& B() {
  static Bench b;
  return b;
}

void BM_BackupToZip(benchmark::State& state) {
  // The first call builds and fills the database, which must happen before the loop starts the
  // clock.
  B();
  const char* password = state.range(0) ? "Sjomann1" : "";
  for (auto _ : state)
    if (B().Backup(password) != 1) state.SkipWithError("backup failed");
  state.counters["objects"] = kObjects;
  state.counters["points"] = kPoints;
  state.counters["zip_bytes"] = static_cast<double>(fs::file_size(B().folder + "/SESONG.ZIP"));
}
BENCHMARK(BM_BackupToZip)->Arg(0)->Arg(1)->ArgName("password")->Unit(benchmark::kMillisecond);

// Each pass restores into a new, empty database: every object, point and note is written.
void BM_RestoreIntoEmptyDatabase(benchmark::State& state) {
  B();
  B().Open("db");
  // Besides making the zip file, this leaves DataFilePath set to it and ZipPassword empty, and the
  // restore in the loop runs with those values.
  B().Backup("");
  int pass = 0;
  for (auto _ : state) {
    // Making the folder and opening its new database are kept out of the measured time.
    state.PauseTiming();
    std::string name = "restore" + std::to_string(pass++);
    fs::create_directory(B().folder + "/" + name);
    B().Open(name);
    state.ResumeTiming();
    TransferUserData(false, false, false, false, false, true, true, true, true, false);
  }
  TObjectRecord o;
  int n = 0;
  // Walks the last restored database in key order until a call returns something other than kOk,
  // counting the records.
  for (int rc = isam::FRSREC(kIdKeyTypeId, &o); rc == isam::kOk; rc = isam::NXTREC(kIdKeyTypeId, &o)) ++n;
  if (n != kObjects) state.SkipWithError("restore did not bring back every object");
  // Goes back to the filled database, since the restored one is still open here and the Bench
  // object is shared with the other benchmark.
  B().Open("db");
  state.counters["objects"] = kObjects;
  state.counters["points"] = kPoints;
}
BENCHMARK(BM_RestoreIntoEmptyDatabase)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
