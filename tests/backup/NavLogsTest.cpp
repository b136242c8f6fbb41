// The daily position log and the route log.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <cstring>
#include <fstream>
#include <string>

#include "navio/NavRecords.h"
#include "navio/ParserLinks.h"
#include "routes/RouteFollowing.h"
#include "navio/RoutePoints.h"
#include "platform/os/Clock.h"
#include "platform/os/Paths.h"
#include "shell/Globals.h"
#include "userdata/NavLogs.h"
#include "userdata/SetupRecord.h"

namespace {

namespace fs = std::filesystem;

// Checks the text that the daily position log and the route log write, and when they write at all.
// The writers take their input from global variables and open their files relative to the working
// directory, so each test runs inside a fresh temporary folder, with the date fixed at 7 March
// 2026 09:05, and reads the result back from there. SetUp and TearDown reset the clock, the folder
// and the link flags; the route globals are set and cleared by the test that uses them.
class NavLogs : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "navlogs-XXXXXX").string();
    // mkdtemp replaces the X characters in the buffer it is given, so it needs the string's own
    // writable data.
    folder = mkdtemp(pattern.data());
    previousDir = fs::current_path();
    fs::current_path(folder);
    NowTm = tm{};
    NowTm.tm_year = 26;
    NowTm.tm_mon = 2;
    NowTm.tm_mday = 7;
    NowTm.tm_hour = 9;
    NowTm.tm_min = 5;
    LinkPresent = 0;
    GpsAlive = 1;
  }
  // The working directory must be left before the folder is removed; otherwise the process would
  // stand in a deleted directory and the next SetUp could not read its current path.
  void TearDown() override {
    os::SetClock(nullptr);
    fs::current_path(previousDir);
    fs::remove_all(folder);
    LinkPresent = 0;
    GpsAlive = 0;
  }
  // Returns the bytes unchanged, and an empty string when the file cannot be opened, so a log that
  // was not written shows up as a failed comparison.
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::string folder;
  fs::path previousDir;
};

// The rows expect the last multiple strictly before the current hour or minute, but never below 0.
// With four hours, 4:59:59 still gives 0:00 and 5:00:00 gives 4:00; with twenty minutes, 10:20:30
// gives 10:00 and 10:21 gives 10:20. The result lies one second past that time.
TEST_F(NavLogs, AlignLogTimePutsTheIntervalOnAWholeLocalClockTime) {
  struct Case {
    int interval, hour, minute, second;
    int alignedHour, alignedMinute;
  } cases[] = {
      {14400, 4, 59, 59, 0, 0},  {14400, 5, 0, 0, 4, 0},   {14400, 0, 10, 0, 0, 0},  {14400, 8, 30, 0, 4, 0},
      {14400, 9, 0, 5, 8, 0},    {14400, 23, 59, 0, 20, 0}, {1200, 10, 20, 30, 10, 0}, {1200, 10, 21, 0, 10, 20},
      {1200, 10, 41, 0, 10, 40}, {1200, 10, 0, 0, 10, 0},  {3600, 13, 47, 12, 13, 0},
  };
  // With an offset, aligning in UTC would show: four-hour steps would then fall on 1:00, 5:00 and
  // 9:00 local time.
  const int offset = 3600;   // local time one hour ahead of UTC
  const time_t midnightLocal = 1772841600 - offset;   // 7 March 2026 00:00 local
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.interval) + " at " + std::to_string(c.hour) + ":" + std::to_string(c.minute));
    const time_t now = midnightLocal + c.hour * 3600 + c.minute * 60 + c.second;
    os::SetClock(std::make_unique<os::FakeClock>(now, offset));
    LogInterval = c.interval;
    const time_t aligned = AlignLogTime();
    EXPECT_EQ(aligned, LastLogTime);
    EXPECT_EQ(aligned, midnightLocal + c.alignedHour * 3600 + c.alignedMinute * 60 + 1);
  }
}

// The second call adds a line to the same day's file. Values are printed with one decimal, and the
// exact tie 7.25 comes out as 007.2.
TEST_F(NavLogs, DailyLineCarriesPositionSpeedAndHeading) {
  fs::create_directory("log");
  {
    NavDataLock lock(NavDataMutex);
    FixLatDeg = 59;
    FixLatMin = 54.321f;
    FixLonDeg = 5;
    FixLonMin = 7.5f;
    HemisphereNS = 'N';
    HemisphereEW = 'W';
    NavRecord.sog = 12.34f;
  }
  SteeringHeading = 7.25f;
  WriteDailyLog();
  NowTm.tm_min = 25;
  SteeringHeading = 245.0f;
  WriteDailyLog();
  // The literals are split after \xB0 because a hex escape takes in every hex digit that follows,
  // so the 5 of 54 would become part of it.
  EXPECT_EQ(Read("log/260307.txt"),
            "260307 0905  59\xB0" "54.321'N 005\xB0" "07.500'W  12.3 kt  007.2\xB0\n"
            "260307 0925  59\xB0" "54.321'N 005\xB0" "07.500'W  12.3 kt  245.0\xB0\n");
}

// With the link present and no live GPS, the fix is worked out from the signed decimal degrees:
// -33.5 becomes -33 degrees and -30 minutes, printed without signs as 33 and 30.000 S. The
// hemisphere is preset to N to show that it is replaced.
TEST_F(NavLogs, StationLinkPositionIsRecomputedFromTheNavigationRecord) {
  fs::create_directory("LOG");   // found whatever the case
  LinkPresent = 1;
  GpsAlive = 0;
  {
    NavDataLock lock(NavDataMutex);
    NavRecord.latitude = -33.5;
    NavRecord.longitude = 151.25;
    NavRecord.sog = 0;
    HemisphereNS = 'N';
  }
  SteeringHeading = 90;
  WriteDailyLog();
  EXPECT_EQ(Read("LOG/260307.txt"), "260307 0905  33\xB0" "30.000'S 151\xB0" "15.000'E  0.0 kt  090.0\xB0\n");
  EXPECT_EQ(FixLatDeg, -33);
  EXPECT_FLOAT_EQ(FixLatMin, -30.0f);
  EXPECT_EQ(FixLonDeg, 151);
}

TEST_F(NavLogs, DailyLogWithoutItsFolderIsSkipped) {
  WriteDailyLog();
  EXPECT_TRUE(fs::is_empty(folder));
}

TEST_F(NavLogs, RouteLogListsTheWaypointsLegsAndLength) {
  const int32_t deg = 11930465;   // chart units per degree (rounded up, so truncation is exact below)
  RouteLogRow rows[] = {
      {{5 * deg, 60 * deg}, 10.0f, 359.5f, 0},   // own position
      {{5 * deg, 61 * deg}, 3.25f, 45.0f, 25},
      {{6 * deg, 61 * deg}, 12.0f, 5.0f, 150},
      {{6 * deg, -1 * deg}, 0, 0, 0},
  };
  RouteLogInput in;
  in.now = NowTm;
  in.name = "Bergen";
  in.comment = "retur";
  in.ownPosInserted = true;
  in.rows = rows;
  in.rowCount = 4;
  const std::string header = "Active route: 26.03.07 09:05\n\nBergen /--/ retur\n\nWP    Pos.:" + std::string(24, ' ') +
                             "Dist.:  Brg.:   Lane:\n";
  EXPECT_EQ(FormatRouteLog(in), header +
                                    "001:  61\xB0 00.000 N   5\xB0 00.000 E   3.2 Nm  045.0\xB0  0.25 Nm\n"
                                    "002:  61\xB0 00.000 N   6\xB0 00.000 E  12.0 Nm  005.0\xB0  1.50 Nm\n"
                                    "003:   1\xB0 00.000 S   6\xB0 00.000 E"
                                    "\n\nRoute length:" + std::string(18, ' ') + "   15.2 Nm\n");
  in.ownPosInserted = false;
  in.name = in.comment = "";
  in.rowCount = 1;
  EXPECT_EQ(FormatRouteLog(in), "Active route: 26.03.07 09:05\n\nWP    Pos.:" + std::string(24, ' ') +
                                    "Dist.:  Brg.:   Lane:\n001:  60\xB0 00.000 N   5\xB0 00.000 E\n\nRoute length:" +
                                    std::string(18, ' ') + "    0.0 Nm\n");
}

// The first call fails but leaves the folder behind, so the next one succeeds. Each write replaces
// the whole file, unlike the daily log, which grows.
TEST_F(NavLogs, RouteLogMakesItsFolderWhenTheFileDoesNotOpen) {
  EXPECT_FALSE(WriteRouteLogText("first"));
  EXPECT_TRUE(fs::is_directory("LOG"));
  EXPECT_TRUE(WriteRouteLogText("second"));
  EXPECT_TRUE(WriteRouteLogText("third"));
  EXPECT_EQ(Read("LOG/route.txt"), "third");
}

TEST_F(NavLogs, RouteLogIsWrittenOnlyWhileARouteIsFollowed) {
  std::filesystem::create_directory("log");
  RoutePointCount = 2;
  RoutePoints[0] = TWaypoint{};
  RoutePoints[0].latitude = 11930465 * 60;
  RoutePoints[0].legDistance = 1.5f;
  RoutePoints[0].legBearing = 90.0f;
  RoutePoints[1] = TWaypoint{};
  OwnPosInserted = 0;
  std::strcpy(RouteName, "Kai");
  RouteComment[0] = 0;
  struct Case {
    int32_t route, editState;
    bool written;
  } cases[] = {{0, 1, false}, {17, 2, false}, {17, 0, false}, {17, 1, true}};
  // The file is removed before every case, so its existence speaks for that case alone. The case
  // that writes must stay last, because the text is read after the loop.
  for (const Case& c : cases) {
    std::filesystem::remove("log/route.txt");
    ActiveRouteId = c.route;
    RouteEditState = c.editState;
    WriteRouteLog();
    EXPECT_EQ(std::filesystem::exists("log/route.txt"), c.written) << c.route << " " << c.editState;
  }
  const std::string text = Read("log/route.txt");
  EXPECT_NE(text.find("\n\nKai\n\n"), std::string::npos);
  EXPECT_NE(text.find("001:  60\xB0 00.000 N   0\xB0 00.000 E   1.5 Nm  090.0\xB0  0.00 Nm\n002: "), std::string::npos);
  // The fixture does not reset these globals, so they are cleared here to keep later tests from
  // seeing an active route.
  ActiveRouteId = 0;
  RouteEditState = 0;
  RoutePointCount = 0;
  RouteName[0] = 0;
}

}  // namespace
