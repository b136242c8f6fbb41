// The overlays in the real chart window: a composition draws the border, the own ship, a
// target and its trail over the chart, and the copy-only paints keep them.
#include <QImage>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "chartwin/ChartWindowState.h"
#include "chartwin/MapWindow.h"
#include "chartwin/MapWindowMouse.h"
#include "navio/NavRecords.h"
#include "platform/isam/Isam.h"
#include "platform/os/MessageBox.h"
#include "platform/os/Quit.h"
#include "platform/ui/Application.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/Frame.h"
#include "routes/OwnShipOverlay.h"
#include "routes/ShapeEditing.h"
#include "userdata/Backup.h"
#include "userdata/Database.h"
#include "shell/Globals.h"
#include "shell/KavlonApp.h"
#include "tests/overlays/OverlayCanvas.h"
#include "tests/support/ChartWindowFixture.h"
#include "userdata/SetupRecord.h"
#include "userdata/TrackRecording.h"

using namespace overlaytest;

namespace {

// Opens a real chart window for each test through the shared fixture, and adds helpers that force
// a paint and read the result in client pixels.
class ChartWindowOverlays : public testsupport::ChartWindowTest<> {
 protected:
  ChartWindowOverlays() : ChartWindowTest({.folderPrefix = "overlays"}) {}

  void StartState() override {
    OsIsNT = 1;
    MainWindowVisible = 1;
    ShowRadarTargets = ShowAisTargets = 1;
  }
  void SetUp() override {
    ChartWindowTest::SetUp();
    // Opened after the base SetUp, so the window starts with the globals prepared there.
    Open(3);
  }
  void TearDown() override {
    ChartWindowTest::TearDown();
    GpsAlive = 0;
    NavDataLock lock(NavDataMutex);
    // The target table outlives the window, so its slots are emptied with number -1; otherwise the
    // targets of one test would be drawn in the next.
    for (auto& t : TargetTable) t.number = -1;
  }
  void Paint() {
    // Invalidate marks the whole window and UpdateWindow paints it at once, so a test can read the
    // surface directly after this call.
    window->Invalidate(true);
    window->UpdateWindow();
  }
  ui::COLORREF Pixel(int x, int y) const {
    const QRgb v = window->Surface()->pixel(x, y);
    return ui::RGB(qRed(v), qGreen(v), qBlue(v));
  }
  // Window coordinates start at the client centre with y growing upward, while client pixels grow
  // downward, so y is subtracted. In a client area 400 wide the centre is (0 + 400 + 1) / 2 = 200,
  // and a window x of 13 lands on 213.
  chart::Point Client(const chart::GeoPoint& g) const {
    const chart::Point w = MainView.GeoToWindow(g);
    const ui::Rect c = window->GetClientRect();
    return {(c.left + c.right + 1) / 2 + w.x, (c.top + c.bottom + 1) / 2 - w.y};
  }

  TestPalette palette;
};

TEST_F(ChartWindowOverlays, CompositionDrawsBorderOwnShipAndTargets) {
  ShowGraticule = 1;
  TideState = 0;
  VesselOutline = {};
  // Vectors cover six minutes of travel: 1.2 nautical miles for the ship at 12 knots and 0.8 for
  // the target at 8.
  CourseVectorMinutes = 6;
  const chart::GeoPoint own{chart::deg2nrm(10.0), chart::deg2nrm(59.0)};
  const chart::GeoPoint target{chart::deg2nrm(10.1), chart::deg2nrm(59.02)};
  {
    // Fix and target are written together under the lock, and the end of the block frees it before
    // the first paint.
    NavDataLock lock(NavDataMutex);
    NavRecord.latitude = 59.0;
    NavRecord.longitude = 10.0;
    NavRecord.sog = 12;
    NavRecord.cog = 45;
    NavRecord.headingCountdown = 0;
    NavRecord.radarCursorRange = 0;
    OwnPosition = own;
    TargetTable[4] = TTargetRecord();
    TargetTable[4].number = 21;
    TargetTable[4].position = {target.x, target.y};
    TargetTable[4].drawnPoint = {7999, 0};
    TargetTable[4].speed = 8;
    TargetTable[4].course = 270;
    std::snprintf(TargetTable[4].name, sizeof TargetTable[4].name, "ARPA 21");
  }
  GpsAlive = 1;
  // A first pass lets the own ship count as drawn, so that the next fix sets its vectors.
  Paint();
  OwnShipDrawn = 1;
  UpdateOwnShipVectors();
  Paint();
  // A copy keeps this picture, whatever is painted on the surface later.
  const QImage shot = window->Surface()->copy();
  // The picture is written only when the variable names a folder, so a normal run leaves no file
  // behind.
  if (const char* folder = std::getenv("FEROLUND_OVERLAY_PICTURES"))
    shot.save(QString::fromStdString(std::string(folder) + "/chart_windowoverlays.png"));

  const ui::Rect c = window->GetClientRect();
  EXPECT_EQ(Pixel(c.left, c.top + c.Height() / 2), MapRgb(0)) << "the border's outer outline";
  EXPECT_EQ(Pixel(c.left + 1, c.top + c.Height() / 3), MapRgb(2)) << "its pen-A band";
  // The own ship's circles: pen 2 of the chart window is colour-map entry 4, 4 px wide.
  const chart::Point ship = Client(own);
  EXPECT_EQ(Pixel(ship.x + 13, ship.y), MapRgb(4));
  // The course vector runs north-east from the ship; pen 9 is entry 8.
  EXPECT_EQ(Pixel(ship.x + 40, ship.y - 40), MapRgb(8));
  const chart::Point t = Client(target);
  EXPECT_EQ(Pixel(t.x - 20, t.y), MapRgb(8)) << "the target's vector points west";
  EXPECT_EQ(Pixel(t.x - 4 - 1, t.y), MapRgb(4)) << "its square";
  // A global setting, put back so that later tests do not start with it on.
  ShowGraticule = 0;
}

// Two clicks place a circle zone; the rubber band starts at the own ship.
TEST_F(ChartWindowOverlays, TwoClicksStoreAZoneAndTheBandStartsAgainAtTheShip) {
  const chart::GeoPoint own{chart::deg2nrm(10.0), chart::deg2nrm(59.0)};
  const chart::GeoPoint a{chart::deg2nrm(10.02), chart::deg2nrm(59.01)};
  const chart::GeoPoint b{chart::deg2nrm(10.03), chart::deg2nrm(59.012)};
  {
    NavDataLock lock(NavDataMutex);
    OwnPosition = own;
  }
  Paint();
  EditObjectType = 6;
  LineColour = 3;
  NewObjectInfoOn = 0;
  SelectedLineId = 0;
  TMapWindow& w = *window;
  // The test plays the mouse code here and sets PathPointCounter itself before each call: 0 before
  // a click, 1 at the first, 2 at the second.
  w.PathPointCounter = 0;
  CursorPosition = a;
  // With 0 as its last argument the call places no point; it only runs the band from the ship to
  // the cursor.
  AddShapeElement(w, 0);
  EXPECT_EQ(RubberBandAnchor, Client(own)) << "before the first click the band starts at the ship";
  EXPECT_EQ(w.LastMousePoint, Client(a));

  w.PathPointCounter = 1;
  w.LastMousePoint = Client(a);
  AddShapeElement(w, 1);
  EXPECT_EQ(RubberBandAnchor, Client(a));
  // Entry 7 keeps the band's start in chart coordinates, while RubberBandAnchor has the same point
  // in client pixels.
  EXPECT_EQ(w.OverlayPoints[7], (chart::Point{a.x, a.y}));

  CursorPosition = b;
  w.PathPointCounter = 2;
  // Cleared so that the 1 expected below can come only from the second click.
  RedrawRequest = 0;
  AddShapeElement(w, 1);
  // It was 0 before the clicks, so another value is the id of the new record. The lookup below
  // needs it as its key, hence the ASSERT.
  ASSERT_NE(SelectedLineId, 0);
  TObjectRecord stored{};
  const TKey4 key = IdKey(SelectedLineId);
  ASSERT_EQ(isam::EQLREC(kIdKeyId, &key, &stored), isam::kOk);
  EXPECT_EQ(stored.Type, 6);
  EXPECT_EQ(stored.Colour, 3);
  // The first click supplies Lat and the second Lon2, so the two checks cover both ends of the
  // shape. The record holds whole numbers, and trunc cuts toward zero.
  EXPECT_EQ(stored.Lat, static_cast<int32_t>(std::trunc(a.y * 8.381903171539305e-8 * 600000.0)));
  EXPECT_EQ(stored.Lon2, static_cast<int32_t>(std::trunc(b.x * 8.381903171539305e-8 * 600000.0)));
  EXPECT_EQ(w.PathPointCounter, 0);
  EXPECT_EQ(RedrawRequest.load(), 1);
  EXPECT_EQ(w.OverlayPoints[7], (chart::Point{own.x, own.y})) << "the next shape starts at the ship";
  EditObjectType = 0;
}

TEST_F(ChartWindowOverlays, SecondCornerOfAnExportAreaIsTakenNotStored) {
  // Static, because the hook below captures nothing and can still reach it. Its value would
  // survive a repeated run, so it is reset on the next line.
  static bool reopened;
  reopened = false;
  // A pending export area turns the second click from storing a shape into handing over a
  // rectangle.
  ShapeEditHooks.ExportAreaPending = [] { return true; };
  ShapeEditHooks.ReopenTools = [](TEditView&) { reopened = true; };
  // The clicks go from the south-east corner to the north-west one, so the result is right only if
  // the corners are sorted.
  const chart::GeoPoint a{chart::deg2nrm(10.05), chart::deg2nrm(59.0)};
  const chart::GeoPoint b{chart::deg2nrm(10.0), chart::deg2nrm(59.02)};
  Paint();
  EditObjectType = 7;
  EditBusy = 1;
  SelectedLineId = 0;
  TMapWindow& w = *window;
  CursorPosition = a;
  w.PathPointCounter = 1;
  AddShapeElement(w, 1);
  CursorPosition = b;
  w.PathPointCounter = 2;
  AddShapeElement(w, 1);
  // The hooks are global and are cleared before the checks, so no other test runs with them.
  ShapeEditHooks = {};
  EXPECT_TRUE(reopened);
  // West and north come from the second click, south and east from the first.
  EXPECT_EQ(ExportArea, (chart::GeoRect{b.x, a.y, a.x, b.y}));
  EXPECT_EQ(TransferAreaStore.West, static_cast<int32_t>(std::trunc(b.x * 8.381903171539305e-8 * 600000.0)));
  EXPECT_EQ(TransferAreaStore.North, static_cast<int32_t>(std::trunc(b.y * 8.381903171539305e-8 * 600000.0)));
  EXPECT_EQ(EditObjectType, 0);
  EXPECT_EQ(EditBusy, 0);
  EXPECT_EQ(w.PathPointCounter, 0);
  EXPECT_EQ(SelectedLineId, 0) << "nothing stored";
}

}  // namespace
