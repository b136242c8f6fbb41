// The 3D point file and the view record: own soundings, chart depth objects and depth marks
// in "Clip3D.vtk"; the record and status words in the mailbox.
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "navio/NavRecords.h"
#include "platform/chart/BandScales.h"
#include "platform/chart/ChartDb.h"
#include "platform/chart/Dictionary.h"
#include "platform/chart/Geodesy.h"
#include "platform/chart/Map.h"
#include "shell/KavlonApp.h"
#include "tests/chartdata/S57Fixture.h"
#include "tests/seabed/SeabedFixture.h"
#include "userdata/Export3D.h"

namespace {

// South-west corner of the cell in degrees. The cell and the default view both reach 0.1 degree
// east and north of it, and test positions are offsets from it.
constexpr double kLon = 10.0, kLat = 59.0;

// Takes degrees, longitude first. Going through deg2nrm keeps a test position in the same units as
// the view and the map centre.
chart::GeoPoint At(double lon, double lat) { return {chart::deg2nrm(lon), chart::deg2nrm(lat)}; }

// A chart window 1600 x 1200 pixels over the fixture cell.
class TestWindow : public Clip3DWindow {
 public:
  // The centre is the middle of the cell, and 0.1 degree of longitude spans the 1600 pixels. That
  // one factor serves both axes in ToWindow.
  TestWindow() {
    centre_ = At(kLon + 0.05, kLat + 0.05);
    unitsPerPixel_ = (chart::deg2nrm(kLon + 0.1) - chart::deg2nrm(kLon)) / 1600.0;
    map_ = chart::newMap(chart::PRJ_MERCATOR, 20000, centre_, 140, 105, 4571, 4876, nullptr);
  }
  ~TestWindow() override { delete map_; }
  // Pixels are counted from the chart centre, not from a corner, and y grows northwards. The casts
  // drop the fraction, so the cell's east edge, 0.05 degree from the centre, lands at about x =
  // 800.
  chart::Point ToWindow(const chart::GeoPoint& p) const override {
    return {static_cast<int32_t>((p.x - centre_.x) / unitsPerPixel_), static_cast<int32_t>((p.y - centre_.y) / unitsPerPixel_)};
  }
  double DisplayScale() const override { return scale; }
  bool HasMainMap() const override { return hasMap; }
  const chart::Map* MainMap() const override { return map_; }
  chart::GeoRect ViewRect() const override { return view; }
  double BandScale() const override { return chart::BandScaleTable[5]; }
  chart::TCm93Db* ChartDatabase() override { return db; }
  // Keeps the calls in order, so a test can tell that the cursor was switched on once and then off
  // again.
  void ShowBusyCursor(bool on) override { busy.push_back(on); }

  // Not owned. It stays null unless a test points it at a database, which then has to outlive the
  // export.
  chart::TCm93Db* db = nullptr;
  chart::GeoRect view{At(kLon, kLat).x, At(kLon, kLat).y, At(kLon + 0.1, kLat + 0.1).x, At(kLon + 0.1, kLat + 0.1).y};
  double scale = 20000;
  bool hasMap = true;
  std::vector<bool> busy;

 private:
  chart::GeoPoint centre_;
  double unitsPerPixel_;
  // Owned by the window: made in the constructor and deleted in the destructor.
  chart::Map* map_;
};

// The mailbox library's entries, over one record and three status words.
int32_t mailboxRecord[31];
// Status words A, B and C, in that order.
int statusWords[3];
// The busy bit of word C as it stood at each PutRec. The final value of C only shows that the bit
// was given back; this shows that it was raised before the record was written.
std::vector<int> statusCBusyDuringPut;
// The count is in bytes. The record has 31 words, so n may be at most 124.
void GetRec(void* r, int n) { std::memcpy(r, mailboxRecord, n); }
void PutRec(void* r, int n) {
  std::memcpy(mailboxRecord, r, n);
  statusCBusyDuringPut.push_back(statusWords[2] & kStatusRecordBusy);
}
int GetA() { return statusWords[0]; }
int GetB() { return statusWords[1]; }
int GetC() { return statusWords[2]; }
void PutA(int v) { statusWords[0] = v; }
void PutB(int v) { statusWords[1] = v; }
void PutC(int v) { statusWords[2] = v; }

// Runs each test in a folder of its own, with the mailbox entries replaced by the functions above.
// What the code under test sends can then be read straight from mailboxRecord and statusWords.
class Export3D : public seabedtest::Seabed {
 protected:
  void SetUp() override {
    Seabed::SetUp();
    previousDir = std::filesystem::current_path();
    // The export is expected to leave Clip3D.vtk in the current directory, and FileLines reads it
    // from this folder. The base SetUp has to come first.
    std::filesystem::current_path(folder);
    // A word nobody writes reads 0x55555555 afterwards, which lets a test tell untouched words
    // from words written as zero.
    std::memset(mailboxRecord, 0x55, sizeof mailboxRecord);
    statusWords[0] = statusWords[2] = 0;
    // The pick request starts raised so that a test can see the export take it down.
    statusWords[1] = kStatusPickPoint;
    statusCBusyDuringPut.clear();
    _tGetRec = GetRec;
    _tPutRec = PutRec;
    _tGetStatA = GetA, _tGetStatB = GetB, _tGetStatC = GetC;
    _tPutStatA = PutA, _tPutStatB = PutB, _tPutStatC = PutC;
    ChartWindowRect = {0, 0, 1600, 1200};
    // These globals outlive a test, so each one starts from known values.
    View3DOn = 0;
    FollowShip = 0;
    ChartBand = 6;
  }
  void TearDown() override {
    _tGetRec = _tPutRec = nullptr;
    _tGetStatA = _tGetStatB = _tGetStatC = nullptr;
    _tPutStatA = _tPutStatB = _tPutStatC = nullptr;
    // Leaves the test folder before the base class tears down.
    std::filesystem::current_path(previousDir);
    chart::SetChartCacheFolder("");
    Seabed::TearDown();
  }

  // The harbour cell: a wreck, a contour, land, coastline and soundings.
  std::unique_ptr<chart::TCm93Db> Chart() {
    // The cache folder and the environment variable are set before the database is built, so that
    // it finds them from the start.
    chart::SetChartCacheFolder(folder + "/cache");
    setenv("FEROLUND_GSHHG", (folder + "/no-coastlines").c_str(), 1);
    std::filesystem::create_directories(folder + "/charts");
    {
      // The inner block ends the cell writer's life before the database opens the folder.
      charttest::S57Cell c(folder + "/charts/NO5FIX01.000", 5, 22000);
      EXPECT_TRUE(c.ok());
      c.area("M_COVR", {{kLon, kLat}, {kLon + 0.1, kLat}, {kLon + 0.1, kLat + 0.1}, {kLon, kLat + 0.1}}, {{"CATCOV", "1"}});
      c.point("WRECKS", {kLon + 0.04, kLat + 0.06}, {{"CATWRK", "2"}, {"VALSOU", "12.3"}});
      c.line("DEPCNT", {{kLon + 0.02, kLat + 0.05}, {kLon + 0.09, kLat + 0.05}}, {{"VALDCO", "10"}});
      c.line("COALNE", {{kLon + 0.01, kLat + 0.01}, {kLon + 0.01, kLat + 0.02}, {kLon + 0.02, kLat + 0.02}});
      c.soundings({{kLon + 0.07, kLat + 0.07, 3.4}, {kLon + 0.08, kLat + 0.07, 7.5}});
    }
    // The database is built on dict, a fixture member, which outlives a pointer held inside the
    // test body.
    return std::make_unique<chart::TCm93Db>(dict, folder.c_str(), 8u << 20, "");
  }

  // A missing file gives an empty vector, not an error, so callers check the size before they
  // index.
  std::vector<std::string> FileLines() const {
    std::ifstream in(folder + "/Clip3D.vtk");
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  }

  // Builds a point line exactly as the file should hold it. The depth is passed as text because
  // its sign and its single decimal are part of what is compared, such as "-12.3".
  std::string Line(const chart::GeoPoint& p, const char* z) const {
    return std::to_string(VtkX(p.x)) + " " + std::to_string(VtkY(p.y)) + " " + z;
  }

  bool Has(const std::vector<std::string>& lines, const std::string& l) const {
    return std::find(lines.begin(), lines.end(), l) != lines.end();
  }

  chart::TCm93Dictionary dict{"CM93Dictionary", ""};
  std::filesystem::path previousDir;
  TestWindow window;
};

TEST_F(Export3D, ChartPointsFillWhereNoOwnSoundingLies) {
  auto db = Chart();
  window.db = db.get();
  ExportClip3D(window, window.view);
  std::vector<std::string> lines = FileLines();
  // Five header lines and at least one point; this also guards the indexing below.
  ASSERT_GE(lines.size(), 6u);
  EXPECT_EQ(lines[0], "# vtk DataFile Version 2.0");
  EXPECT_EQ(lines[1], "Ferolund Output");
  EXPECT_EQ(lines[2], "ASCII");
  EXPECT_EQ(lines[3], "DATASET POLYDATA");
  char header[40];
  // Whatever follows the five header lines is a point. With 12 points the field is four blanks and
  // then 12.
  std::snprintf(header, sizeof header, "POINTS %6d double", static_cast<int>(lines.size() - 5));
  EXPECT_EQ(lines[4], header) << "the real count, right-aligned in six characters";
  EXPECT_EQ(VtkPointCount, static_cast<int>(lines.size() - 5));

  const chart::GeoPoint wreck = At(kLon + 0.04, kLat + 0.06);
  EXPECT_TRUE(Has(lines, Line(wreck, "-12.3"))) << "a point object's sounding, in the display unit";
  EXPECT_TRUE(Has(lines, Line(At(kLon + 0.02, kLat + 0.05), "-10.0"))) << "a contour's value";
  EXPECT_TRUE(Has(lines, Line(At(kLon + 0.07, kLat + 0.07), "-3.4")));
  EXPECT_TRUE(Has(lines, Line(At(kLon + 0.08, kLat + 0.07), "-7.5")));
  EXPECT_TRUE(Has(lines, Line(At(kLon + 0.01, kLat + 0.01), "0.0"))) << "the coastline is closed at depth 0";
  EXPECT_EQ(window.busy, (std::vector<bool>{true, false}));

  // An own sounding at the wreck takes its place; the contour further off stays.
  ImportSounding(wreck, 14.0f);
  ImportSounding(At(kLon + 0.09, kLat + 0.09), 14.0f);
  ExportClip3D(window, window.view);
  lines = FileLines();
  EXPECT_FALSE(Has(lines, Line(wreck, "-12.3")));
  int own = 0;
  // Counts by depth alone, wherever the point was placed. The length test comes first because
  // size() - 6 would wrap round on a shorter line and substr would throw.
  for (const std::string& l : lines) own += l.size() > 6 && l.substr(l.size() - 6) == " -14.0";
  EXPECT_EQ(own, 1);
  EXPECT_TRUE(Has(lines, Line(At(kLon + 0.02, kLat + 0.05), "-10.0")));
  std::snprintf(header, sizeof header, "POINTS %6d double", static_cast<int>(lines.size() - 5));
  EXPECT_EQ(lines[4], header);
}

// Two forms carry a depth: a name of a slash and a number, and the name "@" with the depth in
// Length. Of the six symbols three give a point; a plain name, a slash with no number and a mark
// outside the view give none.
TEST_F(Export3D, DepthMarksGiveTheirDepth) {
  struct Mark {
    const char* name;
    uint16_t length;
    double lon;
    bool centimetres;
  } marks[] = {{"/12.5", 0, 0.01, false}, {"@", 125, 0.02, false}, {"@", 125, 0.03, true},
               {"Fyr", 50, 0.04, false},  {"/", 0, 0.05, false},   {"@", 80, 0.5, false}};   // the last lies outside
  // Counted up before use, so the records get the ids 101 to 106 and none collide.
  int id = 100;
  for (const Mark& m : marks) {
    // Stored positions are whole ten-thousandths of a minute, 600000 to the degree: 59.05 degrees
    // becomes 35430000.
    TObjectRecord s = Object(kSymbol, ++id, static_cast<int32_t>((kLat + 0.05) * 600000), static_cast<int32_t>((kLon + m.lon) * 600000));
    std::snprintf(s.Name, sizeof s.Name, "%s", m.name);
    s.Length = m.length;
    // Lat2 equal to Lat says that Length is in centimetres; otherwise it is in tenths of a metre.
    // So 125 means 12.5 m for one mark and 1.25 m for the other.
    if (m.centimetres) s.Lat2 = s.Lat;
    ASSERT_EQ(isam::ADDREC(kIdFile, &s), isam::kOk);
  }
  ExportClip3D(window, window.view);
  std::vector<std::string> lines = FileLines();
  // Repeats the rounding to stored units and back. Degrees taken directly could differ in the last
  // printed digit, and the lines are compared as text.
  auto mark = [](double lon) { return chart::GeoPoint{chart::deg2nrm(static_cast<int32_t>((kLon + lon) * 600000) / 600000.0),
                                                       chart::deg2nrm(static_cast<int32_t>((kLat + 0.05) * 600000) / 600000.0)}; };
  EXPECT_TRUE(Has(lines, Line(mark(0.01), "-12.5")));
  EXPECT_TRUE(Has(lines, Line(mark(0.02), "-12.5")));
  EXPECT_TRUE(Has(lines, Line(mark(0.03), "-1.2"))) << "1.25 m marked in centimetres";
  EXPECT_EQ(lines.size(), 5u + 3u);

  // In feet the depth field is converted; the slash form is taken as it stands.
  DepthNotMetric = 1;
  // Turns tenths of a metre into feet: 125 x 0.328084 = 41.01, printed as 41.0.
  DepthFactor = 0.328084f;
  ExportClip3D(window, window.view);
  lines = FileLines();
  EXPECT_TRUE(Has(lines, Line(mark(0.02), "-41.0")));
  EXPECT_TRUE(Has(lines, Line(mark(0.01), "-12.5")));
}

// Each condition is tried alone. The export has to give up before it touches the cursor, the file
// or the status words.
TEST_F(Export3D, NothingIsWrittenWithoutAMapOrAScale) {
  window.hasMap = false;
  ExportClip3D(window, window.view);
  window.hasMap = true;
  window.scale = 0;
  ExportClip3D(window, window.view);
  EXPECT_FALSE(std::filesystem::exists(folder + "/Clip3D.vtk"));
  EXPECT_EQ(statusWords[0], 0);
  EXPECT_TRUE(window.busy.empty());
}

TEST_F(Export3D, ExportTellsThe3DSideAndUpdatesTheView) {
  View3DSettings[kView3DMinDepth] = 2;
  View3DSettings[kView3DMaxDepth] = 40;
  View3DSettings[kView3DDepthFactor] = 5;
  View3DSettings[kView3DContourInterval] = 10;
  View3DSettings[kView3DColour] = 2;
  View3DSettings[kView3DReliefColour] = 1;
  ColourScheme = 3;
  ContourLinesOn = 0;
  Relief2D = 1;
  FollowShip = 1;
  ExportClip3D(window, window.view);
  EXPECT_EQ(statusWords[0] & kStatusClipWritten, kStatusClipWritten);
  EXPECT_EQ(statusWords[1] & kStatusPickPoint, 0);
  EXPECT_EQ(statusWords[2], 0) << "the record is given back";
  // Exactly one write, made while the busy bit was up.
  EXPECT_EQ(statusCBusyDuringPut, std::vector<int>{kStatusRecordBusy});
  const int32_t* r = mailboxRecord;
  EXPECT_EQ(r[0], 1600);
  EXPECT_EQ(r[1], 1200);
  EXPECT_EQ(r[2], VtkX(window.view.xmax));
  EXPECT_EQ(r[3], window.view.ymax - window.view.ymin);
  EXPECT_EQ(r[4], -1) << "the 3D view is off: no own ship";
  EXPECT_EQ(r[5], -1);
  EXPECT_EQ(r[6], -1);
  EXPECT_EQ(r[7], -1);
  EXPECT_EQ(r[8], 0x55555555) << "words this program does not write are kept";
  // Depths go over negative and in hundredths: 2 becomes -200 and 40 becomes -4000.
  EXPECT_EQ(r[9], -200);
  EXPECT_EQ(r[10], -4000);
  EXPECT_EQ(r[11], 750);
  EXPECT_EQ(r[12], 0);
  EXPECT_EQ(r[13], 13);
  EXPECT_EQ(r[14], 8);
  EXPECT_EQ(r[15], 1);
  // The 0x55 filling already holds 0x140 of these bits, so 0x80 is the one that has to be added.
  EXPECT_EQ(r[16] & 0x1C0, 0x1C0);
  EXPECT_EQ(r[18], 1);
  EXPECT_EQ(r[24], 0x55555555) << "the scratch words are cleared only on request";
  // The scale is the cosine at the view's southern edge: 0.51504 at 59.0 degrees. The middle,
  // 59.05, would give 0.51429, well outside the tolerance.
  EXPECT_NEAR(VtkLonScale, std::cos(59.0 * 3.141592653589793 / 180.0), 1e-6);
}

TEST_F(Export3D, OwnShipWordsAndTheClearRequest) {
  View3DOn = 1;
  GpsAlive = 1;
  ClipOrigin = At(kLon, kLat);
  // Set by hand, with ClipOrigin, because no export runs in this test to set them.
  VtkLonScale = 0.5f;
  OwnPosition = At(kLon + 0.05, kLat + 0.05);
  {
    // The navigation record is filled under its mutex, and the block releases it before Send3DView
    // is called.
    NavDataLock lock(NavDataMutex);
    NavRecord.cog = 90.0f;
    NavRecord.sog = 10.0f;
  }
  // Six minutes at 10 knots is one nautical mile, the distance used for the expected point ahead.
  CourseVectorMinutes = 6;
  FollowShip = 0;
  // Starts with the follow bit up, so that its removal can be seen.
  mailboxRecord[16] = 0x100;
  Send3DView(&window, false, true);
  const int32_t* r = mailboxRecord;
  EXPECT_EQ(r[4], VtkX(OwnPosition.x));
  EXPECT_EQ(r[5], VtkY(OwnPosition.y));
  const chart::GeoPoint ahead = chart::DPC(OwnPosition, 3.141592653589793 / 2, 1.0);
  EXPECT_EQ(r[6], VtkX(ahead.x)) << "one nautical mile ahead along COG";
  EXPECT_EQ(r[7], VtkY(ahead.y));
  // Byte offsets 96 to 112 are words 24 to 28; word 29, at offset 116, has to survive.
  for (int offset = 96; offset <= 112; offset += 4) EXPECT_EQ(r[offset / 4], 0) << offset;
  EXPECT_EQ(r[116 / 4], 0x55555555);
  EXPECT_EQ(r[0], 0x55555555) << "no view words without the view flag";
  EXPECT_EQ(r[16] & 0x100, 0) << "the chart no longer follows the ship";
  GpsAlive = 0;
  View3DOn = 0;
}

// The record must stay untouched in both cases. The held bit is taken down before the second call,
// so only the absent link can stop that one.
TEST_F(Export3D, RecordIsLeftAloneWhileTheOtherSideHoldsItOrWithoutTheLink) {
  statusWords[2] = kStatusRecordHeld;
  Send3DView(&window, true, true);
  EXPECT_EQ(mailboxRecord[0], 0x55555555);
  EXPECT_TRUE(statusCBusyDuringPut.empty());
  statusWords[2] = 0;
  View3DAvailable = 0;
  Send3DView(&window, true, true);
  EXPECT_EQ(mailboxRecord[0], 0x55555555);
}

}  // namespace
