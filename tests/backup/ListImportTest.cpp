// The $PFRX list of other equipment read into the store.
#include <unistd.h>

#include <algorithm>
#include <ctime>

#include "tests/backup/BackupFixture.h"
#include "userdata/ListImport.h"

namespace backuptest {
namespace {

// Feeds short $PFRX lists to TransferUserData and checks what reaches the store: objects, their
// points and notes, and the counts and refusals shown in message boxes. Import writes the text,
// chooses it as the data file and runs the transfer; the tests then look objects up by type and
// exact position, so every expected coordinate must be right to the unit. List positions are
// degrees and minutes run together, and a minute is 10000 store units: 5930.000 becomes 59 *
// 600000 + 300000, with south and west negative. The last test calls the line parsers directly,
// without a database.
constexpr int32_t kDeg = 600000;   // store units

class ListImport : public BackupTest {
 protected:
  // Imports the text as the chosen list file with the given kinds.
  void Import(const std::string& text, bool tracks = true, bool routes = true, bool symbols = true, bool lines = true) {
    WriteFile(Path("IMPORT.LST"), text);
    SetDataFile(folder + "\\IMPORT.LST");
    // NoticeBox returns the first box with its caption, so in a test that imports twice a box left
    // from the first run would hide the one from the second.
    boxes.clear();
    // The switches are told apart by position alone: the sixth to ninth are tracks, routes,
    // symbols and lines, and the tenth, for soundings, stays off here.
    TransferUserData(false, false, false, false, false, tracks, routes, symbols, lines, false);
  }
  // Takes the calendar month from 1 and the full year, and converts with timegm, so the expected
  // times do not depend on the time zone of the machine running the test.
  static time_t Utc(int y, int mo, int d, int h, int mi, int s) {
    struct tm t {};
    t.tm_year = y - 1900;
    t.tm_mon = mo - 1;
    t.tm_mday = d;
    t.tm_hour = h;
    t.tm_min = mi;
    t.tm_sec = s;
    return timegm(&t);
  }
  // Gives the list file's modification time in whole seconds, the time expected for a record whose
  // text holds no usable date. The file clock has its own epoch, hence the step through to_sys
  // before counting seconds.
  time_t FileTime() { return static_cast<time_t>(std::chrono::duration_cast<std::chrono::seconds>(
      std::chrono::file_clock::to_sys(fs::last_write_time(Path("IMPORT.LST"))).time_since_epoch()).count()); }
};

// Each row is one record and the object expected from it. Codes and colours are translated, not
// copied: code 15 is stored as 11 and colour 10 as 1. A text that opens with day, month, year and
// time sets the object's time but stays in the name, and year 99 means 1999 while 10 means 2010.
// After an @ comes a depth kept in tenths, so @12.5 gives Length 125 and the name "@". Names are
// cut to 29 characters.
TEST_F(ListImport, SymbolRecordsMapCodesColoursNamesAndTimes) {
  struct Case {
    const char* line;
    int32_t lat;
    uint16_t code, colour, length;
    const char* name;
    time_t time;   // 0: the file's time
  } cases[] = {
      {"$PFRXS,15,10,5930.000,N,01045.000,E,240399 1530 Brygge", 59 * kDeg + 300000, 11, 1, 0, "240399 1530 Brygge",
       Utc(1999, 3, 24, 15, 30, 1)},
      {"$PFRXS,16,8,5931.000,N,01045.000,E,240310 1530", 59 * kDeg + 310000, 10, 2, 0, "240310 1530", Utc(2010, 3, 24, 15, 30, 1)},
      {"$PFRXS,3,11,5932.000,N,01045.000,E,@12.5", 59 * kDeg + 320000, 3, 3, 125, "@", 0},
      {"$PFRXS,17,0,5933.000,N,01045.000,E, ", 59 * kDeg + 330000, 15, 6, 0, "", 0},
      {"$PFRXS,18,5,5934.000,N,01045.000,E,000000 0000 dato mangler", 59 * kDeg + 340000, 16, 6, 0, "000000 0000 dato mangler", 0},
      {"$PFRXS,19,7,5935.000,N,01045.000,E,x", 59 * kDeg + 350000, 2, 0, 0, "x", 0},
      {"$PFRXS,23,3,5936.000,N,01045.000,E,a name that is far longer than the field", 59 * kDeg + 360000, 23, 3, 0,
       "a name that is far longer tha", 0},
  };
  // All rows go into one file with CR LF line ends, so the names compared below also show that no
  // carriage return is left in them.
  std::string text;
  for (const Case& c : cases) text += std::string(c.line) + "\r\n";
  Import(text);
  // Codes from 20 up count as lines, symbol code 23 too.
  EXPECT_EQ(TransferredBox(), "tracks:0 routes:0 symbols:6 lines:1 error:0");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const TObjectRecord* o = Find(kSymbol, c.lat, 10 * kDeg + 450000);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->Count, c.code);
    EXPECT_EQ(o->Colour, c.colour);
    EXPECT_EQ(o->Length, c.length);
    EXPECT_STREQ(o->Name, c.name);
    EXPECT_EQ(o->Time, c.time ? c.time : FileTime());
  }
}

// A point at latitude 90 is not stored but closes the route, and the points after it form a new
// one with the same name and its own numbering from 1. Six of the P lines are route points: two go
// to the first route, one is the split, one at latitude 0 is dropped, and two go to the second.
TEST_F(ListImport, RoutePointAtTheSplitLatitudeStartsASecondRouteOfTheSameName) {
  Import("$PFRXR,12.34,x,Hjem\n"
         "$PFRXP,0,5930.000,N,01045.000,E,25\n"
         "$PFRXP,0,5931.000,N,01046.000,E,30.6\n"
         "$PFRXP,0,9000.000,N,00000.000,E,0\n"
         "$PFRXP,0,0000.000,N,01047.000,E,5\n"     // latitude 0: left out
         "$PFRXP,0,5932.000,S,01047.000,W,5\n"
         "$PFRXP,0,5933.000,N,01048.000,E,5\n"
         "$PFRXS,1,1,6000.000,N,01000.000,E, \n");
  EXPECT_EQ(TransferredBox(), "tracks:0 routes:2 symbols:1 lines:0 error:0");
  ASSERT_NE(Find(kRoute, 59 * kDeg + 300000, 10 * kDeg + 450000), nullptr);
  // Copied by value, so the comparison of ids further down does not rest on what later calls to
  // Find do with the record behind the returned pointer.
  const TObjectRecord firstCopy = *Find(kRoute, 59 * kDeg + 300000, 10 * kDeg + 450000);
  const TObjectRecord* first = &firstCopy;
  EXPECT_STREQ(first->Name, "Hjem");
  EXPECT_EQ(first->Length, 123);
  EXPECT_EQ(first->Count, 0) << "filled in when drawn";
  EXPECT_EQ(first->Colour, 2);
  std::vector<TPointRecord> p = Points(first->Id);
  ASSERT_EQ(p.size(), 2u);
  EXPECT_EQ(p[0].Number, 1);
  EXPECT_EQ(p[0].Value1, 25);
  // Point values are rounded to whole numbers, so 30.6 is stored as 31, whereas the header's 12.34
  // is kept as 123 tenths.
  EXPECT_EQ(p[1].Value2, 31);
  const TObjectRecord* second = Find(kRoute, -(59 * kDeg + 320000), -(10 * kDeg + 470000));
  ASSERT_NE(second, nullptr);
  EXPECT_STREQ(second->Name, "Hjem");
  EXPECT_NE(second->Id, first->Id);
  p = Points(second->Id);
  ASSERT_EQ(p.size(), 2u);
  EXPECT_EQ(p[0].Number, 1);
  EXPECT_EQ(p[1].Lat, 59 * kDeg + 330000);
}

// The colour in the header's place is taken from the points: the first one kept has 11, stored as
// 3, and the 10 of the next does not change it. Point depths are rounded to tenths, 1.26 to 13 and
// 2.04 to 20, but the header's 5.55 is cut to 55.
TEST_F(ListImport, TrackTakesColourFromItsFirstPointAndDepthsFromValueB) {
  Import("$PFRXT,5.55,x,010203 0405 Tur\n"
         "$PFRXP,11,8600.000,N,01045.000,E,1.0\n"   // 85 degrees and above: left out
         "$PFRXP,11,5930.000,N,01045.000,E,1.26\n"
         "$PFRXP,10,5930.500,N,01045.500,E,2.04\n");
  const TObjectRecord* t = Find(kTrack, 59 * kDeg + 300000, 10 * kDeg + 450000);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->Colour, 3);
  EXPECT_EQ(t->Length, 55);
  EXPECT_EQ(t->Time, Utc(2003, 2, 1, 4, 5, 1));
  std::vector<TPointRecord> p = Points(t->Id);
  ASSERT_EQ(p.size(), 2u);
  EXPECT_EQ(p[0].Value4, 13);
  EXPECT_EQ(p[0].Value5, 13);
  EXPECT_EQ(p[1].Value4, 20);
  // Point lines carry no time of their own, so the points are expected to have the time read from
  // the track's header.
  EXPECT_EQ(p[1].Time, t->Time);
  EXPECT_EQ(p[1].Lon, 10 * kDeg + 455000);
}

// Code 21 makes a rectangle whose second point becomes Lat2 and Lon2, code 22 a circle and code 20
// a line that takes as many points as follow it. The circle has only one point before the next S
// record, so it is dropped, while the record that interrupted it is still stored as a symbol.
// Rectangle and line share the lines count, hence 2.
TEST_F(ListImport, ZonesNeedTheirTwoPointsAndLinesTakeTheirRun) {
  Import("$PFRXS,21,8,5930.000,N,01045.000,E, \n"
         "$PFRXP,0,5930.000,N,01045.000,E\n"
         "$PFRXP,0,5940.000,N,01055.000,E\n"
         "$PFRXS,22,9,5800.000,N,01045.000,E, \n"
         "$PFRXP,0,5800.000,N,01045.000,E\n"
         "$PFRXS,2,1,5700.000,N,01045.000,E, \n"      // ends the circle early: examined as a record
         "$PFRXS,20,13,5600.000,N,00500.000,E,Kai\n"
         "$PFRXP,0,5600.000,N,00500.000,E\n"
         "$PFRXP,0,5601.000,N,00501.000,E\n"
         "$PFRXP,0,5602.000,N,00502.000,E\n"
         "$PFRXI,note of the line\n");
  EXPECT_EQ(TransferredBox(), "tracks:0 routes:0 symbols:1 lines:2 error:0");
  const TObjectRecord* r = Find(kRectangle, 59 * kDeg + 300000, 10 * kDeg + 450000);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->Lat2, 59 * kDeg + 400000);
  EXPECT_EQ(r->Lon2, 10 * kDeg + 550000);
  EXPECT_EQ(r->Colour, 2);
  EXPECT_EQ(Find(kCircleZone, 58 * kDeg, 10 * kDeg + 450000), nullptr);
  EXPECT_NE(Find(kSymbol, 57 * kDeg, 10 * kDeg + 450000), nullptr);
  const TObjectRecord* line = Find(kLine, 56 * kDeg, 5 * kDeg);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->Colour, 4);
  EXPECT_EQ(Points(line->Id).size(), 3u);
  EXPECT_EQ(Note(line->Id), "note of the line\n");
}

// An object whose type and position are already in the store is skipped together with its note.
// After the $PFRXAD record a colliding object is instead moved north one unit at a time until a
// place is free: 59 degrees gives 59 * kDeg + 1, and 58 degrees, where the next unit is taken too,
// gives 58 * kDeg + 2.
TEST_F(ListImport, CollisionsAreSkippedOrMovedNorthAfterTheRetryRecord) {
  Store(Object(kSymbol, 0, 59 * kDeg, 10 * kDeg));
  TObjectRecord taken = Object(kSymbol, 0, 58 * kDeg, 10 * kDeg);
  Store(taken);
  taken.Lat += 1;
  Store(taken);
  Import("$PFRXS,1,1,5900.000,N,01000.000,E,first\n"
         "$PFRXI,skipped with its record\n"
         "$PFRXAD\n"
         "$PFRXS,1,1,5900.000,N,01000.000,E,moved\n"
         "$PFRXI,line one\n"
         "$PFRXI,line two\n"
         "$PFRXS,1,1,5800.000,N,01000.000,E,moved twice\n");
  EXPECT_EQ(TransferredBox(), "tracks:0 routes:0 symbols:2 lines:0 error:0");
  const TObjectRecord* moved = Find(kSymbol, 59 * kDeg + 1, 10 * kDeg);
  ASSERT_NE(moved, nullptr);
  EXPECT_STREQ(moved->Name, "moved");
  EXPECT_EQ(Note(moved->Id), "line one\nline two\n");
  ASSERT_NE(Find(kSymbol, 58 * kDeg + 2, 10 * kDeg), nullptr);
  EXPECT_STREQ(Find(kSymbol, 58 * kDeg + 2, 10 * kDeg)->Name, "moved twice");
  // Three objects stored beforehand plus the two that were moved; the skipped one adds nothing.
  EXPECT_EQ(Objects().size(), 5u);
}

// Point and note lines belong to the header before them, so they must be passed over when that
// header's kind is switched off. Otherwise the track's note could end up on the symbol, or points
// could be stored without an owner.
TEST_F(ListImport, KindsNotChosenAreSkippedWithTheirPointsAndNotes) {
  Import("$PFRXT,1.0,x, \n"
         "$PFRXP,1,5930.000,N,01045.000,E,1\n"
         "$PFRXP,1,5931.000,N,01045.000,E,1\n"
         "$PFRXI,track note\n"
         "$PFRXS,20,1,5600.000,N,00500.000,E, \n"
         "$PFRXP,0,5600.000,N,00500.000,E\n"
         "$PFRXS,1,1,5700.000,N,00500.000,E, \n"
         "$PFRXI,symbol note\n",
         false, false, true, false);
  EXPECT_EQ(TransferredBox(), "tracks:0 routes:0 symbols:1 lines:0 error:0");
  std::vector<TObjectRecord> all = Objects();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(Note(all[0].Id), "symbol note\n");
  TPointRecord p;
  // Asks for the first record by the point key; any answer but kOk means the skipped track and
  // line left no points behind.
  EXPECT_NE(isam::FRSREC(kPointKey, &p), isam::kOk) << "no point stored";
}

// The three high bytes must come back as C6, D8 and C5 without disturbing the date in front of
// them. The second line puts a whole further record behind 234 characters; the symbol at its start
// is stored, but the part beyond the line limit must not be read as a new line.
TEST_F(ListImport, NorwegianCapitalsOfTheOldCodePageAndOverlongLines) {
  std::string name = "240399 1530 \x92\x9D\x8F";
  Import("$PFRXS,1,1,5930.000,N,01045.000,E," + name + "\n"
         "$PFRXS,1,1,5931.000,N,01045.000,E," + std::string(200, 'L') + "$PFRXS,1,1,5932.000,N,01045.000,E, \n");
  const TObjectRecord* o = Find(kSymbol, 59 * kDeg + 300000, 10 * kDeg + 450000);
  ASSERT_NE(o, nullptr);
  EXPECT_STREQ(o->Name, "240399 1530 \xC6\xD8\xC5");
  EXPECT_NE(Find(kSymbol, 59 * kDeg + 310000, 10 * kDeg + 450000), nullptr);
  EXPECT_EQ(Find(kSymbol, 59 * kDeg + 320000, 10 * kDeg + 450000), nullptr) << "the cut-off rest is no record";
}

TEST_F(ListImport, SoundingsOfTheListGoToTheGrid) {
  std::vector<std::tuple<int32_t, int32_t, float>> got;
  // A lambda without captures can still reach a static variable, so the callback writes through
  // this pointer into the test's own vector.
  static std::vector<std::tuple<int32_t, int32_t, float>>* sink;
  sink = &got;
  SeabedTransfer.addSounding = [](int32_t x, int32_t y, float m) {
    sink->emplace_back(x, y, m);
    return true;
  };
  WriteFile(Path("IMPORT.LST"),
            "$PFRXD,12.5,6000.000,N,01030.000,E\n"
            "$PFRXS,1,1,5930.000,N,01045.000,E, \n"
            "$PFRXD,7,3000.000,S,00130.000,W\n");
  SetDataFile(folder + "\\IMPORT.LST");
  // Only the last switch is on, so the symbol record between the two soundings must be passed over
  // and the box names depths alone.
  TransferUserData(false, false, false, false, false, false, false, false, false, true);
  EXPECT_EQ(TransferredBox(), "depths:2");
  ASSERT_EQ(got.size(), 2u);
  // The callback gets longitude first and latitude second, the reverse of the list's order:
  // 01030.000 E is 10.5 degrees and arrives as x.
  EXPECT_EQ(std::get<0>(got[0]), chart::deg2nrm(10.5));
  EXPECT_EQ(std::get<1>(got[0]), chart::deg2nrm(60.0));
  EXPECT_FLOAT_EQ(std::get<2>(got[0]), 12.5f);
  EXPECT_EQ(std::get<0>(got[1]), chart::deg2nrm(-1.5));
  EXPECT_EQ(std::get<1>(got[1]), chart::deg2nrm(-30.0));
  EXPECT_TRUE(Objects().empty());
}

// The box that names what the counts cannot say, empty when there was none.
std::string NoticeBox(const std::vector<std::pair<std::string, std::string>>& boxes) {
  for (const auto& [caption, text] : boxes)
    if (caption == "Check file !") return text;
  return "";
}

// Tens of thousands of point writes, each its own durable transaction: on a disk that syncs
// every one they take minutes, so this database lives in memory-backed storage when there is.
class LongListImport : public ListImport {
 protected:
  // Points TMPDIR at the memory-backed folder only while the base set-up runs, then puts the old
  // value back or removes the variable if there was none. The old value is copied first because
  // setenv may invalidate the pointer that getenv returned. Without a writable /dev/shm the usual
  // place is used.
  void SetUp() override {
    const char* old = std::getenv("TMPDIR");
    const std::string keep = old ? old : "";
    std::error_code ec;
    if (fs::is_directory("/dev/shm", ec) && ::access("/dev/shm", W_OK) == 0) ::setenv("TMPDIR", "/dev/shm", 1);
    ListImport::SetUp();
    if (old) ::setenv("TMPDIR", keep.c_str(), 1);
    else ::unsetenv("TMPDIR");
  }
};

TEST_F(LongListImport, ObjectsOfMorePointsThanANumberCountsAreStoredInPartsThatJoin) {
  // 70 000 points: with 16-bit numbers the last 4 465 would overwrite the first.
  constexpr int kPoints = 70000;
  struct Case {
    const char* header;
    uint16_t type;
  } cases[] = {{"$PFRXT,1.0,x,Lang tur\n", kTrack}, {"$PFRXR,1.0,x,Lang rute\n", kRoute}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.header);
    // The second case walks the same positions, and its checks expect exactly three objects, so
    // whatever the first case stored has to go first.
    for (const TObjectRecord& o : Objects()) db->DeleteObject(o.Type, o.Id);
    std::string text = c.header;
    char line[80];
    for (int i = 0; i < kPoints; ++i) {
      // A path over 10 degrees of longitude, a new store position every point.
      std::snprintf(line, sizeof line, "$PFRXP,10,6000.000,N,%03d%06.3f,E,%d\n", i / 6000, (i % 6000) / 100.0, i % 100);
      text += line;
    }
    Import(text);
    std::vector<TObjectRecord> parts = Objects();
    ASSERT_EQ(parts.size(), 3u);
    // The parts are put in the order of the walk by their first longitude, so the checks do not
    // depend on the order in which Objects returns them.
    std::sort(parts.begin(), parts.end(), [](const auto& a, const auto& b) { return a.Lon < b.Lon; });
    // Longitude 0 is left out: 69 999 points, in the walk's order, in three parts that join.
    const size_t sizes[3] = {32767, 32767, 69999 - 2 * 32767 + 2};
    int32_t lastLon = 0;
    for (int k = 0; k < 3; ++k) {
      SCOPED_TRACE(k);
      std::vector<TPointRecord> p = Points(parts[k].Id);
      ASSERT_EQ(p.size(), sizes[k]);
      EXPECT_STREQ(parts[k].Name, parts[0].Name);
      EXPECT_EQ(parts[k].Lon, p.front().Lon);
      if (k > 0) {
        EXPECT_EQ(p.front().Lon, lastLon) << "each part begins where the one before ended";
      }
      for (size_t i = 0; i < p.size(); ++i) ASSERT_EQ(p[i].Number, i + 1);
      // Strictly rising longitudes, together with the shared joints, show that no point was lost,
      // repeated or overwritten within a part.
      for (size_t i = 1; i < p.size(); ++i) ASSERT_GT(p[i].Lon, p[i - 1].Lon);
      lastLon = p.back().Lon;
    }
    // The last point has i = 69999: 69999 / 6000 is 11 degrees and the remaining 3999 hundredths
    // are 39.99 minutes, or 399900 units.
    EXPECT_EQ(lastLon, 11 * kDeg + 399900);
    EXPECT_NE(NoticeBox(boxes).find("69999 punkter, lagret i 3 deler"), std::string::npos) << NoticeBox(boxes);
  }
}

TEST_F(ListImport, ImpossiblePositionsAreRefusedPerObjectAndTheRestIsStored) {
  Import("$PFRXS,1,1,5930.000,N,01045.000,E,god\n"                  // 1: stored
         "$PFRXS,1,1,5999999.000,N,01045.000,E,nord\n"              // 2: latitude 59 + 1666 degrees
         "$PFRXS,1,1,59nan,N,01045.000,E,nan\n"                     // 3
         "$PFRXR,1.0,x,Rute\n"                                      // 4
         "$PFRXP,0,5930.000,N,01045.000,E,1\n"
         "$PFRXP,0,5931.000,S,26659999.000,W,1\n"                   // 6: longitude 266 + 1666 degrees
         "$PFRXP,0,5932.000,N,01045.000,E,1\n"
         "$PFRXT,1.0,x,Spor\n"                                      // 8
         "$PFRXP,0,5940.000,N,01045.000,E,inf\n"                    // 9: no depth
         "$PFRXS,21,8,5950.000,N,01045.000,E,sone\n"                // 10
         "$PFRXP,0,5950.000,N,01045.000,E\n"
         "$PFRXP,0,5951.000,N,000inf,E\n"                           // 12
         "$PFRXS,20,8,5800.000,N,01045.000,E,kai\n"                 // 13
         "$PFRXP,0,5800.000,N,01045.000,E\n"
         "$PFRXP,0,5801.000,N,18001.000,E\n"                        // 15
         "$PFRXS,1,1,5931.000,N,01045.000,E,@nan\n");               // 16: a depth that is no number
  EXPECT_EQ(TransferredBox(), "tracks:0 routes:0 symbols:2 lines:0 error:6");
  ASSERT_EQ(Objects().size(), 2u);
  EXPECT_NE(Find(kSymbol, 59 * kDeg + 300000, 10 * kDeg + 450000), nullptr);
  ASSERT_NE(Find(kSymbol, 59 * kDeg + 310000, 10 * kDeg + 450000), nullptr);
  EXPECT_EQ(Find(kSymbol, 59 * kDeg + 310000, 10 * kDeg + 450000)->Length, 0);
  EXPECT_EQ(NoticeBox(boxes),
            "Symbol \"nord\" ikke lagret: umulig posisjon (linje 2)\n"
            "Symbol \"nan\" ikke lagret: umulig posisjon (linje 3)\n"
            "Rute \"Rute\" ikke lagret: umulig posisjon (linje 6)\n"
            "Spor \"Spor\" ikke lagret: umulig posisjon (linje 9)\n"
            "Rektangel \"sone\" ikke lagret: umulig posisjon (linje 12)\n"
            "Linje \"kai\" ikke lagret: umulig posisjon (linje 15)\n");
  TPointRecord p;
  EXPECT_NE(isam::FRSREC(kPointKey, &p), isam::kOk) << "no point of a refused object is stored";
}

// BlankCommas changes the buffer in place, so the lines are arrays, not literals. It blanks the
// given number of commas and returns the index just after the last one, here 13, where the free
// text begins with its own commas intact. With too few commas it returns the length of the text, 3
// for "a,b".
TEST(ListFields, BlankCommasAndPointLines) {
  char line[] = "$PFRXS,1,2,3,rest,of,text";
  EXPECT_EQ(BlankCommas(4, line), 13);
  EXPECT_STREQ(line, "$PFRXS 1 2 3 rest,of,text");
  char few[] = "a,b";
  EXPECT_EQ(BlankCommas(5, few), 3);

  char point[] = "$PFRXP,10,5930.123,S,01045.6789,W,3.5";
  int a = 0;
  int32_t lat = 0, lon = 0;
  bool ok = false;
  EXPECT_FLOAT_EQ(ParsePointLine(&a, &lat, &lon, point, &ok), 3.5f);
  EXPECT_TRUE(ok);
  EXPECT_EQ(a, 10);
  EXPECT_EQ(lat, -(59 * kDeg + 301230));
  EXPECT_EQ(lon, -(10 * kDeg + 456789));
  char bad[] = "$PFRXP,x";
  ParsePointLine(&a, &lat, &lon, bad, &ok);
  EXPECT_FALSE(ok);
  // The two flags are separate: ok says the line could be read, possible that the position exists
  // on earth. A latitude of 90 degrees and 0.001 minute is readable but not possible, while
  // exactly 90 and 180 are still accepted. The last call has to set possible back to true after
  // the one before cleared it.
  bool possible = true;
  char offEarth[] = "$PFRXP,10,9000.001,N,00000.000,E,1";
  ParsePointLine(&a, &lat, &lon, offEarth, &ok, &possible);
  EXPECT_TRUE(ok);
  EXPECT_FALSE(possible);
  char pole[] = "$PFRXP,10,9000.000,S,18000.000,W,1";
  ParsePointLine(&a, &lat, &lon, pole, &ok, &possible);
  EXPECT_TRUE(possible);
  EXPECT_EQ(lat, -54000000);
  EXPECT_EQ(lon, -108000000);
}

}  // namespace
}  // namespace backuptest
