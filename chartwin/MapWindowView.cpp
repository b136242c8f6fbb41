// Every change of the chart window's scale, centre or orientation comes through here.
#include <cmath>
#include <mutex>

#include "chartwin/AppBars.h"
#include "chartwin/ChartViewRules.h"
#include "chartwin/ChartWindowState.h"
#include "chartwin/MapWindow.h"
#include "chartwin/ViewRotation.h"
#include "platform/chart/BandScales.h"
#include "shell/Globals.h"
#include "navio/NavRecords.h"
#include "navio/NmeaParser.h"
#include "navio/ParserLinks.h"
#include "chartwin/WaitCursor.h"
#include "userdata/SetupRecord.h"

namespace {

// Moves the main chart view to a new scale or centre and keeps a second copy of it for other
// threads. For a real change, SetChartScale and CentreChartOn clear the settled flags, work out
// DisplayScale or Centre, rebuild MainView from them, apply the rotation rules and end in
// FinishViewChange. That last step publishes the finished view under ReaderViewMutex and redraws
// the window. The rotation rules work on a snapshot of the display switches and of the ship's
// course and speed, the latter two read together under NavDataMutex.
chartwin::RotationInputs CurrentRotationInputs() {
  chartwin::RotationInputs in;
  in.DrawingMainView = DrawingMainView != 0;
  in.NorthUp = NorthUp != 0;
  in.FollowShip = FollowShip != 0;
  in.ChartBand = ChartBand;
  in.CourseUp = CourseUp != 0;
  in.RadarMode = RadarMode != 0;
  in.RadarRotation = RadarRotation;
  {
    std::lock_guard lock(NavDataMutex);
    in.Cog = NavRecord.cog;
    in.Sog = NavRecord.sog;
  }
  in.SteeringHeading = SteeringHeading;
  in.RadarCourseUpHeading = RadarCourseUpHeading;
  return in;
}

// The reader threads place targets while the GUI thread changes the view: they see a copy
// of the main view, replaced whole under its lock at every change.
std::mutex ReaderViewMutex;

// Built on first use. The reference outlives the lock, so callers must hold ReaderViewMutex for as
// long as they use it.
TMapWindowCore& ReaderView() {
  static TMapWindowCore view;
  return view;
}

// While the copy has no map the answer is false and *window stays untouched, so a caller must test
// the result before using the point.
bool MainViewForReaders(chart::GeoPoint position, chart::Point* window) {
  std::lock_guard lock(ReaderViewMutex);
  TMapWindowCore& view = ReaderView();
  if (!view.map()) return false;
  *window = view.GeoToWindow(position);
  return true;
}

}  // namespace

void InstallMainViewForReaders(bool on) { MainViewTransformHook.store(on ? MainViewForReaders : nullptr); }

// Call it only after MainView has its final scale, centre and azimuth. The lock spans all three
// steps, because a reader let in between them would place targets on a rebuilt view that is not
// yet turned.
void TMapWindow::PublishMainView() {
  std::lock_guard lock(ReaderViewMutex);
  TMapWindowCore& view = ReaderView();
  view.Rebuild(MainView.ViewTransformScale, MainView.ViewTransformCentre, ScreenMillimetres.cx >> 1,
               ScreenMillimetres.cy >> 1, PixelsPerMetre.cx, PixelsPerMetre.cy);
  view.setAzimuth(MainView.Azimuth, 1);
  view.ViewOrigin = MainView.ViewOrigin;
}

void TMapWindow::RebuildMainView() {
  MainView.Rebuild(DisplayScale, Centre, ScreenMillimetres.cx >> 1, ScreenMillimetres.cy >> 1, PixelsPerMetre.cx,
                   PixelsPerMetre.cy);
}

int TMapWindow::SetChartScale(double scale) {
  chartwin::WaitCursor wait;
  ViewSettled = 0;
  View3DReady = 0;

  scale = chartwin::ClampChartScale(scale);
  // Must be taken before DisplayScale is overwritten: going from 1:50000 to 1:100000 gives 2. A
  // zero old scale counts as no change, which avoids a division by zero.
  const float ratio = DisplayScale != 0 ? static_cast<float>(scale / DisplayScale) : 1.0f;
  DisplayScale = scale;
  NorthUp = chartwin::ComputeNorthUp(CourseUp, RadarMode, RadarRotation);

  if (FollowShip) {
    if (scale >= 1000000.0) FastLookAhead = 0;
    double lon, lat, cog;
    {
      std::lock_guard lock(NavDataMutex);
      lon = NavRecord.longitude;
      lat = NavRecord.latitude;
      cog = NavRecord.cog;
    }
    if (lat >= 90.0) {
      // No fix taken yet (the set-up's 90 degrees): there is no ship to follow, and the
      // view stays where it is rather than jumping to the pole of that marker.
    } else if (FastLookAhead &&
               chartwin::LookAheadFromView(OwnWindowPoint, ChartWindowRect.right - ChartWindowRect.left,
                                           ChartWindowRect.bottom - ChartWindowRect.top)) {
      const chart::Point ahead = chartwin::LookAheadWindowPoint(
          OwnWindowPoint, cog, MainView.Azimuth, LookAheadMargin, ChartWindowRect.right - ChartWindowRect.left,
          ChartWindowRect.bottom - ChartWindowRect.top, ratio, NorthUp);
      // MainView still holds the old scale and centre here, so the window point is converted with
      // the view it was computed for. Rebuilding first would give a different centre.
      Centre = MainView.WindowToGeo(ahead);
    } else {
      Centre = {chart::deg2nrm(lon), chart::deg2nrm(lat)};
    }
  }
  Centre.y = chartwin::ClampCentreLatitude(Centre.y);
  RebuildMainView();

  if (const auto az = chartwin::ScaleChangeAzimuthDegrees(CurrentRotationInputs()))
    MainView.setAzimuth(static_cast<float>(*az * chartwin::kDegToRad), 1);

  if (TAppBars* bars = AppBars()) {
    bars->ShowChartScale(DisplayScale);
    bars->ShowZoomText(chartwin::ZoomText(ZoomFactor));
  }

  CentreHasChartData = HasChartDataAt(Level, &Centre);
  FinishViewChange();
  return 1;
}

// Returns 0 when nothing changed and 1 after a redraw. The comparison uses the fitted centre, so a
// request beyond the latitude limit that fits back to the present centre also counts as no change.
int TMapWindow::CentreChartOn(double lon, double lat) {
  chartwin::WaitCursor wait;

  chart::GeoPoint p{chart::deg2nrm(lon), chart::deg2nrm(lat)};
  const unsigned scratchScale = static_cast<unsigned>(std::trunc(DisplayScale));
  // The fit needs the south and north edges a view would have at a candidate centre, so each try
  // builds a throwaway map of the window's size and frees it on return. MainView is not touched
  // meanwhile.
  p = chartwin::FitCentreLatitude(p, [&](chart::GeoPoint c) -> std::optional<std::pair<int32_t, int32_t>> {
    std::unique_ptr<chart::Map> m(chart::newMap(chart::PRJ_MERCATOR, scratchScale, c, ScreenMillimetres.cx >> 1,
                                                ScreenMillimetres.cy >> 1, PixelsPerMetre.cx, PixelsPerMetre.cy,
                                                nullptr));
    if (!m) return std::nullopt;
    return std::pair<int32_t, int32_t>{m->south(), m->north()};
  });
  // The same centre changes nothing at all, not even the view flags.
  if (p == Centre) return 0;

  ViewSettled = 0;
  View3DReady = 0;
  Centre = p;
  RebuildMainView();
  MainView.setAzimuth(static_cast<float>(chartwin::RecentreAzimuthDegrees(CurrentRotationInputs()) *
                                         chartwin::kDegToRad),
                      1);
  if (TAppBars* bars = AppBars()) {
    bars->ShowCursorPosition(lat, lon);
    bars->ShowChartScale(DisplayScale);
  }
  PickListKind = 0;
  FinishViewChange();
  return 1;
}

void TMapWindow::FinishViewChange() {
  PublishMainView();
  if (ObjectEditState != 0) {
    ObjectEditState = 0;
    MouseMode = 0;
    CursorShapeRequest = 1;
  }
  const chart::Rect client{ChartWindowRect.left, ChartWindowRect.top, ChartWindowRect.right, ChartWindowRect.bottom};
  const chart::Rect window = chartwin::ClientRectInWindow(client);
  RenderChartCategory(ChartDC, &window, 4);
  Invalidate(true);
  // While following the ship the band flags are not refreshed here and keep their earlier values.
  if (!FollowShip)
    for (int i = 2; i <= 6; ++i) BandHasData[i] = HasChartDataAt(i, &Centre);
}
