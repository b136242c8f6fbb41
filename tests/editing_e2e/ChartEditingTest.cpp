// Editing on the chart as a navigator does it, in the whole program's window tree (application
// object, frame, MDI client, chart window) with a real database in a temporary folder: the
// tool-bar button and the tool-box buttons are pressed and the chart clicked with mouse events
// sent to the widgets. With FEROLUND_SCREENSHOT_DIR set, the frame is written there as PNG.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QThread>
#include <QWidget>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "chartwin/ChartWindowState.h"
#include "chartwin/MapWindow.h"
#include "navio/NavRecords.h"
#include "navio/ParserLinks.h"
#include "platform/isam/Isam.h"
#include "platform/os/MessageBox.h"
#include "platform/os/Quit.h"
#include "routes/EditingModes.h"
#include "routes/FloatingToolBox.h"
#include "routes/RouteFollowing.h"
#include "navio/RoutePoints.h"
#include "routes/StoredObjects.h"
#include "shell/Globals.h"
#include "shell/KavlonApp.h"
#include "shell/Palette.h"
#include "userdata/Backup.h"
#include "userdata/Database.h"
#include "userdata/SetupRecord.h"
#include "userdata/TrackRecording.h"
#include "tests/support/ProgramFixture.h"
#include "tests/support/Stage.h"
#include "tests/support/StoredPoints.h"

namespace {

namespace fs = std::filesystem;

using testsupport::PointsOf;

bool HeaderExists(int type, int32_t id) {
  TObjectRecord h{};
  return isam::EQLREC(kIdKeyTypeId, ObjectKey(static_cast<uint16_t>(type), id).b, &h) == isam::kOk;
}

std::vector<TObjectRecord> ObjectsOf(int type) {
  std::vector<TObjectRecord> found;
  TObjectRecord h{};
  for (int rc = isam::GTEREC(kIdKeyTypeId, ObjectKey(static_cast<uint16_t>(type), 0).b, &h);
       rc == isam::kOk && h.Type == type; rc = isam::NXTREC(kIdKeyTypeId, &h))
    found.push_back(h);
  return found;
}

// Two painters on the window's surface (its kept DC and a paint) lose the paint's drawing;
// Qt says so with this warning.
int painterClashes = 0;
QtMessageHandler previousQtHandler = nullptr;
void CountPainterClashes(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (text.contains("one painter at a time")) ++painterClashes;
  if (previousQtHandler) previousQtHandler(type, context, text);
}

int32_t StoreOf(int32_t units) { return static_cast<int32_t>(std::trunc(units * 8.381903171539305e-8 * 600000.0)); }

class ChartEditing : public ::testing::Test {
 protected:
  void SetUp() override {
    painterClashes = 0;
    previousQtHandler = qInstallMessageHandler(&CountPainterClashes);
    AsWindow = 1;
    NewObjectInfoOn = 0;
    ASSERT_TRUE(program_.Start({.folderPrefix = "chart-editing",
                                .palette = testsupport::PaletteFile::Demo,
                                .subfolders = {"charts", "log"},
                                .beforeCreate = [this] {
                                  // The boxes are answered and recorded here, not logged.
                                  if (const char* h = std::getenv("FEROLUND_HEADLESS")) headless_ = h;
                                  unsetenv("FEROLUND_HEADLESS");
                                  previousBoxes_ = os::SetMessageBoxHandler(
                                      [this](const std::string& text, const std::string&, unsigned) {
                                        boxes_.push_back(text);
                                        return os::IDOK;
                                      });
                                }}));
    QApplication::processEvents();
    ASSERT_NE(TheMapWindow, nullptr);
    FollowShip = 0;
    TheMapWindow->CentreChartOn(10.0, 59.0);
    Pump(300);
  }

  void TearDown() override {
    EXPECT_EQ(painterClashes, 0) << "every paint reached the window";
    qInstallMessageHandler(previousQtHandler);
    program_.Stop();
    os::SetMessageBoxHandler(previousBoxes_);
    if (!headless_.empty()) setenv("FEROLUND_HEADLESS", headless_.c_str(), 1);
    RouteEditState = 0;
    ActiveRouteId = 0;
    RoutePointCount = 0;
    RouteActivationPending = 0;
    RouteReloadPending = 0;
  }

  // Lets the program run (its timer, idle pass and painting) for about `ms` milliseconds or
  // until `done` holds. The offscreen platform paints only when asked to.
  static bool Pump(int ms, const std::function<bool()>& done = nullptr) {
    for (int t = 0; t < ms; t += 10) {
      QApplication::processEvents();
      if (TheMapWindow) TheMapWindow->UpdateWindow();
      if (done && done()) return true;
      QThread::msleep(10);
    }
    QApplication::processEvents();
    return done ? done() : true;
  }

  static void Send(ui::Window& w, QEvent::Type type, ui::Point client, Qt::MouseButton button) {
    QWidget* widget = w.Widget();
    ASSERT_NE(widget, nullptr);
    const ui::Point screen = w.ClientToScreen(client);
    const QPointF global(screen.x, screen.y);
    const QPointF local = widget->mapFromGlobal(global.toPoint());
    const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::MouseButtons(button) : Qt::NoButton;
    QMouseEvent e(type, local, global, button, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &e);
  }
  void Move(ui::Point p) { Send(*TheMapWindow, QEvent::MouseMove, p, Qt::NoButton); }
  void Click(ui::Point p, Qt::MouseButton button) {
    Move(p);
    Send(*TheMapWindow, QEvent::MouseButtonPress, p, button);
    Send(*TheMapWindow, QEvent::MouseButtonRelease, p, button);
    QApplication::processEvents();
  }
  void Left(ui::Point p) { Click(p, Qt::LeftButton); }
  void Right(ui::Point p) { Click(p, Qt::RightButton); }

  // Presses a button of a tool box as the navigator does, after the idle pass enabled it.
  void Press(TFloatingToolBox* box, int id) {
    ASSERT_NE(box, nullptr);
    App()->IdleAction();
    ui::ButtonGadget* b = box->Button(id);
    ASSERT_NE(b, nullptr) << id;
    ASSERT_TRUE(b->GetEnabled()) << "button " << id << " is greyed";
    const ui::Rect r = b->GetBounds();
    const ui::Point at{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    Send(*box, QEvent::MouseMove, at, Qt::NoButton);
    Send(*box, QEvent::MouseButtonPress, at, Qt::LeftButton);
    Send(*box, QEvent::MouseButtonRelease, at, Qt::LeftButton);
    QApplication::processEvents();
  }

  QImage Picture(const char* name) {
    TheMapWindow->Invalidate(true);
    TheMapWindow->UpdateWindow();
    QApplication::processEvents();
    QImage picture = TheMapWindow->Surface()->copy();
    testsupport::SaveScreenshot(App()->GetMainWindow()->Widget(), name);
    return picture;
  }

  // Where a stored point stands on the chart now: the chart comes to a resting pointer while
  // editing, so positions are taken afresh before each click.
  ui::Point At(const TPointRecord& p) const {
    const chart::Point w = MainView.GeoToWindow(StoreToChart(p.Lat, p.Lon));
    return {Centre().x + w.x, Centre().y - w.y};
  }

  // The frame as it stands, moving layers included (no repaint of the chart first).
  void Grab(const char* name) {
    QApplication::processEvents();
    testsupport::SaveScreenshot(App()->GetMainWindow()->Widget(), name);
  }

  ui::Point Centre() const {
    const ui::Rect c = TheMapWindow->GetClientRect();
    return {(c.left + c.right + 1) / 2, (c.top + c.bottom + 1) / 2};
  }

  // Five points of a zigzag around the centre of the chart.
  std::vector<ui::Point> Zigzag(int dy = 0) const {
    const ui::Point c = Centre();
    return {{c.x - 200, c.y + 60 + dy}, {c.x - 100, c.y - 40 + dy}, {c.x, c.y + 60 + dy}, {c.x + 100, c.y - 40 + dy},
            {c.x + 200, c.y + 60 + dy}};
  }

  // The pixels at both strokes of the direction arrow of a leg differ from the picture before.
  static bool ArrowDrawn(const QImage& before, const QImage& after, ui::Point from, ui::Point to) {
    const double mx = (from.x + to.x) / 2, my = (from.y + to.y) / 2;
    const double lx = to.x - from.x, ly = to.y - from.y, len = std::hypot(lx, ly);
    const double ux = lx / len, uy = ly / len;
    int sides = 0;
    for (int side : {1, -1}) {
      // Halfway along a stroke: 5 px back along the leg and 3 px to its side.
      const double px = mx - 5.2 * ux + side * 3.0 * -uy, py = my - 5.2 * uy + side * 3.0 * ux;
      bool changed = false;
      for (int dx = -1; dx <= 1 && !changed; ++dx)
        for (int dy = -1; dy <= 1 && !changed; ++dy) {
          const int x = static_cast<int>(std::lround(px)) + dx, y = static_cast<int>(std::lround(py)) + dy;
          changed = before.pixel(x, y) != after.pixel(x, y);
        }
      sides += changed;
    }
    return sides == 2;
  }

  KavlonApp* App() const { return program_.App(); }
  std::vector<std::string> boxes_;

 private:
  testsupport::Program program_;
  std::string headless_;
  os::MessageBoxHandler previousBoxes_;
};

TEST_F(ChartEditing, ARouteIsDrawnEditedFollowedAndDeleted) {
  const QImage empty = Picture("empty.png");
  App()->SendCommand(124);  // "RUTE"
  TFloatingToolBox* box = TheMapWindow->RouteToolBox;
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->Title(), "Rt");
  EXPECT_EQ(EditObjectType, 2);
  EXPECT_EQ(box->GetClientRect().right - box->GetClientRect().left, 31);
  // The pointer over a button shows its tool tip.
  {
    const ui::Rect r = box->Button(53)->GetBounds();
    Send(*box, QEvent::MouseMove, {(r.left + r.right) / 2, (r.top + r.bottom) / 2}, Qt::NoButton);
    ASSERT_NE(App()->Tooltip, nullptr);
    EXPECT_EQ(App()->Tooltip->ShownText(), "Lage NY rute");
  }

  Press(box, 53);  // "Lage NY rute"
  ASSERT_EQ(RouteEditState, 2);
  EXPECT_EQ(MouseMode, 5);
  const std::vector<ui::Point> points = Zigzag();
  for (const ui::Point& p : points) Left(p);
  Move({points.back().x + 60, points.back().y - 30});
  Grab("route-being-drawn.png");
  {
    // The rubber band follows the mouse from the last point.
    const QImage shown = TheMapWindow->Surface()->copy();
    const ui::Point band{points.back().x + 30, points.back().y - 15};
    bool changed = false;
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy) changed |= shown.pixel(band.x + dx, band.y + dy) != empty.pixel(band.x + dx, band.y + dy);
    EXPECT_TRUE(changed);
  }
  const int32_t id = ActiveRouteId;
  ASSERT_NE(id, 0);
  EXPECT_EQ(PointsOf(id).size(), 5u);

  Right({points.back().x + 60, points.back().y - 30});  // ends the creation
  ASSERT_TRUE(HeaderExists(2, id));
  std::vector<TPointRecord> stored = PointsOf(id);
  ASSERT_EQ(stored.size(), 5u);
  for (size_t i = 0; i < stored.size(); ++i) EXPECT_EQ(stored[i].Number, i + 1);
  // The route is loaded again from the store and followed.
  ASSERT_TRUE(Pump(3000, [] { return RouteEditState == 1 && !RouteActivationPending && !RouteReloadPending; }))
      << RouteEditState << " " << int(RouteActivationPending) << " " << int(RouteReloadPending) << " " << ActiveRouteId
      << " settled " << int(ViewSettled) << " now " << NowTime << " half " << int(TheMapWindow->HalfTick) << " vis " << int(MainWindowVisible) << " main " << int(DrawingMainView) << " redraw " << RedrawRequest.load();
  EXPECT_EQ(ActiveRouteId, id);
  EXPECT_EQ(RoutePointCount, 5);
  const QImage drawn = Picture("route-followed.png");
  for (size_t i = 0; i + 1 < stored.size(); ++i)
    EXPECT_TRUE(ArrowDrawn(empty, drawn, At(stored[i]), At(stored[i + 1]))) << "leg " << i + 1;

  // Route following: a fix west of the first waypoint steers to it.
  {
    NavDataLock lock(NavDataMutex);
    OwnPosition = MainView.WindowToGeo({points[0].x - Centre().x - 50, Centre().y - points[0].y});
  }
  ActivateRoute();
  ChartBand = 3;
  FollowRoute();
  EXPECT_EQ(RouteEditState, 1);
  EXPECT_GT(WaypointDistance, 0.0f);
  EXPECT_NEAR(WaypointBearing, 90.0f, 15.0f);

  // Edit: drag the third point, insert a point on the first leg, delete the fourth point.
  Press(box, 52);  // "ENDRE valgt rute"
  ASSERT_EQ(RouteEditState, 3);
  Pump(300);
  const ui::Point third = At(PointsOf(id)[2]);
  const ui::Point moved{third.x, third.y + 50};
  Left(third);
  EXPECT_EQ(EditPointIndex, 3);
  Move(moved);
  Left(moved);
  EXPECT_EQ(EditPointIndex, 0);
  stored = PointsOf(id);
  ASSERT_EQ(stored.size(), 5u);
  EXPECT_EQ(stored[2].Lat, StoreOf(CursorPosition.y));
  EXPECT_EQ(stored[2].Lon, StoreOf(CursorPosition.x));

  const ui::Point first = At(stored[0]), second = At(stored[1]);
  const ui::Point onLeg{(first.x + second.x) / 2, (first.y + second.y) / 2};
  const ui::Point inserted{onLeg.x - 20, onLeg.y - 40};
  Left(onLeg);
  EXPECT_EQ(EditPointIndex, 2) << "the new point is dragged at once";
  Move(inserted);
  Left(inserted);
  stored = PointsOf(id);
  ASSERT_EQ(stored.size(), 6u);
  for (size_t i = 0; i < stored.size(); ++i) EXPECT_EQ(stored[i].Number, i + 1);
  EXPECT_EQ(stored[1].Lat, StoreOf(CursorPosition.y));
  EXPECT_EQ(RoutePointCount, 6);

  const TPointRecord movedPoint = stored[3];  // the moved third point, now the fourth
  Right(At(movedPoint));
  stored = PointsOf(id);
  ASSERT_EQ(stored.size(), 5u);
  for (size_t i = 0; i < stored.size(); ++i) EXPECT_EQ(stored[i].Number, i + 1);
  EXPECT_NE(stored[3].Lat, movedPoint.Lat);

  Press(box, 55);  // "AVSLUTTE": stored, reloaded and followed again
  ASSERT_TRUE(Pump(3000, [] { return RouteEditState == 1 && !RouteActivationPending && !RouteReloadPending; }));
  EXPECT_EQ(RoutePointCount, 5);

  // Choosing it again from the chart: "VELGE ny rute", a click on one of its waypoints.
  Press(box, 97);
  EXPECT_EQ(ActiveRouteId, 0);
  EXPECT_EQ(ObjectEditState, 2) << "the routes are drawn for the pick";
  EXPECT_EQ(MouseMode, 3);
  stored = PointsOf(id);
  Left(At(stored[2]));
  EXPECT_EQ(ActiveRouteId, id);
  EXPECT_EQ(RouteActivationPending, 1);
  ASSERT_TRUE(Pump(3000, [] { return RouteEditState == 1 && !RouteActivationPending && !RouteReloadPending; }));
  EXPECT_EQ(RoutePointCount, 5);
  EXPECT_EQ(RoutePoints[0].latitude, StoreToChart(stored[0].Lat, stored[0].Lon).y);

  // A note to see it go with the route.
  std::memset(&InfoBuffer, 0, sizeof InfoBuffer);
  InfoBuffer.Id = id;
  std::memcpy(InfoBuffer.Text, "ankring", 7);
  ASSERT_EQ(isam::ADDVREC(kInfoFile, &InfoBuffer, 8 + 7), isam::kOk);

  App()->IdleAction();
  Press(box, 51);  // "SLETTE valgt rute", confirmed
  ASSERT_FALSE(boxes_.empty());
  EXPECT_EQ(boxes_.back(), "SLETTE valgt rute");
  EXPECT_FALSE(HeaderExists(2, id));
  EXPECT_TRUE(PointsOf(id).empty());
  EXPECT_EQ(isam::EQLKEY(kInfoKey, InfoKey(id).b), 0);
  EXPECT_EQ(ActiveRouteId, 0);

  // "RUTE" again closes the box at the timer's next pass.
  App()->SendCommand(124);
  ASSERT_TRUE(Pump(1000, [] { return TheMapWindow->RouteToolBox == nullptr; }));
  EXPECT_EQ(EditObjectType, 0);
}

TEST_F(ChartEditing, AOnePointRouteLeavesNothingToFollow) {
  App()->SendCommand(124);
  TFloatingToolBox* box = TheMapWindow->RouteToolBox;
  Press(box, 53);
  Left(Centre());
  const int32_t id = ActiveRouteId;
  ASSERT_NE(id, 0);
  Press(box, 55);
  EXPECT_FALSE(HeaderExists(2, id));
  EXPECT_TRUE(PointsOf(id).empty());
  EXPECT_EQ(ActiveRouteId, 0) << "nothing is left to follow";
  EXPECT_EQ(RouteEditState, 0);
}

TEST_F(ChartEditing, LinesAreasShapesAndSymbols) {
  LineDisplayOn = 1;  // the line dialog that opens the tool box also shows the stored lines
  TheMapWindow->OpenLineToolBox();
  TFloatingToolBox* box = TheMapWindow->LineToolBox;
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->Title(), "Li");
  EXPECT_EQ(box->Button(89)->GetButtonState(), ui::ButtonGadget::Down);

  // A line of five points.
  Press(box, 84);
  ASSERT_EQ(LineEditState, 2);
  for (const ui::Point& p : Zigzag(-150)) Left(p);
  Right(Centre());
  std::vector<TObjectRecord> lines = ObjectsOf(3);
  ASSERT_EQ(lines.size(), 1u);
  const int32_t lineId = lines[0].Id;
  EXPECT_EQ(PointsOf(lines[0].Id).size(), 5u);
  EXPECT_EQ(PointsOf(lines[0].Id)[0].Style, 0);
  EXPECT_EQ(LineEditState, 0);
  ASSERT_NE(TheMapWindow->LineToolBox, nullptr) << "the first press only ended the drawing";

  // A filled area of four points in green.
  Press(box, 88);
  Press(box, 92);
  Press(box, 84);
  const ui::Point c = Centre();
  for (const ui::Point& p : std::vector<ui::Point>{{c.x - 50, c.y + 120}, {c.x + 50, c.y + 120}, {c.x + 50, c.y + 200},
                                                   {c.x - 50, c.y + 200}})
    Left(p);
  Press(box, 85);
  lines = ObjectsOf(3);
  ASSERT_EQ(lines.size(), 2u);
  const TObjectRecord area = lines[0].Id == lineId ? lines[1] : lines[0];
  EXPECT_EQ(area.Colour, 3);
  std::vector<TPointRecord> areaPoints = PointsOf(area.Id);
  ASSERT_EQ(areaPoints.size(), 4u);
  for (const TPointRecord& p : areaPoints) EXPECT_EQ(p.Style, 9999);

  // Edit the line: pick it, drag its second point, delete its fourth.
  Press(box, 83);
  EXPECT_EQ(ObjectEditState, 3);
  Pump(300);
  Left(At(PointsOf(lineId)[1]));  // picks the line
  EXPECT_EQ(SelectedLineId, lineId);
  EXPECT_EQ(MouseMode, 4);
  Picture("line-picked.png");
  const ui::Point second = At(PointsOf(lineId)[1]);
  Left(second);
  EXPECT_EQ(EditPointIndex, 2);
  Move({second.x, second.y - 30});
  Left({second.x, second.y - 30});
  std::vector<TPointRecord> linePoints = PointsOf(lineId);
  ASSERT_EQ(linePoints.size(), 5u);
  EXPECT_EQ(linePoints[1].Lat, StoreOf(CursorPosition.y));
  Right(At(PointsOf(lineId)[3]));
  linePoints = PointsOf(lineId);
  ASSERT_EQ(linePoints.size(), 4u);
  for (size_t i = 0; i < linePoints.size(); ++i) EXPECT_EQ(linePoints[i].Number, i + 1);
  Press(box, 85);

  // A circle zone and a rectangle, two clicks each.
  Press(box, 86);
  Press(box, 84);
  Left({c.x + 300, c.y});
  Move({c.x + 340, c.y});
  Left({c.x + 340, c.y});
  ASSERT_EQ(ObjectsOf(6).size(), 1u);
  Press(box, 85);
  Press(box, 87);
  Press(box, 84);
  Left({c.x - 350, c.y - 50});
  Left({c.x - 280, c.y + 20});
  ASSERT_EQ(ObjectsOf(7).size(), 1u);
  const TObjectRecord rect = ObjectsOf(7)[0];
  EXPECT_NE(rect.Lat, rect.Lat2);
  Press(box, 85);
  Press(box, 85);  // nothing in progress: the box closes
  EXPECT_EQ(TheMapWindow->LineToolBox, nullptr);
  EXPECT_EQ(EditObjectType, 0);

  // A symbol placed, moved, recoloured and deleted.
  {
    NavDataLock lock(NavDataMutex);
    NavRecord.depth = 7.5f;
  }
  SymbolDisplayOn = 1;
  TheMapWindow->OpenSymbolToolBox();
  TFloatingToolBox* sy = TheMapWindow->SymbolToolBox;
  ASSERT_NE(sy, nullptr);
  EXPECT_EQ(sy->Title(), "Sy");
  Press(sy, 59 + 3);
  Press(sy, 76 + 1);
  Press(sy, 57);
  const ui::Point at{c.x + 120, c.y - 200};
  Left(at);
  std::vector<TObjectRecord> symbols = ObjectsOf(5);
  ASSERT_EQ(symbols.size(), 1u);
  EXPECT_EQ(symbols[0].Count, 3);
  EXPECT_EQ(symbols[0].Colour, 2);
  EXPECT_EQ(symbols[0].Length, 0);
  {
    NavDataLock lock(NavDataMutex);
    EXPECT_EQ(NavRecord.depth, 7.5f);
  }
  Right(at);  // ends the placing
  EXPECT_EQ(TheMapWindow->PlacingSymbols, 0);
  Picture("symbol-placed.png");
  Press(sy, 59 + 8);
  Press(sy, 76 + 4);
  Press(sy, 96);
  Left(at);  // picks it
  const ui::Point to{at.x + 40, at.y + 30};
  Move(to);
  Left(to);  // drops it there, in the new colour and symbol
  symbols = ObjectsOf(5);
  ASSERT_EQ(symbols.size(), 1u);
  EXPECT_EQ(symbols[0].Lat, StoreOf(CursorPosition.y));
  EXPECT_EQ(symbols[0].Count, 8);
  EXPECT_EQ(symbols[0].Colour, 5);
  Press(sy, 58);
  Picture("symbol-moved.png");
  Press(sy, 56);
  Left(to);
  EXPECT_TRUE(ObjectsOf(5).empty());
  Press(sy, 58);
  Press(sy, 58);
  EXPECT_EQ(TheMapWindow->SymbolToolBox, nullptr);
}

}  // namespace
