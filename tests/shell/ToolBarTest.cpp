// The tool bar's content by screen width and conditions, its initial states, and what a
// colour-scheme change does to the system colours, the palette and the bar.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPalette>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>

#include "chartwin/AppBars.h"
#include "chartwin/MapWindow.h"
#include "chartwin/MapWindowTimer.h"
#include "dialogs/SmallDialogs.h"
#include "platform/chart/BandScales.h"
#include "navio/NmeaParser.h"
#include "navio/ParserLinks.h"
#include "navio/TargetUpdate.h"
#include "platform/os/Shutdown.h"
#include "platform/os/WindowRegistry.h"
#include "platform/ui/Screen.h"
#include "platform/ui/SysColors.h"
#include "shell/Gadgets.h"
#include "shell/Globals.h"
#include "shell/GlobalServices.h"
#include "shell/KavlonApp.h"
#include "shell/MainFrame.h"
#include "shell/MdiClient.h"
#include "shell/Palette.h"
#include "userdata/SetupRecord.h"
#include "tests/support/ProgramFixture.h"

namespace {

// Lists the ids in bar order. Whatever is not a separator counts, so items of other kinds than
// Button are in the list too.
std::vector<int> ButtonIds(const std::vector<ToolBarItem>& items) {
  std::vector<int> ids;
  for (const ToolBarItem& i : items)
    if (i.kind != ToolBarItem::Separator) ids.push_back(i.id);
  return ids;
}
// A multiset keeps repeated sizes but not their positions, so a test can say how many separators
// of each size there are without fixing where they stand.
std::multiset<int> SeparatorSizes(const std::vector<ToolBarItem>& items) {
  std::multiset<int> s;
  for (const ToolBarItem& i : items)
    if (i.kind == ToolBarItem::Separator) s.insert(i.size);
  return s;
}
bool Has(const std::vector<int>& ids, int id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

}  // namespace

TEST(ToolBarLayout, WidthDecidesWideButtonsAndSeparatorSizes) {
  // Four separators b, seven a (eight with the help group of a wide bar) and the closing 2.
  struct Case { int width; bool asWindow; bool wide; int a; int b; };
  // The cases sit on both sides of each limit: a bar is wide from 1001 pixels, and separator b
  // grows from 16 to 20 at 1100. Running as a window gives the narrow bar even at 1280 pixels.
  const Case cases[] = {
      {999, false, false, 2, 2},  {1000, false, false, 2, 2}, {1001, false, true, 6, 16},
      {1024, false, true, 6, 16}, {1099, false, true, 6, 16}, {1100, false, true, 6, 20},
      {1280, false, true, 6, 20}, {1280, true, true, 2, 2},
  };
  for (const Case& c : cases) {
    ToolBarConditions cond;
    cond.screenWidth = c.width;
    cond.asWindow = c.asWindow;
    // Help is asked for at each width, so whether button 137 and its extra separator appear
    // depends on the width alone.
    cond.help = true;
    const auto items = ToolBarLayout(cond);
    const auto ids = ButtonIds(items);
    for (int id : {104, 123, 100, 137}) EXPECT_EQ(Has(ids, id), c.wide) << c.width << " id " << id;
    std::multiset<int> expect;
    // At 1280 pixels this expects four separators of 20, eight of 6 and the closing 2, thirteen in
    // all. On a narrow bar the sizes are all 2, so only their number, twelve, is tested.
    const int bCount = 4, aCount = c.wide ? 8 : 7;
    for (int i = 0; i < bCount; ++i) expect.insert(c.b);
    for (int i = 0; i < aCount; ++i) expect.insert(c.a);
    expect.insert(2);
    EXPECT_EQ(SeparatorSizes(items), expect) << c.width << (c.asWindow ? " as window" : "");
    const auto stretch = std::count_if(items.begin(), items.end(), [](const ToolBarItem& i) { return i.wide; });
    EXPECT_EQ(stretch, c.asWindow ? 0 : 1) << c.width;
  }
}

TEST(ToolBarLayout, ExactOrderOfAFullBar) {
  ToolBarConditions c;
  c.screenWidth = 1280;
  c.view3D = c.radarSeen = c.radarSource1 = c.radarSource2 = c.ais = c.stationPaired = c.help = true;
  // The order on the bar is not the numeric one: 133 and 134 stand before 106, and 139 before 131.
  // ButtonIds keeps the layout's order, so moving a single button fails here.
  const std::vector<int> expect = {101, 102, 103, 104, 105, 107, 133, 134, 106, 108, 100, 109, 117, 110, 111, 112, 113,
                                   114, 115, 116, 118, 119, 120, 121, 122, 123, 124, 125, 129, 130, 126, 127, 139,
                                   131, 135, 136, 137, 138};
  const auto items = ToolBarLayout(c);
  EXPECT_EQ(ButtonIds(items), expect);
  // Kinds: the commands are 101, 108, 109, 131, 135..138; every other button toggles.
  for (const ToolBarItem& i : items) {
    if (i.kind != ToolBarItem::Button) continue;
    const bool command = i.id == 101 || i.id == 108 || i.id == 109 || i.id == 131 || (i.id >= 135 && i.id <= 138);
    EXPECT_EQ(i.toggle, !command) << i.id;
  }
  // The stretching separator stands right before the station button.
  auto it = std::find_if(items.begin(), items.end(), [](const ToolBarItem& i) { return i.wide; });
  // Both the separator and the item after it must exist before the next check reads through the
  // iterator.
  ASSERT_NE(it, items.end());
  ASSERT_NE(it + 1, items.end());
  EXPECT_EQ((it + 1)->id, 135);
}

TEST(ToolBarLayout, ConditionFlagsBringTheirButtons) {
  // The pointer to member names the flag a row switches on, so one loop covers all the flags.
  struct Case { const char* flag; bool ToolBarConditions::*member; std::vector<int> ids; };
  const Case cases[] = {
      {"view3D", &ToolBarConditions::view3D, {133, 134}},
      {"radarSeen", &ToolBarConditions::radarSeen, {121}},
      {"radarSource1", &ToolBarConditions::radarSource1, {126}},
      {"radarSource2", &ToolBarConditions::radarSource2, {127}},
      {"ais", &ToolBarConditions::ais, {139}},
      {"stationPaired", &ToolBarConditions::stationPaired, {135}},
      {"help", &ToolBarConditions::help, {137}},
  };
  for (const Case& c : cases) {
    ToolBarConditions off;
    off.screenWidth = 1280;
    ToolBarConditions on = off;
    on.*c.member = true;
    const auto without = ButtonIds(ToolBarLayout(off)), with = ButtonIds(ToolBarLayout(on));
    // The size check shows that the flag brings its own buttons and nothing else; the loop below
    // only shows that those are present.
    EXPECT_EQ(with.size(), without.size() + c.ids.size()) << c.flag;
    for (int id : c.ids) {
      EXPECT_FALSE(Has(without, id)) << c.flag << " " << id;
      EXPECT_TRUE(Has(with, id)) << c.flag << " " << id;
    }
  }
  // Help on a narrow screen brings nothing; the station button brings its separator.
  ToolBarConditions narrow;
  narrow.screenWidth = 1000;
  narrow.help = true;
  EXPECT_FALSE(Has(ButtonIds(ToolBarLayout(narrow)), 137));
  ToolBarConditions paired;
  paired.stationPaired = true;
  ToolBarConditions single;
  // Whole item lists are compared here, separators included, so the two more are button 135 and
  // one separator.
  EXPECT_EQ(ToolBarLayout(paired).size(), ToolBarLayout(single).size() + 2);
}

namespace {

// Copies the bar's state globals when constructed and writes them back when destroyed. A test must
// declare it before its first change; the values then come back even if an ASSERT leaves the test
// early.
struct StateGuard {
  int band = ChartBand;
  uint8_t plotting = PlottingScreen, view3d = View3DAvailable, bg2d = ChartBackground2D, on3d = View3DOn,
          inset = InsetShown, courseUp = CourseUp, radarTargets = ShowRadarTargets, ais = ShowAisTargets;
  int radarSource = RadarSource;
  uint8_t radarMode = RadarMode.load();
  ~StateGuard() {
    ChartBand = band;
    PlottingScreen = plotting;
    View3DAvailable = view3d;
    ChartBackground2D = bg2d;
    View3DOn = on3d;
    InsetShown = inset;
    CourseUp = courseUp;
    ShowRadarTargets = radarTargets;
    ShowAisTargets = ais;
    RadarSource = radarSource;
    RadarMode = radarMode;
  }
};

// A set makes the comparison independent of the order in which the down buttons are reported.
std::set<int> Down(int scheme) {
  auto v = ToolBarDownButtons(scheme);
  return {v.begin(), v.end()};
}

}  // namespace

TEST(ToolBarStates, SchemeBandAndViewStates) {
  StateGuard guard;
  ChartBand = 0;
  PlottingScreen = View3DAvailable = ChartBackground2D = View3DOn = InsetShown = CourseUp = 0;
  ShowRadarTargets = ShowAisTargets = 0;
  RadarMode = 0;
  RadarSource = 0;
  struct Case { int scheme; int band; std::set<int> down; };
  // The scheme's button is 102 plus the scheme. Band 0 is button 117 and the bands from 1 on are
  // 109 plus the band, so scheme 2 with band 4 expects 104 and 113.
  const Case cases[] = {{0, 0, {102, 117}}, {1, 1, {103, 110}}, {2, 4, {104, 113}}, {3, 7, {105, 116}}};
  for (const Case& c : cases) {
    ChartBand = c.band;
    EXPECT_EQ(Down(c.scheme), c.down) << "scheme " << c.scheme << " band " << c.band;
  }
  ChartBand = 0;
  ChartBackground2D = View3DOn = 1;
  EXPECT_EQ(Down(0), (std::set<int>{102, 117})) << "the 3D buttons only when 3D is there";
  View3DAvailable = 1;
  EXPECT_EQ(Down(0), (std::set<int>{102, 117, 133, 134}));
  View3DAvailable = ChartBackground2D = View3DOn = 0;
  PlottingScreen = InsetShown = CourseUp = 1;
  RadarMode = 1;
  EXPECT_EQ(Down(0), (std::set<int>{102, 117, 107, 106, 120, 121}));
  PlottingScreen = InsetShown = CourseUp = 0;
  RadarMode = 0;
  // The source number picks one button, 127 for source 2 and 126 for source 1, but neither is down
  // until radar targets are shown.
  RadarSource = 2;
  EXPECT_EQ(Down(0), (std::set<int>{102, 117})) << "radar targets hidden";
  ShowRadarTargets = 1;
  EXPECT_EQ(Down(0), (std::set<int>{102, 117, 127}));
  RadarSource = 1;
  ShowAisTargets = 1;
  EXPECT_EQ(Down(0), (std::set<int>{102, 117, 126, 139}));
}

// ---- The application with its frame: the colour-scheme command ----

namespace {

// The program is started once for the whole suite, so these tests share one running application
// and its globals. A test that changes them has to put back what later tests rely on.
class ShellApp : public testsupport::ProgramSuite {
 protected:
  static void SetUpTestSuite() { program.Start({.folderPrefix = "shellapp"}); }
  static KavlonMDIClient* Client() { return App()->Client; }
};

// A COLORREF keeps red in its lowest byte, then green, then blue, so the bytes are taken out one
// by one for QColor.
QColor Q(ui::COLORREF c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

}  // namespace

TEST_F(ShellApp, EngineObjectsExistAfterStartUp) {
  EXPECT_NE(ChartDictionary, nullptr);
  EXPECT_NE(PresLib, nullptr);
  EXPECT_NE(ChartDb, nullptr);
  EXPECT_EQ(MainWindowHandle, App()->GetMainWindow());
}

TEST_F(ShellApp, SchemeCommandSetsRolesPaletteAndRebuildsTheBarOnce) {
  // Day comes last, which leaves the shared application in the day scheme for the tests that
  // follow.
  for (int scheme : {2, 3, 1, 0}) {
    const int before = App()->RebuildCount;
    App()->SendCommand(102 + scheme);
    EXPECT_EQ(App()->RebuildCount, before + 1) << "scheme " << scheme;
    EXPECT_EQ(ColourScheme, scheme);
    const auto& col = kSchemeColours[scheme];
    const QPalette p = QApplication::palette();
    EXPECT_EQ(p.color(QPalette::ToolTipBase), Q(col[0])) << scheme;
    EXPECT_EQ(p.color(QPalette::Base), Q(col[1])) << scheme;
    EXPECT_EQ(p.color(QPalette::Text), Q(col[2])) << scheme;
    EXPECT_EQ(p.color(QPalette::ButtonText), Q(col[4])) << scheme;
    EXPECT_EQ(p.color(QPalette::Shadow), Q(col[8])) << "the later button shadow wins, scheme " << scheme;
    EXPECT_EQ(p.color(QPalette::Midlight), Q(col[6])) << scheme;
    EXPECT_EQ(p.color(QPalette::Light), Q(col[7])) << scheme;
    EXPECT_EQ(p.color(QPalette::Button), Q(col[9])) << scheme;
    // Entry 0 of the suite's palette is a grey that differs per scheme: 10 at day, 30 at scheme 2.
    // It shows that the chart palette followed the command and not just the system colours.
    EXPECT_EQ(ChartPalette->Entry(0), ui::RGB(10 * (scheme + 1), 10 * (scheme + 1), 10 * (scheme + 1)));
    // Glyphs: the dark set (id + 40) at evening and night; the scheme's button down.
    const int offset = scheme >= 2 ? 40 : 0;
    // The bar also holds gadgets that are not buttons, which the cast skips. At schemes 2 and 3
    // button 102 must carry bitmap 142, at the other two bitmap 102.
    for (ui::Gadget* g : App()->ToolBar->Gadgets())
      if (auto* b = dynamic_cast<ui::ButtonGadget*>(g)) {
        EXPECT_EQ(b->GetBitmapId(), b->GetId() + offset) << scheme;
      }
    for (int id = 102; id <= 105; ++id)
      if (ui::ButtonGadget* b = App()->ToolBarButton(id)) {
        EXPECT_EQ(b->GetButtonState() == ui::ButtonGadget::Down, id == 102 + scheme) << scheme << " " << id;
      }
  }
}

TEST_F(ShellApp, SchemeKeyLeavesTheBarAndOddIdsDoNothing) {
  App()->SendCommand(102);
  const int before = App()->RebuildCount;
  // CmColourScheme takes the scheme number, not the command id, and leaves the bar alone. Sent as
  // command 105 the same change would also rebuild the bar.
  Client()->CmColourScheme(3);
  EXPECT_EQ(ColourScheme, 3);
  EXPECT_EQ(App()->RebuildCount, before) << "the key path rebuilds the bar itself";
  // The values lie just outside the two ranges that could be mixed up: -1 and 4 around the schemes
  // 0 to 3, 101 and 106 around the command ids 102 to 105.
  for (int id : {-1, 4, 101, 106}) {
    Client()->CmColourScheme(id);
    EXPECT_EQ(ColourScheme, 3) << id;
  }
  EXPECT_EQ(App()->RebuildCount, before);
  Client()->CmColourScheme(0);
}

TEST_F(ShellApp, LightsShowExceptOnTheDayChart) {
  const uint8_t saved = LightsOnDayChart;
  struct Case { int scheme; uint8_t lightsOnDay; uint8_t shown; };
  const Case cases[] = {{0, 0, 0}, {0, 1, 1}, {1, 0, 1}, {2, 0, 1}, {3, 0, 1}};
  for (const Case& c : cases) {
    // Has to be set before the scheme change, which works out DisplayOptions[7] from it. The
    // setting counts at day only: with 0 the lights are hidden in scheme 0 and shown in schemes 1
    // to 3.
    LightsOnDayChart = c.lightsOnDay;
    Client()->CmColourScheme(c.scheme);
    EXPECT_EQ(DisplayOptions[7], c.shown) << "scheme " << c.scheme << " lights on day " << int(c.lightsOnDay);
  }
  LightsOnDayChart = saved;
  // Running the scheme change again after restoring the setting brings DisplayOptions[7] back in
  // line with it.
  Client()->CmColourScheme(0);
}

TEST_F(ShellApp, RebuildKeepsTheZoomAndSkipsButtonsNotOnTheBar) {
  const double savedZoom = ZoomFactor;
  const int savedWidth = ScreenPixels.cx;
  ScreenPixels.cx = 1280;  // the zoom text is on wide bars only
  ZoomFactor = 4;
  App()->RebuildToolBar(0);
  ASSERT_NE(App()->ZoomGadget, nullptr);
  EXPECT_EQ(App()->ZoomGadget->GetText(), "x 4");
  // Zooms below 1 are written as a fraction, so 0.25 reads 1/4.
  ZoomFactor = 0.25;
  App()->RebuildToolBar(0);
  EXPECT_EQ(App()->ZoomGadget->GetText(), "x 1/4");
  // The zoom text is sized once for its longest text: no gadget to its right moves.
  ZoomFactor = 1;
  App()->RebuildToolBar(0);
  const ui::Rect zoomBefore = App()->ZoomGadget->GetBounds();
  // Gadget 109 stands to the right of the zoom text, so its left edge would shift if a longer text
  // widened the zoom gadget.
  const ui::Rect zoomOutBefore = App()->ToolBar->GadgetWithId(109)->GetBounds();
  for (const char* text : {"x 1/2", "x 1/4", "x 64", "x 1"}) {
    App()->ZoomGadget->SetText(text);
    EXPECT_EQ(App()->ZoomGadget->GetBounds().Width(), zoomBefore.Width()) << text;
    EXPECT_EQ(App()->ToolBar->GadgetWithId(109)->GetBounds().left, zoomOutBefore.left) << text;
  }
  ZoomFactor = savedZoom;
  // The real width goes back before the last rebuild, so that the bar fits the actual screen again
  // for the later tests.
  ScreenPixels.cx = savedWidth;
  App()->RebuildToolBar(0);
  // 121 is on the bar only once a radar was seen; course-up must not trip over its absence.
  const uint8_t savedCourse = CourseUp;
  EXPECT_EQ(App()->ToolBarButton(121), nullptr);
  App()->SendCommand(120);
  EXPECT_EQ(CourseUp, savedCourse ? 0 : 1);
  CourseUp = savedCourse;
}

TEST_F(ShellApp, TheClientOpensTheChartWindowAtTheWorldAndBandCommandsRescaleIt) {
  TMapWindow* chart = Client()->ChartWindow;
  ASSERT_NE(chart, nullptr);
  EXPECT_EQ(TheMapWindow, chart);
  EXPECT_TRUE(chart->IsWindow());
  // A GeoPoint holds longitude first, then latitude, in normalised units: the start is 10 degrees
  // east, 59 degrees north.
  EXPECT_EQ(chart->Centre, (chart::GeoPoint{chart::deg2nrm(10.0), chart::deg2nrm(59.0)}));

  const int savedCounter = AutoLevelCounter;
  // Zero means that the automatic choice does not hold the zoom, so the band command below sets
  // the factor 2 back to 1.
  AutoLevelCounter = 0;
  ZoomFactor = 2;
  App()->SendCommand(113);
  EXPECT_EQ(Client()->ChartWindow, chart) << "one chart window for the run";
  // The level is the command id less 110, so 113 gives level 3. The band is one above the level,
  // here 4, except that level 7 is band 0.
  EXPECT_EQ(chart->Level, 3);
  EXPECT_EQ(ChartBand, 4);
  EXPECT_EQ(ZoomFactor, 1) << "the band's own scale, unless the automatic choice holds";
  EXPECT_EQ(chart->BandScale, chart::BandScaleTable[3]);
  EXPECT_EQ(chart->DisplayScale, chart::DisplayScaleTable[3]);

  // Held by the automatic choice, the zoom stays and divides the band's scale.
  AutoLevelCounter = -1240;
  ZoomFactor = 2;
  App()->SendCommand(114);
  // Command 114 selects level 4. The zoom of 2 is kept, so the scale shown is half of the table's
  // value.
  EXPECT_EQ(chart->DisplayScale, chart::DisplayScaleTable[4] / 2);
  EXPECT_EQ(App()->ScaleGadget->GetScale(), chart->DisplayScale) << "the status bar shows the new scale";
  if (App()->ZoomGadget) {
    EXPECT_EQ(App()->ZoomGadget->GetText(), "x 2");
  }

  // A pending level request is carried out by the enabling call. The result, level 7 and band 0,
  // comes from the request and not from id 110, which is the button of band 1. The request is left
  // at -2 afterwards.
  LevelRequest = -1;
  ui::CommandEnabler ce(110);
  Client()->CeChartBand(ce);
  EXPECT_EQ(LevelRequest, -2);
  EXPECT_EQ(chart->Level, 7);
  EXPECT_EQ(ChartBand, 0);
  AutoLevelCounter = savedCounter;
  ZoomFactor = 1;
}

// The application lends its bars to the chart window from the start: a re-centre shows the
// new position and scale in the status bar without the chart window knowing the application.
TEST_F(ShellApp, TheChartWindowReachesTheStatusBarThroughTheInstalledBars) {
  // The cast yields the address of the application's TAppBars part, which is the pointer AppBars()
  // hands out.
  EXPECT_EQ(AppBars(), static_cast<TAppBars*>(App()));
  TMapWindow* chart = Client()->ChartWindow;
  ASSERT_NE(chart, nullptr);
  const chart::GeoPoint saved = chart->Centre;
  // Takes degrees, longitude first, while Centre is kept in normalised units; the last line
  // therefore converts the saved point back. The fractions become minutes: 11.25 is 11 degrees
  // 15.000.
  ASSERT_EQ(chart->CentreChartOn(11.25, 59.5), 1);
  EXPECT_EQ(App()->CursorLatGadget->Text(), " 59\u00b0 30.000 N");
  EXPECT_EQ(App()->CursorLonGadget->Text(), " 11\u00b0 15.000 E");
  EXPECT_EQ(App()->ScaleGadget->GetScale(), chart->DisplayScale);
  chart->CentreChartOn(chart::nrm2deg(saved.x), chart::nrm2deg(saved.y));
}

// The background choice of the switch-off dialog, the station switch and the alarm reach the
// real frame.
TEST_F(ShellApp, MinimiseAndMaximiseReachTheMainFrame) {
  ui::Window* frame = App()->GetMainWindow();
  ASSERT_NE(frame, nullptr);
  // Starting from a normal window makes the minimise step a real change of state.
  frame->ShowWindow(ui::SW_SHOWNORMAL);
  MinimizeMainWindow();
  EXPECT_TRUE(frame->IsIconic());
  MaximizeMainWindow();
  EXPECT_FALSE(frame->IsIconic());
  frame->ShowWindow(ui::SW_SHOWNORMAL);
}

// The switch-off dialog's "SLÅ   av   maskin" reaches the machine through the power-off the
// application lends to the dialogs.
TEST_F(ShellApp, TheSwitchOffDialogPowersOffThroughTheApplication) {
  auto shutdown = std::make_unique<os::FakeShutdown>(false);  // refused: the plotter goes on
  // The service takes ownership of the fake, so this plain pointer is good only until the previous
  // service is put back. The call count has to be read before that.
  os::FakeShutdown* fake = shutdown.get();
  auto previous = os::SetShutdownService(std::move(shutdown));
  {
    TOff95Dlg dialog(Client()->ChartWindow, 1);
    ASSERT_TRUE(dialog.Create());
    dialog.CmPowerOff();
  }
  EXPECT_EQ(fake->calls, 1);
  os::SetShutdownService(std::move(previous));
}

// AUTO: switching it on restarts the automatic band and re-centres; course-up or radar mode
// without a fast look-ahead makes the next half tick rebuild the view.
TEST_F(ShellApp, AutoRestartsTheBandChoiceAndRebuildsARotatedView) {
  // One row of flags before CmAuto and the state expected after it. A row that starts with follow
  // off is switched on and restarts the band choice. With course-up or radar but no fast
  // look-ahead the applied range becomes -1; in the second row, for example, it goes from 5 to -1.
  // With fast look-ahead it stays 5 when switching on.
  struct Case {
    uint8_t follow, fastLookAhead, courseUp, radar;
    uint8_t followAfter;
    bool restarted;
    float applied;
  } cases[] = {
      {0, 0, 0, 0, 1, true, 5.0f},  {0, 0, 1, 0, 1, true, -1.0f}, {0, 1, 1, 0, 1, true, 5.0f},
      {0, 1, 0, 1, 1, true, 5.0f},  {1, 1, 1, 0, 0, false, -1.0f}, {1, 0, 0, 0, 0, false, 5.0f},
      {0, 0, 0, 1, 1, true, -1.0f},
  };
  for (const Case& c : cases) {
    FollowShip = c.follow;
    FastLookAhead = c.fastLookAhead;
    CourseUp = c.courseUp;
    RadarMode = c.radar;
    // These start values differ from the ones a restart writes (1000, 1, 1), so a field that
    // CmAuto left alone can be told from one it set.
    AutoLevelCounter = 7;
    AutoLevelHold = 0;
    RecentreRequest = 0;
    RadarRangePending = 0;
    AppliedRadarRange = 5.0f;
    App()->CmAuto();
    const std::string at = std::to_string(c.follow) + std::to_string(c.fastLookAhead) +
                           std::to_string(c.courseUp) + std::to_string(c.radar);
    EXPECT_EQ(FollowShip, c.followAfter) << at;
    EXPECT_EQ(AutoLevelCounter, c.restarted ? 1000 : 7) << at;
    EXPECT_EQ(AutoLevelHold, c.restarted ? 1 : 0) << at;
    EXPECT_EQ(RecentreRequest, c.restarted ? 1 : 0) << at;
    // A restart passes the radar mode on as the pending range; switching AUTO off leaves it at 0.
    EXPECT_EQ(RadarRangePending.load(), c.restarted ? c.radar : 0) << at;
    EXPECT_EQ(AppliedRadarRange, c.applied) << at;
  }
  FollowShip = 1;
  FastLookAhead = CourseUp = 0;
  RadarMode = 0;
  RadarRangePending = 0;
}

// Course-up and radar mode exclude each other; each releases the other's button.
TEST_F(ShellApp, CourseUpAndRadarModeExcludeEachOther) {
  CourseUp = 0;
  RadarMode = 0;
  // The flag is read when the bar is rebuilt, so it has to be set first. Clearing it afterwards
  // does not take the button away; that waits for the next rebuild.
  RadarPresence = 1;   // the radar-mode button is there once a radar was seen
  App()->RebuildToolBar(ColourScheme);
  RadarPresence = 0;
  ASSERT_NE(App()->ToolBarButton(120), nullptr);
  ASSERT_NE(App()->ToolBarButton(121), nullptr);
  App()->CmRadar();
  EXPECT_EQ(RadarMode.load(), 1);
  EXPECT_EQ(RadarRangePending.load(), 1);
  EXPECT_EQ(AppliedRadarRange, -1.0f);
  // CmRadar is called directly and not by a click, so the test presses the button itself.
  // Otherwise the later check that course-up releases it would prove nothing.
  App()->ToolBarButton(121)->SetButtonState(ui::ButtonGadget::Down);
  RedrawRequest = 0;
  App()->CmCourseUp();
  EXPECT_EQ(CourseUp, 1);
  EXPECT_EQ(RadarMode.load(), 0) << "course-up switches radar mode off";
  EXPECT_EQ(App()->ToolBarButton(121)->GetButtonState(), ui::ButtonGadget::Up);
  EXPECT_EQ(RedrawRequest, 1);
  App()->CmCourseUp();
  EXPECT_EQ(CourseUp, 0) << "pressed again it goes off";
  // Switches course-up on again to test the other direction, in which radar mode has to release
  // button 120.
  App()->CmCourseUp();
  App()->ToolBarButton(120)->SetButtonState(ui::ButtonGadget::Down);
  // Any value other than -1 would do here: it shows that switching radar mode on resets the
  // applied range a second time.
  AppliedRadarRange = 3.0f;
  App()->CmRadar();
  EXPECT_EQ(RadarMode.load(), 1);
  EXPECT_EQ(CourseUp, 0) << "radar mode switches course-up off";
  EXPECT_EQ(App()->ToolBarButton(120)->GetButtonState(), ui::ButtonGadget::Up);
  EXPECT_EQ(AppliedRadarRange, -1.0f);
  App()->CmRadar();
  EXPECT_EQ(RadarMode.load(), 0);
  EXPECT_EQ(RadarRangePending.load(), 0);
}

// The station switch brings the paired station forward and puts this one away.
TEST_F(ShellApp, StationSwitchActivatesThePairedStationAndMinimises) {
  // The letter ends this station's window title, others are the titles the registry knows, and
  // activated is the one expected to come forward, or null for none. V tries R before F, and F
  // tries V before R; R has no partner and does nothing.
  struct Case {
    char letter;
    std::set<std::string> others;
    const char* activated;
  } cases[] = {
      {'V', {"Ferolund R", "Ferolund F"}, "Ferolund R"}, {'V', {"Ferolund F"}, "Ferolund F"},
      {'F', {"Ferolund V", "Ferolund R"}, "Ferolund V"}, {'F', {"Ferolund R"}, "Ferolund R"},
      {'V', {}, nullptr},                                {'R', {"Ferolund V", "Ferolund F"}, nullptr},
  };
  char savedTitle[sizeof WindowTitle];
  // The station letter is read from the global title, which each case overwrites, so the whole
  // array is saved and copied back at the end.
  std::memcpy(savedTitle, WindowTitle, sizeof WindowTitle);
  ui::Window* frame = App()->GetMainWindow();
  for (const Case& c : cases) {
    auto fake = std::make_unique<os::FakeTitleRegistry>();
    os::FakeTitleRegistry* registry = fake.get();
    registry->others = c.others;
    auto previous = os::SetTitleRegistry(std::move(fake));
    std::snprintf(WindowTitle, sizeof WindowTitle, "Ferolund %c", c.letter);
    // An earlier case may have left the frame minimised, which would make the check below pass or
    // fail for the wrong reason.
    frame->ShowWindow(ui::SW_RESTORE);
    App()->CmSwitchStation();
    if (c.activated) {
      ASSERT_FALSE(registry->activated.empty()) << c.letter;
      EXPECT_EQ(registry->activated.back(), c.activated) << c.letter;   // the first that answers
      EXPECT_TRUE(frame->IsIconic()) << c.letter;
    } else {
      EXPECT_FALSE(frame->IsIconic()) << c.letter;
      // V and F look for partners even when none is there, so the record of attempts has to be
      // empty only for a letter that has no partner.
      if (c.letter != 'V' && c.letter != 'F') {
        EXPECT_TRUE(registry->activated.empty());
      }
    }
    os::SetTitleRegistry(std::move(previous));
  }
  std::memcpy(WindowTitle, savedTitle, sizeof WindowTitle);
  frame->ShowWindow(ui::SW_RESTORE);
}

// The monitor rules of the application object: a desktop more than twice as wide as high is
// two monitors side by side; otherwise two reported monitors share the desktop's width.
TEST(ScreenRules, TwoMonitorsFromTheDesktopShape) {
  char tmpl[] = "/tmp/screenrulesXXXXXX";
  const std::string folder = mkdtemp(tmpl);
  // The test builds real application objects, so the program folder, the chart root and the chart
  // cache are pointed at a temporary folder before the first one exists.
  std::strcpy(ProgramFolder, folder.c_str());
  std::strcpy(Cm93Root, (folder + "/charts").c_str());
  setenv("FEROLUND_CHART_CACHE", (folder + "/cache").c_str(), 1);
  struct Case {
    ui::ScreenInfo screen;
    TSize pixels;
    uint8_t dual;
    TSize second;
  };
  auto info = [](int w, int h, std::vector<ui::Rect> monitors, int virtualWidth) {
    ui::ScreenInfo s;
    s.primary = {w, h};
    s.monitors = std::move(monitors);
    s.virtualWidth = virtualWidth;
    s.virtualHeight = h;
    return s;
  };
  // 2560 is more than twice 1024, so the first desktop is halved to 1280 for each monitor. The
  // second is not, but it reports two monitors on a desktop 2560 wide, which leaves 1280 for the
  // other one; its height is then 960, three quarters of the width, and not the reported 1024. The
  // third has one monitor and keeps the preset 1024 by 768.
  const Case cases[] = {
      {info(2560, 1024, {{0, 0, 2560, 1024}}, 2560), {1280, 1024}, 1, {1280, 1024}},
      {info(1280, 1024, {{0, 0, 1280, 1024}, {1280, 0, 2560, 1024}}, 2560), {1280, 1024}, 1, {1280, 960}},
      {info(1280, 1024, {{0, 0, 1280, 1024}}, 1280), {1280, 1024}, 0, {1024, 768}},
  };
  for (const Case& c : cases) {
    DualMonitor = 0;
    // Set again for each case, because the single-monitor case expects these values to be left
    // untouched.
    SecondMonitorSize = {1024, 768};
    ui::SetScreenInfoForTesting(c.screen);
    {
      // The constructor does the work under test, so the screen has to be described before this
      // line. The block ends the object's life before the next case builds another.
      KavlonApp app;
      EXPECT_EQ(ScreenPixels.cx, c.pixels.cx) << c.screen.primary.cx;
      EXPECT_EQ(ScreenPixels.cy, c.pixels.cy) << c.screen.primary.cx;
      EXPECT_EQ(DualMonitor, c.dual) << c.screen.primary.cx;
      EXPECT_EQ(SecondMonitorSize.cx, c.second.cx) << c.screen.primary.cx;
      EXPECT_EQ(SecondMonitorSize.cy, c.second.cy) << c.screen.primary.cx;
    }
  }
  ui::SetScreenInfoForTesting(std::nullopt);
  DualMonitor = 0;
  SecondMonitorSize = {1024, 768};
  unsetenv("FEROLUND_CHART_CACHE");
  std::filesystem::remove_all(folder);
}

namespace {
// The 3D side of the mailbox: the record, the status words, and what the record calls saw.
int32_t g_mailbox[31];
int g_statA, g_statC;
// The sign gives the direction, negative for a read and positive for a write, so one list shows
// the order of the calls as well as their sizes.
std::vector<std::pair<int, bool>> g_recordCalls;   // length, lock held
// Copies from the start of the mailbox, whose 31 integers make 124 bytes the most that can be
// asked for. Bit 0 of status word C is noted at the moment of the call, since the lock is given
// back before the test can look.
void MailGet(void* r, int n) {
  g_recordCalls.emplace_back(-n, (g_statC & 0x1) != 0);
  std::memcpy(r, g_mailbox, static_cast<size_t>(n));
}
void MailPut(void* r, int n) {
  g_recordCalls.emplace_back(n, (g_statC & 0x1) != 0);
  std::memcpy(g_mailbox, r, static_cast<size_t>(n));
}
}  // namespace

// A scheme change tells the 3D view its colours under the record lock, unless the 3D side is
// writing the record; either way the scheme-changed bit of status word A is set.
TEST_F(ShellApp, SchemeChangeTellsTheThreeDViewUnderTheRecordLock) {
  _tGetRec = MailGet;
  _tPutRec = MailPut;
  _tGetStatA = [] { return g_statA; };
  _tGetStatC = [] { return g_statC; };
  _tPutStatA = [](int v) { g_statA = v; };
  _tPutStatC = [](int v) { g_statC = v; };
  View3DAvailable = 1;
  // The relief colour shares a record field with the scheme: the field is the scheme times 4 plus
  // this setting, so scheme 3 gives 14.
  View3DSettings[kView3DReliefColour] = 2;
  struct Case {
    int scheme;
    int statC;
    // The 0x100 in the second case is an unrelated bit that must survive taking and releasing the
    // lock. The 0x2 in the third says that the 3D side is writing, so the record must not be
    // touched.
    bool written;
  } cases[] = {{2, 0, true}, {3, 0x100, true}, {1, 0x2, false}};
  for (const Case& c : cases) {
    // Each field gets a different value, so a changed or shifted one can be recognised. The 0x40
    // in status word A must likewise survive when bit 0x8 is added.
    for (int i = 0; i < 31; ++i) g_mailbox[i] = 1000 + i;
    g_statA = 0x40;
    g_statC = c.statC;
    g_recordCalls.clear();
    Client()->CmColourScheme(c.scheme);
    EXPECT_EQ(g_statA, 0x40 | 0x8) << c.scheme;
    EXPECT_EQ(g_statC, c.statC) << "the lock is given back, scheme " << c.scheme;
    if (c.written) {
      // The record is read and written back under one lock. 56 bytes are fourteen integers, so
      // field 13, which carries the colours, is the last one transferred and field 14 lies
      // outside.
      EXPECT_EQ(g_recordCalls, (std::vector<std::pair<int, bool>>{{-56, true}, {56, true}})) << c.scheme;
      EXPECT_EQ(g_mailbox[13], c.scheme * 4 + 2) << c.scheme;
      EXPECT_EQ(g_mailbox[12], 1012) << "the rest of the record is the 3D side's";
      EXPECT_EQ(g_mailbox[14], 1014);
    } else {
      EXPECT_TRUE(g_recordCalls.empty()) << "the 3D side is writing the record";
      EXPECT_EQ(g_mailbox[13], 1013);
    }
  }
  // Has to be off before the closing scheme change, which would otherwise try to tell the 3D view
  // through the calls cleared here.
  View3DAvailable = 0;
  _tGetRec = _tPutRec = nullptr;
  _tGetStatA = _tGetStatC = nullptr;
  _tPutStatA = _tPutStatC = nullptr;
  Client()->CmColourScheme(0);
}
