// The NMEA output composer, byte for byte: checksums, field formats, rounding, hemispheres,
// interval counts and the waypoint list.
#include <clocale>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "navio/NmeaOutput.h"
#include "routes/RouteFollowing.h"
#include "tests/navio/NavTestSupport.h"

namespace {

using navtest::Nmea;

// Sentences of a composition, each with its "*hh\r\n".
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find("\r\n", at);
    if (end == std::string::npos) {
      // A tail without its line end is kept as a piece of its own, so a cut-off sentence shows up
      // in the count or comparison instead of vanishing.
      out.push_back(text.substr(at));
      break;
    }
    out.push_back(text.substr(at, end + 2 - at));
    at = end + 2;
  }
  return out;
}

// The sentence of a composition that starts with the given address, or "".
std::string Find(const std::string& text, const std::string& address) {
  // The search is tied to position 0 and includes the comma, so an address inside a sentence or a
  // longer address does not match. The first match wins.
  for (const auto& l : Lines(text))
    if (l.rfind("$" + address + ",", 0) == 0) return l;
  return "";
}

// Longitude comes first, as x, unlike in the sentences, where latitude leads.
chart::GeoPoint Deg(double lon, double lat) { return {chart::deg2nrm(lon), chart::deg2nrm(lat)}; }

class NmeaOutput : public navtest::NavTest {
 protected:
  void SetUp() override {
    navtest::NavTest::SetUp();
    Reset();
  }
  void TearDown() override {
    Reset();
    navtest::NavTest::TearDown();
  }
  // The composer's settings and counters are globals that outlive a test, so they are cleared both
  // before and after each one. Clearing the intervals matters most: a leftover one would add
  // sentences to the exact texts compared here.
  static void Reset() {
    ResetNmeaOutput();
    NmeaOutRmcTicks = NmeaOutRmbTicks = NmeaOutApbTicks = 0;
    NmeaOutRte = 0;
    MagneticVariation = 0;
    GyroAutopilot = 0;
    SendRouteFlag = 0;
    ActiveWaypoint = 0;
    CrossTrackError = 0;
    WaypointDistance = WaypointBearing = 0;
    ArrivedInCircle = PassedBisector = 0;
    NowTm = tm{};
    std::lock_guard<std::mutex> lock(NmeaOutMutex);
    NmeaOutText[0] = 0;
  }
  // A fix at 12:03:09, 59 24.5 N 010 45.25 E, 12.34 kn over the ground, COG 45.67.
  static void SetFix(uint8_t quality = 1) {
    NavDataLock lock(NavDataMutex);
    FixHour = 12;
    FixMinute = 3;
    FixSecond = 9;
    FixLatDeg = 59;
    FixLatMin = 24.5f;
    FixLonDeg = 10;
    FixLonMin = 45.25f;
    HemisphereNS = 'N';
    HemisphereEW = 'E';
    NavRecord.fixQuality = quality;
    NavRecord.sog = 12.34f;
    NavRecord.cog = 45.67f;
    // Differs from the COG so that the expected text shows which of the two was sent as the
    // course.
    SteeringHeading = 50.0f;
  }
  static void SetDate(int year, int month, int day) {
    // struct tm counts years from 1900 and months from 0: December 2026 is stored as 126 and 11.
    NowTm.tm_year = year - 1900;
    NowTm.tm_mon = month - 1;
    NowTm.tm_mday = day;
  }
  // Rows at the given positions (degrees), with legs as the stored-object drawing computes them.
  static void SetRoute(const std::vector<chart::GeoPoint>& points) {
    // Held to the end, so the rows, their count and the legs change together for other users of
    // the lock.
    NavDataLock lock(NavDataMutex);
    RoutePointCount = static_cast<int32_t>(points.size());
    for (size_t i = 0; i < points.size(); ++i) {
      TWaypoint& w = RoutePoints[i];
      w = TWaypoint{};
      w.longitude = points[i].x;
      w.latitude = points[i].y;
      w.forward = 1;
    }
    // Each leg is stored in the row it starts from, so the last row has none. Writing the bound as
    // i + 1 < size also keeps an empty list from wrapping below zero.
    for (size_t i = 0; i + 1 < points.size(); ++i) {
      double d = 0, b = 0;
      RangeBearing(d, b, points[i], points[i + 1]);
      RoutePoints[i].legDistance = static_cast<float>(d);
      RoutePoints[i].legBearing = static_cast<float>(b);
    }
    ActiveRouteId = 7;
  }
  // The string is built from the buffer before the lock is released, so the result is a copy that
  // later cycles cannot change.
  static std::string OutputText() {
    std::lock_guard<std::mutex> lock(NmeaOutMutex);
    return NmeaOutText;
  }
};

TEST_F(NmeaOutput, RmcByteForByte) {
  SetFix();
  SetDate(2026, 12, 18);
  MagneticVariation = -5;  // 5 degrees east
  NmeaOutRmcTicks = 1;
  EXPECT_EQ(ComposeNmeaOutput(), "");  // the first cycle only counts
  // The date is day, month, year. The speed 12.34 and course 45.67 round to one decimal, and the
  // variation is sent as a magnitude with its side: -5 becomes 5,E.
  EXPECT_EQ(ComposeNmeaOutput(), "$GPRMC,120309,A,5924.500,N,01045.250,E,12.3,45.7,181226,5,E*64\r\n");
}

TEST_F(NmeaOutput, RmcFieldsByInput) {
  // Variation 0 goes out as W, and a year of 2100 keeps its last two digits, 00. As a float, 0.05
  // lies slightly above one twentieth and so rounds up to 0.1, while 0.04 gives 0.0.
  struct Case {
    const char* what;
    float sog;
    uint8_t quality;
    int variation;
    int year;
    const char* expected;  // without the checksum
  } cases[] = {
      {"below 3 kn the steering heading is the course", 2.9f, 1, 0, 2026,
       "GPRMC,120309,A,5924.500,N,01045.250,E,2.9,50.0,181226,0,W"},
      {"from 3 kn the COG", 3.0f, 1, 0, 2026, "GPRMC,120309,A,5924.500,N,01045.250,E,3.0,45.7,181226,0,W"},
      {"no fix quality sends V", 3.0f, 0, 7, 2026, "GPRMC,120309,V,5924.500,N,01045.250,E,3.0,45.7,181226,7,W"},
      {"the year as two digits", 0.04f, 1, -12, 2100, "GPRMC,120309,A,5924.500,N,01045.250,E,0.0,50.0,181200,12,E"},
      {"rounding of the speed", 0.05f, 1, 0, 2001, "GPRMC,120309,A,5924.500,N,01045.250,E,0.1,50.0,181201,0,W"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Puts the counters back to their start, so in each case the first call counts and the second
    // one sends.
    ResetNmeaOutput();
    SetFix(c.quality);
    {
      NavDataLock lock(NavDataMutex);
      NavRecord.sog = c.sog;
    }
    SetDate(c.year, 12, 18);
    MagneticVariation = c.variation;
    NmeaOutRmcTicks = 1;
    ComposeNmeaOutput();
    EXPECT_EQ(ComposeNmeaOutput(), Nmea(c.expected));
  }
}

TEST_F(NmeaOutput, SouthWestAndMinutesThatRoundToSixty) {
  SetFix();
  {
    NavDataLock lock(NavDataMutex);
    FixLatDeg = 5;
    FixLatMin = 59.9999f;  // would print as 0560.000
    HemisphereNS = 'S';
    FixLonDeg = 179;
    FixLonMin = 0.0004f;
    HemisphereEW = 'W';
  }
  SetDate(2026, 1, 2);
  NmeaOutRmcTicks = 1;
  ComposeNmeaOutput();
  // Minutes are rounded before they are split from the degrees: 5 degrees 59.9999 becomes
  // 0600.000, never 0560.000. The small longitude minutes round down to zero and leave 179 degrees
  // as they are.
  EXPECT_EQ(ComposeNmeaOutput(), Nmea("GPRMC,120309,A,0600.000,S,17900.000,W,12.3,45.7,020126,0,W"));
}

TEST_F(NmeaOutput, IntervalsCountOutputCycles) {
  SetFix();
  NmeaOutRmcTicks = 1;
  NmeaOutRmbTicks = 3;
  NmeaOutApbTicks = 0;
  SetRoute({Deg(5, 60), Deg(5, 61)});
  ActiveWaypoint = 1;
  std::string rmc, rmb, apb;
  // The first cycle brings a counter from -1 to 0, and the sentence goes out when the count
  // reaches its interval. With interval 3 that is cycle 4 and then cycle 7.
  for (int cycle = 1; cycle <= 7; ++cycle) {
    std::string text = ComposeNmeaOutput();
    rmc += Find(text, "GPRMC").empty() ? '.' : 'x';
    rmb += Find(text, "GPRMB").empty() ? '.' : 'x';
    apb += Find(text, "GPAPB").empty() ? '.' : 'x';
  }
  EXPECT_EQ(rmc, ".xxxxxx");
  EXPECT_EQ(rmb, "...x..x");
  EXPECT_EQ(apb, ".......");
  EXPECT_EQ(ApbCounter, -1);  // an interval of 0 never counts
}

TEST_F(NmeaOutput, NothingDueLeavesTheTextEmpty) {
  SetFix();
  SetRoute({Deg(5, 60), Deg(5, 61)});
  // Old text is put in first, so the empty result proves that a cycle with nothing due clears the
  // buffer.
  PublishNmeaOutput("$GPRMC,old*00\r\n");
  for (int i = 0; i < 5; ++i) SendNmeaOutput();
  EXPECT_EQ(OutputText(), "");
  EXPECT_EQ(RmcCounter, -1);
}

TEST_F(NmeaOutput, SteeringSentencesOnALeg) {
  SetFix();
  // Northbound from 60N to 60.5N on 5E, then east to 6E: waypoint 2 is 60 30 N 005 00 E.
  SetRoute({Deg(5, 60), Deg(5, 60.5), Deg(6, 60.5)});
  // ActiveWaypoint counts rows from 0 while the sentences number them from 1. The value 1
  // therefore steers from waypoint 1 to waypoint 2.
  ActiveWaypoint = 1;
  CrossTrackError = 0.123;
  WaypointDistance = 1.234f;
  WaypointBearing = 3.96f;
  MagneticVariation = 3;
  NmeaOutRmbTicks = NmeaOutApbTicks = 1;
  // The first call after the reset only counts, so the sentences are taken from the second.
  ComposeNmeaOutput();
  std::string text = ComposeNmeaOutput();
  // A positive cross-track error is sent as R and a negative one as L, with the magnitude to two
  // decimals. The last field is V until the ship arrives.
  EXPECT_EQ(Find(text, "GPRMB"), Nmea("GPRMB,A,0.12,R,1,2,6030.000,N,00500.000,E,1.23,4.0,12.3,V"));
  // The leg bears 360 true; with 3 degrees west variation the autopilot reads 003 magnetic.
  EXPECT_EQ(Find(text, "GPAPB"), Nmea("GPAPB,A,A,0.12,R,N,V,V,003.0,M,2,007.0,M,,"));
  EXPECT_EQ(Lines(text).size(), 2u);  // no RMC without its interval

  // With a gyro autopilot the APB bearings are sent as true, without the variation: the leg stays
  // 360.0 and the waypoint bearing 3.96 prints as 004.0. The RMB bearing is true in both settings.
  GyroAutopilot = 1;
  CrossTrackError = -0.5;
  ArrivedInCircle = 1;
  text = ComposeNmeaOutput();
  EXPECT_EQ(Find(text, "GPRMB"), Nmea("GPRMB,A,0.50,L,1,2,6030.000,N,00500.000,E,1.23,4.0,12.3,A"));
  EXPECT_EQ(Find(text, "GPAPB"), Nmea("GPAPB,A,A,0.50,L,N,A,V,360.0,T,2,004.0,T,,"));

  ArrivedInCircle = 0;
  // Either arrival sign sets the last field of the RMB to A. The APB keeps them apart: the circle
  // in the first flag, the bisector in the second.
  PassedBisector = 1;
  CrossTrackError = 0.0;  // on the track: no sign on the magnitude
  // Without fix quality the first status of both sentences turns to V, though the steering values
  // are still sent.
  SetFix(0);
  text = ComposeNmeaOutput();
  EXPECT_EQ(Find(text, "GPRMB"), Nmea("GPRMB,V,0.00,L,1,2,6030.000,N,00500.000,E,1.23,4.0,12.3,A"));
  EXPECT_EQ(Find(text, "GPAPB"), Nmea("GPAPB,V,A,0.00,L,N,V,A,360.0,T,2,004.0,T,,"));
}

TEST_F(NmeaOutput, SteeringToTheFirstRow) {
  SetFix();
  SetRoute({Deg(-12.5, -33.25), Deg(-12, -33)});
  // No leg leads to the first row. The origin is sent as number 0, and the APB uses the bearing to
  // the waypoint in place of the leg bearing: 359.99 less 2 degrees east gives 358.0 in both
  // fields.
  ActiveWaypoint = 0;
  CrossTrackError = 4.0;  // no leg yet: not sent
  WaypointDistance = 0.006f;
  WaypointBearing = 359.99f;
  MagneticVariation = -2;
  NmeaOutRmbTicks = NmeaOutApbTicks = 1;
  ComposeNmeaOutput();
  std::string text = ComposeNmeaOutput();
  // A waypoint west and south prints as such whatever hemisphere the ship is in.
  EXPECT_EQ(Find(text, "GPRMB"), Nmea("GPRMB,A,0.00,R,0,1,3315.000,S,01230.000,W,0.01,360.0,12.3,V"));
  EXPECT_EQ(Find(text, "GPAPB"), Nmea("GPAPB,A,A,0.00,R,N,V,V,358.0,M,1,358.0,M,,"));
}

TEST_F(NmeaOutput, WaypointListAndRouteSentence) {
  SetFix();
  SetRoute({Deg(5, 60), Deg(5, 60.5), Deg(-12.5, 61)});
  ActiveWaypoint = 1;
  SendRouteFlag = 1;
  // A route request does not wait for an interval, so it is answered in the first cycle even after
  // a reset.
  std::string text = ComposeNmeaOutput();
  EXPECT_EQ(text, Nmea("GPWPL,6000.000,N,00500.000,E,1") + Nmea("GPWPL,6030.000,N,00500.000,E,2") +
                      Nmea("GPWPL,6100.000,N,01230.000,W,3") + "$GPRTE,1,1,w,Rt,1,2,3*19\r\n");
  EXPECT_EQ(SendRouteFlag, 0);
  EXPECT_EQ(ComposeNmeaOutput(), "");  // sent once per request

  // Steering to the first row: the list starts at the own position, number 0.
  ActiveWaypoint = 0;
  SendRouteFlag = 1;
  text = ComposeNmeaOutput();
  // Four positions, numbered 0 to 3, and the route sentence that lists them.
  ASSERT_EQ(Lines(text).size(), 5u);
  EXPECT_EQ(Lines(text)[0], Nmea("GPWPL,5924.500,N,01045.250,E,0"));
  EXPECT_EQ(Lines(text)[4], Nmea("GPRTE,1,1,w,Rt,0,1,2,3"));
}

TEST_F(NmeaOutput, AtMostTenWaypointsFromTheOneBehind) {
  SetFix();
  std::vector<chart::GeoPoint> points;
  for (int i = 0; i < 15; ++i) points.push_back(Deg(5, 60 + 0.1 * i));
  SetRoute(points);
  // Row 3 is waypoint 4, so the list starts at the one behind it, number 3, and stops after ten at
  // number 12. With the route sentence that makes eleven lines.
  ActiveWaypoint = 3;
  SendRouteFlag = 1;
  auto lines = Lines(ComposeNmeaOutput());
  ASSERT_EQ(lines.size(), 11u);
  EXPECT_EQ(lines[0], Nmea("GPWPL,6012.000,N,00500.000,E,3"));
  EXPECT_EQ(lines[9], Nmea("GPWPL,6106.000,N,00500.000,E,12"));
  EXPECT_EQ(lines[10], Nmea("GPRTE,1,1,w,Rt,3,4,5,6,7,8,9,10,11,12"));

  // Starts at number 13 and stops at 15, so fewer than ten waypoints are sent.
  ActiveWaypoint = 13;  // the list ends with the last row
  SendRouteFlag = 1;
  lines = Lines(ComposeNmeaOutput());
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[3], Nmea("GPRTE,1,1,w,Rt,13,14,15"));
}

TEST_F(NmeaOutput, RouteRequestWithoutARouteSendsTheEmptyRoute) {
  SetFix();
  SendRouteFlag = 1;
  // Without rows there are no waypoint sentences, and the route sentence still goes out with empty
  // number fields.
  EXPECT_EQ(ComposeNmeaOutput(), "$GPRTE,1,1,w,Rt,,,,*05\r\n");
}

TEST_F(NmeaOutput, AWholeCompositionReachesTheSharedBuffer) {
  SetFix();
  std::vector<chart::GeoPoint> points;
  // Southern and western positions with three-digit degrees, together with every interval and a
  // route request, make one long composition. It must fit the shared buffer without losing its
  // end.
  for (int i = 0; i < 20; ++i) points.push_back(Deg(-170.5 - i * 0.25, -45.5 - i * 0.25));
  SetRoute(points);
  ActiveWaypoint = 5;
  CrossTrackError = -12.345;
  WaypointDistance = 123.456f;
  WaypointBearing = 225.25f;
  NmeaOutRmcTicks = NmeaOutRmbTicks = NmeaOutApbTicks = 1;
  // Uses up the counting cycle. The request is raised afterwards, so that all sentences fall into
  // the next one.
  SendNmeaOutput();
  SendRouteFlag = 1;
  SendNmeaOutput();
  std::string text = OutputText();
  auto lines = Lines(text);
  ASSERT_EQ(lines.size(), 14u);  // RMC, RMB, APB, ten WPL, RTE
  EXPECT_EQ(lines.back(), Nmea("GPRTE,1,1,w,Rt,5,6,7,8,9,10,11,12,13,14"));
  for (const auto& l : lines) {
    // Every sentence carries its own correct checksum.
    ASSERT_GE(l.size(), 6u);
    // Drops the leading $ and the five characters of checksum and line end, then lets the helper
    // build the sentence again. The length test above keeps the subtraction from wrapping.
    EXPECT_EQ(l, Nmea(l.substr(1, l.size() - 6))) << l;
  }
}

TEST_F(NmeaOutput, DecimalPointsWhateverTheLocale) {
  const char* names[] = {"nb_NO.UTF-8", "nb_NO.utf8", "de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8"};
  const char* chosen = nullptr;
  // Called with a null pointer, setlocale only reports the current name. It is copied because
  // later calls may overwrite the returned string.
  std::string saved = std::setlocale(LC_NUMERIC, nullptr);
  // A failed setlocale changes nothing, so the loop can try each spelling until one is installed.
  for (const char* n : names)
    if (std::setlocale(LC_NUMERIC, n)) {
      chosen = n;
      break;
    }
  if (!chosen) GTEST_SKIP() << "no locale with a decimal comma installed";
  SetFix();
  NmeaOutRmcTicks = 1;
  ComposeNmeaOutput();
  std::string text = ComposeNmeaOutput();
  // The locale belongs to the whole process, so it is put back before the check.
  std::setlocale(LC_NUMERIC, saved.c_str());
  EXPECT_NE(text.find("5924.500,N,01045.250,E,12.3,45.7"), std::string::npos) << text;
}

TEST_F(NmeaOutput, PacingAtMostEveryFourHalfTicks) {
  SetFix();
  NmeaOutRmcTicks = 1;
  std::string pattern;
  for (int halfTick = 1; halfTick <= 10; ++halfTick) {
    ++NmeaOutputCounter;  // the timer's half-rate count
    pattern += PaceNmeaOutput() ? 'x' : '.';
  }
  // A cycle runs when the count reaches 4, which also clears it. Ten half ticks therefore give
  // cycles at 4 and 8 and leave 2 on the counter.
  EXPECT_EQ(pattern, "...x...x..");
  EXPECT_EQ(NmeaOutputCounter, 2);
  EXPECT_EQ(RmcCounter, 0);  // two cycles: the second sent the RMC
}

// A sentence the parser takes in comes out again with the same position and time.
TEST_F(NmeaOutput, ParsedFixComesOutAgain) {
  NavPort = 0;
  // The minutes have one decimal more than the output: 59.9999 comes back as the next full degree,
  // and 0.0001 as zero that still keeps its W.
  navtest::Feed(0, Nmea("GPRMC,235959,A,5959.9999,N,00000.0001,W,0.0,0.0,311226,,"));
  SetDate(2026, 12, 31);
  NmeaOutRmcTicks = 1;
  ComposeNmeaOutput();
  std::string rmc = Find(ComposeNmeaOutput(), "GPRMC");
  // The 42 characters end after the speed. The course is left out because below 3 kn it comes from
  // the steering heading, which this test does not set.
  EXPECT_EQ(rmc.substr(0, 42), "$GPRMC,235959,A,6000.000,N,00000.000,W,0.0") << rmc;
}

}  // namespace
