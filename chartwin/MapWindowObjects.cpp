// The chart window's side of the stored-object walk: its band, symbol strip and point counter,
// and the legs of a route measured and drawn as the editing modes draw them.
#include <optional>

#include "chartwin/MapWindow.h"
#include "routes/PathEditing.h"
#include "routes/StoredObjects.h"

namespace {

class MapWindowObjects final : public MainViewObjects {
 public:
  explicit MapWindowObjects(TMapWindow& window) : w_(window) {}

  int Level() const override { return w_.Level; }
  const ui::Bitmap* SymbolStrip() const override { return w_.SymbolStrip; }
  int PathPointCounter() const override { return w_.PathPointCounter; }
  void SetPathPointCounter(int count) override { w_.PathPointCounter = count; }
  void DrawLeg(ui::DC& dc, chart::Point from, chart::Point to, int lanes, uint32_t indexDistance) override {
    // The arrow follows the measured bearing: the leg is measured before it is drawn, and the
    // lane vector the measuring leaves is the chart window's, put back afterwards.
    const chart::Point kept = w_.OverlayPoints[kLaneOffsetSlot];
    w_.OverlayPoints[kLaneOffsetSlot] = {};
    MeasureScreenLeg(w_, from.x, from.y, to.x, to.y, true, static_cast<int>(indexDistance));
    const chart::Point lane = w_.OverlayPoints[kLaneOffsetSlot];
    DrawLegLine(w_, dc, from.x, from.y, to.x, to.y, lane.x, lane.y, lanes == 2 ? kLegRoute : kLegMeasure);
    w_.OverlayPoints[kLaneOffsetSlot] = kept;
  }

 private:
  TMapWindow& w_;
};

}  // namespace

void InstallMapWindowObjects(TMapWindow* window) {
  static std::optional<MapWindowObjects> installed;
  ChartObjectWindow = nullptr;
  installed.reset();
  if (window) ChartObjectWindow = &installed.emplace(*window);
}
