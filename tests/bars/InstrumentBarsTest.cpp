// The instrument bars: each bar's texts from the navigation record, the route state and the
// options; the swatches and gauges; and, in the running program, which bars the timer's rules
// make, where they stand and how they re-stack.
#include <clocale>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "chartwin/MapWindow.h"
#include "chartwin/MapWindowTimer.h"
#include "shell/ColourHelpers.h"
#include "dialogs/InstrumentBars.h"
#include "navio/NavRecords.h"
#include "navio/ParserLinks.h"
#include "platform/ui/SysColors.h"
#include "routes/PathEditing.h"
#include "routes/RouteFollowing.h"
#include "navio/RoutePoints.h"
#include "shell/Globals.h"
#include "shell/KavlonApp.h"
#include "shell/Palette.h"
#include "tests/dialogs/DialogTestSupport.h"
#include "platform/ui/DC.h"
#include "tests/support/ProgramFixture.h"

#include <QImage>
#include "userdata/SeabedGrid.h"
#include "userdata/SetupRecord.h"

namespace {

// The two UTF-8 bytes of the degree sign. Held as a std::string so that a plain literal can be
// joined to it with +.
const std::string kDeg = "\xC2\xB0";

// Start values of everything the bars read.
void ResetBarState() {
  {
    NavDataLock lock(NavDataMutex);
    NavRecord = TNavRecord{};
    NavRecord.windSpeed = -1;
    // Only the count is cleared, under the lock that LoadRoute also takes to write it. The rows in
    // RoutePoints keep what the last test left, so rows at or beyond the count must be taken as
    // not loaded.
    RoutePointCount = 0;
  }
  InfoBarLayout = TInfoBarLayout{};
  TopBarsReplace = BottomBarsReplace = WaypointBarReplace = EtaBarReplace = 0;
  WindBarOn = DepthBarOn = CursorPositionShown = PositionTipIsCursor = 0;
  // No real minute equals -1, so the next date bar writes its text on its first refresh. With a
  // minute left over from another test, a bar created in that same minute would keep its template
  // text.
  LastDateMinute = -1;
  CursorBearing = 0;
  CursorDistance = 0;
  CursorBearingState = 0;
  SteeringHeading = 0;
  MetresBelowHalfMile = 0;
  BarShowsCog = BarShowsHdt = 0;
  RouteWpBarOn = RouteEtaBarOn = 0;
  PositionBarOn = DateBarOn = BearingBarOn = BearingMeasureOn = 0;
  DepthNotMetric = 0;
  // The factor turns tenths of a metre into the display unit, so 0.1 gives metres.
  DepthFactor = 0.1f;
  DepthOffset.store(0);
  SurveyRecording.store(0);
  SurveyFieldMode.store(0);
  SurveySailingMode.store(0);
  SeabedBlockFlag.store(0);
  BlinkPhase = 0;
  ActiveWaypoint = 0;
  SelectedWaypoint = 0;
  OwnPosInserted = 0;
  WaypointDistance = 0;
  WaypointBearing = 0;
  CrossTrackError = 0;
  ActiveIndexDistance = 0;
  LastIndexDistance = 0;
  RouteEditState.store(0);
  ActiveRouteId.store(0);
  AlarmActive = 0;
  GpsLostAlarm = 0;
  XteAlarm = 0;
  ColourScheme = 0;
}

// The bars read global variables, so the state is reset on both sides of each test: before it, so
// that nothing leaks in, and after it, so that the running-program tests and other suites do not
// meet leftovers.
class Bars : public ::testing::Test {
 protected:
  void SetUp() override { ResetBarState(); }
  void TearDown() override { ResetBarState(); }
};

// The relative bearing is the true bearing less the steering heading, brought into 0 to 360: 45 -
// 65 = -20 becomes 340. Metres appear only below half a mile and with the option set, so 0.3 Nm
// gives 0.3 * 1852 = 555.6, shown as 556 mtr, while exactly 0.5 Nm stays in miles. Miles lose
// decimals as they grow: two below 10, one from 10, none from 100.
TEST_F(Bars, BearingBarShowsTrueAndRelativeBearingAndTheDistanceInItsUnit) {
  struct Case { double bearing; float heading; double distance; uint8_t metres; const char *t, *r, *d; };
  const Case cases[] = {
      {45, 65, 0.3, 1, "045.0 ", "340.0 ", "556 mtr"},  // relative -20 wraps
      {45, 65, 0.3, 0, "045.0 ", "340.0 ", "0.30 Nm"},
      {359.94, 0, 0.5, 1, "359.9 ", "359.9 ", "0.50 Nm"},
      {10, 10, 9.99, 1, "010.0 ", "000.0 ", "9.99 Nm"},
      {10, 5, 10, 1, "010.0 ", "005.0 ", "10.0 Nm"},
      {10, 5, 100, 1, "010.0 ", "005.0 ", "100 Nm"},
  };
  // One bar without a parent serves all the cases, so each refresh also has to replace the texts
  // of the case before it.
  TBearingInfoDlg bar(nullptr);
  ASSERT_TRUE(bar.Create());
  for (const Case& c : cases) {
    CursorBearing = c.bearing;
    SteeringHeading = c.heading;
    CursorDistance = c.distance;
    MetresBelowHalfMile = c.metres;
    bar.Refresh();
    EXPECT_EQ(bar.Text(1501), c.t + kDeg) << c.distance;
    EXPECT_EQ(bar.Text(1502), c.r + kDeg) << c.distance;
    EXPECT_EQ(bar.Text(1503), c.d) << c.distance;
  }
}

// The stored depth is in metres but the factor applies to tenths of a metre: 10 m is 100 tenths,
// and 100 * 0.328084 = 32.8 feet. In metres the offset is added to the result, 12.34 + 0.5 =
// 12.84, shown as 12.8. The sums 100.5 and -0.25 are exact ties in binary and round to the even
// digit, hence 100 and -0.2.
TEST_F(Bars, DepthBarShowsTheDisplayUnitAndAddsTheOffsetOnlyInMetres) {
  struct Case { uint8_t notMetric; float factor; float depth, offset; const char* text; };
  const Case cases[] = {
      {0, 0.1f, 12.34f, 0.5f, "12.8 mtr"},
      {0, 0.1f, 99.0f, 1.5f, "100 mtr"},          // 100 or more: no decimal
      {0, 0.1f, 0.0f, -0.25f, "-0.2 mtr"},        // the offset may take it below zero
      {1, 0.328084f, 10.0f, 0.5f, "32.8 feet"},   // the offset is ignored
      {1, 0.328084f, 40.0f, 0.0f, "131 feet"},
      {1, 0.0546807f, 10.0f, 3.0f, "5.5 fath"},
  };
  TDepthDlg bar(nullptr);
  ASSERT_TRUE(bar.Create());
  for (const Case& c : cases) {
    DepthNotMetric = c.notMetric;
    DepthFactor = c.factor;
    DepthOffset.store(c.offset);
    {
      // The inner block releases the lock before Refresh, so the test does not hold it while the
      // bar works.
      NavDataLock lock(NavDataMutex);
      NavRecord.depth = c.depth;
    }
    bar.Refresh();
    EXPECT_EQ(bar.Text(2401), c.text);
  }
}

// With a decimal comma in force, ordinary printf-style formatting would give 12,5. The bar has to
// give a point all the same.
TEST_F(Bars, NumbersUseAPointWhateverTheProcessLocale) {
  const char* old = std::setlocale(LC_NUMERIC, nullptr);
  // setlocale returns a pointer to storage that a later call may overwrite, so the name is copied
  // before the locale is changed.
  const std::string saved = old ? old : "C";
  // The second locale is tried only when the first is not installed. A failed setlocale leaves the
  // locale as it was, so the skip has nothing to restore.
  if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "nb_NO.UTF-8"))
    GTEST_SKIP() << "no locale with a decimal comma installed";
  TDepthDlg bar(nullptr);
  ASSERT_TRUE(bar.Create());
  {
    NavDataLock lock(NavDataMutex);
    NavRecord.depth = 12.5f;
  }
  bar.Refresh();
  // The locale belongs to the whole process. It is put back as soon as Refresh has formatted the
  // text; the check below only reads the stored result.
  std::setlocale(LC_NUMERIC, saved.c_str());
  EXPECT_EQ(bar.Text(2401), "12.5 mtr");
}

// While recording, a swatch turns red in blink phase 1 and takes the button face colour in phase
// 0. Field mode holds the left swatch at the face colour in both phases, so only the right one
// blinks here.
TEST_F(Bars, DepthSwatchesBlinkByTheSurveyKindAndAClickTogglesRecording) {
  TDepthDlg bar(nullptr);
  ASSERT_TRUE(bar.Create());
  const uint32_t red = ColorIndexToRgb(1), face = ui::GetSysColor(ui::COLOR_BTNFACE);
  SurveyRecording.store(1);
  BlinkPhase = 1;
  SurveyFieldMode.store(1);  // the left swatch keeps its colour
  bar.Refresh();
  EXPECT_EQ(bar.LeftSwatch()->GetColor(), face);
  EXPECT_EQ(bar.RightSwatch()->GetColor(), red);
  BlinkPhase = 0;
  bar.Refresh();
  EXPECT_EQ(bar.LeftSwatch()->GetColor(), face);
  EXPECT_EQ(bar.RightSwatch()->GetColor(), face);

  // The handler is called directly, without a message loop. A click on either swatch flips the
  // same recording flag: the left one switches it off here, the right one on again below.
  bar.LeftSwatch()->EvLButtonDown(0, {1, 1});
  EXPECT_EQ(SurveyRecording.load(), 0);
  EXPECT_EQ(SeabedBlockFlag.load(), 1) << "switching recording off saves the depth block";
  // Cleared by hand, so that the zero checked after the second click shows that switching
  // recording on does not raise the flag again.
  SeabedBlockFlag.store(0);
  bar.RightSwatch()->EvLButtonDown(0, {1, 1});
  EXPECT_EQ(SurveyRecording.load(), 1);
  EXPECT_EQ(SeabedBlockFlag.load(), 0);
}

// The bar compares the minute alone with the last one written. An hour changed within the same
// minute therefore stays unseen until the minute moves, and the next write then brings in both.
// The month in tm_mon counts from zero, so 2 prints as 03.
TEST_F(Bars, DateBarWritesOnlyWhenTheMinuteChanges) {
  NowTm = {};
  NowTm.tm_mday = 5;
  NowTm.tm_mon = 2;
  NowTm.tm_year = 11;
  NowTm.tm_hour = 14;
  NowTm.tm_min = 7;
  TDateDlg bar(nullptr);
  ASSERT_TRUE(bar.Create());  // set-up refreshes once
  EXPECT_EQ(bar.Text(1801), "05.03.11   14:07");
  NowTm.tm_hour = 15;
  // The minute is still 7, so the old text stays although the hour is now 15.
  bar.Refresh();
  EXPECT_EQ(bar.Text(1801), "05.03.11   14:07");
  NowTm.tm_min = 8;
  bar.Refresh();
  EXPECT_EQ(bar.Text(1801), "05.03.11   15:08");
}

// Each bar rounds in its own way. A wind speed of 7.25 is an exact tie and gives 7.2, the
// direction 5.4 becomes 005, and a speed of 9.96 becomes 10.0. Position minutes are cut, not
// rounded: 0.392766 * 60 = 23.56596 shows as 23.565.
TEST_F(Bars, WindCourseAndPositionBarsShowTheNavigationRecord) {
  {
    NavDataLock lock(NavDataMutex);
    NavRecord.windSpeed = 7.25f;
    NavRecord.windDirection = 5.4f;
    NavRecord.cog = 123.44f;
    NavRecord.sog = 9.96f;
    NavRecord.latitude = 59.392766;
    NavRecord.longitude = -10.5;
  }
  SteeringHeading = 130;
  TWindDlg wind(nullptr);
  ASSERT_TRUE(wind.Create());
  EXPECT_EQ(wind.Text(2501), " 7.2 m/s  005 " + kDeg);

  TSOGCOGDlg course(nullptr);
  ASSERT_TRUE(course.Create());
  // Unlike the date bar and the alarm box, this bar is not refreshed by Create, so the speed of
  // 9.96 appears only after the first explicit Refresh.
  EXPECT_EQ(course.Text(1601), "0.0 kt") << "no first refresh: the template text stays";
  BarShowsCog = 1;
  course.Refresh();
  EXPECT_EQ(course.Text(1602), "123.4 " + kDeg);
  EXPECT_EQ(course.Text(1601), "10.0 kt");
  BarShowsCog = 0;
  course.Refresh();
  EXPECT_EQ(course.Text(1602), "130.0 " + kDeg) << "without the COG option: the steering heading";

  // 59.5 degrees north and 10.25 degrees east in chart units.
  CursorPosition = {static_cast<int32_t>(10.25 / 8.381903171539305e-8), static_cast<int32_t>(59.5 / 8.381903171539305e-8)};
  // The casts above drop the fraction of a chart unit, which puts the cursor a hair below 59.5 and
  // 10.25 degrees. As the minutes are cut as well, 30 and 15 minutes come out as 29.999 and
  // 14.999.
  TGPSPosDlg position(nullptr);
  ASSERT_TRUE(position.Create());
  position.Refresh();
  EXPECT_EQ(position.Text(2201), " 59" + kDeg + " 23.565 N");
  EXPECT_EQ(position.Text(2202), " 10" + kDeg + " 30.000 W");
  EXPECT_EQ(position.Text(2204), " 59" + kDeg + " 29.999 N");
  EXPECT_EQ(position.Text(2203), " 10" + kDeg + " 14.999 E");
}

// Each refresh flips the heading between "Alarm" and nothing: Create shows it, the next refresh
// clears it, the one after shows it again. With no alarm flag set the box names the new waypoint.
TEST_F(Bars, AlarmBoxFlashesAndNamesTheAlarm) {
  TAlarmDlg box(nullptr);
  ASSERT_TRUE(box.Create());  // set-up refreshes once
  EXPECT_EQ(box.Text(2701), "Alarm");
  EXPECT_EQ(box.Text(2702), "Nytt WP / CTS");
  XteAlarm = 1;
  box.Refresh();
  EXPECT_EQ(box.Text(2701), "");
  EXPECT_EQ(box.Text(2702), "Ruteavvik");
  // XteAlarm is still set, so this also fixes the order: a lost GPS is named ahead of a
  // cross-track alarm.
  GpsLostAlarm = 1;
  box.Refresh();
  EXPECT_EQ(box.Text(2701), "Alarm");
  EXPECT_EQ(box.Text(2702), "Manglende GPS");
}

// A three-row route: legs of 1.5 and 2.25 Nm.
void LoadRoute() {
  // Rows and count change under one lock, so a reader that takes it cannot see a count that does
  // not match the rows.
  NavDataLock lock(NavDataMutex);
  RoutePointCount = 3;
  RoutePoints[0] = TWaypoint{};
  RoutePoints[0].legDistance = 1.5f;
  RoutePoints[0].legBearing = 90;
  RoutePoints[0].forward = 1;
  // The copy carries forward = 1 over to this row, then its leg gets its own length and bearing.
  // The last row stays at its defaults, as no leg leaves it.
  RoutePoints[1] = RoutePoints[0];
  RoutePoints[1].legDistance = 2.25f;
  RoutePoints[1].legBearing = 181.3f;
  RoutePoints[2] = TWaypoint{};
}

// The course text joins the bearing to the active waypoint with, in brackets, the bearing of the
// leg that leaves it, or "end" at the last row. A positive cross-track error is to port, a
// negative one to starboard, and zero counts as port.
TEST_F(Bars, NextWaypointBarShowsCourseDistanceAndCrossTrackWithItsGauges) {
  LoadRoute();
  // State 1 is route following. Under it the cross-track text is rewritten on a refresh; further
  // down, state 2 shows that it is not.
  RouteEditState.store(1);
  TRouteInfoDlg1 bar(nullptr);
  ASSERT_TRUE(bar.Create());
  ASSERT_NE(bar.PortGauge(), nullptr);
  ASSERT_NE(bar.StarboardGauge(), nullptr);

  struct Case { int active; double xte; float distance; uint8_t metres; const char *course, *dist, *xteText; int port, stbd; };
  // The gauges hold thousandths of a mile: 0.05 Nm sets the port gauge to 50, and -0.013 Nm the
  // starboard one to 13, with the opposite gauge at 0. With metres on, 0.05 * 1852 = 92.6 reads 93
  // mtr. The waypoint distance has two decimals below one mile and one decimal in the cases from
  // one mile up.
  const Case cases[] = {
      {1, 0.05, 0.3f, 1, "012.0 \xC2\xB0  ( 181.3 \xC2\xB0)  tur", "556 mtr", "93 mtr port", 50, 0},
      {1, 0.2, 0.75f, 0, "012.0 \xC2\xB0  ( 181.3 \xC2\xB0)  tur", "0.75 Nm", "0.20 Nm port", 200, 0},
      {1, -0.013, 2.5f, 0, "012.0 \xC2\xB0  ( 181.3 \xC2\xB0)  tur", "2.5 Nm", "0.01 Nm stbd", 0, 13},
      {2, 0.0, 1.0f, 0, "012.0 \xC2\xB0  ( end )  ret", "1.0 Nm", "0.00 Nm port", 0, 0},
  };
  WaypointBearing = 12;
  for (const Case& c : cases) {
    ActiveWaypoint = c.active;
    CrossTrackError = c.xte;
    WaypointDistance = c.distance;
    MetresBelowHalfMile = c.metres;
    bar.Refresh();
    EXPECT_EQ(bar.Text(1901), c.course) << c.xte;
    EXPECT_EQ(bar.Text(1902), c.dist) << c.xte;
    EXPECT_EQ(bar.Text(1903), c.xteText) << c.xte;
    EXPECT_EQ(bar.PortGauge()->GetValue(), c.port) << c.xte;
    EXPECT_EQ(bar.StarboardGauge()->GetValue(), c.stbd) << c.xte;
  }
  EXPECT_EQ(bar.PortGauge()->GetColor(), ui::RGB(255, 0, 0));
  EXPECT_EQ(bar.StarboardGauge()->GetColor(), ui::RGB(0, 255, 0));
  EXPECT_EQ(bar.StarboardGauge()->GetSpacing(), 1) << "the starboard gauge grows from the left";
  EXPECT_EQ(bar.PortGauge()->GetSpacing(), 0);

  // No incoming leg: empty gauges, the lane width reset, the cross-track text kept.
  ColourScheme = 3;
  ActiveWaypoint = 0;
  // Any value other than 0 serves here; it lets the check below see the reset. The error of 0.05
  // does the same for the gauge and text, which would otherwise read 50 and 0.05 Nm.
  ActiveIndexDistance = 7;
  CrossTrackError = 0.05;
  bar.Refresh();
  EXPECT_EQ(ActiveIndexDistance, 0);
  EXPECT_EQ(bar.Text(1903), "0.00 Nm port");
  EXPECT_EQ(bar.PortGauge()->GetValue(), 0);
  EXPECT_EQ(bar.StarboardGauge()->GetValue(), 0);
  // Three quarters of 255 is 191.25, cut to 191.
  EXPECT_EQ(bar.PortGauge()->GetColor(), ui::RGB(191, 0, 0)) << "dimmed at night";

  // Outside route following the cross-track text is left alone.
  RouteEditState.store(2);
  ActiveWaypoint = 1;
  CrossTrackError = -0.4;
  bar.Refresh();
  EXPECT_EQ(bar.Text(1903), "0.00 Nm port");
  // The gauge does follow the new error, 0.4 Nm being 400 thousandths. Only the text depends on
  // route following.
  EXPECT_EQ(bar.StarboardGauge()->GetValue(), 400);
}

// Row 7 of a route with 3 rows is handled like the last row, "( end )" and "ret", rather than read
// from RoutePoints. The bearing in front comes from WaypointBearing and does not depend on the
// row.
TEST_F(Bars, NextWaypointBarSurvivesAnActiveRowBeyondTheLoadedRows) {
  LoadRoute();
  RouteEditState.store(1);
  TRouteInfoDlg1 bar(nullptr);
  ASSERT_TRUE(bar.Create());
  ActiveWaypoint = 7;
  WaypointBearing = 12;
  bar.Refresh();
  EXPECT_EQ(bar.Text(1901), "012.0 " + kDeg + "  ( end )  ret");
}

TEST_F(Bars, EtaBarShowsDistanceAlongTheRouteAndArrival) {
  LoadRoute();
  // The arrival is shown as local time. With the zone set to UTC, and tzset making the C library
  // take it up, the expected clock times hold on any machine.
  setenv("TZ", "UTC", 1);
  tzset();
  struct tm start {};
  start.tm_year = 111;
  start.tm_mon = 2;
  start.tm_mday = 5;
  start.tm_hour = 14;
  start.tm_min = 7;
  // timegm reads the fields as UTC, giving 5 March 2011 at 14:07; tm_year counts from 1900.
  NowTime = timegm(&start);
  // The active row 1 and the selected row 2 differ on purpose. The distance to the selected
  // waypoint is then the way to the active one plus the leg between them, while the lower line
  // gives the time to the active one alone.
  ActiveWaypoint = 1;
  SelectedWaypoint = 2;
  WaypointDistance = 0.75f;
  TRouteInfoDlg2 bar(nullptr);
  ASSERT_TRUE(bar.Create());

  bar.Refresh();  // SOG 0
  // Rows count from zero but are shown from one, so row 2 reads "3:" and the active row 1 reads
  // "2:".
  EXPECT_EQ(bar.Text(2006), "3:");
  EXPECT_EQ(bar.Text(2007), "end");
  EXPECT_EQ(bar.Text(2004), "3.0");  // 0.75 + 2.25
  EXPECT_EQ(bar.Text(2001), "Nm");
  EXPECT_EQ(bar.Text(2002), "ETA:");
  EXPECT_EQ(bar.Text(2003), ".......");
  EXPECT_EQ(bar.Text(2005), "2:   .............. ");

  {
    NavDataLock lock(NavDataMutex);
    NavRecord.sog = 6;
  }
  bar.Refresh();  // half an hour
  EXPECT_EQ(bar.Text(2002), "ETA:");
  // 3.0 Nm at 6 knots takes 30 minutes: 14:07 becomes 14:37.
  EXPECT_EQ(bar.Text(2003), "14:37");
  char duration[64];
  // The expected text comes from the same formatter, with the distance to the active waypoint,
  // 0.75 Nm, not the 3.0 Nm to the selected one. The check is about which numbers are passed on,
  // not about the format.
  FormatDuration(0.75f, 6, duration, sizeof duration);
  EXPECT_EQ(bar.Text(2005), std::string("2:  ") + duration);

  {
    NavDataLock lock(NavDataMutex);
    NavRecord.sog = 0.1f;
  }
  bar.Refresh();  // 30 hours: the day and month
  // 3.0 Nm at 0.1 knots takes 30 hours, so 14:07 on the 5th becomes 20:07 on the 6th. Because the
  // arrival is that far off, the date takes the place of the "ETA:" label.
  EXPECT_EQ(bar.Text(2002), "06/03");
  EXPECT_EQ(bar.Text(2003), "20:07");

  // Speeds barely above zero: no arrival time can be given, as no time to go can.
  for (float tiny : {1e-16f, 1e-6f, 1e-38f}) {
    {
      NavDataLock lock(NavDataMutex);
      NavRecord.sog = tiny;
    }
    bar.Refresh();
    // At 1e-6 knots the 3.0 Nm would take three million hours, some 340 years, and the smaller
    // speeds give far larger numbers still. Such a result has to be turned down before it is made
    // into a clock time; testing the speed for zero alone would let it through.
    EXPECT_EQ(bar.Text(2002), "ETA:") << tiny;
    EXPECT_EQ(bar.Text(2003), ".......") << tiny;
    FormatDuration(0.75f, tiny, duration, sizeof duration);
    EXPECT_EQ(bar.Text(2005), std::string("2:  ") + duration) << tiny;
  }
  {
    NavDataLock lock(NavDataMutex);
    NavRecord.sog = 0.1f;
  }

  // With the own position inserted as a row of the route, the shown numbers drop by one, so row 1
  // reads "1:". The selected row is now also the active one, so no leg is added: 0.25 * 1852 = 463
  // metres.
  OwnPosInserted = 1;
  SelectedWaypoint = 1;
  WaypointDistance = 0.25f;
  MetresBelowHalfMile = 1;
  bar.Refresh();
  EXPECT_EQ(bar.Text(2006), "1:");
  EXPECT_EQ(bar.Text(2007), "");
  EXPECT_EQ(bar.Text(2004), "463");
  EXPECT_EQ(bar.Text(2001), "mtr");
}

// The surface pixel as a colour reference (red in the low byte).
uint32_t PixelAt(ui::Window& w, int x, int y) {
  // A QRgb keeps red in the high colour byte, so the channels are repacked before they can be
  // compared with the ui colours. Alpha is dropped on the way.
  const QRgb p = w.Surface()->pixel(x, y);
  return ui::RGB(qRed(p), qGreen(p), qBlue(p));
}

TEST_F(Bars, GaugeDrawsItsValueAndTheLaneBandFromItsGrowthEdge) {
  // Inner rectangle 2..98 wide: a value of 10 covers 9 pixels, a lane of 0.02 Nm 19 pixels.
  const uint32_t light = ui::GetSysColor(ui::COLOR_3DLIGHT), shadow = ui::GetSysColor(ui::COLOR_BTNSHADOW);
  const uint32_t red = ui::RGB(255, 0, 0);
  // The lane width is in hundredths of a mile and the gauge in thousandths, so 2 stands for 20 on
  // a range of 100. Over the 96 inner pixels that gives 19.2, cut to 19; the value 10 gives 9.6,
  // cut to 9.
  ActiveIndexDistance = 2;
  for (int spacing : {0, 1}) {
    TGaugeX g(nullptr, 1905, 0, 0, 100, 10);
    // The gauge has no parent here, so it is made a popup; the style has to be set before Create.
    g.Attr.Style = ui::WS_POPUP;
    g.SetRange(0, 100);
    g.SetLed(spacing, 50);
    g.SetColor(red);
    ASSERT_TRUE(g.Create());
    g.SetValue(10);
    g.Invalidate(true);
    g.UpdateWindow();
    // Mirror the x of the right-growing gauge for the left-growing one.
    auto x = [spacing](int fromGrowthEdge) { return spacing ? 2 + fromGrowthEdge : 97 - fromGrowthEdge; };
    // The three samples fall one in each zone, counted from the growth edge: 4 lies in the value,
    // 14 in the lane band beyond it, and 40 past both. For the right-growing gauge 4 is x = 6, for
    // the left-growing one x = 93.
    EXPECT_EQ(PixelAt(g, x(4), 5), red) << spacing;
    EXPECT_EQ(PixelAt(g, x(14), 5), shadow) << spacing;
    EXPECT_EQ(PixelAt(g, x(40), 5), light) << spacing;
    // No Invalidate this time: SetValue has to ask for the repaint itself, or UpdateWindow would
    // leave the old picture. The value is drawn over the lane band.
    g.SetValue(100);  // full
    g.UpdateWindow();
    EXPECT_EQ(PixelAt(g, x(90), 5), red) << spacing;
  }
}

// ---- In the running program ----

class RunningBars : public testsupport::ProgramSuite {
 protected:
  static void SetUpTestSuite() { program.Start({.folderPrefix = "barsapp"}); }
  static void TearDownTestSuite() {
    // The bars go while the map window still exists; the base class ends the program afterwards.
    if (TheMapWindow) DeleteInstrumentBars(*TheMapWindow);
    ProgramSuite::TearDownTestSuite();
  }
  void SetUp() override {
    ResetBarState();
    // A fatal failure here makes GoogleTest skip the test body but still run TearDown, which is
    // why TearDown tests the pointer again.
    ASSERT_NE(TheMapWindow, nullptr);
    DeleteInstrumentBars(*TheMapWindow);
  }
  void TearDown() override {
    if (TheMapWindow) DeleteInstrumentBars(*TheMapWindow);
    ResetBarState();
  }
  // The top-left corner of a bar in the client coordinates of the map window's parent, the area
  // the columns are laid out in. Window rectangles are in screen coordinates, so raw values would
  // depend on where the program stands.
  static ui::Point At(ui::Window* bar) {
    const ui::Rect r = bar->GetWindowRect();
    return TheMapWindow->GetParent()->ScreenToClient({r.left, r.top});
  }
};

TEST_F(RunningBars, OptionBytesChooseTheBarsAndTheColumnsStack) {
  TMapWindow& w = *TheMapWindow;
  // With the options off, as the reset leaves them, a pass creates no bars.
  UpdateInstrumentBars(w);
  EXPECT_EQ(w.PositionBar, nullptr);
  EXPECT_EQ(w.BearingBar, nullptr);
  EXPECT_EQ(w.AlarmBox, nullptr);

  PositionBarOn = DateBarOn = WindBarOn = 1;
  BearingBarOn = BarShowsCog = DepthBarOn = 1;
  AlarmActive = 1;
  UpdateInstrumentBars(w);
  // Fatal on purpose, since the checks below dereference these pointers.
  ASSERT_TRUE(w.PositionBar && w.DateBar && w.WindBar && w.BearingBar && w.CourseSpeedBar && w.DepthBar && w.AlarmBox);
  const ui::Rect client = w.GetParent()->GetClientRect();

  // Top-left column from the top down.
  EXPECT_EQ(At(w.PositionBar).x, 0);
  EXPECT_EQ(At(w.PositionBar).y, 0);
  EXPECT_EQ(InfoBarLayout.PositionBarHeight, w.PositionBar->GetWindowRect().Height());
  EXPECT_GT(InfoBarLayout.PositionBarHeight, 0);
  EXPECT_EQ(At(w.DateBar).y, InfoBarLayout.PositionBarHeight);
  EXPECT_EQ(At(w.WindBar).y, InfoBarLayout.PositionBarHeight + InfoBarLayout.DateBarHeight);
  // Bottom-left column from the bottom up.
  const int bearingH = w.BearingBar->GetWindowRect().Height();
  // Both heights are kept in variables because they are needed again after the bearing bar has
  // been removed and its pointer is null.
  const int courseH = w.CourseSpeedBar->GetWindowRect().Height();
  EXPECT_EQ(At(w.BearingBar).y, client.bottom - bearingH);
  EXPECT_EQ(At(w.CourseSpeedBar).y, client.bottom - courseH - bearingH);
  EXPECT_EQ(At(w.DepthBar).y, client.bottom - w.DepthBar->GetWindowRect().Height() - bearingH - courseH);
  // The alarm box at the top right.
  EXPECT_EQ(At(w.AlarmBox).x, client.right - w.AlarmBox->GetWindowRect().Width());
  EXPECT_EQ(At(w.AlarmBox).y, 0);

  EXPECT_EQ(w.PositionBar->TipText(), "Egen POSISJON");
  EXPECT_EQ(w.BearingBar->TipText(), "PEILING (sann og relativ), DISTANSE");
  EXPECT_EQ(w.CourseSpeedBar->TipText(), "Egen KURS og FART");

  // Switching the date bar off takes the wind bar with it; the wind bar comes back under the
  // position bar in the same pass.
  DateBarOn = 0;
  UpdateInstrumentBars(w);
  EXPECT_EQ(w.DateBar, nullptr);
  ASSERT_NE(w.WindBar, nullptr);
  EXPECT_EQ(At(w.WindBar).y, InfoBarLayout.PositionBarHeight);
  EXPECT_EQ(InfoBarLayout.DateBarHeight, 0);

  // Without a bearing bar the course/speed bar drops to the bottom.
  BearingBarOn = 0;
  UpdateInstrumentBars(w);
  EXPECT_EQ(w.BearingBar, nullptr);
  ASSERT_NE(w.CourseSpeedBar, nullptr);
  EXPECT_EQ(At(w.CourseSpeedBar).y, client.bottom - courseH);
  EXPECT_EQ(At(w.DepthBar).y, client.bottom - w.DepthBar->GetWindowRect().Height() - courseH);

  AlarmActive = 0;
  // With the position bar gone as well, both heights above the wind bar are 0, so it moves up to
  // the top edge.
  PositionBarOn = 0;
  UpdateInstrumentBars(w);
  EXPECT_EQ(w.AlarmBox, nullptr);
  EXPECT_EQ(w.PositionBar, nullptr);
  EXPECT_EQ(InfoBarLayout.PositionBarHeight, 0);
  ASSERT_NE(w.WindBar, nullptr);
  EXPECT_EQ(At(w.WindBar).y, 0);
}

// For these bars one pass does it all: it removes them, makes them again at TopBarsLeft and clears
// the request. The bottom-right route bars need two passes for the same thing.
TEST_F(RunningBars, AnOpenToolBoxMovesTheTopLeftBarsThroughReCreation) {
  TMapWindow& w = *TheMapWindow;
  PositionBarOn = DateBarOn = 1;
  // The heading option alone is enough to bring up the course and speed bar; the COG option is
  // still off.
  BarShowsHdt = 1;
  UpdateInstrumentBars(w);
  ASSERT_TRUE(w.PositionBar && w.DateBar && w.CourseSpeedBar);
  InfoBarLayout.TopBarsLeft = 31;
  TopBarsReplace = 1;
  UpdateInstrumentBars(w);
  EXPECT_EQ(TopBarsReplace, 0);
  ASSERT_TRUE(w.PositionBar && w.DateBar);
  EXPECT_EQ(At(w.PositionBar).x, 31);
  EXPECT_EQ(At(w.DateBar).x, 31);
  EXPECT_EQ(At(w.CourseSpeedBar).x, 0) << "the bottom column stays";
}

// The tip changes with CursorPositionShown on the next pass. PositionTipIsCursor records which tip
// the bar has now. The pointer is tested again after the pass, so the test does not rely on the
// bar staying the same object.
TEST_F(RunningBars, PositionBarTipFollowsTheCursor) {
  TMapWindow& w = *TheMapWindow;
  PositionBarOn = 1;
  UpdateInstrumentBars(w);
  ASSERT_NE(w.PositionBar, nullptr);
  EXPECT_EQ(w.PositionBar->TipText(), "Egen POSISJON");
  CursorPositionShown = 1;
  UpdateInstrumentBars(w);
  ASSERT_NE(w.PositionBar, nullptr);
  EXPECT_EQ(w.PositionBar->TipText(), "Cursor POSISJON");
  EXPECT_EQ(PositionTipIsCursor, 1);
}

// Creating these bars takes the two options, an active route, the following state and a fix.
// Keeping them takes less: a lost fix leaves them standing, so they do not come and go with the
// reception, while clearing the route id removes them.
TEST_F(RunningBars, RouteBarsNeedAFollowedRouteAndAFixAndStackAtTheBottomRight) {
  TMapWindow& w = *TheMapWindow;
  LoadRoute();
  RouteWpBarOn = RouteEtaBarOn = 1;
  ActiveRouteId.store(5);
  RouteEditState.store(1);
  UpdateInstrumentBars(w);
  EXPECT_EQ(w.NextWaypointBar, nullptr) << "no fix yet";
  {
    NavDataLock lock(NavDataMutex);
    NavRecord.fixQuality = 1;
  }
  UpdateInstrumentBars(w);
  ASSERT_TRUE(w.NextWaypointBar && w.WaypointEtaBar);
  const ui::Rect client = w.GetParent()->GetClientRect();
  const ui::Rect wp = w.NextWaypointBar->GetWindowRect();
  EXPECT_EQ(At(w.NextWaypointBar).x, client.right - wp.Width());
  EXPECT_EQ(At(w.NextWaypointBar).y, client.bottom - wp.Height());
  // The waypoint bar stands at the bottom and the ETA bar rests on it, so its place depends on the
  // height of the waypoint bar.
  EXPECT_EQ(At(w.WaypointEtaBar).y, client.bottom - w.WaypointEtaBar->GetWindowRect().Height() - wp.Height());
  EXPECT_EQ(w.NextWaypointBar->TipText(), "KURS / DISTANSE / AVVIK til neste WP");
  EXPECT_EQ(w.WaypointEtaBar->TipText(), "DISTANSE / TID til valgt WP");

  // Route following refreshes them through its hook.
  RouteBarsRefreshHook = RefreshRouteBars;
  WaypointDistance = 0.75f;
  // The hook takes no arguments and finds the bars itself. The new distance shows without a pass
  // of UpdateInstrumentBars.
  RouteBarsRefreshHook();
  EXPECT_EQ(w.NextWaypointBar->Text(1902), "0.75 Nm");
  // The hook is global and would otherwise stay set for the tests that follow.
  RouteBarsRefreshHook = nullptr;

  // A new fix refreshes the bars that follow the ship.
  BarShowsCog = 1;
  UpdateInstrumentBars(w);
  ASSERT_NE(w.CourseSpeedBar, nullptr);
  {
    NavDataLock lock(NavDataMutex);
    NavRecord.sog = 4.5f;
  }
  // This call only rewrites the texts; it is the pass above that created the bar.
  RefreshShipBars(w);
  EXPECT_EQ(w.CourseSpeedBar->Text(1601), "4.5 kt");

  // A resize asks both back in new places on the next pass.
  WaypointBarReplace = EtaBarReplace = 1;
  UpdateInstrumentBars(w);
  // The pass that sees the requests only removes the bars. They come back on the following pass,
  // so a caller must expect null pointers in between.
  EXPECT_EQ(w.NextWaypointBar, nullptr);
  EXPECT_EQ(w.WaypointEtaBar, nullptr);
  UpdateInstrumentBars(w);
  EXPECT_TRUE(w.NextWaypointBar && w.WaypointEtaBar);

  // Losing the fix keeps them; ending the route removes them.
  {
    NavDataLock lock(NavDataMutex);
    NavRecord.fixQuality = 0;
  }
  UpdateInstrumentBars(w);
  EXPECT_TRUE(w.NextWaypointBar && w.WaypointEtaBar);
  ActiveRouteId.store(0);
  UpdateInstrumentBars(w);
  EXPECT_EQ(w.NextWaypointBar, nullptr);
  EXPECT_EQ(w.WaypointEtaBar, nullptr);
  // The stored height goes back to 0 with the bar, so nothing is stacked above a bar that is no
  // longer there.
  EXPECT_EQ(InfoBarLayout.WaypointBarHeight, 0);
}

}  // namespace
