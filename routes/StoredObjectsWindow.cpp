// The stored-object walk's view of the chart window: the window's own while it is set up, else
// its main view, client rectangle, composed picture and the pick list.
#include "chartwin/ChartWindowState.h"
#include "chartwin/ViewRotation.h"
#include "platform/ui/DC.h"
#include "routes/OverlayPrimitives.h"
#include "routes/ShapeElements.h"
#include "routes/StoredObjects.h"
#include "shell/Globals.h"

StoredObjectWindow* ObjectWindow = nullptr;
StoredObjectWindow* ChartObjectWindow = nullptr;
PickListAddFn PickListAddHook = nullptr;

chart::Point MainViewObjects::ToWindow(const chart::GeoPoint& position) const { return MainView.GeoToWindow(position); }

chart::Point MainViewObjects::ToClient(chart::Point window) const {
  return chartwin::WindowToClient(window, chartwin::CentreOf(ChartWindowRect));
}

ui::DC* MainViewObjects::MemoryPicture() const { return ChartMemDC; }

void MainViewObjects::DrawShapeElement(ui::DC& dc, chart::Point first, chart::Point second, int type, int colour) {
  ::DrawShapeElement(dc, first.x, first.y, second.x, second.y, type, colour);
}

void MainViewObjects::DrawSoundingMark(ui::DC& dc, chart::Point at, float value, int colour) {
  ::DrawSoundingMark(dc, at.x, at.y, value, colour);
}

void MainViewObjects::AddPickListItem(const std::string& text, int id) {
  if (PickListAddHook) PickListAddHook(text, id);
}

StoredObjectWindow& StoredObjectWindowInUse() {
  static MainViewObjects mainView;
  if (ObjectWindow) return *ObjectWindow;
  return ChartObjectWindow ? *ChartObjectWindow : mainView;
}
