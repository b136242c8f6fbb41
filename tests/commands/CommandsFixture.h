/*
 * Gives command tests one running program and puts its global modes back to a known state before
 * each test. The program starts once per suite, SetUp then swaps in the recording cursor and
 * overwrites the globals, and TearDown puts the earlier cursor service back. Tests send commands,
 * then read button states through Poll and pointer jumps through CursorMoves.
 */
#pragma once
// The application with its frame, tool bar and chart window, made once for the suite; every
// test starts from the same modes and a recording cursor.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "chartwin/MapWindow.h"
#include "chartwin/MapWindowCommands.h"
#include "chartwin/MapWindowTimer.h"
#include "navio/NavRecords.h"
#include "navio/ParserLinks.h"
#include "navio/TargetUpdate.h"
#include "platform/ui/ControlBar.h"
#include "platform/ui/Cursor.h"
#include "routes/RouteFollowing.h"
#include "navio/RoutePoints.h"
#include "routes/StoredObjects.h"
#include "shell/Globals.h"
#include "shell/KavlonApp.h"
#include "shell/MdiClient.h"
#include "shell/Palette.h"
#include "userdata/Backup.h"
#include "userdata/Database.h"
#include "userdata/SetupRecord.h"
#include "userdata/TrackRecording.h"
#include "tests/support/Modes.h"
#include "tests/support/ProgramFixture.h"

class CommandsTest : public testsupport::ProgramSuite {
 protected:
  static void SetUpTestSuite() {
    ScreenPixels = {1280, 1024};
    // These settings are in place before the program starts and SetUp does not renew them, so a
    // test that changes them must put them back itself.
    AisEnabled = 1;
    RadarSourcePorts[0] = 1;
    RadarSourcePorts[1] = 2;
    program.Start({.folderPrefix = "commands"});
  }

  void SetUp() override {
    previousCursor_ = ui::SetCursorService(std::make_unique<ui::RecordingCursor>());
    // The cast holds only because the line above has just installed a RecordingCursor. The service
    // owns the object; this pointer merely borrows it and must not be used after TearDown.
    cursor = static_cast<ui::RecordingCursor*>(&ui::Cursor());
    ASSERT_NE(Chart(), nullptr);
    FollowShip = 0;
    CourseUp = 0;
    RadarMode = 0;
    ChartBackground2D = 0;
    View3DOn = 0;
    View3DReady = 0;
    GpsAlive = 0;
    LinkPresent = 0;
    ZoomFactor = 1;
    RedrawRequest = 0;
    CursorShapeRequest = 0;
    NoModalDialog = 1;
    InfoMode = InfoCursorCancel = 0;
    InfoCommandEnabled = 1;
    BearingMode = VrmMode = BearingMeasureOn = 0;
    CursorBearingState = 0;
    CursorLocked = BearingLineDrawn = 0;
    CursorDistance = 5.0;
    MouseMode = 0;
    testsupport::ResetEditingModes();
    ToolBoxIdleCount = 0;
    StoredObjectDeleted = 0;
    HideObjectsRequest = 0;
    TrackDisplayOn = LineDisplayOn = SymbolDisplayOn = 0;
    SelectedTrackId = SelectedLineId = 0;
    ActiveRouteId = 0;
    PlottingScreen = 0;
    AutoLevelCounter = 0;
    ShowRadarTargets = ShowAisTargets = 0;
    RadarSource = 0;
    for (auto& b : BandHasData) b = 0;
    LevelRequest = -2;  // no band change waits for the enabler pass
    // A fixed size keeps pointer positions independent of the frame's layout.
    ChartWindowRect = {0, 0, 800, 600};
  }
  void TearDown() override {
    ui::SetCursorService(std::move(previousCursor_));
  }

  // What the button of the command would show after the idle pass: enabled and check state.
  static ui::CommandEnabler Poll(int id) {
    // Handlers along the command chain write their answer into this enabler, so the state can be
    // read without a real button.
    ui::CommandEnabler ce(id);
    ui::RouteEnable(App()->CommandChain(), ce);
    return ce;
  }
  std::vector<ui::Point> CursorMoves() const {
    std::vector<ui::Point> v;
    // Other recorded calls are skipped. A SetPos call keeps its point in the rectangle's left and
    // top; order and repeats are preserved.
    for (const auto& c : cursor->calls)
      if (c.kind == ui::RecordingCursor::Call::SetPos) v.push_back({c.rect.left, c.rect.top});
    return v;
  }

  ui::RecordingCursor* cursor = nullptr;

 private:
  std::unique_ptr<ui::CursorService> previousCursor_;
};
