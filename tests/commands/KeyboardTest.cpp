// The keyboard: what each key does by the tables, which table a key reaches, and what the
// application's hook does with keys, mouse moves and the idle counter.
#include <QApplication>
#include <QCoreApplication>
#include <QWidget>

#include "CommandsFixture.h"
#include "dialogs/PickListDialogs.h"
#include "chartwin/ChartWindowState.h"
#include "platform/chart/GeoTypes.h"
#include "platform/ui/Application.h"
#include "platform/ui/Message.h"
#include "shell/Keyboard.h"
#include "shell/MainFrame.h"

namespace {

// Checks key handling on two levels: the tables that turn a key code into an action, and the hook
// that runs on the live application. The table tests call ChartKey, PickListKey and ChooseKeyTable
// directly and need no window. The hook tests pass key or mouse messages to the application and
// read back the shared globals, which the fixture first sets to known values such as -1, so that a
// change shows. Digit builds the codes of the main-row digits, 0x30 to 0x39, which the numeric
// pad's own codes do not share.
constexpr unsigned Digit(int d) { return 0x30u + static_cast<unsigned>(d); }

}  // namespace

TEST(KeyTables, ChartKeys) {
  // For band keys arg is the band (A is 0, D is 3, W is 7); for marks that depend on which key was
  // pressed it is the key's own code. In pan, up is positive y: VK_UP gives 360 and VK_DOWN -360.
  struct Case { unsigned vk; KeyAction action; int arg; chart::Point pan; };
  const Case cases[] = {
      {ui::VK_RETURN, KeyAction::LeftClick, 0, {}},
      {ui::VK_BACK, KeyAction::AlarmAcknowledge, 0, {}},
      {ui::VK_ESCAPE, KeyAction::AlarmAcknowledge, 0, {}},
      {ui::VK_DELETE, KeyAction::AlarmAcknowledge, 0, {}},
      {ui::VK_OEM_PERIOD, KeyAction::AlarmAcknowledge, 0, {}},
      {ui::VK_PRIOR, KeyAction::ZoomOutAtCursor, 0, {}},
      {Digit(9), KeyAction::ZoomOutAtCursor, 0, {}},
      {ui::VK_NEXT, KeyAction::ZoomInAtCursor, 0, {}},
      {Digit(3), KeyAction::ZoomInAtCursor, 0, {}},
      {ui::VK_HOME, KeyAction::AutoOn, 0, {}},
      {Digit(5), KeyAction::AutoOn, 0, {}},
      {Digit(7), KeyAction::AutoOn, 0, {}},
      {ui::VK_LEFT, KeyAction::Pan, 0, {-512, 0}},
      {Digit(4), KeyAction::Pan, 0, {-512, 0}},
      {ui::VK_UP, KeyAction::Pan, 0, {0, 360}},
      {Digit(8), KeyAction::Pan, 0, {0, 360}},
      {ui::VK_RIGHT, KeyAction::Pan, 0, {512, 0}},
      {Digit(6), KeyAction::Pan, 0, {512, 0}},
      {ui::VK_DOWN, KeyAction::Pan, 0, {0, -360}},
      {Digit(2), KeyAction::Pan, 0, {0, -360}},
      {ui::VK_INSERT, KeyAction::GotoPosition, 0, {}},
      {ui::VK_END, KeyAction::SelectRoute, 0, {}},
      {Digit(1), KeyAction::SelectRoute, 0, {}},
      {ui::VK_MULTIPLY, KeyAction::NextColourScheme, 0, {}},
      {'A', KeyAction::Band, 0, {}},
      {'D', KeyAction::Band, 3, {}},
      {'G', KeyAction::Band, 6, {}},
      {'W', KeyAction::Band, 7, {}},
      {ui::VK_ADD, KeyAction::ZoomKeyIn, 0, {}},
      {ui::VK_SUBTRACT, KeyAction::ZoomKeyOut, 0, {}},
      {112, KeyAction::KeyHelp, 0, {}},
      {113, KeyAction::Freeze, 0, {}},
      {114, KeyAction::PlaceNames, 0, {}},
      {115, KeyAction::TrackRecording, 0, {}},
      {117, KeyAction::StartStopMark, 117, {}},
      {118, KeyAction::StartStopMark, 118, {}},
      {'Q', KeyAction::EventMarkUnderWay, 'Q', {}},
      {116, KeyAction::EventMarkUnderWay, 116, {}},
      {120, KeyAction::EventMarkUnderWay, 120, {}},
      {121, KeyAction::EventMarkUnderWay, 121, {}},
      {122, KeyAction::EventMarkUnderWay, 122, {}},
      {123, KeyAction::EventMarkUnderWay, 123, {}},
      {ui::VK_DIVIDE, KeyAction::EventMarkCurrent, 0, {}},
      {119, KeyAction::EventMarkCurrent, 0, {}},
      // Keys without a function, among them the neighbours of the ranges above.
      {'H', KeyAction::None, 0, {}},
      {'@', KeyAction::None, 0, {}},
      {Digit(0), KeyAction::None, 0, {}},
      {ui::VK_NUMPAD0 + 4, KeyAction::None, 0, {}},
      {ui::VK_TAB, KeyAction::None, 0, {}},
      {ui::VK_SPACE, KeyAction::None, 0, {}},
      {ui::VK_DECIMAL, KeyAction::None, 0, {}},
  };
  // All three fields are compared in each row, so a key without a function fails too if it carries
  // a stray arg or pan.
  for (const Case& c : cases) {
    const KeyCommand k = ChartKey(c.vk);
    EXPECT_EQ(k.action, c.action) << "key " << c.vk;
    EXPECT_EQ(k.arg, c.arg) << "key " << c.vk;
    EXPECT_EQ(k.pan, c.pan) << "key " << c.vk;
  }
}

TEST(KeyTables, PickListKeys) {
  // Here the digits and the cursor keys are not fully interchangeable as they are on the chart:
  // digit 6 takes an entry, but VK_RIGHT does nothing. Escape has no function either, while
  // Backspace closes the list.
  struct Case { unsigned vk; KeyAction action; };
  const Case cases[] = {
      {ui::VK_UP, KeyAction::PickPrevious},   {Digit(8), KeyAction::PickPrevious},
      {ui::VK_DOWN, KeyAction::PickNext},     {Digit(2), KeyAction::PickNext},
      {ui::VK_RETURN, KeyAction::PickTake},   {Digit(6), KeyAction::PickTake},
      {ui::VK_LEFT, KeyAction::PickTakeReverse}, {Digit(4), KeyAction::PickTakeReverse},
      {ui::VK_BACK, KeyAction::PickClose},    {ui::VK_DELETE, KeyAction::PickClose},
      {ui::VK_OEM_PERIOD, KeyAction::PickClose},
      {ui::VK_NEXT, KeyAction::None},         {ui::VK_ESCAPE, KeyAction::None},
      {ui::VK_RIGHT, KeyAction::None},        {'A', KeyAction::None},
  };
  for (const Case& c : cases) EXPECT_EQ(PickListKey(c.vk).action, c.action) << "key " << c.vk;
}

TEST(KeyTables, WhichTableAKeyReaches) {
  // An open pick list wins over the rest. Without it, either the focus or the index box is enough
  // to reach the chart table, and with neither the key reaches no table.
  struct Case { bool pickList, focus, indexBox; KeyTable table; };
  const Case cases[] = {
      {true, true, true, KeyTable::PickList}, {true, false, false, KeyTable::PickList},
      {false, true, false, KeyTable::Chart},  {false, false, true, KeyTable::Chart},
      {false, false, false, KeyTable::None},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ChooseKeyTable(c.pickList, c.focus, c.indexBox), c.table) << c.pickList << c.focus << c.indexBox;
}

// ---- The hook on the running application ----

namespace {

// Fixture for the hook tests. It sets the index box pointer so that keys reach the chart table
// whatever has the focus, clears the two pointers that would divert or block them, and stops the
// ship so that a test has to choose its own speed.
class KeyboardTest : public CommandsTest {
 protected:
  void SetUp() override {
    CommandsTest::SetUp();
    // The stop mark ends a recording only if the start mark began it, which is remembered from key
    // to key, so a start left by an earlier test must not carry over.
    ResetStartStopMarks();
    // Any pointer stands for an open box: the hook only compares it with null.
    Chart()->IndexBox = reinterpret_cast<TIndexDlg*>(Chart());
    Chart()->TargetDialog = nullptr;
    Chart()->PickList = nullptr;
    LevelRequest = -1;
    IdleCounter = -1;
    XteAlarm = AlarmActive = AlarmAcknowledged = 0;
    SetSog(0);
  }
  void TearDown() override {
    // Cleared before the base class tears down, since IndexBox and TargetDialog may hold the
    // chart's own address and not a real dialog.
    Chart()->IndexBox = nullptr;
    Chart()->TargetDialog = nullptr;
    Chart()->PickList = nullptr;
    IdleCounter = -1;
    CommandsTest::TearDown();
  }
  // Each call also moves the ship: two tracks never start at the very same position.
  static void SetSog(float knots) {
    // Static, so the latitude goes on rising by 0.001 from one test to the next and not just
    // within one.
    static int step = 0;
    // Held to the end of the function, so that speed and position change together for other
    // holders of the mutex.
    NavDataLock lock(NavDataMutex);
    NavRecord.sog = knots;
    NavRecord.latitude = 59.0 + 0.001 * ++step;
    NavRecord.longitude = 10.0;
  }
  // Hands the application a bare mouse move over the chart. No coordinates are set, because the
  // disarming check needs only the move itself.
  static void MouseMove() {
    ui::Msg m;
    m.window = Chart();
    m.message = ui::WM_MOUSEMOVE;
    App()->ProcessAppMsg(m);
  }
};

}  // namespace

TEST_F(KeyboardTest, BandKeysAndTheTargetDialog) {
  EXPECT_FALSE(Key('C')) << "the hook never consumes a key";
  EXPECT_EQ(LevelRequest, 2);
  Key('W');
  EXPECT_EQ(LevelRequest, 7);
  // The A key does write to LevelRequest here: the 7 left by W becomes -2 and not band 0.
  Chart()->TargetDialog = reinterpret_cast<TArpaDlg*>(Chart());
  Key('A');
  EXPECT_EQ(LevelRequest, -2) << "no band change while the target dialog is up";
}

TEST_F(KeyboardTest, ChartKeysNeedTheChartFocusOrTheIndexBox) {
  // Both ways to the chart table have to be closed: the box pointer here, and the keyboard focus,
  // which a widget may still hold, in the next line.
  Chart()->IndexBox = nullptr;
  if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
  Key('C');
  EXPECT_EQ(LevelRequest, -1) << "focus elsewhere, no index box";
  EXPECT_EQ(NewObjectInfoOn, 1) << "yet a keyboard is in use";
}

TEST_F(KeyboardTest, PickListTakesEveryKey) {
  PickListKind = 1;
  // Opened by the real function and not by setting the pointer, so that the keys below meet a true
  // list. On the chart, VK_ADD would take the zoom from 1 to 2 and C would request band 2.
  ASSERT_NE(OpenPickList(*Chart()), nullptr);
  ZoomFactor = 1;
  Key(ui::VK_ADD);
  Key('C');
  EXPECT_EQ(ZoomFactor, 1);
  EXPECT_EQ(LevelRequest, -1);
  // TearDown only clears the pointer, which would not free the list, so it is deleted here.
  delete Chart()->PickList;
  PickListKind = 0;
}

TEST_F(KeyboardTest, SystemKeysDoNothing) {
  // At 5 knots the same keys would place a mark as ordinary keys, so it cannot be the speed rule
  // that holds them back.
  SetSog(5);
  const int savedCursorState = CursorBearingState;
  Key(121, ui::WM_SYSKEYDOWN);  // F10
  Key(123, ui::WM_SYSKEYDOWN);
  EXPECT_EQ(CursorBearingState, savedCursorState) << "no man-over-board mark from a system key";
  EXPECT_EQ(RedrawRequest, 0);
}

TEST_F(KeyboardTest, KeysAreSilentWhileAModalDialogRuns) {
  // The modal state lasts as long as this object, that is, to the end of the test. The message
  // goes straight to PreDispatch and not through the Key helper.
  ui::ModalScope modal;
  ui::Msg m;
  m.window = Chart();
  m.message = ui::WM_KEYDOWN;
  m.wParam = 'C';
  EXPECT_FALSE(ui::Application::PreDispatch(m));
  EXPECT_EQ(LevelRequest, -1);
}

TEST_F(KeyboardTest, NumericPadZoomStopsAtItsOwnLimits) {
  // The pad stops at 0.5 and 16, inside the tool bar's limits of 0.25 and 64. A zoom of 64 set
  // from the bar is still halved to 32 by VK_SUBTRACT. The scale moves the other way: zoom 8 to 16
  // takes it from 80000 to 40000, and a refused step leaves it alone.
  struct Case { unsigned vk; double before, after; double scaleFactor; };
  const Case cases[] = {{ui::VK_ADD, 8, 16, 0.5},       {ui::VK_ADD, 16, 16, 1},
                        {ui::VK_SUBTRACT, 1, 0.5, 2},   {ui::VK_SUBTRACT, 0.5, 0.5, 1},
                        {ui::VK_SUBTRACT, 64, 32, 2}};
  for (const Case& c : cases) {
    ZoomFactor = c.before;
    Chart()->DisplayScale = 80000;
    Key(c.vk);
    EXPECT_EQ(ZoomFactor, c.after) << c.vk << " at " << c.before;
    EXPECT_DOUBLE_EQ(Chart()->DisplayScale, 80000 * c.scaleFactor) << c.vk << " at " << c.before;
  }
}

TEST_F(KeyboardTest, AlarmKeysAcknowledgeOrEndTheAlarm) {
  // XteAlarm decides what the key does. While it is set, the key records the acknowledgement and
  // the alarm stays active; once it is clear, the same action ends the alarm.
  XteAlarm = 1;
  AlarmActive = 1;
  Key(ui::VK_BACK);
  EXPECT_EQ(AlarmAcknowledged, 1) << "off track: the sound stops";
  EXPECT_EQ(AlarmActive, 1) << "the alarm stays";
  XteAlarm = 0;
  // Reset by hand, so that the 0 checked at the end shows that ending an alarm does not also
  // record an acknowledgement.
  AlarmAcknowledged = 0;
  Key(ui::VK_ESCAPE);
  EXPECT_EQ(AlarmActive, 0);
  EXPECT_EQ(AlarmAcknowledged, 0);
}

TEST_F(KeyboardTest, HomeAndDigitsFollowTheShip) {
  // VK_HOME is cast because a braced list needs one element type and Digit returns unsigned. The
  // globals are cleared for each key, so that none can pass on what the key before it set.
  for (unsigned vk : {unsigned(ui::VK_HOME), Digit(5), Digit(7)}) {
    FollowShip = 0;
    AutoLevelCounter = 0;
    AutoLevelHold = 0;
    RecentreRequest = 0;
    Key(vk);
    EXPECT_EQ(FollowShip, 1) << vk;
    EXPECT_EQ(AutoLevelCounter, 1000) << vk;
    EXPECT_EQ(AutoLevelHold, 1) << vk;
    EXPECT_EQ(RecentreRequest, 1) << vk;
  }
}

TEST_F(KeyboardTest, PanningMovesTheCentreAndStopsFollowing) {
  FollowShip = 1;
  Chart()->CentreChartOn(10.0, 59.0);
  // A copy, because the next key changes Centre itself.
  const chart::GeoPoint before = Chart()->Centre;
  Key(ui::VK_RIGHT);
  EXPECT_EQ(FollowShip, 0);
  EXPECT_GT(chart::LonDelta(before.x, Chart()->Centre.x), 0) << "east";
  EXPECT_NEAR(chart::nrm2deg(Chart()->Centre.y), 59.0, 1e-3);
  const chart::GeoPoint east = Chart()->Centre;
  Key(Digit(2));
  // Normalised y grows towards the north, so after a pan to the south it has to be smaller.
  EXPECT_LT(Chart()->Centre.y, east.y) << "south";
}

TEST_F(KeyboardTest, EventMarksByKeyAndSpeed) {
  const int savedIndex = SymbolIndex;
  // 4 differs from the codes of the keys pressed below, so a code left behind in SymbolIndex would
  // show.
  SymbolIndex = 4;
  SetSog(0.5);
  SymbolDisplayOn = 0;
  Key('Q');
  EXPECT_EQ(SymbolDisplayOn, 0) << "Q at 0.5 kn places nothing";
  Key(119);  // F8
  EXPECT_EQ(SymbolDisplayOn, 1) << "F8 places a mark at any speed";
  EXPECT_EQ(SymbolIndex, 4);
  // F12 shares the under-way rule with Q, unlike F8, so the speed is raised from 0.5 to 3 knots
  // first.
  SetSog(3);
  FollowShip = 1;
  Key(123);  // F12, man over board
  EXPECT_EQ(FollowShip, 0);
  EXPECT_EQ(CursorLocked, 1);
  EXPECT_EQ(SymbolIndex, 4) << "the key's code is only lent for the mark";
  SymbolIndex = savedIndex;
}

// Man over board end to end as far as the key goes: the chart stops following and centres on
// the mark, the pointer goes to the centre, and the bearing measurement is anchored at the
// mark with the cursor locked on it, so the bearing line and the bar measure from there.
TEST_F(KeyboardTest, ManOverboardAnchorsTheBearingAtTheMarkAndCentresOnIt) {
  const int savedIndex = SymbolIndex;
  SetSog(6);
  // Built in the same normalised units as OwnPosition, so the anchors can be compared exactly. The
  // centre is converted back to degrees and therefore gets a tolerance.
  const chart::GeoPoint mark{chart::deg2nrm(10.25), chart::deg2nrm(59.5)};
  {
    NavDataLock lock(NavDataMutex);
    OwnPosition = mark;
  }
  FollowShip = 1;
  CursorBearingState = 0;
  CursorLocked = 0;
  CursorPositionKnown = 0;
  // Emptied here, so that front() below is the first pointer move made by F12 itself.
  cursor->calls.clear();
  Key(123);  // F12
  EXPECT_EQ(FollowShip, 0);
  EXPECT_NEAR(chart::nrm2deg(Chart()->Centre.x), 10.25, 1e-6);
  EXPECT_NEAR(chart::nrm2deg(Chart()->Centre.y), 59.5, 1e-6);
  EXPECT_EQ(BearingAnchor, mark);
  EXPECT_EQ(LockedCursorPosition, mark);
  EXPECT_EQ(CursorPosition, mark);
  EXPECT_EQ(CursorPositionKnown, 1) << "the mark is a cursor position the idle re-centre may use";
  EXPECT_EQ(CursorBearingState, 1);
  EXPECT_EQ(CursorLocked, 1);
  ASSERT_FALSE(CursorMoves().empty());
  EXPECT_EQ(CursorMoves().front(), (ui::Point{400, 300})) << "the pointer at the chart's centre";
  EXPECT_EQ(SymbolIndex, savedIndex);
  CursorBearingState = 0;
  CursorLocked = 0;
}

TEST_F(KeyboardTest, ReturnClicksOnlyWhileAClickDrivenActionRuns) {
  RedrawRequest = 0;
  Key(ui::VK_RETURN);
  EXPECT_EQ(RedrawRequest, 0);
  struct Case { const char* what; void (*set)(); };
  // Each row switches on a single mode, and RedrawRequest going to 1 is the sign that the click
  // got through. The circle needs two globals, since EditBusy alone is not enough, as the last
  // check with type 3 shows.
  const Case cases[] = {
      {"bearing", [] { CursorBearingState = 1; }},
      {"route drawn", [] { RouteEditState = 2; }},
      {"line drawn", [] { LineEditState = 2; }},
      {"circle", [] { EditBusy = 1; EditObjectType = 6; }},
      {"pick", [] { StoredObjectMode = 1; }},
  };
  for (const Case& c : cases) {
    // Run again for each row to clear the mode set by the one before. If the bearing stayed on,
    // the later rows would pass whatever they set.
    SetUp();
    c.set();
    Key(ui::VK_RETURN);
    EXPECT_EQ(RedrawRequest, 1) << c.what;
  }
  SetUp();
  EditBusy = 1;
  EditObjectType = 3;  // a line tool busy, but no circle or rectangle
  Key(ui::VK_RETURN);
  EXPECT_EQ(RedrawRequest, 0);
}

TEST_F(KeyboardTest, FreezeAndThaw) {
  // The key toggles: the first press leaves -2, which freezes the picture, and the second leaves
  // 1, an ordinary repaint.
  RedrawRequest = 0;
  Key(113);
  EXPECT_EQ(RedrawRequest, -2);
  Key(113);
  EXPECT_EQ(RedrawRequest, 1);
}

TEST_F(KeyboardTest, StartAndStopMarksBracketARecording) {
  SetSog(0.5);
  SymbolDisplayOn = 0;
  Key(118);
  EXPECT_EQ(SymbolDisplayOn, 0) << "not under way: nothing";
  SetSog(3);
  // Asserted, because with a recording already running F7 would take the other path, tested
  // further down.
  ASSERT_EQ(TrackRecordingOn, 0);
  Key(118);  // F7: start mark and a recording of the stretch
  EXPECT_EQ(SymbolDisplayOn, 1);
  EXPECT_EQ(TrackRecordingOn, 1);
  // Cleared after the start, so that the 1 checked below has to come from the stop mark.
  TrackDisplayOn = 0;
  SetSog(0);  // stopping is allowed at any speed
  Key(117);  // F6: stop mark; the recording started here ends
  EXPECT_EQ(TrackRecordingOn, 0);
  EXPECT_EQ(TrackDisplayOn, 1);

  // A recording already running: F7 only marks, and the stop leaves the recording running.
  SetSog(3);
  Key(115);  // F4 starts a recording
  ASSERT_EQ(TrackRecordingOn, 1);
  // Pressed twice, so that both the start and the stop fall within the recording begun by F4; only
  // the second F4 ends it.
  Key(118);
  Key(118);
  EXPECT_EQ(TrackRecordingOn, 1);
  Key(115);
  EXPECT_EQ(TrackRecordingOn, 0);
}

TEST_F(KeyboardTest, ColourSchemeKeyCyclesAndRebuildsTheBar) {
  // Starting at 2, two presses cover a plain step to 3 and the wrap back to 0. Rebuilds are
  // counted from the value before, since the count belongs to the application and not to this
  // test.
  ColourScheme = 2;
  const int before = App()->RebuildCount;
  Key(ui::VK_MULTIPLY);
  EXPECT_EQ(ColourScheme, 3);
  Key(ui::VK_MULTIPLY);
  EXPECT_EQ(ColourScheme, 0);
  EXPECT_EQ(App()->RebuildCount, before + 2);
}

TEST_F(KeyboardTest, IdleCounterArmsDisarmsAndRecentres) {
  // Armed only while measuring or drawing, and not over the tool bar.
  struct Case { int bearing; uint8_t busy; int type; int y; int before; int after; };
  const Case cases[] = {
      {1, 0, 0, 100, -1, 0}, {1, 0, 0, 100, 2, 2}, {0, 1, 0, 36, -1, 0}, {0, 0, 6, 0, -1, 0},
      {1, 0, 0, 35, 2, -1},  {1, 0, 0, 20, -1, -1}, {0, 0, 3, 100, 2, -1}, {0, 0, 0, 100, -1, -1},
  };
  for (const Case& c : cases) {
    CursorBearingState = c.bearing;
    EditBusy = c.busy;
    EditObjectType = c.type;
    IdleCounter = c.before;
    // Called directly to leave out the hook, which disarms on a mouse move and would hide a
    // counter that is meant to stay at 2.
    App()->EvMouseMove(0, {10, c.y});
    EXPECT_EQ(IdleCounter, c.after) << c.bearing << " " << int(c.busy) << " " << c.type << " y " << c.y;
  }
  CursorBearingState = 0;
  EditBusy = 0;
  EditObjectType = 0;

  IdleCounter = 2;
  MouseMove();
  EXPECT_EQ(IdleCounter, -1) << "any mouse move disarms";

  // Armed from the start, but no mouse move has given a cursor position yet (as under X,
  // where no first move arrives): the chart must not jump to 0 N 0 E and drop AUTO.
  FollowShip = 1;
  CursorPosition = {};
  CursorPositionKnown = 0;
  const chart::GeoPoint before = Chart()->Centre;
  // 4 is already past the limit, so it is CursorPositionKnown at 0 that has to hold the chart
  // back.
  IdleCounter = 4;
  cursor->calls.clear();
  // H has no function on the chart, so it serves as a message that does nothing beyond running the
  // hook.
  Key('H');
  EXPECT_EQ(FollowShip, 1) << "no cursor position yet";
  EXPECT_EQ(Chart()->Centre, before);
  EXPECT_TRUE(CursorMoves().empty());

  // Resting: above 3 the chart comes to the cursor on the next message.
  CursorPosition = {chart::deg2nrm(11.0), chart::deg2nrm(58.5)};
  CursorPositionKnown = 1;
  // 3 is the last value that leaves the chart alone; the same key with the counter at 4 brings it
  // to the cursor.
  IdleCounter = 3;
  Key('H');
  EXPECT_EQ(FollowShip, 1);
  IdleCounter = 4;
  cursor->calls.clear();
  Key('H');
  EXPECT_EQ(FollowShip, 0);
  EXPECT_NEAR(chart::nrm2deg(Chart()->Centre.x), 11.0, 1e-6);
  ASSERT_FALSE(CursorMoves().empty());
  EXPECT_EQ(CursorMoves().front(), (ui::Point{400, 300}));
  QCoreApplication::processEvents();  // the pointer's jump arrives as a mouse move
  QCoreApplication::processEvents();
  EXPECT_EQ(IdleCounter, -1);
  cursor->calls.clear();
  // Following is switched on again, so that another recentre would show as FollowShip dropping to
  // 0.
  FollowShip = 1;
  Key('H');
  EXPECT_TRUE(CursorMoves().empty()) << "disarmed: no more re-centring";
  EXPECT_EQ(FollowShip, 1);
}

TEST_F(KeyboardTest, VisibilityOfTheMainWindowIsTakenOnEveryMessage) {
  MainWindowVisible = 0;
  Key('H');
  // The first check follows the rule itself, a main window that is not iconic. The second pins the
  // result to 1, since the first would also pass with 0 on both sides.
  EXPECT_EQ(MainWindowVisible, MainWindowHandle && !MainWindowHandle->IsIconic() ? 1 : 0);
  EXPECT_EQ(MainWindowVisible, 1);
}

TEST_F(KeyboardTest, MouseMovesOverTheToolBarReachTheToolTip) {
  ui::ButtonGadget* zoomIn = App()->ToolBarButton(108);
  ASSERT_NE(zoomIn, nullptr);
  ASSERT_NE(App()->Tooltip, nullptr);
  const ui::Rect r = zoomIn->GetBounds();
  ui::Msg m;
  m.window = App()->ToolBar;
  m.message = ui::WM_MOUSEMOVE;
  // The middle of the button, in the bar's own coordinates, as the message names the bar as its
  // window.
  m.lParamPoint = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  App()->ProcessAppMsg(m);
  EXPECT_EQ(App()->Tooltip->ShownText(), ui::Tooltip::TipText(108));
  // Two empty texts would satisfy the comparison above, so the tip must also have some text.
  EXPECT_FALSE(App()->Tooltip->ShownText().empty());
  // Only the window changes and the point stays, so it is leaving the bar that clears the tip.
  m.window = Chart();
  App()->ProcessAppMsg(m);
  EXPECT_EQ(App()->Tooltip->ShownText(), "") << "off the bar the tip goes";
}
