#pragma once
// The running program offscreen (application, frame, tool bar, chart window on band D) with
// its user database in a fresh folder; every test starts with no stored objects, no pick
// pending and a recording cursor. Dialogs are scripted through the dialog layer's fake.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <QImage>
#include <QWidget>

#include "chartwin/ChartWindowState.h"
#include "chartwin/MapWindow.h"
#include "chartwin/MapWindowCommands.h"
#include "chartwin/MapWindowTimer.h"
#include "chartwin/ViewRotation.h"
#include "dialogs/PickListDialogs.h"
#include "dialogs/SelectionDialog.h"
#include "navio/NavRecords.h"
#include "navio/ParserLinks.h"
#include "navio/TargetUpdate.h"
#include "platform/isam/Isam.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Message.h"
#include "routes/RouteFollowing.h"
#include "navio/RoutePoints.h"
#include "routes/StoredObjects.h"
#include "shell/Globals.h"
#include "shell/KavlonApp.h"
#include "shell/MdiClient.h"
#include "shell/Palette.h"
#include "userdata/Backup.h"
#include "userdata/Database.h"
#include "userdata/NavLogs.h"
#include "userdata/SetupRecord.h"
#include "userdata/TrackRecording.h"
#include "tests/support/Modes.h"
#include "tests/support/ProgramFixture.h"

namespace storeddlg {

inline int32_t ToStore(double degrees) { return static_cast<int32_t>(std::lround(degrees * 600000.0)); }

class ProgramTest : public testsupport::ProgramSuite {
 protected:
  // Every palette index its own colour: what is drawn can be told from the water.
  static void SetUpTestSuite() {
    ScreenPixels = {1280, 1024};
    program.Start({.folderPrefix = "storeddlg", .palette = testsupport::PaletteFile::TellApart});
    // A harbour band: stored objects are hit and labelled as at sea.
    App()->Client->CmChartBand(113);
  }

  void SetUp() override {
    previousCursor_ = ui::SetCursorService(std::make_unique<ui::RecordingCursor>());
    ASSERT_NE(Chart(), nullptr);
    ASSERT_NE(Chart()->Database, nullptr);
    WipeStore();
    FollowShip = 0;
    MainWindowVisible = 1;
    NoModalDialog = 1;
    RedrawRequest = 0;
    CursorShapeRequest = 0;
    MouseMode = 0;
    testsupport::ResetEditingModes();
    RouteReloadPending = 0;
    RouteActivationPending = 0;
    RoutePointCount = 0;
    RouteAppended = 0;
    RouteForward = 1;
    ActiveRouteId = 0;
    SelectedTrackId = SelectedLineId = 0;
    PickAllTracks = PickAllLines = 0;
    PickListKind = 0;
    NewObjectInfoOn = 0;
    HideObjectsRequest = 0;
    TrackDisplayOn = LineDisplayOn = SymbolDisplayOn = 1;
    TrackFilterByTime = TrackFilterByColour = 0;
    LineFilterByTime = LineFilterByColour = SymbolFilterByTime = SymbolFilterByColour = 0;
    TrackRecordingOn = 0;
    RecordingTrackId = 0;
    BearingMode = 0;
    RadarSource = 0;
    InfoMode = 0;
    LevelRequest = -2;
    // A fresh view: its limits are taken at the first composition, as after any rescale.
    ViewSettled = 0;
    RedrawRequest = 1;
    Paint();
    RedrawRequest = 0;
    {
      NavDataLock lock(NavDataMutex);
      for (auto& t : TargetTable) {
        t.number = -1;
        t.trailCount = 0;
      }
    }
  }
  void TearDown() override {
    delete Chart()->PickList;
    delete Chart()->IndexBox;
    PickAllTracks = PickAllLines = 0;
    PickListKind = 0;
    ui::SetCursorService(std::move(previousCursor_));
  }

  static ui::RecordingCursor& Pointer() { return static_cast<ui::RecordingCursor&>(ui::Cursor()); }

  // Every stored object and point goes: each test starts from an empty store.
  static void WipeStore() {
    for (int file : {kIdFile, kPointFile}) {
      const int key = file == kIdFile ? kIdKeyTypeId : kPointKey;
      std::vector<uint8_t> record(file == kIdFile ? sizeof(TObjectRecord) : sizeof(TPointRecord));
      while (isam::FRSREC(key, record.data()) == isam::kOk) ASSERT_EQ(isam::DELREC(file), isam::kOk);
    }
  }

  // The chart position of a window point (origin at the client centre, y up) and back.
  static chart::GeoPoint GeoAt(int x, int y) { return MainView.WindowToGeo({x, y}); }
  static ui::Point ClientOf(const chart::GeoPoint& g) {
    const chart::Point c = chartwin::WindowToClient(MainView.GeoToWindow(g), chartwin::CentreOf(ChartWindowRect));
    return {c.x, c.y};
  }
  static int32_t StoreLat(const chart::GeoPoint& g) { return ToStore(chart::nrm2deg(g.y)); }
  static int32_t StoreLon(const chart::GeoPoint& g) { return ToStore(chart::nrm2deg(g.x)); }

  // A stored track or route through window points, its header with count and length missing
  // (the walk fills them in).
  static int StoreObject(uint16_t type, const std::vector<chart::Point>& windowPoints, int32_t time,
                         const char* name, uint16_t colour = 3) {
    DbaseWin& db = *Chart()->Database;
    const int id = db.NewObjectId();
    TObjectRecord h{};
    h.Type = type;
    h.Id = id;
    const chart::GeoPoint first = GeoAt(windowPoints.front().x, windowPoints.front().y);
    const chart::GeoPoint last = GeoAt(windowPoints.back().x, windowPoints.back().y);
    h.Lat = StoreLat(first);
    h.Lon = StoreLon(first);
    h.Lat2 = StoreLat(last);
    h.Lon2 = StoreLon(last);
    h.Time = time;
    h.Colour = colour;
    std::snprintf(h.Name, sizeof h.Name, "%s", name);
    EXPECT_EQ(isam::ADDREC(kIdFile, &h), isam::kOk);
    for (size_t i = 0; i < windowPoints.size(); ++i) {
      TPointRecord p{};
      p.OwnerId = id;
      p.Number = static_cast<uint16_t>(i + 1);
      const chart::GeoPoint g = GeoAt(windowPoints[i].x, windowPoints[i].y);
      p.Lat = StoreLat(g);
      p.Lon = StoreLon(g);
      p.Time = time + static_cast<int32_t>(60 * i);
      EXPECT_EQ(isam::ADDREC(kPointFile, &p), isam::kOk);
    }
    return id;
  }
  static bool HasObject(uint16_t type, int id) {
    TObjectRecord r{};
    return isam::EQLREC(kIdKeyTypeId, ObjectKey(type, id).b, &r) == isam::kOk;
  }
  // Ids of the stored objects of a type, in key order.
  static std::vector<int> ObjectIds(uint16_t type) {
    std::vector<int> ids;
    TObjectRecord r{};
    for (int rc = isam::GTEREC(kIdKeyTypeId, ObjectKey(type, 0).b, &r); rc == isam::kOk && r.Type == type;
         rc = isam::NXTREC(kIdKeyTypeId, &r))
      ids.push_back(r.Id);
    return ids;
  }
  // Points in the store, by owner.
  static std::vector<int> PointOwners() {
    std::vector<int> owners;
    TPointRecord p{};
    for (int rc = isam::FRSREC(kPointKey, &p); rc == isam::kOk; rc = isam::NXTREC(kPointKey, &p))
      owners.push_back(p.OwnerId);
    return owners;
  }

  // One half-rate pass of the timer (two ticks). The pointer is taken as moving: a resting
  // one would bring the chart to it after four passes.
  static void HalfTick() {
    IdleCounter = -1;
    Chart()->EvTimer(1);
    Chart()->EvTimer(1);
  }
  static void Paint() {
    Chart()->Invalidate(true);
    Chart()->UpdateWindow();
  }
  // The pointer moved to the point, then the left button.
  static void Click(ui::Point p) {
    Chart()->EvMouseMove(0, p);
    Chart()->EvLButtonDown(0, p);
  }

 private:
  std::unique_ptr<ui::CursorService> previousCursor_;
};

}  // namespace storeddlg
