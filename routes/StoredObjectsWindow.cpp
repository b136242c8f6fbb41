// The chart window's side of the stored-object walk: its main view, client rectangle,
// symbol strip, composed picture and the pick list.
#include <cmath>

#include "chartwin/ChartWindowState.h"
#include "chartwin/MapWindow.h"
#include "chartwin/ViewRotation.h"
#include "platform/ui/DC.h"
#include "routes/OverlayPrimitives.h"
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
    dc.MoveTo(from.x, from.y);
    dc.LineTo(to.x, to.y);
    if (lanes != 2 || indexDistance == 0 || PixelsPerNm <= 0.0) return;
    // The lane: both sides of the leg at the index distance.
    const double dx = to.x - from.x, dy = to.y - from.y, len = std::hypot(dx, dy);
    if (len == 0.0) return;
    const double off = indexDistance * 0.01 * PixelsPerNm;
    const int ox = static_cast<int>(std::lround(-dy / len * off)), oy = static_cast<int>(std::lround(dx / len * off));
    for (int side : {1, -1}) {
      dc.MoveTo(from.x + side * ox, from.y + side * oy);
      dc.LineTo(to.x + side * ox, to.y + side * oy);
    }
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
