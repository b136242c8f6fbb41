/*
 * Gives the backup tests a fixed world: SetUp pins the time zone, the clock and the globals that
 * the transfer code reads, and TearDown puts the clock, the medium and the seabed hooks back
 * before the base class cleans up. Store writes objects, points and notes into the open database,
 * and Objects, Find, Points and Note read them back through the index calls, so a restore is
 * judged by its records and not only by its boxes. PointAt and Open change the current database,
 * which lets a test export from one and restore into another.
 */
#pragma once
// A user database in a fresh folder that also serves as dictionary folder, program folder and
// (its sub-folder "A") the removable medium; boxes are recorded and answered from a script.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <cstring>
#include <tuple>
#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/isam/Isam.h"
#include "platform/os/Clock.h"
#include "platform/os/Paths.h"
#include "platform/zip/Zip.h"
#include "navio/RoutePoints.h"
#include "shell/Globals.h"
#include "tests/userdata/UserDbFixture.h"
#include "userdata/Backup.h"
#include "userdata/Database.h"
#include "userdata/SeabedGrid.h"
#include "userdata/SetupRecord.h"

namespace backuptest {

namespace fs = std::filesystem;

class BackupTest : public userdbtest::UserDb {
 protected:
  void SetUp() override {
    UserDb::SetUp();
    // With UTC the dates do not depend on the machine: 1766016000 is midnight on 18 December,
    // which a zone west of Greenwich would turn into the 17th.
    setenv("TZ", "UTC0", 1);
    tzset();
    os::SetMessageBoxHandler([this](const std::string& text, const std::string& caption, unsigned) -> int {
      // Kept caption first, the reverse of the handler's arguments; SawBox and the Box comparisons
      // count on this order.
      boxes.emplace_back(caption, text);
      // A box without a queued answer gets IDOK, which is not IDYES, so a test that wants consent
      // must queue it.
      if (answers.empty()) return os::IDOK;
      int a = answers.front();
      answers.pop_front();
      return a;
    });
    std::snprintf(DictionaryFolder, sizeof DictionaryFolder, "%s/", folder.c_str());
    std::snprintf(ProgramFolder, sizeof ProgramFolder, "%s", folder.c_str());
    fs::create_directory(folder + "/A");
    fs::create_directory(folder + "/db1");
    fs::create_directory(folder + "/db2");
    os::SetRemovableMediaFolder(folder + "/A");
    previousClock = os::SetClock(std::make_unique<os::FakeClock>(1766050000));   // 18 Dec 2025
    NowTm = tm{};
    NowTm.tm_year = 25;   // counted from 2000
    NowTm.tm_mon = 11;
    NowTm.tm_mday = 18;
    // These globals outlive a test within the same binary, so what the previous one left is
    // cleared before the database opens.
    ZipPassword[0] = 0;
    DataFilePath[0] = DataFileTitle[0] = 0;
    TransferAreaStore = {};
    ExportArea = {};
    SelectedTrackId = SelectedLineId = 0;
    LastAddedId = 0;
    SeabedTransfer = {};
    TrackFilterByTime = TrackFilterByColour = LineFilterByTime = LineFilterByColour = 0;
    SymbolFilterByTime = SymbolFilterByColour = 0;
    PointAt(folder + "/db1");
    Open();
  }
  void TearDown() override {
    os::SetClock(std::move(previousClock));
    os::SetRemovableMediaFolder("");
    SeabedTransfer = {};
    UserDb::TearDown();
  }

  // A second, empty database: where a restore goes.
  void OpenSecondDatabase() {
    PointAt(folder + "/db2");
    Open();
  }

  // A database with the 3D link in the sub-folder, its seabed grid fresh and the sounder's
  // depths going into it.
  void OpenWithSeabed(const std::string& sub) {
    View3DAvailable = 1;
    PointAt(folder + "/" + sub);
    Open();
    ResetSeabedGrid();
    InstallSeabedDepthEntry();
  }

  // Stores the header under a new id and derives the points from its position: point 2 of an
  // object at Lat 36000000 gets Lat 36002000 and Value1 12. Numbers start at 0, and the header's
  // Count stays as the caller set it, even when it disagrees with the points.
  int32_t Store(TObjectRecord o, int points = 0, const std::string& note = "") {
    o.Id = db->NewObjectId();
    EXPECT_EQ(isam::ADDREC(kIdFile, &o), isam::kOk);
    for (int i = 0; i < points; ++i) {
      PointBuffer = TPointRecord{};
      PointBuffer.OwnerId = o.Id;
      PointBuffer.Number = static_cast<uint16_t>(i);
      PointBuffer.Lat = o.Lat + 1000 * i;
      PointBuffer.Lon = o.Lon + 500 * i;
      PointBuffer.Value1 = static_cast<uint16_t>(10 + i);
      EXPECT_EQ(db->WritePointRecord(), isam::kOk);
    }
    if (!note.empty()) AddNote(o.Id, note);
    return o.Id;
  }

  // The result is a copy, so a caller may delete objects while looping over it.
  std::vector<TObjectRecord> Objects() {
    std::vector<TObjectRecord> all;
    TObjectRecord o;
    for (int rc = isam::FRSREC(kIdKeyTypeId, &o); rc == isam::kOk; rc = isam::NXTREC(kIdKeyTypeId, &o)) all.push_back(o);
    return all;
  }
  // The pointer leads to one static record that the next call overwrites; take what is needed
  // before finding another object.
  const TObjectRecord* Find(uint16_t type, int32_t lat, int32_t lon) {
    static TObjectRecord found;
    TKey2 k = PositionKey(type, lat, lon);
    return isam::EQLREC(kIdKeyTypePos, k.b, &found) == isam::kOk ? &found : nullptr;
  }
  std::vector<TPointRecord> Points(int32_t owner) {
    std::vector<TPointRecord> all;
    TPointRecord p;
    TKey1 from = PointKey(owner, 0x8000);
    for (int rc = isam::GTEREC(kPointKey, from.b, &p); rc == isam::kOk && p.OwnerId == owner; rc = isam::NXTREC(kPointKey, &p))
      all.push_back(p);
    return all;
  }
  std::string Note(int32_t id) {
    // EQLREC makes the note current and fills the 8-byte fixed part; GETVLEN then gives the whole
    // length, so the text is n - 8 bytes.
    TKey1 k = InfoKey(id);
    uint8_t fixed[8];
    if (isam::EQLREC(kInfoKey, k.b, fixed) != isam::kOk) return "";
    static TInfoRecord r;
    int n = isam::GETVLEN(kInfoFile);
    isam::REDVREC(kInfoFile, &r, sizeof r);
    return std::string(r.Text, static_cast<size_t>(n - 8));
  }

  // A missing file reads as an empty string, and binary mode keeps a closing NUL.
  static std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static void WriteFile(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

  void SetDataFile(const std::string& path) { std::snprintf(DataFilePath, sizeof DataFilePath, "%s", path.c_str()); }

  // The restore box's text ("tracks:... error:..." or "depths:..."), empty when there was none.
  std::string TransferredBox() const {
    // The first match wins, so a test that restores again clears boxes before it.
    for (const auto& [caption, text] : boxes)
      if (caption == "Transfered") return text;
    return "";
  }
  bool SawBox(const std::string& caption, const std::string& text) const {
    for (const auto& b : boxes)
      if (b.first == caption && b.second == text) return true;
    return false;
  }

  std::deque<int> answers;
  std::unique_ptr<os::Clock> previousClock;
};

}  // namespace backuptest
