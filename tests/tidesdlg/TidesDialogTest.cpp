// The tide at the ship, the tides dialog and its curve, drawn offscreen for a station of a
// small .tcd file written by libtcd's own writer.
#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <string>

#include "dialogs/TideCurve.h"
#include "dialogs/TidesDialog.h"
#include "navio/NavRecords.h"
#include "platform/chart/ColorsMap.h"
#include "platform/chart/Geodesy.h"
#include "platform/chart/GeoTypes.h"
#include "platform/os/Thread.h"
#include "platform/tides/TideLibrary.h"
#include "platform/tides/TideWave.h"
#include "platform/ui/Cursor.h"
#include "shell/Globals.h"
#include "shell/Palette.h"
#include "tests/dialogs/DialogTestSupport.h"
#include "tests/tides/TcdFixture.h"

namespace {

constexpr int kLatMin = 3595, kLonMin = 645;  // 59 55'N 10 45'E

// Each test gets a fresh one-station database, a recording cursor and a fixed UTC zone. TearDown
// drops the tide data while the folder still exists, since members such as dir are destroyed only
// after it returns.
class TidesDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto c = std::make_unique<ui::RecordingCursor>();
    cursor = c.get();
    previousCursor = ui::SetCursorService(std::move(c));
    tidetest::FixtureStation s;
    s.name = "Fixture Havn";
    s.latitude = kLatMin / 60.0;
    s.longitude = kLonMin / 60.0;
    file = dir.path() + "/fixture.tcd";
    ASSERT_TRUE(tidetest::WriteFixture(file, {s}));
    ASSERT_EQ(TD_LoadDataFiles(file.c_str()), 0);
    std::snprintf(TidesPath, sizeof TidesPath, "%s", file.c_str());
    MouseMode = 0;
  }
  void TearDown() override {
    TD_DoneTides();
    ui::SetCursorService(std::move(previousCursor));
    MouseMode = 0;
    GpsAlive = 0;
    OwnPosition = {};
  }
  tidetest::TempDir dir;
  std::string file;
  ui::RecordingCursor* cursor = nullptr;
  std::unique_ptr<ui::CursorService> previousCursor;
  dialogtest::ScopedEnv zone{"TZ", "UTC0"};
};

std::string Text(ui::Dialog& d, int id) { return d.GetControl(id)->GetText(); }

TEST_F(TidesDialogTest, DialogShowsStationExtremesAndTypedDay) {
  ui::ScriptedDialogs dialogs;
  std::string name, high, highHour, zoneText;
  dialogs.Push([&](ui::Dialog& dlg) {
    auto& d = dynamic_cast<TTideDialog&>(dlg);
    EXPECT_EQ(MouseMode, 8);
    ASSERT_TRUE(cursor->GetClip().has_value());
    d.GetControl(TTideDialog::kDay)->SetText("15");
    d.GetControl(TTideDialog::kMonth)->SetText("06");
    d.GetControl(TTideDialog::kYear)->SetText("2024");
    d.PressButton(TTideDialog::kNewCurve);
    TideDate date{};
    d.Wave()->GetPredictionDate(date);
    EXPECT_EQ(date.day, 15);
    EXPECT_EQ(date.month, 6);
    EXPECT_EQ(date.year, 2024);
    name = Text(d, TTideDialog::kName);
    high = Text(d, TTideDialog::kHigh);
    highHour = Text(d, TTideDialog::kHighHour);
    zoneText = Text(d, TTideDialog::kZone);
    EXPECT_EQ(Text(d, TTideDialog::kLatitude), " 59 55.00N");
    EXPECT_EQ(Text(d, TTideDialog::kLongitude), " 10 45.00E");
    d.PressButton(1);
  });
  const chart::Rect keptRect = ChartWindowRect;
  const chart::Point keptPoint = CursorWindowPoint;
  ChartWindowRect = {0, 0, 800, 600};
  // Ten right and 20 up from the chart centre at 400,300: y counts upward here but downward on
  // screen, so the place is 410,280, and the check below adds 3 and 33 to reach 413,313.
  CursorWindowPoint = {10, 20};
  {
    // The date is packed with the day in the low byte, the month in the next and the year from bit
    // 16: here 1 January 2024, which the script then replaces by typing.
    TTideDialog d(nullptr, kLatMin, kLonMin, 1 | 1 << 8 | 2024 << 16, 0.06f);
    EXPECT_EQ(d.Execute(), 1);
  }
  // The pointer goes back over its place on the chart.
  EXPECT_EQ(cursor->GetPos(), (ui::Point{400 + 10 + 3, 300 - 20 + 33}));
  ChartWindowRect = keptRect;
  CursorWindowPoint = keptPoint;
  ASSERT_EQ(dialogs.results.size(), 1u);
  EXPECT_EQ(dialogs.shown[0], 14);
  EXPECT_EQ(MouseMode, 0);
  EXPECT_FALSE(cursor->GetClip().has_value());
  EXPECT_EQ(name, "Fixture Havn");
  // Datum 2 m, amplitude 1.5 m x node factor 1.1: high water just under 3.65 m.
  EXPECT_EQ(high, "3.6 M");
  EXPECT_EQ(highHour.size(), 2u);
  EXPECT_EQ(zoneText, "-1");
}

TEST_F(TidesDialogTest, SummerTimeShiftsExtremesAndZone) {
  struct Result { std::string zone, hour, minute; };
  auto run = [&](const char* tz, const char* month = "07") {
    // tzset makes the C library read the new TZ. Leaving the lambda puts the variable back but not
    // the library's zone state, which is why the test calls tzset again after its runs.
    dialogtest::ScopedEnv env("TZ", tz);
    tzset();
    ui::ScriptedDialogs dialogs;
    Result r;
    dialogs.Push([&](ui::Dialog& dlg) {
      dlg.GetControl(TTideDialog::kDay)->SetText("10");
      dlg.GetControl(TTideDialog::kMonth)->SetText(month);
      dlg.GetControl(TTideDialog::kYear)->SetText("2024");
      dlg.PressButton(TTideDialog::kNewCurve);
      r = {Text(dlg, TTideDialog::kZone), Text(dlg, TTideDialog::kLowHour), Text(dlg, TTideDialog::kLowMinute)};
    });
    TTideDialog d(nullptr, kLatMin, kLonMin, 0, 0.06f);
    d.Execute();
    return r;
  };
  const Result standard = run("UTC0");
  // In a POSIX zone string a negative offset lies east, so CET-1 is UTC+1. The rule runs summer
  // time from the last Sunday in March to the last Sunday in October, so 10 July is inside it and
  // 10 January outside.
  const Result summer = run("CET-1CEST,M3.5.0,M10.5.0/3");
  tzset();
  EXPECT_EQ(standard.zone, "-1");
  EXPECT_EQ(summer.zone, "-2");
  // The wrap covers a low in the last hour of the day: 23 in standard time shows as 0 in summer
  // time.
  EXPECT_EQ((std::stoi(standard.hour) + 1) % 24, std::stoi(summer.hour));
  EXPECT_EQ(standard.minute, summer.minute);
  // In winter the same zone keeps standard time: no shift, whatever the zone does in summer.
  const Result winterStandard = run("UTC0", "01");
  const Result winter = run("CET-1CEST,M3.5.0,M10.5.0/3", "01");
  tzset();
  EXPECT_EQ(winter.zone, "-1");
  EXPECT_EQ(winter.hour, winterStandard.hour);
  EXPECT_EQ(winter.minute, winterStandard.minute);
}

TEST_F(TidesDialogTest, AnyTypedDateGivesACurve) {
  const char* const days[] = {"", "0", "99", "-5", "x", "31", "2"};
  const char* const months[] = {"", "0", "13", "99", "-1", "2"};
  const char* const years[] = {"", "0", "9999", "1899", "2051", "-300", "abcd", "2024"};
  ui::ScriptedDialogs dialogs;
  dialogs.Push([&](ui::Dialog& d) {
    // All 7 * 6 * 8 = 336 combinations go through one dialog, so each new curve also starts from
    // whatever the previous date left behind.
    for (const char* day : days)
      for (const char* month : months)
        for (const char* year : years) {
          d.GetControl(TTideDialog::kDay)->SetText(day);
          d.GetControl(TTideDialog::kMonth)->SetText(month);
          d.GetControl(TTideDialog::kYear)->SetText(year);
          d.PressButton(TTideDialog::kNewCurve);
          auto& t = dynamic_cast<TTideDialog&>(d);
          ASSERT_EQ(t.Wave()->GetNumPoints(), 401) << day << "." << month << "." << year;
          const std::string high = Text(d, TTideDialog::kHigh);
          EXPECT_EQ(high.substr(high.size() - 2), " M");
          t.Graph().UpdateWindow();
        }
  });
  TTideDialog d(nullptr, kLatMin, kLonMin, 0, 0.06f);
  d.Execute();
}

QColor Pixel(QImage& img, int x, int y) { return img.pixelColor(x, y); }
// Minutes since midnight. An absent time has hour -1 and would come out negative, so callers check
// the hour first.
int MinuteOf(const TideTime& t) { return t.hour * 60 + t.minute; }

// Goes through the map to the entry's row of colours and takes the one for the active scheme. A
// COLORREF keeps red in the lowest byte, then green, then blue, so 0x0000FF is pure red.
QColor PaletteColour(int entry) {
  const ui::COLORREF c = ColourTable.at(chart::_anSp57ColorsMap[entry])[ColourScheme];
  return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

TEST_F(TidesDialogTest, CurveDrawsShadingGridExtremesAndNow) {
  // The program's own colours for the shading.
  ResetChartPaletteForTesting();
  LoadPaletteFile((std::string(FEROLUND_SOURCE_DIR) + "/demo").c_str());
  ASSERT_NE(ChartPalette, nullptr);
  ColourScheme = 0;
  TTideDialog d(nullptr, kLatMin, kLonMin, 21 | 6 << 8 | 2024 << 16, 0.06f);
  TGraphWindow& g = d.Graph();
  // Midday UTC: the present-time line stands at 13:00 station time.
  g.SetClockForTesting(1718971200);  // 2024-06-21 12:00 UTC
  ui::ScriptedDialogs dialogs;
  dialogs.Push([&](ui::Dialog& dlg) {
    dlg.GetControl(TTideDialog::kDay)->SetText("21");
    dlg.GetControl(TTideDialog::kMonth)->SetText("06");
    dlg.GetControl(TTideDialog::kYear)->SetText("2024");
    dlg.PressButton(TTideDialog::kNewCurve);
    g.Invalidate();
    g.UpdateWindow();
    // A copy, so repaints set off by the mouse moves below cannot change the pixels being
    // compared.
    QImage img = g.Surface()->copy();
    if (const char* out = std::getenv("FEROLUND_TIDE_PICTURE")) {
      img.save(out);
      dlg.Widget()->grab().save(QString::fromUtf8(out) + ".dialog.png");
    }
    const ui::Rect r = g.GetClientRect();
    const int W = r.Width() - 10, H = r.Height() - 10;
    ASSERT_GT(W, 100);
    ASSERT_GT(H, 50);
    EXPECT_EQ(Pixel(img, 1, 1), QColor(0, 0, 0));
    TideWave* w = dynamic_cast<TTideDialog&>(dlg).Wave();
    TideTime rise{}, set{}, dawn{}, dusk{};
    w->GetSunRize(rise);
    w->GetSunSet(set);
    w->GetBeginTwilight(dawn);
    w->GetEndTwilight(dusk);
    // Oslo at midsummer: sunrise and sunset, civil twilight all night or nearly.
    ASSERT_GE(rise.hour, 0);
    ASSERT_GE(set.hour, 0);
    // The plot starts 5 pixels in and W pixels span the day: with W at 480, 10:30 falls at 5 + 630
    // * 480 / 1440 = 215.
    auto xAt = [&](int minutes) { return 5 + minutes * W / 1440; };
    // Between grid lines: 10:30 is day, in the upper area above any curve.
    const int y = 7;
    EXPECT_EQ(Pixel(img, xAt(10 * 60 + 30), y), PaletteColour(14));
    // Oslo's midsummer night is civil twilight from dusk to dawn; before dawn it is dark.
    if (dawn.hour >= 0 && dusk.hour >= 0) {
      // The samples stand three minutes to either side of an edge rather than on it, where
      // rounding to a column could pick the neighbouring shade.
      EXPECT_EQ(Pixel(img, xAt(MinuteOf(dawn) + 3), y), PaletteColour(12));
      EXPECT_EQ(Pixel(img, xAt(MinuteOf(dusk) - 3), y), PaletteColour(12));
      EXPECT_EQ(Pixel(img, xAt(MinuteOf(dawn) - 3), y), QColor(70, 70, 70));
    } else {
      EXPECT_EQ(Pixel(img, xAt(10), y), PaletteColour(12));
    }
    // Grid line at 06:00.
    EXPECT_EQ(Pixel(img, static_cast<int>(6 * W / 24.0 + 5), y), QColor(150, 150, 150));
    // Present time at 13:00 station time.
    EXPECT_EQ(Pixel(img, static_cast<int>(13.0 * W / 24 + 5), y + 20), QColor(255, 0, 0));
    // The curve passes through high water: scale 4 m for 3.65 m.
    int hi = 0;
    const float highest = w->GetMaxValue(hi);
    const int n = w->GetNumPoints();
    // n points make n - 1 intervals, so the last one falls exactly on 5 + W.
    const int cx = 5 + static_cast<int>(std::ceil(static_cast<double>(hi) * W / (n - 1)));
    const double s = H / 400.0;
    const int cy = r.bottom - 5 - static_cast<int>(std::ceil(highest * s));
    bool red = false;
    for (int dy = -2; dy <= 2; ++dy) red = red || Pixel(img, cx, cy + dy) == QColor(255, 0, 0);
    EXPECT_TRUE(red) << "no curve at high water " << cx << "," << cy;
    // Low water too, and nothing red far below it.
    int lo = 0;
    const float lowest = w->GetMinValue(lo);
    const int lx = 5 + static_cast<int>(std::ceil(static_cast<double>(lo) * W / (n - 1)));
    const int ly = r.bottom - 5 - static_cast<int>(std::ceil(lowest * s));
    red = false;
    for (int dy = -2; dy <= 2; ++dy) red = red || Pixel(img, lx, ly + dy) == QColor(255, 0, 0);
    EXPECT_TRUE(red) << "no curve at low water " << lx << "," << ly;
    // Low water is 2 - 1.65 = 0.35 m, so its curve stands clear of this pixel just above the base
    // line; red here would mean a stray line or a filled area.
    EXPECT_NE(Pixel(img, lx, r.bottom - 7), QColor(255, 0, 0));

    // The mouse over the curve: time and height of that point; past the end, 24:00.
    g.EvMouseMove(0, {5 + W / 2 + 1, 20});
    // The mouse is one pixel past the middle because halving an odd W truncates: with 481, column
    // 240 would still read 11:58.
    EXPECT_EQ(Text(dlg, 1418).substr(0, 3), "12:");
    char middle[16];
    // The reading spreads n points over W pixels and truncates, unlike the drawing, which uses n -
    // 1 intervals. GetPoint is in centimetres, the text in metres.
    std::snprintf(middle, sizeof middle, "%.1f M", w->GetPoint(n * (W / 2 + 1) / W) * 0.01);
    EXPECT_EQ(Text(dlg, 1419), middle);
    // Beyond the curve's last column, which is 5 pixels from the right, but still in the window:
    // the reading must hold at the last point.
    g.EvMouseMove(0, {r.right - 2, 20});
    EXPECT_EQ(Text(dlg, 1418), "24:00");
    char last[16];
    std::snprintf(last, sizeof last, "%.1f M", w->GetPoint(n - 1) * 0.01);
    EXPECT_EQ(Text(dlg, 1419), last);
    g.EvMouseMove(0, {-3, 20});
    EXPECT_EQ(Text(dlg, 1418), "00:00");
  });
  d.Execute();
  ResetChartPaletteForTesting();
}

// Bergen in mid-June: the light of the evening lasts past midnight. The shading covers the
// evening up to midnight and the morning from midnight, and leaves the hours between dark.
TEST_F(TidesDialogTest, LightThatCrossesMidnightIsShadedOnBothSides) {
  TD_DoneTides();
  tidetest::FixtureStation s;
  s.name = "Bergen";
  s.latitude = 60.39;
  s.longitude = 5.32;
  const std::string bergen = dir.path() + "/bergen.tcd";
  ASSERT_TRUE(tidetest::WriteFixture(bergen, {s}));
  ASSERT_EQ(TD_LoadDataFiles(bergen.c_str()), 0);
  ResetChartPaletteForTesting();
  LoadPaletteFile((std::string(FEROLUND_SOURCE_DIR) + "/demo").c_str());
  ColourScheme = 0;
  bool crossed = false;
  // Several days are tried because not every date need have its twilight end past midnight; one is
  // enough, and crossed records that the checks really ran.
  for (int day = 14; day <= 19; ++day) {
    TTideDialog d(nullptr, static_cast<int>(60.39 * 60), static_cast<int>(5.32 * 60), day | 6 << 8 | 2024 << 16,
                  0.06f);
    TGraphWindow& g = d.Graph();
    ui::ScriptedDialogs dialogs;
    dialogs.Push([&](ui::Dialog& dlg) {
      dlg.GetControl(TTideDialog::kDay)->SetText(std::to_string(day));
      dlg.GetControl(TTideDialog::kMonth)->SetText("06");
      dlg.GetControl(TTideDialog::kYear)->SetText("2024");
      dlg.PressButton(TTideDialog::kNewCurve);
      TideWave* w = dynamic_cast<TTideDialog&>(dlg).Wave();
      TideTime rise{}, set{}, dawn{}, dusk{};
      w->GetSunRize(rise);
      w->GetSunSet(set);
      w->GetBeginTwilight(dawn);
      w->GetEndTwilight(dusk);
      g.Invalidate();
      g.UpdateWindow();
      QImage img = g.Surface()->copy();
      const int W = g.GetClientRect().Width() - 10;
      auto xAt = [&](int minutes) { return 5 + minutes * W / 1440; };
      const int y = 7;
      // A dusk past midnight wraps to a small minute count: 00:20 is 20, below a dawn at 01:40,
      // which is 100. Days without that pattern leave the script here with nothing checked.
      if (dawn.hour < 0 || dusk.hour < 0 || MinuteOf(dusk) >= MinuteOf(dawn)) return;
      crossed = true;
      const int a = MinuteOf(dusk), b = MinuteOf(dawn);
      EXPECT_EQ(Pixel(img, xAt((a + b) / 2), y), QColor(70, 70, 70)) << "June " << day << ": dark between";
      EXPECT_NE(Pixel(img, xAt(1440) - 2, y), QColor(70, 70, 70)) << "June " << day << ": lit before midnight";
      // If dusk falls in the same column as midnight there is no lit column to test. At W 480 a
      // column is three minutes, so a dusk at 00:02 is skipped.
      if (xAt(a) > xAt(0)) {
        EXPECT_NE(Pixel(img, xAt(0), y), QColor(70, 70, 70)) << "June " << day << ": lit after midnight";
      }
    });
    d.Execute();
  }
  EXPECT_TRUE(crossed) << "no day of the week had its twilight end after midnight";
  ResetChartPaletteForTesting();
}

// Checks the conversion from mouse column to clock and point without a window: the summer hour
// moves the time shown but not the point.
TEST(CurveReading, TimesAndPoints) {
  struct Case { int x, summer; const char* time; int point; };
  // Inner width 480: 20 pixels an hour; 401 points.
  const Case cases[] = {
      {5, 0, "00:00", 0},      {0, 0, "00:00", 0},      {-40, 0, "00:00", 0},    {245, 0, "12:00", 200},
      {255, 0, "12:30", 208},  {245, 1, "13:00", 200},  {480, 1, "00:45", 396},  {484, 0, "23:57", 400},
      {485, 0, "24:00", 400},  {490, 1, "24:00", 400},  {5000, 0, "24:00", 400},
  };
  // For x 480 with one summer hour, 475 pixels at 20 an hour is 23:45, shown as 00:45, and 475 *
  // 401 / 480 truncates to point 396. From 485 on the time stays 24:00, with no summer hour added.
  for (const Case& c : cases) {
    const CurveReading r = ReadCurveAt(c.x, 480, 401, c.summer);
    EXPECT_EQ(r.time, c.time) << c.x;
    EXPECT_EQ(r.point, c.point) << c.x;
  }
  // An empty curve must give point 0, not the -1 that clamping to a last point would produce.
  EXPECT_EQ(ReadCurveAt(100, 480, 0, 0).point, 0);
}

TEST_F(TidesDialogTest, TideAtShipNearestStationWithin100Miles) {
  char text[64];
  EXPECT_EQ(CurrentTideAtShip(text, sizeof text), 0.0f);
  EXPECT_STREQ(text, "No GPS !");
  GpsAlive = 1;
  const chart::GeoPoint station{chart::deg2nrm(kLonMin / 60.0), chart::deg2nrm(kLatMin / 60.0)};
  const time_t noon = 1718971200;  // 2024-06-21 12:00 UTC, 13:00 station time
  // Course pi is due south. 100.05 lies just outside the limit and 99.9 just inside, so the pair
  // pins the cut-off between them.
  OwnPosition = chart::DPC(station, M_PI, 100.05);
  EXPECT_EQ(CurrentTideAtShip(text, sizeof text, noon), 0.0f);
  EXPECT_STREQ(text, "No Ref !");
  OwnPosition = chart::DPC(station, M_PI, 99.9);
  const float h = CurrentTideAtShip(text, sizeof text, noon);
  EXPECT_STREQ(text, "Fixture Havn");
  TideWave w(kLatMin, kLonMin, TidesPath, 0);
  // A step of 0.3 h gives 81 points, and 13:00 maps to 13 * 81 / 24 = 43, truncated from 43.875;
  // the expected index has to be formed this way to hit the same point.
  w.Calculate(0.3f, 21, 6, 2024);
  EXPECT_FLOAT_EQ(h, w.GetPoint(13 * 81 / 24) * 0.01f);
  // Late evening UTC is the next morning at the station: that day's curve, not point 0 or
  // a point past the end of today's.
  const float late = CurrentTideAtShip(text, sizeof text, noon + 11 * 3600 + 45 * 60);  // 00:45 on the 22nd
  // 23:45 UTC plus the station's hour is 00:45 on the 22nd; 0.75 * 81 / 24 truncates to point 2.
  w.Calculate(0.3f, 22, 6, 2024);
  EXPECT_FLOAT_EQ(late, w.GetPoint(static_cast<int>(0.75 * 81 / 24)) * 0.01f);
}

}  // namespace

namespace {

// With no station at 0,0 the wave has no points, yet the texts, the painting and the mouse reading
// must all still work, with heights shown as 0.0 M.
TEST_F(TidesDialogTest, PositionWithoutStationShowsAnEmptyDay) {
  ui::ScriptedDialogs dialogs;
  dialogs.Push([&](ui::Dialog& d) {
    auto& t = dynamic_cast<TTideDialog&>(d);
    EXPECT_EQ(t.Wave()->GetNumPoints(), 0);
    EXPECT_EQ(Text(d, TTideDialog::kHigh), "0.0 M");
    t.Graph().Invalidate();
    t.Graph().UpdateWindow();
    t.Graph().EvMouseMove(0, {100, 20});
    EXPECT_EQ(Text(d, 1419), "0.0 M");
    d.PressButton(1);
  });
  TTideDialog d(nullptr, 0, 0, 0, 0.06f);
  EXPECT_EQ(d.Execute(), 1);
}

}  // namespace
