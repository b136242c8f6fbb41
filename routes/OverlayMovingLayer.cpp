/*
 * Composes one frame off screen: the finished chart is copied from ChartMemDC into
 * BackgroundMemDC, the moving items are drawn over it, and the result goes to the target in one
 * copy, so no half-drawn state shows. Starting from the chart each time also removes the old
 * items. Navigation data is copied under NavDataMutex in short blocks, and optional layers come in
 * through MovingLayerHooks.
 */
#include "routes/OverlayMovingLayer.h"

#include <cstdlib>

#include "chartwin/ChartWindowState.h"
#include "chartwin/MapWindowTimerState.h"
#include "navio/NavRecords.h"
#include "platform/ui/DC.h"
#include "routes/OverlayHost.h"
#include "routes/OverlayPrimitives.h"
#include "routes/OwnShipOverlay.h"
#include "routes/TargetOverlays.h"
#include "shell/ColourHelpers.h"
#include "shell/Globals.h"
#include "userdata/SetupRecord.h"
#include "userdata/TrackRecording.h"

TMovingLayerHooks MovingLayerHooks;

namespace {

int ClientWidth() { return ChartWindowRect.right - ChartWindowRect.left; }
int ClientHeight() { return ChartWindowRect.bottom - ChartWindowRect.top; }

// Mode 2 shows the lights under every colour scheme, mode 1 only when ColourScheme is above 0.
void DrawLitLights(ui::DC& work, ui::Pen* const* pens) {
  if (PlottingScreen) return;
  if (!(FlashingLightsMode == 2 || (FlashingLightsMode == 1 && ColourScheme > 0))) return;
  const int n = LightFlashCount < chartwin::kLightFlashCapacity ? LightFlashCount : chartwin::kLightFlashCapacity;
  for (int i = 0; i < n; ++i)
    if (LightFlashTable[i].Lit)
      DrawLightFlash(work, pens, ChartMemDC, true, i, ChartWindowRect.left, ChartWindowRect.top,
                     ChartWindowRect.right, ChartWindowRect.bottom);
}

// The track line from the last own-track point to the ship, between two track points.
void DrawTrackTail(ui::DC& work, chart::Point ship, chart::Point ownShipScreenPoint, bool newFix) {
  if (!(OwnTrackLine || OwnTrackPoints || OwnTrackThick || RecordingTrackId != 0)) return;
  // A y of 0 in the held point counts as no earlier fix, so no tail is drawn then.
  if (!GpsAlive.load(std::memory_order_acquire) || !newFix || ownShipScreenPoint.y == 0) return;
  double latitude;
  {
    NavDataLock lock(NavDataMutex);
    latitude = NavRecord.latitude;
  }
  // Written as a negation so that a latitude that is not a number is refused too. Points further
  // from the client origin than the screen size are skipped.
  if (!(latitude < 80.0) || std::abs(ship.x) > ScreenPixels.cx || std::abs(ship.y) > ScreenPixels.cy) return;
  ui::Pen pen(ui::PS_SOLID, OwnTrackThick ? 2 : 0, ColorIndexToPalette(TrackColour));
  ui::GdiObject* old = work.SelectObject(&pen);
  const chart::Point from = overlays::ClientPoint(LastTrackWindowPoint);
  DrawClampedLine(work, from.x, from.y, ship.x, ship.y);
  work.SelectObject(old);
}

}  // namespace

void DrawOwnShipAndCursor(ui::DC& target, ui::Pen* const* pens, chart::Point* overlayPoints, int x, int y,
                          bool newFix) {
  if (!MainWindowVisible || !BackgroundMemDC || !ChartMemDC || !overlayPoints) return;
  ui::DC& work = *BackgroundMemDC;
  const int w = ClientWidth(), h = ClientHeight();
  work.BitBlt(0, 0, w, h, *ChartMemDC, 0, 0, ui::SRCCOPY);
  DrawLitLights(work, pens);

  const chart::Point p = overlays::ClientPoint({x, y});
  if (newFix) UpdateOwnShipVectors();
  float steering;
  chart::GeoPoint own;
  {
    // One lock for both values, so heading and position belong to the same moment.
    NavDataLock lock(NavDataMutex);
    steering = SteeringHeading;
    own = OwnPosition;
  }
  const chart::Point ship = overlays::ClientPoint(OwnWindowPoint);
  const bool vrmOn = MovingLayerHooks.VrmOn && MovingLayerHooks.VrmOn();
  DrawHeadingLine(work, pens, MainView, ship.x, ship.y, steering, own, vrmOn);

  // When this layer returns false the frame is dropped before the copy: the target keeps its old
  // picture, and the held points and OwnShipDrawn stay unchanged.
  if (MovingLayerHooks.BearingLayer && !MovingLayerHooks.BearingLayer(work, p, newFix)) return;
  DrawTrackTail(work, p, overlayPoints[0], newFix);

  for (int i = 0; i < kTargetSlots; ++i) {
    bool used;
    {
      // Held only for the test of the slot; this function does not keep it while drawing.
      NavDataLock lock(NavDataMutex);
      used = TargetTable[i].number != -1;
    }
    if (used) DrawTarget(work, pens, i);
  }
  if (CpaVectorsOn) DrawCpaVectors(work, pens, overlayPoints[0]);

  // An x of 0 means that no point is picked.
  if (View3DOn && PickPoint3D.x != 0) {
    const chart::Point c = overlays::ClientPoint(MainView.GeoToWindow(PickPoint3D));
    overlays::SelectPen(work, pens, 0);
    DrawClampedLine(work, c.x - 20, c.y, c.x + 20, c.y);
    DrawClampedLine(work, c.x, c.y - 20, c.x, c.y + 20);
  }
  if (MovingLayerHooks.EditingLayer) MovingLayerHooks.EditingLayer(work);

  target.BitBlt(0, 0, w, h, work, 0, 0, ui::SRCCOPY);
  // Updated only now, because the track tail and the CPA vectors above need the point of the
  // previous fix.
  if (newFix) overlayPoints[0] = overlayPoints[1] = p;
  OwnShipDrawn = 1;
  if (MovingLayerHooks.AfterCopy) MovingLayerHooks.AfterCopy(p, newFix);
}
