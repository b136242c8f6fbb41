// The editing commands, the tool-box enablers and the point editing on a chart window offscreen
// with a real database in a temporary folder: the states each command leaves, what the buttons
// show, and the store after inserting, deleting and splitting.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "chartwin/ChartWindowState.h"
#include "chartwin/MapWindow.h"
#include "chartwin/MapWindowMouse.h"
#include "chartwin/MapWindowTimer.h"
#include "dialogs/InstrumentBars.h"
#include "navio/NavRecords.h"
#include "navio/ParserLinks.h"
#include "platform/isam/Isam.h"
#include "platform/os/MessageBox.h"
#include "platform/os/Quit.h"
#include "platform/ui/Application.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/DC.h"
#include "platform/ui/Frame.h"
#include "platform/ui/Resources.h"
#include "resources/Resources.h"
#include "routes/EditView.h"
#include "routes/EditingModes.h"
#include "routes/EventMarks.h"
#include "routes/FloatingToolBox.h"
#include "routes/PathEditing.h"
#include "routes/RouteFollowing.h"
#include "navio/RoutePoints.h"
#include "routes/ShapeEditing.h"
#include "routes/StoredObjects.h"
#include "shell/Globals.h"
#include "userdata/Backup.h"
#include "userdata/Database.h"
#include "userdata/SetupRecord.h"
#include "userdata/TrackRecording.h"
#include "tests/support/ChartWindowFixture.h"
#include "tests/support/Modes.h"
#include "tests/support/StoredPoints.h"

namespace {

// Converts degrees to the store's whole-number unit, 600000 to the degree, so 59.0 becomes
// 35400000. The fraction is cut toward zero, so expected values have to be built through this same
// function to match to the last unit.
int32_t Store(double degrees) { return static_cast<int32_t>(std::trunc(degrees * 600000.0)); }

using testsupport::PointsOf;

// Writes an object header straight into the identity file, past the editing code under test. The
// fields not named here stay zero, the second position and the point count among them. A failed
// ASSERT leaves only this helper and not the calling test, which then runs on without the record.
void AddObject(int type, int32_t id, int32_t lat, int32_t lon, int colour = 1) {
  TObjectRecord h{};
  h.Type = static_cast<uint16_t>(type);
  h.Id = id;
  h.Lat = lat;
  h.Lon = lon;
  h.Colour = static_cast<uint16_t>(colour);
  ASSERT_EQ(isam::ADDREC(kIdFile, &h), isam::kOk);
}

// Adds one point to the object whose header has the id given as owner. Numbers run from 1 without
// gaps, since the renumbering tests compare the stored number with the index plus one. No header
// is looked up here, so callers add it themselves.
void AddPoint(int32_t owner, int number, int32_t lat, int32_t lon) {
  TPointRecord p{};
  p.OwnerId = owner;
  p.Number = static_cast<uint16_t>(number);
  p.Lat = lat;
  p.Lon = lon;
  ASSERT_EQ(isam::ADDREC(kPointFile, &p), isam::kOk);
}

// Gives each test a chart window opened at level 4 on a temporary database. Commands and mouse
// handlers are called directly on the window, and the tests then read the global states, the
// recorded message boxes and pointer moves, and the stored records. A message box gets whatever
// the test has put in the answer field.
class EditingTest : public testsupport::ChartWindowTest<> {
 protected:
  EditingTest()
      : ChartWindowTest({.folderPrefix = "editing", .frameWidth = 900, .frameHeight = 700, .recordBoxes = true,
                         .plainView = false}) {}

  // The editing states are globals and outlive the window of a test, so every state a test here
  // may leave behind is put to rest before the next one. A new test that sets another global has
  // to add it here.
  void StartState() override {
    testsupport::ResetEditingModes();
    EditPointIndex = 0;
    ChangeSymbolMode = 0;
    ChangeObjectId = 0;
    ObjectPicked = 0;
    InfoMode = 0;
    BearingMode = VrmMode = 0;
    CursorBearingState = 0;
    CursorLocked = 0;
    BearingLineDrawn = 0;
    AlarmActive = XteAlarm = 0;
    LightsOnDayChart = 0;
    TideState = 0;
    ActiveRouteId = 0;
    SavedRouteId = 0;
    RoutePointCount = 0;
    RouteActivationPending = 0;
    RouteReloadPending = 0;
    RouteAppended = 0;
    OwnPosInserted = 0;
    NewObjectInfoOn = 0;
    NmeaOutRte = 0;
    SendRouteFlag = 0;
    PickAllTracks = PickAllLines = 0;
    // Neither 1 nor 6, the colours that commands 90 and 95 have to set, so a command that did
    // nothing would show.
    LineColour = 5;
    NewLegIndexDistance = 0;
  }

  // The base class comes first because it makes the window and the database that the rest needs.
  // The centre is taken last, when the window has been opened and painted at its final size.
  void SetUp() override {
    ChartWindowTest::SetUp();
    resources::RegisterAll();
    Open(4);
    FollowShip = 0;
    MainWindowVisible = 1;
    window->UpdateWindow();  // the composed pictures exist from the first paint
    const ui::Rect c = window->GetClientRect();
    // The added 1 rounds an odd sum up: a client width of 901 gives 451, a width of 900 gives 450.
    // All click positions and the conversion in GeoAt count from this pixel.
    centre = {(c.left + c.right + 1) / 2, (c.top + c.bottom + 1) / 2};
  }

  // The base class goes first, then the route and bearing states are cleared, so that another
  // suite in the same process does not begin with a followed route or a bearing line.
  void TearDown() override {
    ChartWindowTest::TearDown();
    RouteEditState = 0;
    RoutePointCount = 0;
    ActiveRouteId = 0;
    RouteActivationPending = 0;
    RouteReloadPending = 0;
    VrmMode = BearingMode = 0;
    CursorBearingState = 0;
  }

  void Move(ui::Point p) { window->EvMouseMove(0, p); }
  // A click is always preceded by a move to the same pixel, as with a real mouse, so whatever the
  // window keeps from the last move belongs to the click that follows.
  void Left(ui::Point p) { Move(p); window->EvLButtonDown(0, p); }
  void Right(ui::Point p) { Move(p); window->EvRButtonDown(0, p); }
  // Searches the recorded cursor calls from the newest back, so the answer is the last place the
  // program put the pointer. A position call carries its point in the left and top of the
  // rectangle. Without one the result is (-1, -1), which no expected position equals.
  ui::Point LastPointerMove() const {
    for (auto it = cursor->calls.rbegin(); it != cursor->calls.rend(); ++it)
      if (it->kind == ui::RecordingCursor::Call::SetPos) return {it->rect.left, it->rect.top};
    return {-1, -1};
  }
  // The view wants offsets from the centre with y upward, while window y grows downward. A pixel
  // 100 right of and 40 below the centre therefore goes in as (100, -40).
  chart::GeoPoint GeoAt(ui::Point p) const { return MainView.WindowToGeo({p.x - centre.x, centre.y - p.y}); }

  // Set at the end of SetUp, so it is zero in a constructor or in StartState.
  ui::Point centre{};
};

// ---- Enablers ----

TEST_F(EditingTest, TheRouteBoxEnablersFollowTheRouteState) {
  std::unique_ptr<TFloatingToolBox> box(MakeRouteToolBox(window.get()));
  // One state of the route globals, the button asked about and what it should show. A check of -1
  // means the enabler left the button's check mark alone, which differs from 0, a button
  // explicitly up.
  struct Row {
    const char* what;
    int32_t active;
    int edit;
    uint8_t reload, appended, busy;
    int storedMode;
    int32_t saved;
    int id;
    bool enabled;
    int check;  // -1 none set
  };
  // In these rows RouteEditState 1 goes with a followed route, 2 with drawing and 3 with editing,
  // and StoredObjectMode 2 is the delete pick. The same button appears in several rows with one
  // state changed, so a wrong rule points to the state that broke it: 51 is refused once for an
  // appended route and once for a pending load.
  const Row rows[] = {
      {"waypoint list with a followed route", 7, 1, 0, 0, 0, 0, 0, 98, true, -1},
      {"no waypoint list while drawing", 7, 2, 0, 0, 0, 0, 0, 99, false, -1},
      {"no waypoint list without a route", 0, 0, 0, 0, 0, 0, 0, 98, false, -1},
      {"add to route shows its pick", 7, 1, 1, 0, 0, 0, 7, 50, true, 1},
      {"add to route up", 7, 1, 0, 0, 0, 0, 7, 50, true, 0},
      {"select shows a pending pick", 0, 0, 1, 0, 0, 0, 0, 97, true, 1},
      {"no select while the delete pick runs", 0, 0, 0, 0, 0, 2, 0, 97, false, 0},
      {"no select while editing", 7, 3, 0, 0, 0, 0, 0, 97, false, 0},
      {"delete down during its pick", 0, 0, 0, 0, 0, 2, 0, 51, true, 1},
      {"no delete of an appended route", 7, 1, 0, 1, 0, 0, 0, 51, false, 0},
      {"no delete while loading", 7, 1, 1, 0, 0, 0, 0, 51, false, 0},
      {"edit a followed route", 7, 1, 0, 0, 0, 0, 0, 52, true, -1},
      {"no edit of an appended route", 7, 1, 0, 1, 0, 0, 0, 52, false, -1},
      {"no edit without one", 0, 0, 0, 0, 0, 0, 0, 52, false, -1},
      {"new route", 0, 0, 0, 0, 0, 0, 0, 53, true, -1},
      {"no new route while a loaded one is busy", 7, 3, 0, 0, 1, 0, 0, 53, false, -1},
      {"no new route while loading", 0, 0, 1, 0, 0, 0, 0, 53, false, -1},
      {"no new route during the delete pick", 0, 0, 0, 0, 0, 2, 0, 53, false, -1},
  };
  for (const Row& r : rows) {
    // All seven states are written for every row, so a row never depends on the one before it and
    // rows may be added or reordered freely.
    ActiveRouteId = r.active;
    RouteEditState = r.edit;
    RouteReloadPending = r.reload;
    RouteAppended = r.appended;
    EditBusy = r.busy;
    StoredObjectMode = r.storedMode;
    SavedRouteId = r.saved;
    // A fresh enabler each time, since a used one would carry its enabled state and check mark
    // into the next row. The dispatch must return true, otherwise the expected values below would
    // only test the enabler's own defaults.
    ui::CommandEnabler ce(r.id);
    ASSERT_TRUE(box->DispatchEnable(ce)) << r.what;
    EXPECT_EQ(ce.IsEnabled(), r.enabled) << r.what;
    EXPECT_EQ(ce.GetCheck(), r.check) << r.what;
  }
}

TEST_F(EditingTest, TheLineAndSymbolButtonsGreyWhileAnActionRuns) {
  std::unique_ptr<TFloatingToolBox> box(MakeLineToolBox(window.get()));
  std::unique_ptr<TFloatingToolBox> sy(MakeSymbolToolBox(window.get(), 1));
  for (uint8_t busy : {0, 1})
    for (int id : {57, 56, 96, 82, 84, 89, 88, 86, 87}) {
      EditBusy = busy;
      ui::CommandEnabler ce(id);
      // Ids 82 to 89 belong to the line box, the remaining 56, 57 and 96 to the symbol box. Asking
      // the wrong box would find no enabler and stop the test at the assertion.
      TFloatingToolBox& owner = id >= 82 && id <= 89 ? *box : *sy;
      ASSERT_TRUE(owner.DispatchEnable(ce)) << id;
      EXPECT_EQ(ce.IsEnabled(), !busy) << id;
    }
  // Editing a line needs a line, not a shape.
  EditBusy = 0;
  // With nothing busy only the object type decides: the line type 3 enables button 83, the shape
  // types 6 and 7 grey it. It is left out of the loop above because being idle is not enough for
  // it.
  for (int type : {3, 6, 7}) {
    EditObjectType = type;
    ui::CommandEnabler ce(83);
    ASSERT_TRUE(box->DispatchEnable(ce));
    EXPECT_EQ(ce.IsEnabled(), type < 6) << type;
  }
  ui::CommandEnabler end(85);
  EXPECT_FALSE(box->DispatchEnable(end)) << "AVSLUTTE has no enabler of its own";
}

TEST_F(EditingTest, TheBoxesHaveTheirShapes) {
  const struct {
    // A maker and not a finished box, so each box is built in its own row and destroyed before the
    // next one is made.
    std::function<TFloatingToolBox*()> make;
    const char* title;
    int width, buttons;
  } rows[] = {
      {[this] { return MakeRouteToolBox(window.get()); }, "Rt", 31, 8},
      {[this] { return MakeLineToolBox(window.get()); }, "Li", 31, 14},
      {[this] { return MakeSymbolToolBox(window.get(), 1); }, "Sy", 31, 27},
      {[this] { return MakeSymbolToolBox(window.get(), 2); }, "Sy", 56, 27},
  };
  for (const auto& r : rows) {
    std::unique_ptr<TFloatingToolBox> box(r.make());
    EXPECT_EQ(box->Title(), r.title);
    // The two symbol boxes hold the same 27 buttons; the second argument only changes the layout,
    // and 2 makes the box 25 wider, 56 against 31.
    EXPECT_EQ(box->GetDesiredSize().cx, r.width) << r.title;
    int buttons = 0;
    // The cast gives null for a gadget that is no button, so other gadgets in the box are not
    // counted.
    for (ui::Gadget* g : box->Gadgets()) buttons += dynamic_cast<ui::ButtonGadget*>(g) != nullptr;
    EXPECT_EQ(buttons, r.buttons) << r.title;
  }
  // The tool tips stand in the string table under the command ids; only the action buttons
  // have them.
  EXPECT_EQ(ui::Tooltip::TipText(53), "Lage NY rute");
  EXPECT_EQ(ui::Tooltip::TipText(96), "ENDRE symbol/farge (track farge)");
  EXPECT_EQ(ui::Tooltip::TipText(82), "SLETTE linjer/felt");
  // A colour button has no text under its id, and the lookup then answers with an empty string.
  EXPECT_EQ(ui::Tooltip::TipText(90), "");
  // The loaded bitmap belongs to the caller, so the temporary pointer frees it as soon as it has
  // been compared.
  EXPECT_NE(std::unique_ptr<ui::Bitmap>(ui::LoadBitmap("SYMBOLS_BG")), nullptr);
}

// ---- Handlers ----

TEST_F(EditingTest, TheEditingCommandsSetTheirStates) {
  // Expected states after a command. A member left at -1 is not compared, so a row names only what
  // its command is meant to set; 0 is a real expectation.
  struct After {
    int edit = -1, line = -1, type = -1, mouse = -1, stored = -1, busy = -1, area = -1, colour = -1, symbol = -1,
        symbolColour = -1, placing = -1, change = -1;
  };
  struct Row {
    int id;
    std::function<void()> before;
    After after;
    // Where the command should put the pointer. With a negative x the position is not checked at
    // all, so such a row does not prove that the pointer stayed put.
    ui::Point pointer;
  };
  const Row rows[] = {
      {53, [] {}, {.edit = 2, .mouse = 5}, {50, 100}},
      {82, [] {}, {.line = 0, .mouse = 6, .stored = 3, .busy = 1}, {50, 50}},
      {83, [] { SelectedLineId = 0; }, {.line = 3, .mouse = 10, .busy = 1}, {50, 75}},
      {83, [] { SelectedLineId = 44; }, {.line = 3, .mouse = 4, .busy = 1}, {50, 75}},
      {84, [] { EditObjectType = 3; LineEditState = 0; }, {.line = 2, .mouse = 5, .busy = 1}, {50, 100}},
      {84, [] { EditObjectType = 6; LineEditState = 0; }, {.line = 0, .mouse = 5, .busy = 1}, {50, 100}},
      {89, [] {}, {.line = 2, .type = 3, .area = 0}, {-1, -1}},
      {88, [] {}, {.line = 2, .type = 3, .area = 1}, {-1, -1}},
      {86, [] {}, {.line = 0, .type = 6, .area = 0}, {-1, -1}},
      {87, [] {}, {.line = 0, .type = 7, .area = 0}, {-1, -1}},
      {90, [] {}, {.colour = 1}, {-1, -1}},
      {95, [] {}, {.colour = 6}, {-1, -1}},
      {57, [] {}, {.mouse = 7, .stored = 0, .busy = 1, .placing = 1, .change = 0}, {50, 125}},
      {56, [] {}, {.mouse = 6, .stored = 5, .busy = 1, .placing = 0, .change = 0}, {50, 75}},
      {96, [] {}, {.mouse = 14, .stored = 0, .busy = 1, .placing = 0, .change = 1}, {50, 125}},
      {59, [] {}, {.symbol = 0}, {-1, -1}},
      {75, [] {}, {.symbol = 16}, {-1, -1}},
      {76, [] {}, {.symbolColour = 1}, {-1, -1}},
      {81, [] {}, {.symbolColour = 6}, {-1, -1}},
  };
  for (const Row& r : rows) {
    SelectedLineId = 0;
    r.before();
    // Forgets the earlier moves; otherwise a command that never placed the pointer could pass on
    // the position left by the row before.
    cursor->calls.clear();
    ASSERT_TRUE(window->DispatchCommand(r.id)) << r.id;
    const After& a = r.after;
    if (a.edit >= 0) {
      EXPECT_EQ(RouteEditState, a.edit) << r.id;
    }
    if (a.line >= 0) {
      EXPECT_EQ(LineEditState, a.line) << r.id;
    }
    if (a.type >= 0) {
      EXPECT_EQ(EditObjectType, a.type) << r.id;
    }
    if (a.mouse >= 0) {
      EXPECT_EQ(MouseMode, a.mouse) << r.id;
    }
    if (a.stored >= 0) {
      EXPECT_EQ(StoredObjectMode, a.stored) << r.id;
    }
    if (a.busy >= 0) {
      EXPECT_EQ(EditBusy, a.busy) << r.id;
    }
    if (a.area >= 0) {
      EXPECT_EQ(AreaFill, a.area) << r.id;
    }
    if (a.colour >= 0) {
      EXPECT_EQ(LineColour, a.colour) << r.id;
    }
    if (a.symbol >= 0) {
      EXPECT_EQ(SymbolIndex, a.symbol) << r.id;
    }
    if (a.symbolColour >= 0) {
      EXPECT_EQ(SymbolColour, a.symbolColour) << r.id;
    }
    if (a.placing >= 0) {
      EXPECT_EQ(window->PlacingSymbols, a.placing) << r.id;
    }
    if (a.change >= 0) {
      EXPECT_EQ(ChangeSymbolMode, a.change) << r.id;
    }
    if (r.pointer.x >= 0) {
      EXPECT_EQ(LastPointerMove(), r.pointer) << r.id;
    }
    // Back to rest for the next row.
    EditBusy = 0;
    // The action states must be at rest, since the next command would otherwise start in the
    // middle of an action. The colour, the area fill and the mouse mode are left as they are: the
    // row for 88 leaves the fill at 1, and the next one, 86, has to bring it back to 0.
    StoredObjectMode = 0;
    RouteEditState = 0;
    LineEditState = 0;
    EditObjectType = 0;
    ObjectEditState = 0;
    window->PlacingSymbols = 0;
    ChangeSymbolMode = 0;
  }
}

TEST_F(EditingTest, TheRouteBoxOpensDropsTheRouteAndClosesWhenIdle) {
  window->DispatchCommand(124);
  ASSERT_NE(window->RouteToolBox, nullptr);
  EXPECT_EQ(EditObjectType, 2);
  // The bars along the top begin to the right of the box, at its width of 31, and go back to 0
  // when it closes.
  EXPECT_EQ(InfoBarLayout.TopBarsLeft, 31);
  EXPECT_EQ(LastPointerMove(), (ui::Point{50, 125}));

  // A minute without route work closes it.
  ToolBoxIdleCount = 298;
  // Each call is one idle pass. From 298 the first two reach 299 and 300 and the box stays; the
  // third goes beyond 300 and closes it.
  window->RouteToolBoxIdle();
  window->RouteToolBoxIdle();
  EXPECT_NE(window->RouteToolBox, nullptr) << "at 300";
  window->RouteToolBoxIdle();
  EXPECT_EQ(window->RouteToolBox, nullptr);
  EXPECT_EQ(EditObjectType, 0);
  EXPECT_EQ(InfoBarLayout.TopBarsLeft, 0);

  // With the box open, the button drops the followed route and sends the empty route.
  window->DispatchCommand(124);
  ActiveRouteId = 7;
  RouteEditState = 1;
  NmeaOutRte = 1;
  window->DispatchCommand(124);
  EXPECT_EQ(ActiveRouteId, 0);
  EXPECT_EQ(RouteEditState, 0);
  EXPECT_EQ(SendRouteFlag, 1);
  // The command does not close the box itself. It puts the count far beyond the limit of 300, so
  // the next idle pass does.
  EXPECT_EQ(ToolBoxIdleCount, 9999);
  window->RouteToolBoxIdle();
  EXPECT_EQ(window->RouteToolBox, nullptr);

  // A route followed with the box closed: the button first cancels a pending route pick.
  ActiveRouteId = 7;
  ObjectEditState = 2;
  // The first press only ends the pick and opens nothing; a second press is needed for the box.
  window->DispatchCommand(124);
  EXPECT_EQ(ObjectEditState, 0);
  EXPECT_EQ(window->RouteToolBox, nullptr);
  window->DispatchCommand(124);
  EXPECT_NE(window->RouteToolBox, nullptr);
  // The line box does not open beside it.
  window->OpenLineToolBox();
  EXPECT_EQ(window->LineToolBox, nullptr);
}

TEST_F(EditingTest, EndingTheRouteModeClosesStoresOrDropsAOnePointRoute) {
  window->DispatchCommand(124);
  // Nothing in progress: the box closes at the next pass.
  window->DispatchCommand(55);
  EXPECT_EQ(ToolBoxIdleCount, 9999);

  // A new route of one point leaves nothing stored and nothing loaded.
  window->DispatchCommand(53);
  Left({centre.x + 20, centre.y});
  // Kept before command 55, which sets the active route to 0; without the copy the stored points
  // could not be looked up afterwards.
  const int32_t id = ActiveRouteId;
  ASSERT_NE(id, 0);
  ASSERT_EQ(PointsOf(id).size(), 1u);
  window->DispatchCommand(55);
  EXPECT_TRUE(PointsOf(id).empty());
  EXPECT_EQ(ActiveRouteId, 0);
  EXPECT_EQ(RouteEditState, 0);
  EXPECT_EQ(RouteActivationPending, 0);

  // Two points: stored and to be followed.
  window->DispatchCommand(53);
  Left({centre.x + 20, centre.y});
  Left({centre.x + 80, centre.y + 10});
  const int32_t two = ActiveRouteId;
  window->DispatchCommand(55);
  EXPECT_EQ(PointsOf(two).size(), 2u);
  EXPECT_EQ(RouteActivationPending, 1);
  EXPECT_EQ(RouteReloadPending, 1);
  // Contrast this with the 9999 above: ending a creation restarts the idle time, while ending with
  // nothing in progress lets the box go.
  EXPECT_EQ(ToolBoxIdleCount, 0) << "the box stays after a creation";

  // The 500th point ends the creation by itself.
  RouteActivationPending = 0;
  RouteReloadPending = 0;
  window->DispatchCommand(53);
  // The state is tested before each click, so clicking stops once the creation has ended and no
  // click reaches the window in another mode. Successive clicks differ in x, and when x repeats
  // after 400 clicks y is 300 pixels lower: click 0 is at (-200, -200) from the centre, click 400
  // at (-200, 100). No two points fall on the same pixel.
  for (int i = 0; i < 500 && RouteEditState == 2; ++i) Left({centre.x - 200 + (i % 400), centre.y - 200 + i / 4 * 3});
  EXPECT_EQ(RouteEditState, 0);
  // The route keeps 499 points: the limit of 500 is where drawing ends and not the number stored.
  EXPECT_EQ(PointsOf(ActiveRouteId).size(), 499u);
  EXPECT_EQ(RouteActivationPending, 1);
}

TEST_F(EditingTest, EditingARouteDropsTheInsertedOwnPositionAndTheDeleteAsks) {
  ActiveRouteId = 40;
  AddObject(2, 40, Store(59.0), Store(10.0));
  for (int n = 1; n <= 3; ++n) AddPoint(40, n, Store(59.0 + n * 0.01), Store(10.0));
  {
    // The lock covers only the filling of the list. The braces release it before the command runs,
    // which works on the same list.
    NavDataLock lock(NavDataMutex);
    RoutePointCount = 4;
    // Every row carries its own number as position, so the rows can be told apart after one has
    // been removed. The list has four rows and the store only three points, because the inserted
    // own position exists in memory alone.
    for (int r = 0; r < 4; ++r) RoutePoints[r] = TWaypoint{r, r, 0, 0, 0, 0, 0, 1};
  }
  OwnPosInserted = 1;
  RouteEditState = 1;
  window->DispatchCommand(52);
  EXPECT_EQ(OwnPosInserted, 0);
  EXPECT_EQ(RoutePointCount, 3);
  EXPECT_EQ(RoutePoints[0].longitude, 1) << "row 0 was the own position";
  // The counter follows the shortened list: four rows less the own position leave the three stored
  // points.
  EXPECT_EQ(window->PathPointCounter, 3);
  EXPECT_EQ(RouteEditState, 3);
  EXPECT_EQ(EditBusy, 1);

  // Cancel keeps the route; OK deletes it with its points.
  RouteEditState = 1;
  EditBusy = 0;
  answer = os::IDCANCEL;
  // Starts the count of boxes here; the total checked at the end of the test depends on it.
  boxes.clear();
  window->DispatchCommand(51);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].second, "SLETTE valgt rute");
  EXPECT_EQ(PointsOf(40).size(), 3u);
  EXPECT_EQ(ActiveRouteId, 40);
  answer = os::IDOK;
  window->DispatchCommand(51);
  EXPECT_TRUE(PointsOf(40).empty());
  EXPECT_EQ(ActiveRouteId, 0);

  // Without a route the button starts the delete pick, and activation then deletes.
  window->DispatchCommand(51);
  // This state is what makes a later ActivateRoute delete the route instead of following it.
  EXPECT_EQ(StoredObjectMode, 2);
  EXPECT_EQ(MouseMode, 21);
  AddObject(2, 41, Store(59.5), Store(10.5));
  AddPoint(41, 1, Store(59.5), Store(10.5));
  AddPoint(41, 2, Store(59.6), Store(10.5));
  ActiveRouteId = 41;
  RoutePointCount = 2;
  // Called directly with the id and the point count set by hand, in place of a click that picks
  // the route.
  ActivateRoute();
  // One box for the cancelled delete, one for the confirmed delete and one from the activation.
  // Starting the pick asked nothing.
  EXPECT_EQ(boxes.size(), 3u) << "the activation asked";
  EXPECT_TRUE(PointsOf(41).empty());
}

// ---- Point editing ----

TEST_F(EditingTest, InsertingAndDeletingRenumberALineNumberedBeyondAThousand) {
  // Imported lists may number their points beyond 1000.
  AddObject(3, 60, Store(59.0), Store(10.0));
  // The points lie 0.0001 degree apart, 60 store units, so every latitude is different and a point
  // can be recognised after its number has changed.
  for (int n = 1; n <= 1005; ++n) AddPoint(60, n, Store(59.0 + n * 1e-4), Store(10.0));
  EditObjectType = 3;
  SelectedLineId = 60;
  CursorPosition = GeoAt({centre.x + 5, centre.y + 5});
  // For an insertion the argument is the number of the point before the new one: 3 makes the new
  // point number 4, and the old points 4 to 1005 become 5 to 1006. Its position comes from
  // CursorPosition, which therefore has to be set first.
  ASSERT_EQ(InsertDeletePathPoint(*window, 3, true), isam::kOk);
  std::vector<TPointRecord> points = PointsOf(60);
  ASSERT_EQ(points.size(), 1006u);
  // An ASSERT and not an EXPECT, so one slip in the renumbering gives a single failure and not a
  // thousand.
  for (size_t i = 0; i < points.size(); ++i) ASSERT_EQ(points[i].Number, i + 1);
  EXPECT_EQ(points[3].Lat, chartwin::ChartUnitsToStore(CursorPosition.y)) << "the new point is number 4";
  EXPECT_EQ(points[1005].Lat, Store(59.0 + 1005 * 1e-4));

  // For a deletion the argument is the number of the point itself. Number 1 goes, and the old
  // second point moves down to the first place, as the latitude below shows.
  ASSERT_EQ(InsertDeletePathPoint(*window, 1, false), isam::kOk);
  points = PointsOf(60);
  ASSERT_EQ(points.size(), 1005u);
  for (size_t i = 0; i < points.size(); ++i) ASSERT_EQ(points[i].Number, i + 1);
  EXPECT_EQ(points[0].Lat, Store(59.0 + 2 * 1e-4));
  // Only 1005 points are left, so number 2000 is reported as an error.
  EXPECT_NE(InsertDeletePathPoint(*window, 2000, false), isam::kOk) << "no such point";
}

TEST_F(EditingTest, InsertingAfterTheLastRoutePointAppendsAndMovesNothing) {
  AddObject(2, 70, Store(59.0), Store(10.0));
  for (int n = 1; n <= 3; ++n) AddPoint(70, n, Store(59.0 + n * 0.01), Store(10.0));
  EditObjectType = 2;
  ActiveRouteId = 70;
  RouteForward = 1;
  {
    NavDataLock lock(NavDataMutex);
    RoutePointCount = 3;
    // The window positions 100, 101 and 102 mark the rows. An insertion that shifted the list
    // would change at least one of them, and the check after it looks at all three.
    for (int r = 0; r < 3; ++r) RoutePoints[r] = TWaypoint{r, r, 100 + r, 0, 0, 0, 0, 1};
  }
  ASSERT_EQ(InsertDeletePathPoint(*window, 3, true), isam::kOk);
  const std::vector<TPointRecord> points = PointsOf(70);
  ASSERT_EQ(points.size(), 4u);
  EXPECT_EQ(points[3].Number, 4);
  for (int r = 0; r < 3; ++r) EXPECT_EQ(RoutePoints[r].windowX, 100 + r);
}

TEST_F(EditingTest, SplittingATrackAtAPositionTakenMovesTheNewHeaderAndKeepsEveryPoint) {
  AddObject(1, 80, Store(59.0), Store(10.0));
  for (int n = 1; n <= 6; ++n) AddPoint(80, n, Store(59.0 + n * 0.01), Store(10.0));
  // Another track starts exactly where the split falls: the new header must move east.
  AddObject(1, 81, Store(59.03), Store(10.0));
  SelectedObject.Id = 80;
  // The index counts from 0 while stored numbers count from 1, so 2 means the point numbered 3, at
  // latitude 59.03.
  PickedPointIndex = 2;  // the third point
  SplitTrack(*window);
  std::vector<TObjectRecord> tracks;
  TObjectRecord h{};
  // The key sorts by type and then by id, so type 1 with id 0 comes before every track. The walk
  // ends at the first header of another type or when the file has no more records.
  for (int rc = isam::GTEREC(kIdKeyTypeId, ObjectKey(1, 0).b, &h); rc == isam::kOk && h.Type == 1;
       rc = isam::NXTREC(kIdKeyTypeId, &h))
    tracks.push_back(h);
  ASSERT_EQ(tracks.size(), 3u);
  TObjectRecord fresh{};
  // The id of the new track is given out during the split, so its header is found as the one that
  // is neither 80 nor 81.
  for (const TObjectRecord& t : tracks)
    if (t.Id != 80 && t.Id != 81) fresh = t;
  EXPECT_EQ(fresh.Lat, Store(59.03));
  // The position 59.03, 10.0 is held by track 81, so the new header goes one store unit east, from
  // 6000000 to 6000001. Only the header moves; its first point keeps the true position, checked
  // further down.
  EXPECT_EQ(fresh.Lon, Store(10.0) + 1);
  EXPECT_EQ(PointsOf(80).size(), 2u);
  // Points 3 to 6 change owner and are numbered again as 1 to 4. With the two left on track 80
  // that makes the original six, so none is lost or doubled.
  const std::vector<TPointRecord> moved = PointsOf(fresh.Id);
  ASSERT_EQ(moved.size(), 4u) << "the split point and the rest";
  for (size_t i = 0; i < moved.size(); ++i) EXPECT_EQ(moved[i].Number, i + 1);
  EXPECT_EQ(moved[0].Lat, Store(59.03));
  TObjectRecord old{};
  ASSERT_EQ(isam::EQLREC(kIdKeyTypeId, ObjectKey(1, 80).b, &old), isam::kOk);
  // The old track's end is set to the split position although that point now belongs to the new
  // track, so the one ends where the other begins.
  EXPECT_EQ(old.Lat2, Store(59.03));
  EXPECT_EQ(old.Count, 0);
}

TEST_F(EditingTest, TheSplitModeClickSplitsTheTrackUnderTheCursor) {
  const ui::Point a{centre.x - 100, centre.y}, b{centre.x + 100, centre.y};
  const chart::GeoPoint ga = GeoAt(a), gb = GeoAt(b);
  AddObject(1, 90, chartwin::ChartUnitsToStore(ga.y), chartwin::ChartUnitsToStore(ga.x));
  for (int n = 0; n < 5; ++n) {
    // Five points in four equal steps of 50 pixels: -100, -50, 0, 50 and 100 from the centre. The
    // third, n = 2, lies exactly under the click, and splitting there leaves two points on the old
    // track.
    const chart::GeoPoint g{ga.x + (gb.x - ga.x) / 4 * n, ga.y};
    AddPoint(90, n + 1, chartwin::ChartUnitsToStore(g.y), chartwin::ChartUnitsToStore(g.x));
  }
  TrackDisplayOn = 1;
  SelectedTrackId = 90;  // the track dialog shows it
  // The track was added after the first paint, so the window is painted again to have it on the
  // chart before the click.
  window->Invalidate(true);
  window->UpdateWindow();
  SplitTrackMode = 1;
  Left({centre.x, centre.y});  // the third point
  EXPECT_EQ(PointsOf(90).size(), 2u);
  EXPECT_EQ(RedrawRequest, 1);
}

TEST_F(EditingTest, LegsMeasureTheirBearingAndDrawLanesWhileARouteIsEdited) {
  // A round scale for the table: 100 pixels are one nautical mile.
  PixelsPerNm = 100.0;
  const struct {
    ui::Point from, to;
    double distance, bearing;
  } rows[] = {
      {{300, 300}, {300, 300}, 0.0, 0.0},
      {{300, 300}, {300, 200}, 1.0, 360.0},
      {{300, 300}, {300, 400}, 1.0, 180.0},
      {{300, 300}, {400, 300}, 1.0, 90.0},
  };
  for (const auto& r : rows) {
    // Due north comes out as 360, while 0 is left for a leg without length. The last argument is
    // the lane width in hundredths of a mile.
    MeasureScreenLeg(*window, r.from.x, r.from.y, r.to.x, r.to.y, true, 50);
    EXPECT_NEAR(CursorDistance, r.distance, 1e-9);
    EXPECT_NEAR(CursorBearing, r.bearing, 1e-9);
  }
  // East leg, 0.5 Nm lanes of 100 px per Nm: the lane vector is 50 px, south on the screen.
  EXPECT_EQ(window->OverlayPoints[kLaneOffsetSlot].x, 0);
  // The slot still holds the vector of the last row, the leg to the east. The lane is 0.5 mile
  // times 100 pixels, and y grows downward, so +50 is to the south.
  EXPECT_EQ(window->OverlayPoints[kLaneOffsetSlot].y, 50);

  for (int edit : {1, 3}) {
    RouteEditState = edit;
    ui::MemoryDC dc;
    ui::Bitmap bitmap(200, 200);
    dc.SelectObject(&bitmap);
    ui::Brush white(ui::RGB(255, 255, 255));
    // A white ground lets the checks below treat any other colour as ink.
    dc.FillRect({0, 0, 200, 200}, &white);
    // Measured just before it is drawn, so the bearing and distance in the globals belong to this
    // leg and not to the last row of the table.
    MeasureScreenLeg(*window, 20, 100, 180, 100, true, 0);
    DrawLegLine(*window, dc, 20, 100, 180, 100, 0, 0, kLegRoute);
    // Drawing may still be pending in the device context, so it is flushed before the pixels are
    // read.
    dc.Flush();
    const QImage* img = dc.Surface();
    ASSERT_NE(img, nullptr);
    // The mask removes the alpha byte, leaving only the colour to compare with white.
    EXPECT_NE(img->pixel(60, 100) & 0xffffff, 0xffffffu) << "the leg";
    // The arrow trails back from the middle, 30 degrees either side.
    auto inked = [&](int x0, int y0, int x1, int y1) {
      // Both corners belong to the area searched, and one pixel that is not white is enough.
      for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
          if ((img->pixel(x, y) & 0xffffff) != 0xffffffu) return true;
      return false;
    };
    // The middle of the leg is at x = 100. Ten pixels back, at x = 90, an arm at 30 degrees is
    // about 5.8 pixels from the line, near y = 94 and y = 106. Both areas contain these points and
    // keep clear of the leg itself at y = 100.
    EXPECT_TRUE(inked(88, 93, 98, 98)) << edit;
    EXPECT_TRUE(inked(88, 102, 98, 107)) << edit;
    EXPECT_FALSE(inked(101, 93, 110, 98)) << "nothing ahead of the middle";
  }
}

TEST_F(EditingTest, TheEditingModesAndTheWalkReachTheChartWindowOnlyWhileItIsSetUp) {
  // The cast turns the window into its TEditView base first, so the same kind of pointer is
  // compared on both sides.
  EXPECT_EQ(TheEditView, static_cast<TEditView*>(window.get()));
  ASSERT_NE(ChartObjectWindow, nullptr);
  EXPECT_EQ(ChartObjectWindow->Level(), 4) << "the window's band, not the world overview";
  EXPECT_EQ(ChartObjectWindow->SymbolStrip(), window->SymbolStrip);
  ChartObjectWindow->SetPathPointCounter(3);
  EXPECT_EQ(window->PathPointCounter, 3);

  // Destroying the window has to clear both globals; editing code that checks them would otherwise
  // reach a window that is gone.
  window.reset();
  EXPECT_EQ(TheEditView, nullptr);
  EXPECT_EQ(ChartObjectWindow, nullptr);
}

// ---- Faults of the moving layer and the pick ----

TEST_F(EditingTest, TheVrmRingShowsAndEndingItKeepsTheMeasuredRadius) {
  // A starting radius to be replaced: the ring must follow the cursor at 50 pixels, and the final
  // value is worked out from the measured distance.
  VrmRadius = 40;
  window->DispatchCommand(123);  // VRM
  ASSERT_EQ(VrmMode, 1);
  ASSERT_EQ(CursorBearingState, 1);
  OwnShipDrawn = 1;
  // Ship and anchor are put at the centre by hand, so the expected radius is simply the cursor's
  // 50 pixels to the right.
  window->OverlayPoints[1] = {centre.x, centre.y};
  window->BearingStartPoint = {centre.x, centre.y};
  {
    ui::Brush white(ui::RGB(255, 255, 255));
    const ui::Rect c = window->GetClientRect();
    // The stored chart picture is made plain white, so the ring has a uniform ground to stand out
    // against.
    ChartMemDC->FillRect(c, &white);
  }
  Move({centre.x + 50, centre.y});
  EXPECT_GT(MeasuredDistance, 0.0f) << "the line is measured";
  EXPECT_EQ(BearingLineDrawn, 1);
  ChartDC->Flush();
  ChartMemDC->Flush();
  // Copies, so that later drawing cannot change the pictures while they are compared.
  const QImage shown = window->Surface()->copy();
  const QImage chart = ChartMemDC->Surface()->copy();
  bool ring = false;
  // A small patch at the top of the ring, since the measured line runs to the right and would
  // otherwise count as ring. The ring is drawn on the window only, so a difference from the chart
  // picture reveals it. Two pixels either way allow for rounding.
  for (int y = centre.y - 52; y <= centre.y - 48; ++y)
    for (int x = centre.x - 1; x <= centre.x + 1; ++x) ring |= shown.pixel(x, y) != chart.pixel(x, y);
  EXPECT_TRUE(ring) << "the VRM ring, 50 pixels round the anchor";
  // Taken before the right click, which ends the measurement.
  const float measured = MeasuredDistance;
  Right({centre.x + 50, centre.y});
  EXPECT_EQ(VrmMode, 0);
  // The radius is kept in hundredths of the measured distance, cut to a whole number and limited
  // to 100: 0.379 gives 37, and 1.8 gives 100.
  EXPECT_EQ(VrmRadius, std::min(100, static_cast<int>(std::trunc(measured * 100.0))));
  EXPECT_GT(VrmRadius, 0);
}

TEST_F(EditingTest, AnAnchoredBearingLineLeavesItsStartState) {
  window->DispatchCommand(122);  // bearing
  OwnShipDrawn = 1;
  window->OverlayPoints[1] = {centre.x, centre.y};
  Left({centre.x + 100, centre.y + 40});  // a new anchor away from the ship
  EXPECT_EQ(CursorBearingState, 2) << "anchored at a fixed point";
  EXPECT_EQ(window->BearingStartPoint.x, centre.x + 100);
  // Four right and three up is a distance of 5, inside the limit of 9, so the anchor goes back to
  // the ship. The click before it was more than 100 pixels away.
  Left({centre.x + 4, centre.y - 3});  // within 9 pixels of the ship
  EXPECT_EQ(CursorBearingState, 1) << "anchored at the ship";
  // Anchored at a point, a right click makes the two-point route to the cursor.
  Left({centre.x + 100, centre.y + 40});
  Move({centre.x + 150, centre.y - 60});
  Right({centre.x + 150, centre.y - 60});
  EXPECT_EQ(ActiveRouteId, 0xffff);
  EXPECT_EQ(RoutePointCount, 2);
  EXPECT_EQ(RouteActivationPending, 1);
}

TEST_F(EditingTest, AFirstChangeClickIgnoresAStalePick) {
  const ui::Point at{centre.x + 60, centre.y + 60};
  const chart::GeoPoint g = GeoAt(at);
  AddObject(1, 95, chartwin::ChartUnitsToStore(g.y), chartwin::ChartUnitsToStore(g.x), 3);
  AddPoint(95, 1, chartwin::ChartUnitsToStore(g.y), chartwin::ChartUnitsToStore(g.x));
  AddPoint(95, 2, chartwin::ChartUnitsToStore(g.y) + 100, chartwin::ChartUnitsToStore(g.x));
  // A pick left over from another walk.
  SelectedObject = TObjectRecord{};
  // Only the type and id are filled in, so the leftover pick names a real stored track. Code that
  // trusted it would recolour that track from 3 to 6.
  SelectedObject.Type = 1;
  SelectedObject.Id = 95;
  ObjectPicked = 1;
  ChangeSymbolMode = 1;
  SymbolColour = 6;
  // With tracks and symbols hidden the click's own search finds nothing, so the only object at
  // hand is the stale one.
  TrackDisplayOn = 0;
  SymbolDisplayOn = 0;
  // The click is 260 pixels left of and 210 above the track, too far to count as a hit.
  Left({centre.x - 200, centre.y - 150});  // far from the track
  TObjectRecord h{};
  ASSERT_EQ(isam::EQLREC(kIdKeyTypeId, ObjectKey(1, 95).b, &h), isam::kOk);
  EXPECT_EQ(h.Colour, 3) << "the track away from the click is not recoloured";
  EXPECT_EQ(h.Lat, chartwin::ChartUnitsToStore(g.y)) << "nor moved";
}

TEST_F(EditingTest, AFinishedPickClearsTheDialogsRequestsAndAFailedAppendKeepsTheRoute) {
  PickAllTracks = 1;
  PickAllLines = 1;
  ObjectEditState = 1;
  // The database holds no objects in this test, so the pick ends without a hit, and the requests
  // have to be cleared even then.
  Left({centre.x + 10, centre.y + 10});
  EXPECT_EQ(PickAllTracks, 0);
  EXPECT_EQ(PickAllLines, 0);
  EXPECT_EQ(ObjectEditState, 0);

  // Add to route, then a click on no route: the route set aside is followed again.
  ActiveRouteId = 33;
  RouteEditState = 1;
  window->DispatchCommand(50);
  EXPECT_EQ(SavedRouteId, 33);
  EXPECT_EQ(ActiveRouteId, 0);
  EXPECT_EQ(MouseMode, 17);
  // Set by hand to bring the route pick into its waiting state, so that the next click is taken as
  // its answer.
  ObjectEditState = 2;
  Left({centre.x + 10, centre.y + 10});
  // The pick found nothing, so the id comes back from SavedRouteId; without that the user would be
  // left with no followed route.
  EXPECT_EQ(ActiveRouteId, 33);
  EXPECT_EQ(RouteEditState, 1);
}

// Kept outside the test because the hooks below are lambdas without captures, which can reach
// these variables but not the test's locals.
bool exportPending = false;
int toolsReopened = 0;

TEST_F(EditingTest, TwoClicksTakeTheExportAreaAndReopenTheTools) {
  // The hooks are global. The whole set is copied here and put back at the end, so later tests
  // meet the original ones.
  const TShapeEditHooks kept = ShapeEditHooks;
  ShapeEditHooks.ExportAreaPending = [] { return exportPending; };
  ShapeEditHooks.ReopenTools = [](TEditView&) { ++toolsReopened; };
  exportPending = true;
  toolsReopened = 0;
  StartExportAreaPick(*window);
  // The first corner is upper right and the second lower left, so west comes from the second and
  // north from the first. An area that took its corners in click order would fail the checks.
  const ui::Point a{centre.x + 40, centre.y - 30}, b{centre.x - 60, centre.y + 50};
  Left(a);
  Move(b);
  Left(b);
  const chart::GeoPoint ga = GeoAt(a), gb = GeoAt(b);
  EXPECT_EQ(ExportArea.xmin, std::min(ga.x, gb.x));
  EXPECT_EQ(ExportArea.ymax, std::max(ga.y, gb.y));
  EXPECT_EQ(TransferAreaStore.North, chartwin::ChartUnitsToStore(std::max(ga.y, gb.y)));
  EXPECT_EQ(TransferAreaStore.West, chartwin::ChartUnitsToStore(std::min(ga.x, gb.x)));
  EXPECT_EQ(toolsReopened, 1);
  EXPECT_EQ(EditObjectType, 0);
  EXPECT_EQ(EditBusy, 0);
  TObjectRecord h{};
  // The search returns the first header at or after type 7, so it may fail or find a higher type.
  // Both mean that no rectangle was stored; only a hit of type 7 itself is wrong.
  EXPECT_NE(isam::GTEREC(kIdKeyTypeId, ObjectKey(7, 0).b, &h) == isam::kOk && h.Type == 7, true)
      << "no rectangle is stored";
  exportPending = false;
  ShapeEditHooks = kept;
}

TEST_F(EditingTest, SymbolsClampTheirDepthAndTheStripGuardsItsRange) {
  const struct {
    double depth;
    // The length is the depth in tenths, cut to a whole number and held within 16 bits: 12.34
    // gives 123, a negative depth gives 0, and 9000 would be 90000 and stops at 65535.
    int length;
  } rows[] = {{12.34, 123}, {-3.0, 0}, {0.0, 0}, {9000.0, 65535}};
  for (const auto& r : rows) {
    // The depth also shifts the position, by 12, -3, 0 and 9000 pixels, so no two marks are stored
    // at the same place.
    CursorPosition = GeoAt({centre.x + static_cast<int>(r.depth), centre.y + 7});
    AddSymbolMark(window.get(), kDepthMarkKey, 2, r.depth);
    EXPECT_EQ(ObjectBuffer.Length, r.length) << r.depth;
  }
  ui::MemoryDC dc;
  ui::Bitmap bitmap(40, 40);
  dc.SelectObject(&bitmap);
  // Paints the square white, draws one symbol at its middle and returns the colour found there.
  // Since every call starts from white, a white result means that the symbol left no ink on that
  // pixel.
  auto drawn = [&](int symbol, int colour) {
    ui::Brush white(ui::RGB(255, 255, 255));
    dc.FillRect({0, 0, 40, 40}, &white);
    DrawSymbolBitmap(window->SymbolStrip, &dc, 20, 20, symbol, colour);
    dc.Flush();
    return dc.Surface()->pixel(20, 20) & 0xffffff;
  };
  EXPECT_EQ(drawn(0, 9), drawn(0, 1)) << "an unknown colour is drawn as red";
  // Symbols 0 to 16 can be chosen by command, so 20 and -1 lie outside on either side, and both
  // must leave the square untouched.
  EXPECT_EQ(drawn(20, 1), 0xffffffu) << "no symbol beyond the strip";
  EXPECT_EQ(drawn(-1, 1), 0xffffffu);
}

}  // namespace
