// The chart window's side of the stored-object walk: its main view, client rectangle,
// symbol strip, composed picture and the pick list.
#include <cmath>

#include "chartwin/ChartWindowState.h"
#include "chartwin/MapWindow.h"
#include "chartwin/ViewRotation.h"
#include "platform/ui/DC.h"
#include "routes/OverlayPrimitives.h"
#include "routes/PathEditing.h"
#include "routes/ShapeElements.h"
#include "routes/StoredObjects.h"
#include "shell/Globals.h"

StoredObjectWindow* ObjectWindow = nullptr;
PickListAddFn PickListAddHook = nullptr;

namespace {

class MapWindowObjects final : public StoredObjectWindow {
 public:
  chart::Point ToWindow(const chart::GeoPoint& position) const override { return MainView.GeoToWindow(position); }
  chart::Point ToClient(chart::Point window) const override {
    return chartwin::WindowToClient(window, chartwin::CentreOf(ChartWindowRect));
  }
  int Level() const override { return TheMapWindow ? TheMapWindow->Level : 7; }
  const ui::Bitmap* SymbolStrip() const override { return TheMapWindow ? TheMapWindow->SymbolStrip : nullptr; }
  ui::DC* MemoryPicture() const override { return ChartMemDC; }
  int PathPointCounter() const override { return TheMapWindow ? TheMapWindow->PathPointCounter : 0; }
  void SetPathPointCounter(int count) override {
    if (TheMapWindow) TheMapWindow->PathPointCounter = count;
  }
  void DrawLeg(ui::DC& dc, chart::Point from, chart::Point to, int lanes, uint32_t indexDistance) override {
    if (!TheMapWindow) return;
    // The arrow follows the measured bearing: the leg is measured before it is drawn, and the
    // lane vector the measuring leaves is the chart window's, put back afterwards.
    TMapWindow& w = *TheMapWindow;
    const chart::Point kept = w.OverlayPoints[kLaneOffsetSlot];
    w.OverlayPoints[kLaneOffsetSlot] = {};
    MeasureScreenLeg(w, from.x, from.y, to.x, to.y, true, static_cast<int>(indexDistance));
    const chart::Point lane = w.OverlayPoints[kLaneOffsetSlot];
    DrawLegLine(w, dc, from.x, from.y, to.x, to.y, lane.x, lane.y, lanes == 2 ? kLegRoute : kLegMeasure);
    w.OverlayPoints[kLaneOffsetSlot] = kept;
  }
  void DrawShapeElement(ui::DC& dc, chart::Point first, chart::Point second, int type, int colour) override {
    ::DrawShapeElement(dc, first.x, first.y, second.x, second.y, type, colour);
  }
  void DrawSoundingMark(ui::DC& dc, chart::Point at, float value, int colour) override {
    ::DrawSoundingMark(dc, at.x, at.y, value, colour);
  }
  void AddPickListItem(const std::string& text, int id) override {
    if (PickListAddHook) PickListAddHook(text, id);
  }
};

}  // namespace

StoredObjectWindow& StoredObjectWindowInUse() {
  static MapWindowObjects chartWindow;
  return ObjectWindow ? *ObjectWindow : chartWindow;
}
