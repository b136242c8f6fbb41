// The chart window's tool-bar commands and enablers: what each sets for the timer and the
// mouse, the states the buttons show per mode, and clicks on the bar reaching the window.
#include <algorithm>
#include <vector>

#include "CommandsFixture.h"
#include "chartwin/ChartWindowState.h"
#include "platform/chart/GeoTypes.h"
#include "platform/ui/Dialog.h"

// Sends tool-bar commands to the chart window and checks the globals they set and the state their
// buttons show. Send runs a command by its number, while Poll runs its enabler and returns the
// result; polling can itself change globals, as it does for object info. Much of what a command
// does is left as a request, such as RedrawRequest or CursorShapeRequest, and the tests read that
// instead of a picture. Dialogs are answered by handlers queued before the command. Where one test
// covers several modes, SetUp may be run again between them.
TEST_F(CommandsTest, ZoomStopsAtItsLimitsAndTheButtonsFollow) {
  // Zoom and scale move in opposite directions: from 32, command 108 gives 64 and takes the scale
  // from 100000 to 50000. At the limits, 64 and 0.25, the zoom, the scale and DrawingMainView all
  // stay as they were.
  struct Case { double zoom; int id; double after; double scaleFactor; bool enabledBefore; };
  const Case cases[] = {
      {32, 108, 64, 0.5, true}, {64, 108, 64, 1, false}, {1, 108, 2, 0.5, true},
      {0.5, 109, 0.25, 2, true}, {0.25, 109, 0.25, 1, false}, {64, 109, 32, 2, true},
  };
  for (const Case& c : cases) {
    ZoomFactor = c.zoom;
    Chart()->DisplayScale = 100000;
    DrawingMainView = 0;
    // Polled before the command, because the state belongs to the zoom before the step: at 32
    // zooming in is still enabled, although this step reaches the limit.
    EXPECT_EQ(Poll(c.id).IsEnabled(), c.enabledBefore) << c.id << " at " << c.zoom;
    Send(c.id);
    EXPECT_EQ(ZoomFactor, c.after) << c.id << " at " << c.zoom;
    EXPECT_DOUBLE_EQ(Chart()->DisplayScale, 100000 * c.scaleFactor) << c.id << " at " << c.zoom;
    EXPECT_EQ(DrawingMainView, c.scaleFactor != 1 ? 1 : 0) << c.id << " at " << c.zoom;
  }
}

TEST_F(CommandsTest, PlottingScreenHoldsTheAutomaticBandWhenSwitchedOff) {
  Send(107);
  EXPECT_EQ(PlottingScreen, 1);
  EXPECT_EQ(AutoLevelCounter, 0);
  EXPECT_EQ(RedrawRequest, 1);
  // Only switching off sets the counter, to the same 1000 that the AUTO keys use; switching on
  // leaves it at 0.
  Send(107);
  EXPECT_EQ(PlottingScreen, 0);
  EXPECT_EQ(AutoLevelCounter, 1000);
}

TEST_F(CommandsTest, ObjectInfoIsDisabledAndEndedByAnyOtherActivity) {
  struct Case { const char* what; void (*set)(); };
  const Case cases[] = {
      {"object editing", [] { ObjectEditState = 1; }},
      {"stored-object pick", [] { StoredObjectMode = 3; }},
      {"bearing", [] { CursorBearingState = 1; }},
      {"route drawing", [] { RouteEditState = 2; }},
      {"tool-box action", [] { EditBusy = 1; }},
  };
  for (const Case& c : cases) {
    // Clears the activity of the row before, so that each one is shown to disable the command by
    // itself.
    SetUp();
    InfoMode = 1;
    c.set();
    const ui::CommandEnabler ce = Poll(118);
    EXPECT_FALSE(ce.IsEnabled()) << c.what;
    EXPECT_EQ(ce.GetCheck(), 1) << "the check shows the mode before the pass ends it: " << c.what;
    EXPECT_EQ(InfoMode, 0) << c.what;
    RedrawRequest = 0;
    // InfoMode is already 0 here, so a command that did not refuse would show by switching it to
    // 1.
    Send(118);
    EXPECT_EQ(InfoMode, 0) << "the command refuses while disabled: " << c.what;
  }
  SetUp();
  RouteEditState = 1;  // following a route leaves object info usable
  InfoMode = 1;
  EXPECT_TRUE(Poll(118).IsEnabled());
  EXPECT_EQ(InfoMode, 1);
  // The flag works once: the poll that finds it ends the mode and clears the flag, and the command
  // stays enabled.
  InfoCursorCancel = 1;
  EXPECT_TRUE(Poll(118).IsEnabled());
  EXPECT_EQ(InfoMode, 0) << "a measuring mode started since the last pass";
  EXPECT_EQ(InfoCursorCancel, 0);
}

TEST_F(CommandsTest, ObjectInfoFreezesThePictureAndThawsIt) {
  Poll(118);
  Send(118);
  EXPECT_EQ(InfoMode, 1);
  EXPECT_EQ(NoModalDialog, 0);
  EXPECT_EQ(CursorShapeRequest, 2);
  EXPECT_EQ(RedrawRequest, -2);
  Send(118);
  EXPECT_EQ(InfoMode, 0);
  EXPECT_EQ(NoModalDialog, 1);
  EXPECT_EQ(CursorShapeRequest, 1);
  EXPECT_EQ(RedrawRequest, 1);
  // Off while another request waits: that request stays.
  Send(118);
  // Switching off turns the mode's own -2 into 1. Any other value, like this 5, belongs to someone
  // else and would be lost if it were overwritten.
  RedrawRequest = 5;
  Send(118);
  EXPECT_EQ(RedrawRequest, 5);
}

TEST_F(CommandsTest, BearingOnParksThePointerAtTheShipOrTheWindowCentre) {
  // OwnWindowPoint is counted from the window centre and decides whether the ship is on the
  // screen. The pointer itself goes to OverlayPoints[1], here 400 + 100 and 300 + 50. The cases
  // further down change only the first, so a ship still on the screen gives (500, 350) each time.
  OwnWindowPoint = {100, 50};
  Chart()->OverlayPoints[1] = {500, 350};
  InfoMode = 1;
  StoredObjectMode = 5;
  Send(122);
  EXPECT_EQ(BearingMode, 1);
  EXPECT_EQ(BearingMeasureOn, 1);
  EXPECT_EQ(CursorBearingState, 1);
  EXPECT_EQ(MouseMode, 1);
  EXPECT_EQ(InfoCursorCancel, 1);
  EXPECT_EQ(CursorDistance, 0.0);
  EXPECT_EQ(CursorShapeRequest, 1);
  EXPECT_EQ(StoredObjectMode, 0) << "the measurement takes the clicks";
  // Switching on makes two pointer moves, the one to (512, 45) first; the whole list is compared,
  // so the order counts as well.
  EXPECT_EQ(CursorMoves(), (std::vector<ui::Point>{{512, 45}, {500, 350}}));
  EXPECT_EQ(Poll(122).GetCheck(), 1);

  Send(122);
  EXPECT_EQ(BearingMode, 0);
  EXPECT_EQ(CursorBearingState, 0);
  EXPECT_EQ(BearingMeasureOn, 0);
  EXPECT_EQ(MouseMode, 0);
  EXPECT_EQ(Poll(122).GetCheck(), 0);

  // The ship left of and below the window centre is still on the screen; far off the
  // window it is not, and the pointer goes to the centre of the chart window.
  const struct { chart::Point ship; ui::Point pointer; } cases[] = {
      {{-5, 50}, {500, 350}}, {{-100, -80}, {500, 350}}, {{5000, 0}, {400, 300}}, {{0, -3000}, {400, 300}}};
  for (const auto& c : cases) {
    cursor->calls.clear();
    OwnWindowPoint = c.ship;
    Send(122);
    EXPECT_EQ(CursorMoves(), (std::vector<ui::Point>{{512, 45}, c.pointer})) << c.ship.x << "," << c.ship.y;
    Send(122);  // off again
  }
}

TEST_F(CommandsTest, BearingDoesNothingWhileTheRingIsOn) {
  VrmMode = 1;
  // Both values are ones that a successful switch-on would change, MouseMode to 1 and
  // StoredObjectMode to 0.
  MouseMode = 2;
  StoredObjectMode = 1;
  Send(122);
  EXPECT_EQ(BearingMode, 0);
  EXPECT_EQ(MouseMode, 2);
  EXPECT_EQ(StoredObjectMode, 1);
  EXPECT_TRUE(CursorMoves().empty()) << "not even the pointer moves";
}

TEST_F(CommandsTest, BearingOnClosesTheRouteBoxAtTheNextHalfTick) {
  // Any pointer stands for an open box here: the command only compares it with null.
  Chart()->RouteToolBox = reinterpret_cast<TFloatingToolBox*>(Chart());
  Send(122);
  // Cleared at once, because no real tool box is behind the pointer and teardown must not find it.
  Chart()->RouteToolBox = nullptr;
  // The command does not close the box itself. It pushes the idle count to 9999 and leaves the
  // closing to the timer.
  EXPECT_EQ(ToolBoxIdleCount, 9999);
}

TEST_F(CommandsTest, RingBesideABearingKeepsTheBearingLine) {
  Chart()->OverlayPoints[1] = {300, 200};
  Send(122);
  cursor->calls.clear();
  Send(123);
  EXPECT_EQ(VrmMode, 1);
  EXPECT_EQ(MouseMode, 2);
  EXPECT_EQ(CursorBearingState, 1);
  EXPECT_EQ(Chart()->OverlayPoints[3], (chart::Point{300, 200})) << "the ring starts at the own ship";
  EXPECT_EQ(CursorMoves(), (std::vector<ui::Point>{{512, 45}, {300, 200}}));
  // Set by hand, so that the 0 below shows that ending the ring drops the drawn line even though
  // the bearing goes on.
  BearingLineDrawn = 1;
  Send(123);
  EXPECT_EQ(VrmMode, 0);
  EXPECT_EQ(MouseMode, 0);
  EXPECT_EQ(BearingLineDrawn, 0);
  EXPECT_EQ(BearingMode, 1);
  EXPECT_EQ(CursorBearingState, 1) << "the bearing measurement goes on";
  EXPECT_EQ(BearingMeasureOn, 1);

  // Alone, the ring ends the measurement with it.
  Send(122);
  // The bearing was switched off just above, so the ring now starts alone. It sets
  // CursorBearingState itself, and as no bearing needs it, ending the ring clears it again.
  Send(123);
  EXPECT_EQ(CursorBearingState, 1);
  Send(123);
  EXPECT_EQ(CursorBearingState, 0);
  EXPECT_EQ(BearingMeasureOn, 0);
}

TEST_F(CommandsTest, ArpaButtonsToggleTheirSourceOrSwitchToIt) {
  {
    // The block ends before the first command, so the handler is free to take the mutex itself.
    NavDataLock lock(NavDataMutex);
    for (auto& t : TargetTable) t = {};
    // Kind 0 is a target of the first radar and kind 4 an AIS target, so changing the source has
    // to free the one and spare the other. A freed row has number -1 and no trail.
    TargetTable[0].number = 7;
    TargetTable[0].kind = 0;
    TargetTable[0].trailCount = 12;
    TargetTable[1].number = 257000000;
    TargetTable[1].kind = 4;
    TargetTable[1].trailCount = 3;
  }
  RadarSource = 1;
  ShowRadarTargets = 1;
  // 126 belongs to source 1 and 127 to source 2. The button of the current source shows or hides
  // its targets; the other button changes the source and always shows them.
  Send(126);
  EXPECT_EQ(ShowRadarTargets, 0);
  Send(126);
  EXPECT_EQ(ShowRadarTargets, 1);
  EXPECT_EQ(TargetTable[0].number, 7) << "toggling keeps the targets";

  // Put down first, so that the change to the second source has to release it.
  if (ui::ButtonGadget* b = App()->ToolBarButton(126)) b->SetButtonState(ui::ButtonGadget::Down);
  ShowRadarTargets = 0;
  RedrawRequest = 0;
  Send(127);
  EXPECT_EQ(RadarSource, 2);
  EXPECT_EQ(ShowRadarTargets, 1);
  EXPECT_EQ(RedrawRequest, 1);
  EXPECT_EQ(TargetTable[0].number, -1) << "the first radar's targets are freed";
  EXPECT_EQ(TargetTable[0].trailCount, 0);
  EXPECT_EQ(TargetTable[1].number, 257000000) << "AIS targets stay";
  EXPECT_EQ(TargetTable[1].trailCount, 3);
  ASSERT_NE(App()->ToolBarButton(126), nullptr);
  EXPECT_EQ(App()->ToolBarButton(126)->GetButtonState(), ui::ButtonGadget::Up);

  // No source chosen yet: nothing but the repaint.
  RadarSource = -1;
  ShowRadarTargets = 0;
  RedrawRequest = 0;
  Send(126);
  EXPECT_EQ(RadarSource, -1);
  EXPECT_EQ(ShowRadarTargets, 0);
  EXPECT_EQ(RedrawRequest, 1);
}

TEST_F(CommandsTest, BackgroundAndTargetClassesToggle) {
  View3DReady = 0;
  // ViewSettled falls to 0 only when the 2D background goes on with the 3D side not ready.
  // Switching off, or on with View3DReady set, leaves it at 1, so it is put back to 1 before the
  // next step.
  ViewSettled = 1;
  Send(133);
  EXPECT_EQ(ChartBackground2D, 1);
  EXPECT_EQ(ViewSettled, 0) << "a clip is exported for the new background";
  ViewSettled = 1;
  Send(133);
  EXPECT_EQ(ChartBackground2D, 0);
  EXPECT_EQ(ViewSettled, 1);
  View3DReady = 1;
  Send(133);
  EXPECT_EQ(ViewSettled, 1) << "the 3D side is ready";

  Send(139);
  EXPECT_EQ(ShowAisTargets, 1);
  Send(139);
  EXPECT_EQ(ShowAisTargets, 0);
  EXPECT_EQ(RedrawRequest, 1);
}

TEST_F(CommandsTest, EventMarkAtTheShip) {
  OwnPosition = {chart::deg2nrm(10.5), chart::deg2nrm(59.5)};
  FollowShip = 1;
  const int savedIndex = SymbolIndex;
  // Command 131 goes by the chosen symbol: 120 marks the ship's position and asks for a repaint,
  // 123 also stops following and anchors the bearing there, and 3 leaves RedrawRequest alone.
  SymbolIndex = 120;  // F9 event mark
  Send(131);
  EXPECT_EQ(CursorPosition, OwnPosition);
  EXPECT_EQ(SymbolDisplayOn, 1);
  EXPECT_EQ(RedrawRequest, 1) << "event marks appear with the next repaint";
  EXPECT_EQ(FollowShip, 1);
  EXPECT_EQ(CursorBearingState, 0);

  // Man over board: the chart holds the position and the bearing back to it is shown.
  SymbolIndex = 123;
  Send(131);
  EXPECT_EQ(FollowShip, 0);
  EXPECT_EQ(LockedCursorPosition, OwnPosition);
  EXPECT_EQ(BearingAnchor, OwnPosition);
  EXPECT_EQ(CursorBearingState, 1);
  EXPECT_EQ(CursorLocked, 1);
  EXPECT_NEAR(chart::nrm2deg(Chart()->Centre.x), 10.5, 1e-6);
  EXPECT_EQ(CursorMoves().back(), (ui::Point{400, 300}));

  // A hand-placed symbol is drawn at once instead.
  SymbolIndex = 3;
  RedrawRequest = 0;
  Send(131);
  EXPECT_EQ(RedrawRequest, 0);
  SymbolIndex = savedIndex;
}

TEST_F(CommandsTest, EnablersPerMode) {
  struct Mode { const char* what; uint8_t follow, gps, link, courseUp, radar, bg2d, v3d; };
  struct Expect { bool autoOn, courseUp, radarMode, background; };
  struct Case { Mode m; Expect e; };
  // AUTO needs a fix or the link. Course up also needs following, with neither the 2D background
  // nor the 3D view on. Radar mode needs all this and a real fix, as the link is not enough. The
  // two background buttons go off while the ship is followed with course up or the radar picture;
  // without following, course up does not disable them.
  const Case cases[] = {
      {{"no fix", 0, 0, 0, 0, 0, 0, 0}, {false, false, false, true}},
      {{"fix, chart free", 0, 1, 0, 0, 0, 0, 0}, {true, false, false, true}},
      {{"link only, following", 1, 0, 1, 0, 0, 0, 0}, {true, true, false, true}},
      {{"following", 1, 1, 0, 0, 0, 0, 0}, {true, true, true, true}},
      {{"course up", 1, 1, 0, 1, 0, 0, 0}, {true, true, true, false}},
      {{"radar picture", 1, 1, 0, 0, 1, 0, 0}, {true, true, true, false}},
      {{"course up, not following", 0, 1, 0, 1, 0, 0, 0}, {true, false, false, true}},
      {{"2D background", 1, 1, 0, 0, 0, 1, 0}, {true, false, false, true}},
      {{"3D view", 1, 1, 0, 0, 0, 0, 1}, {true, false, false, true}},
  };
  for (const Case& c : cases) {
    FollowShip = c.m.follow;
    GpsAlive = c.m.gps;
    LinkPresent = c.m.link;
    CourseUp = c.m.courseUp;
    RadarMode = c.m.radar;
    ChartBackground2D = c.m.bg2d;
    View3DOn = c.m.v3d;
    const ui::CommandEnabler autoCe = Poll(119);
    EXPECT_EQ(autoCe.IsEnabled(), c.e.autoOn) << c.m.what;
    EXPECT_EQ(autoCe.GetCheck(), c.m.follow) << c.m.what;
    EXPECT_EQ(Poll(120).IsEnabled(), c.e.courseUp) << c.m.what;
    EXPECT_EQ(Poll(121).IsEnabled(), c.e.radarMode) << c.m.what;
    EXPECT_EQ(Poll(133).IsEnabled(), c.e.background) << c.m.what;
    EXPECT_EQ(Poll(134).IsEnabled(), c.e.background) << c.m.what;
  }
}

TEST_F(CommandsTest, BandButtonsFollowChartCoverageExceptTheFirstTwoAndTheWorld) {
  BandHasData[3] = 1;
  BandHasData[6] = 1;
  for (int id = 110; id <= 117; ++id) {
    // 110, 111 and 117 are enabled without any data. The others go by BandHasData at id - 110, so
    // bands 3 and 6 enable 113 and 116.
    const bool expect = id == 110 || id == 111 || id == 117 || id == 113 || id == 116;
    EXPECT_EQ(Poll(id).IsEnabled(), expect) << id;
  }
}

TEST_F(CommandsTest, CheckMarksShowTheDisplayStates) {
  struct Case { int id; uint8_t* flag; };
  const Case cases[] = {{122, &BearingMode}, {123, &VrmMode}, {125, &TrackDisplayOn}, {129, &SymbolDisplayOn},
                        {130, &LineDisplayOn}};
  for (const Case& c : cases) {
    *c.flag = 1;
    EXPECT_EQ(Poll(c.id).GetCheck(), 1) << c.id;
    EXPECT_TRUE(Poll(c.id).IsEnabled()) << "a handler without an enabling rule is enabled: " << c.id;
    *c.flag = 0;
    EXPECT_EQ(Poll(c.id).GetCheck(), 0) << c.id;
  }
  // The route button has no flag of its own: its check comes from ActiveRouteId, which is why it
  // is not in the table.
  EXPECT_EQ(Poll(124).GetCheck(), 0);
  ActiveRouteId = 12;
  EXPECT_EQ(Poll(124).GetCheck(), 1) << "a route is followed";
  for (int id : {107, 126, 127, 131, 139}) EXPECT_TRUE(Poll(id).IsEnabled()) << id;
}

TEST_F(CommandsTest, ObjectDialogsShowOrHideTheirObjects) {
  // The selected pointer is null for symbols, which have no selection to keep or drop here, so the
  // checks on it are skipped for that row.
  struct Case { int id; int dialog; int hideButton; uint8_t* shown; int32_t* selected; };
  const Case cases[] = {{125, 5, 539, &TrackDisplayOn, &SelectedTrackId},
                        {129, 6, 610, &SymbolDisplayOn, nullptr},
                        {130, 7, 711, &LineDisplayOn, &SelectedLineId}};
  for (const Case& c : cases) {
    *c.shown = 0;
    // 44 has to survive the first dialog, which leaves the objects shown, and become 0 after the
    // second, which hides them.
    if (c.selected) *c.selected = 44;
    // Both modes are set to show that the command ends a running split or pick before its dialog
    // does anything.
    SplitTrackMode = 1;
    StoredObjectMode = 2;
    RedrawRequest = 0;
    ui::ScriptedDialogs dialogs;
    uint8_t noModalWhileOpen = 1;
    // Two answers are queued for the two commands below and used in order: the first presses OK,
    // the second the hide button.
    dialogs.Push([&](ui::Dialog& d) {
      noModalWhileOpen = NoModalDialog;
      d.PressButton(1);
    });
    dialogs.Push([&](ui::Dialog& d) { d.PressButton(c.hideButton); });
    Send(c.id);
    EXPECT_EQ(dialogs.shown, (std::vector<int>{c.dialog})) << c.id;
    EXPECT_EQ(noModalWhileOpen, 0) << c.id;
    EXPECT_EQ(SplitTrackMode, 0) << c.id;
    EXPECT_EQ(StoredObjectMode, 0) << c.id;
    EXPECT_EQ(*c.shown, 1) << c.id;
    EXPECT_EQ(RedrawRequest, 1) << "shown now: " << c.id;
    EXPECT_EQ(NoModalDialog, 1) << c.id;
    if (c.selected) {
      EXPECT_EQ(*c.selected, 44) << c.id;
    }

    RedrawRequest = 0;
    Send(c.id);
    EXPECT_EQ(dialogs.results.back(), 2) << "the hide button closes the dialog: " << c.id;
    EXPECT_EQ(*c.shown, 0) << c.id;
    EXPECT_EQ(HideObjectsRequest, 0) << "taken when the dialog returns: " << c.id;
    EXPECT_EQ(RedrawRequest, 1) << c.id;
    if (c.selected) {
      EXPECT_EQ(*c.selected, 0) << "the hidden selection is dropped: " << c.id;
    }
  }
  // Nothing is queued from here on, so the dialogs close with their default button, OK.
  ui::ScriptedDialogs dialogs;
  // Nothing changes for tracks that stay shown: no repaint.
  TrackDisplayOn = 1;
  RedrawRequest = 0;
  Send(125);
  EXPECT_EQ(RedrawRequest, 0);
  // Symbols repaint when the dialog deleted some.
  SymbolDisplayOn = 1;
  StoredObjectDeleted = 1;
  Send(129);
  EXPECT_EQ(RedrawRequest, 1);
  EXPECT_EQ(dialogs.shown, (std::vector<int>{5, 6}));
}

TEST_F(CommandsTest, APickStartedInTheDialogKeepsTheCursorForTheChart) {
  // What the navigator does in the dialog: a button, or (for the symbols) a delete pick of
  // the symbol box that is still running when the dialog returns.
  struct Case { int id; int button; int32_t pickAfter; uint8_t noModalAfter; };
  // In the rows that expect 0 a pick still owns the cursor when the command returns, so
  // NoModalDialog must not go back to 1. Button 537 starts that pick itself; the symbol row gets
  // its pick through pickAfter.
  const Case cases[] = {{125, 537, 0, 0},   // track "SLETTE" with a selected track
                        {125, 1, 0, 1},     // OK
                        {129, 1, 5, 0},     // a symbol delete pick is left running
                        {129, 1, 0, 1},
                        {130, 710, 0, 1}};  // "VELG" picks through the list, not the tool box
  for (const Case& c : cases) {
    SelectedTrackId = 7;
    ui::ScriptedDialogs dialogs;
    dialogs.Push([&](ui::Dialog& d) {
      d.PressButton(c.button);
      if (c.pickAfter) StoredObjectMode = c.pickAfter;
    });
    Send(c.id);
    EXPECT_EQ(NoModalDialog, c.noModalAfter) << c.id << " button " << c.button;
  }
  // The picks started by the buttons are not carried out here, so their modes are cleared by hand.
  PickAllLines = 0;
  MouseMode = 0;
}

TEST_F(CommandsTest, EachCommandOpensItsDialog) {
  ui::ScriptedDialogs dialogs;
  for (int id : {125, 129, 130}) Send(id);
  EXPECT_EQ(dialogs.shown, (std::vector<int>{5, 6, 7})) << "answered with their default buttons";
  EXPECT_EQ(dialogs.results, (std::vector<int>{1, 1, 1}));
  EXPECT_EQ(NoModalDialog, 1);
}

TEST_F(CommandsTest, ToolBarClicksReachTheChartWindow) {
  ClickToolBarButton(139);
  EXPECT_EQ(ShowAisTargets, 1);
  ClickToolBarButton(108);
  EXPECT_EQ(ZoomFactor, 2);
  // 64 is the upper limit, where the command itself would change nothing either. The unchanged
  // zoom therefore does not prove that the click was stopped, and the last line checks the button
  // as well.
  ZoomFactor = 64;
  ClickToolBarButton(108);
  EXPECT_EQ(ZoomFactor, 64) << "the disabled button sends nothing";
  EXPECT_FALSE(App()->ToolBarButton(108)->GetEnabled());
}
