// The $PFRX list of other equipment read into the store.
#include <ctime>

#include "tests/backup/BackupFixture.h"
#include "userdata/ListImport.h"

namespace backuptest {
namespace {

constexpr int32_t kDeg = 600000;   // store units

class ListImport : public BackupTest {
 protected:
  // Imports the text as the chosen list file with the given kinds.
  void Import(const std::string& text, bool tracks = true, bool routes = true, bool symbols = true, bool lines = true) {
    WriteFile(Path("IMPORT.LST"), text);
    SetDataFile(folder + "\\IMPORT.LST");
    boxes.clear();
    TransferUserData(false, false, false, false, false, tracks, routes, symbols, lines, false);
  }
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
  time_t FileTime() { return static_cast<time_t>(std::chrono::duration_cast<std::chrono::seconds>(
      std::chrono::file_clock::to_sys(fs::last_write_time(Path("IMPORT.LST"))).time_since_epoch()).count()); }
};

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
  EXPECT_EQ(p[1].Time, t->Time);
  EXPECT_EQ(p[1].Lon, 10 * kDeg + 455000);
}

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
  EXPECT_EQ(Objects().size(), 5u);
}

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
  EXPECT_NE(isam::FRSREC(kPointKey, &p), isam::kOk) << "no point stored";
}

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
  TransferUserData(false, false, false, false, false, false, false, false, false, true);
  EXPECT_EQ(TransferredBox(), "depths:2");
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(std::get<0>(got[0]), chart::deg2nrm(10.5));
  EXPECT_EQ(std::get<1>(got[0]), chart::deg2nrm(60.0));
  EXPECT_FLOAT_EQ(std::get<2>(got[0]), 12.5f);
  EXPECT_EQ(std::get<0>(got[1]), chart::deg2nrm(-1.5));
  EXPECT_EQ(std::get<1>(got[1]), chart::deg2nrm(-30.0));
  EXPECT_TRUE(Objects().empty());
}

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
}

}  // namespace
}  // namespace backuptest
