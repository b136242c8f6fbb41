// The waypoint calculator on a real route, the password dialog, the go-to-position dialog
// and its parsing, and the text helpers.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <cmath>
#include <cstring>

#include "dialogs/CalcDialog.h"
#include "dialogs/PasswordDialog.h"
#include "dialogs/PositionDialog.h"
#include "dialogs/TextHelpers.h"
#include "navio/NavRecords.h"
#include "platform/chart/Geodesy.h"
#include "platform/os/MessageBox.h"
#include "routes/RouteFollowing.h"
#include "navio/RoutePoints.h"
#include "shell/Globals.h"
#include "tests/dialogs/DialogTestSupport.h"
#include "userdata/Backup.h"

namespace {

// Puts a known route, password or ship's position into the program's globals, lets a script act as
// the user in the dialog, and compares the fields or the globals afterwards. The globals are
// filled before the dialog runs, since its fields open on them. The calculator tests share the
// Route fixture, which rebuilds all ten rows for each test and empties the route again by its
// count. Parsing, leg sums and text helpers are also called directly, with tables of edge cases.
chart::GeoPoint Deg(double lat, double lon) {
  return {static_cast<int32_t>(lon * chart::kUnitsPerDegree), static_cast<int32_t>(lat * chart::kUnitsPerDegree)};
}

// Ten rows off the Norwegian coast: legs of growing length on changing courses, each row's
// distance and bearing measured to the next as route loading does.
class Route : public ::testing::Test {
 protected:
  void SetUp() override {
    chart::GeoPoint p = Deg(63.4, 10.2);
    // Row i sends the next point off on course 20 + 35 * i degrees for 1.5 + i nautical miles, so
    // row 3 has a leg of 4.5 miles on course 125. The points must all be in place before the
    // second loop measures between them.
    for (int i = 0; i < 10; ++i) {
      RoutePoints[i] = {};
      RoutePoints[i].longitude = p.x;
      RoutePoints[i].latitude = p.y;
      p = chart::DPC(p, (20.0 + 35.0 * i) * M_PI / 180.0, 1.5 + i);
    }
    for (int i = 0; i < 10; ++i) {
      // The last row has no next point to measure to; its legDistance stays at the zero set by the
      // reset above.
      if (i < 9) {
        double d = 0, b = 0;
        RangeBearing(d, b, {RoutePoints[i].longitude, RoutePoints[i].latitude},
                     {RoutePoints[i + 1].longitude, RoutePoints[i + 1].latitude});
        RoutePoints[i].legDistance = static_cast<float>(d);
      }
    }
    RoutePointCount = 10;
    // Counted from zero, while the dialog counts waypoints from one: row 3 opens as "4" to "5".
    ActiveWaypoint = 3;
    // The fraction shows that the speed field cuts and does not round: 9.7 opens as "9".
    NavRecord.sog = 9.7f;
    MouseMode = 18;
  }
  void TearDown() override {
    RoutePointCount = 0;
    ActiveWaypoint = 0;
    MouseMode = 0;
  }
  // Measures with IPC instead of reading legDistance, which gives the tests a second source for
  // the stored legs. It reads row + 1, so row may be 0 to 8.
  static double Leg(int row) {
    return chart::IPC({RoutePoints[row].longitude, RoutePoints[row].latitude},
                      {RoutePoints[row + 1].longitude, RoutePoints[row + 1].latitude});
  }
};

// Builds the time with the program's own FormatDuration, so a match proves which distance and
// speed went in, not how a duration is written.
std::string Expected(double distance, float speed) {
  char d[32], t[32];
  std::snprintf(d, sizeof d, "%.1f Nm", distance);
  FormatDuration(static_cast<float>(distance), speed, t, sizeof t);
  return std::string(d) + " | " + t;
}

std::string Shown(TCalcDlg& c) { return c.DistanceText.GetText() + " | " + c.TimeText.GetText(); }

}  // namespace

TEST_F(Route, CalculatorOpensOnTheActiveLegAndFollowsTheNumbers) {
  ASSERT_NEAR(Leg(3), 4.5, 0.01) << "the fixture's legs are what DPC laid out";
  ui::ScriptedDialogs fake;
  fake.Push([&](ui::Dialog& d) {
    auto& c = static_cast<TCalcDlg&>(d);
    EXPECT_EQ(c.FromEdit.GetText(), "4");
    EXPECT_EQ(c.ToEdit.GetText(), "5");
    EXPECT_EQ(c.SpeedEdit.GetText(), "9");
    EXPECT_EQ(MouseMode, 18) << "the opener's help mode stays";
    // The timer fills in the results within a tick or two.
    QElapsedTimer wait;
    // The script runs inside the dialog, so events must be pumped here for its timer to fire. An
    // empty distance field means no result yet, and five seconds bound the wait.
    wait.start();
    while (c.DistanceText.GetText().empty() && wait.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // The time follows the 9 shown in the field, not the 9.7 in NavRecord.
    EXPECT_EQ(Shown(c), Expected(RoutePoints[3].legDistance, 9.0f));
    EXPECT_EQ(c.DistanceText.GetText(), "4.5 Nm");

    // Legs 2..7 summed as floats, at 12 knots.
    c.FromEdit.SetText("2");
    // Waypoints 2 to 7 span five legs, rows 1 to 5: 2.5 + 3.5 + 4.5 + 5.5 + 6.5 = 22.5 miles.
    // Three steps take the speed from 9 to 12.
    c.ToEdit.SetText("7");
    c.SpeedUpDown.StepUp();
    c.SpeedUpDown.StepUp();
    c.SpeedUpDown.StepUp();
    // Called directly so that the comparison need not wait for the next timer tick.
    c.Recalculate();
    float sum = 0;
    for (int row = 1; row <= 5; ++row) sum += RoutePoints[row].legDistance;
    EXPECT_NEAR(sum, Leg(1) + Leg(2) + Leg(3) + Leg(4) + Leg(5), 1e-3);
    EXPECT_EQ(Shown(c), Expected(sum, 12.0f));

    // "Til" stepped below "Fra": nothing to cover.
    c.FromEdit.SetText("5");
    c.ToEdit.SetText("6");
    c.ToUpDown.StepDown();
    c.ToUpDown.StepDown();
    c.Recalculate();
    EXPECT_EQ(c.ToEdit.GetText(), "4");
    EXPECT_EQ(Shown(c), "0.0 Nm | 0 m. 00 s.");

    // A speed of 0 gives the dots.
    c.SpeedEdit.SetText("0");
    c.ToEdit.SetText("9");
    c.Recalculate();
    EXPECT_EQ(c.TimeText.GetText(), ".............. ");
    d.PressButton(1);
  });
  TCalcDlg calc(nullptr, 2);
  EXPECT_EQ(calc.Execute(), 1);
  EXPECT_EQ(fake.shown, std::vector<int>{2});
}

TEST_F(Route, CalculatorReadsNoRowOutsideTheRoute) {
  struct Case { int from, to; int firstRow, lastRow; };
  // Numbers typed beyond either end count the legs the route has, and no more.
  const Case cases[] = {{0, 3, 0, 1}, {-5, 2, 0, 0}, {8, 999, 7, 8}, {1, 10, 0, 8}, {10, 12, 9, 8}, {3, 3, 2, 1}};
  for (const Case& c : cases) {
    float expected = 0;
    for (int row = c.firstRow; row <= c.lastRow; ++row) expected += RoutePoints[row].legDistance;
    EXPECT_FLOAT_EQ(RouteLegSum(c.from, c.to), expected) << c.from << " .. " << c.to;
  }
  // The rows still hold their distances; the count alone makes the route empty.
  RoutePointCount = 0;
  EXPECT_EQ(RouteLegSum(1, 5), 0.0f);
}

TEST(PasswordDialog, TypedTextReachesZipPasswordInUpperCaseOnlyThroughOk) {
  std::strcpy(ZipPassword, "GAMMEL");
  struct Case { std::string typed; int button; std::string stored; };
  // The order matters: the Cancel row comes first, while the seeded password is still there to
  // survive it. The literal with \xC5 is split because the B after it would be read as another hex
  // digit. An empty field confirmed with OK clears the password.
  const Case cases[] = {
      {"hemmelig", 2, "GAMMEL"},        // Cancel leaves it
      {"hemmelig", 1, "HEMMELIG"},
      {"abcdefghijklmnopq", 1, "ABCDEFGHIJKLM"},  // the field takes 13
      {"blåbær", 1, "BL\xC5" "B\xC6R"},          // single-byte in the record
      {"", 1, ""},
  };
  for (const Case& c : cases) {
    ui::ScriptedDialogs fake;
    fake.Push([&](ui::Dialog& d) {
      auto& p = static_cast<TPassDlg&>(d);
      EXPECT_EQ(d.GetCaption(), "Passord");
      p.PasswordEdit.Type(c.typed);
      d.PressButton(c.button);
    });
    TPassDlg dlg(nullptr, 28);
    dlg.Execute();
    EXPECT_EQ(std::string(ZipPassword), c.stored) << "typed " << c.typed;
  }
  ZipPassword[0] = 0;
}

TEST(PositionParsing, FieldsToDegrees) {
  struct Case { TypedPosition t; double lat, lon; };
  // Decimals are the digits after the point of the minutes, so their leading zeros count: "30" and
  // "5" give 30.5 minutes, 59 + 30.5 / 60 = 59.50833, but "30" and "05" give 30.05 minutes. Empty
  // fields count as zero.
  const Case cases[] = {
      {{"59", "30", "5", "N", "10", "05", "250", "W"}, 59.508333333, -10.0875},
      {{"59", "30", "05", "N", "10", "05", "500", "E"}, 59.50083333, 10.091666667},
      {{"63", "00", "", "n", "5", "", "", "e"}, -63.0, -5.0},  // anything but N is south, but E west
      {{"", "", "", "N", "", "", "", "E"}, 0.0, 0.0},
      {{"90", "", "", "S", "180", "", "", "W"}, -90.0, -180.0},
      {{"12", "3", "", "", "1", "1", "", ""}, -12.05, -1.0166666667},  // an empty hemisphere is south/west
  };
  for (const Case& c : cases) {
    double lat = 99, lon = 99;
    std::string error;
    ASSERT_TRUE(ParseTypedPosition(c.t, lat, lon, error)) << error;
    EXPECT_NEAR(lat, c.lat, 1e-8) << c.t.latDegrees << " " << c.t.latMinutes << " " << c.t.latDecimals;
    EXPECT_NEAR(lon, c.lon, 1e-8) << c.t.lonDegrees << " " << c.t.lonMinutes << " " << c.t.lonDecimals;
  }
}

TEST(PositionParsing, BadInputIsRefusedWithAReason) {
  struct Case { TypedPosition t; const char* says; };
  // The limit applies to the whole value, so 90 degrees and 0.1 minute is refused although 90
  // alone passes. Signs, blanks and commas are refused because the number fields take digits only.
  const Case cases[] = {
      {{"59", "60", "", "N", "10", "", "", "E"}, "Minutter i bredde"},
      {{"59", "", "", "N", "10", "75", "", "E"}, "Minutter i lengde"},
      {{"91", "", "", "N", "10", "", "", "E"}, "bredde kan ikke være over 90"},
      {{"90", "00", "1", "N", "10", "", "", "E"}, "bredde kan ikke være over 90"},
      {{"59", "", "", "N", "181", "", "", "E"}, "lengde kan ikke være over 180"},
      {{"59", "", "5,", "N", "10", "", "", "E"}, "desimaler i bredde"},
      {{"59", "", "", "N", "10", "", "-5", "E"}, "desimaler i lengde"},
      {{"5x", "", "", "N", "10", "", "", "E"}, "grader i bredde"},
      {{"59", " 3", "", "N", "10", "", "", "E"}, "minutter i bredde"},
  };
  for (const Case& c : cases) {
    double lat = 1.5, lon = 2.5;
    std::string error;
    EXPECT_FALSE(ParseTypedPosition(c.t, lat, lon, error));
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    // Some rows have a good latitude and fail in the longitude, so neither output may be written
    // until both have been parsed.
    EXPECT_EQ(lat, 1.5);
    EXPECT_EQ(lon, 2.5);
  }
}

TEST(PositionDialog, OpensOnTheShipsHemispheresAndTakesTheTypedPosition) {
  struct Case { chart::GeoPoint own; const char* ns; const char* ew; };
  // Zero counts as north and east, and the last row shows that the two letters are chosen
  // independently.
  const Case cases[] = {{Deg(63, 10), "N", "E"}, {Deg(-33, -70), "S", "W"}, {{0, 0}, "N", "E"}, {Deg(40, -74), "N", "W"}};
  for (const Case& c : cases) {
    OwnPosition = c.own;
    ui::ScriptedDialogs fake;
    fake.Push([&](ui::Dialog& d) {
      EXPECT_EQ(d.GetCaption(), "Oppgi ønsket posisjon");
      EXPECT_EQ(d.Get<ui::Edit>(1004)->GetText(), c.ns);
      EXPECT_EQ(d.Get<ui::Edit>(1008)->GetText(), c.ew);
      d.PressButton(2);
    });
    TPositionDlg dlg(nullptr, 10);
    dlg.Execute();
  }
  // Back to zero, so the next dialog opens on N and E; its script changes only the E.
  OwnPosition = {};

  GotoLatitude = GotoLongitude = 0;
  ui::ScriptedDialogs fake;
  fake.Push([](ui::Dialog& d) {
    auto& p = static_cast<TPositionDlg&>(d);
    // Typing goes through the fields' limits and the digit rule.
    p.LatDegrees.Type("595");
    p.LatMinutes.Type("3a0");
    p.LatDecimals.Type("5");
    p.LonDegrees.Type("10");
    p.LonMinutes.Type("05");
    p.LonDecimals.Type("2500");
    p.EastWest.SetText("W");
    d.PressButton(1);
  });
  TPositionDlg dlg(nullptr, 10);
  EXPECT_EQ(dlg.Execute(), 1);
  EXPECT_NEAR(GotoLatitude, 59.508333333, 1e-8);
  EXPECT_NEAR(GotoLongitude, -10.0875, 1e-8);
}

TEST(PositionDialog, BadInputKeepsTheDialogOpenAndThePositionUnchanged) {
  dialogtest::ScopedEnv interactive("FEROLUND_HEADLESS", nullptr);  // boxes go to the handler
  GotoLatitude = 1.25;
  GotoLongitude = 2.5;
  std::vector<std::string> boxes;
  auto previous = os::SetMessageBoxHandler([&](const std::string& text, const std::string& caption, unsigned) {
    boxes.push_back(caption + ": " + text);
    return os::IDOK;
  });
  ui::ScriptedDialogs fake;
  bool openAfterOk = false;
  fake.Push([&](ui::Dialog& d) {
    auto& p = static_cast<TPositionDlg&>(d);
    p.LatDegrees.Type("59");
    p.LatMinutes.Type("75");
    d.PressButton(1);
    // Noted inside the script, because the Cancel that follows ends the dialog in any case.
    openAfterOk = !d.HasEnded();
    d.PressButton(2);
  });
  TPositionDlg dlg(nullptr, 10);
  EXPECT_EQ(dlg.Execute(), 2);
  // The handler refers to the local boxes and must not stay installed after the test.
  os::SetMessageBoxHandler(previous);
  EXPECT_TRUE(openAfterOk);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "Oppgi ønsket posisjon: Minutter i bredde må være under 60");
  EXPECT_EQ(GotoLatitude, 1.25);
  EXPECT_EQ(GotoLongitude, 2.5);
}

TEST(TextHelpers, GroupThousands) {
  struct Case { const char* in; const char* out; };
  // Groups of three are counted from the decimal point, or the end, to the left, and decimals are
  // left alone. A minus counts as a character in front, so "-123" gets a blank after its sign.
  const Case cases[] = {{"1000000.5", "1 000 000.5"}, {"600000", "600 000"}, {"25000", "25 000"}, {"999", "999"},
                        {"-1234", "-1 234"},          {"-123", "- 123"},       {"1234.5678", "1 234.5678"}, {"", ""},
                        {"12345678901234567890", "12 345 678 901 234 567 890"}};
  for (const Case& c : cases) {
    char text[64];
    std::strcpy(text, c.in);
    GroupThousands(text, sizeof text);
    EXPECT_STREQ(text, c.out) << c.in;
  }
  // A full buffer is cut, never overrun.
  char small[12] = "123456789";
  // The first byte beyond the stated size of 10. The grouped text would need 12 bytes with its
  // zero, so it is cut to nine characters and this mark must survive.
  small[10] = 'x';
  GroupThousands(small, 10);
  EXPECT_STREQ(small, "123 456 7");
  EXPECT_EQ(small[10], 'x');
}

TEST(TextHelpers, BlanksAddedAndRemoved) {
  char text[12] = "ab";
  AppendBlanks(text, 3, sizeof text);
  EXPECT_STREQ(text, "ab   ");
  AppendBlanks(text, 0, sizeof text);
  AppendBlanks(text, -2, sizeof text);
  AppendBlanks(nullptr, 3, 10);
  EXPECT_STREQ(text, "ab   ");
  // Filling stops at 11 characters, which leaves the last byte for the terminating zero.
  AppendBlanks(text, 50, sizeof text);
  EXPECT_EQ(std::strlen(text), sizeof text - 1);
  char messy[] = " 1 2\t3\n4\r \v5\f ";
  RemoveBlanks(messy);
  EXPECT_STREQ(messy, "12345");
  char high[] = "\xC5 \xE6";  // single-byte letters are no white space
  RemoveBlanks(high);
  EXPECT_STREQ(high, "\xC5\xE6");
}

TEST(TextHelpers, Utf8ToSingleByte) {
  EXPECT_EQ(Utf8ToCp1252("Blåbær Ø €"), "Bl\xE5" "b\xE6r \xD8 \x80");
  // A character outside the code page gives one question mark, not one for each of its bytes, and
  // so does an invalid byte.
  EXPECT_EQ(Utf8ToCp1252("π\xFF"), "??");
}
