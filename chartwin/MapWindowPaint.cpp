// Painting: a settled view is copied from the composed picture; a new view or a request
// composes the chart layers and the overlays into it first.
#include <algorithm>

#include "chartwin/ChartWindowState.h"
#include "chartwin/ChartEngineAccess.h"
#include "chartwin/ChartObjectQuery.h"
#include "platform/chart/MapContext.h"
#include "platform/chart/Objects.h"
#include "chartwin/ChartDialogState.h"
#include "chartwin/ChartDialogs.h"
#include "chartwin/InsetWindow.h"
#include "chartwin/MapWindow.h"
#include "chartwin/MapWindowTimer.h"
#include "chartwin/PaintRules.h"
#include "chartwin/ViewLimits.h"
#include "chartwin/ViewRotation.h"
#include "chartwin/WaitCursor.h"
#include "navio/NavRecords.h"
#include "platform/chart/ColorsMap.h"
#include "platform/os/MessageBox.h"
#include "platform/os/Quit.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/DC.h"
#include "platform/ui/Window.h"
#include "routes/ChartBorder.h"
#include "routes/OverlayMovingLayer.h"
#include "routes/OverlayPrimitives.h"
#include "routes/OwnShipOverlay.h"
#include "routes/StoredObjectsLayer.h"
#include "routes/TargetOverlays.h"
#include "routes/TideStations.h"
#include "shell/Globals.h"
#include "shell/Palette.h"
#include "userdata/SeabedWalk.h"
#include "userdata/SetupRecord.h"

namespace {

chart::Rect ToChart(const ui::Rect& r) { return {r.left, r.top, r.right, r.bottom}; }

// Window coordinates on a DC: origin at the client centre, y up. Restored when it ends.
class WindowMapping {
 public:
  // The mode is set first because GDI ignores extents in the fixed modes. With a centre of
  // 400,300, window point 10,20 lands on pixel 410,280: the negative extent turns y upwards.
  WindowMapping(ui::DC& dc, chartwin::ClientCentre c) : dc_(dc) {
    mode_ = dc.SetMapMode(ui::MM_ANISOTROPIC);
    winExt_ = dc.SetWindowExt(1, 1);
    vpExt_ = dc.SetViewportExt(1, -1);
    vpOrg_ = dc.SetViewportOrg(c.cx, c.cy);
    winOrg_ = dc.SetWindowOrg(0, 0);
  }
  // The mode goes back last, since the old extents can be set only while the anisotropic mode is
  // still on.
  ~WindowMapping() {
    dc_.SetViewportExt(vpExt_.cx, vpExt_.cy);
    dc_.SetViewportOrg(vpOrg_.x, vpOrg_.y);
    dc_.SetWindowExt(winExt_.cx, winExt_.cy);
    dc_.SetWindowOrg(winOrg_.x, winOrg_.y);
    dc_.SetMapMode(mode_);
  }
  // A copy would restore the DC a second time, possibly in the middle of another mapping.
  WindowMapping(const WindowMapping&) = delete;
  WindowMapping& operator=(const WindowMapping&) = delete;

 private:
  ui::DC& dc_;
  int mode_;
  ui::Size winExt_, vpExt_;
  ui::Point vpOrg_, winOrg_;
};

// The main view as the seabed walk sees it while it draws the surveyed soundings.
class SeabedDrawView : public SeabedWalkWindow {
 public:
  // The view is held by reference, so this object must not outlive it; DrawChart keeps it just for
  // one walk.
  SeabedDrawView(const TMapWindowCore& view, double displayScale) : view_(view), displayScale_(displayScale) {}
  chart::Point ToWindow(const chart::GeoPoint& position) const override { return view_.GeoToWindow(position); }
  double DisplayScale() const override { return displayScale_; }
  // Drawing neither picks nor edits a sounding.
  chart::Point CursorWindowPoint() const override { return {}; }
  void RunDepthEditDialog() override {}

 private:
  const TMapWindowCore& view_;
  double displayScale_;
};

}  // namespace

// Creates only what is missing, and a DC only once its bitmap exists. The result speaks for the
// chart picture alone: on false EvPaint draws straight to the window, while a missing background
// DC is tolerated by PasteSeabedPicture.
bool TMapWindow::EnsureMemoryDCs(ui::DC& paintDC) {
  const ui::Rect client = GetClientRect();
  if (!ChartMemDC) {
    // Made compatible with the paint DC, because a fresh memory DC holds a monochrome bitmap and
    // would yield another one.
    ChartBitmap = ui::CreateCompatibleBitmap(paintDC, client.Width(), client.Height());
    if (ChartBitmap) {
      ChartMemDC = new ui::MemoryDC(paintDC);
      ChartMemDC->SelectObject(ChartBitmap);
      ChartMemDC->SelectPalette(ChartPalette);
      ChartMemDC->RealizePalette();
    }
  }
  if (!BackgroundMemDC) {
    BackgroundBitmap = ui::CreateCompatibleBitmap(paintDC, ScreenPixels.cx, ScreenPixels.cy);
    if (BackgroundBitmap) {
      BackgroundMemDC = new ui::MemoryDC(paintDC);
      BackgroundMemDC->SelectObject(BackgroundBitmap);
      BackgroundMemDC->SelectPalette(ChartPalette);
      BackgroundMemDC->RealizePalette();
      BackgroundMemDC->SelectObject(ui::GetStockObject(ui::NULL_BRUSH));
    }
  }
  return ChartMemDC != nullptr;
}

// Each DC goes before its bitmap, since GDI does not delete a bitmap that is still selected. The
// cleared pointers make EnsureMemoryDCs build new ones at the next compose.
void TMapWindow::DropMemoryDCs() {
  delete ChartMemDC;
  ChartMemDC = nullptr;
  delete ChartBitmap;
  ChartBitmap = nullptr;
  delete BackgroundMemDC;
  BackgroundMemDC = nullptr;
  delete BackgroundBitmap;
  BackgroundBitmap = nullptr;
}

void TMapWindow::EvPaint() {
  if (IsIconic()) return;
  ui::PaintDC paintDC(*this);
  const ui::Rect client = GetClientRect();
  ChartWindowRect = ToChart(client);
  const chartwin::ClientCentre cc = chartwin::CentreOf(ChartWindowRect);

  // After a resize there is no picture to copy, so even a settled view falls through to composing.
  if (chartwin::PaintIsCopyOnly(ViewSettled, RedrawRequest) && ChartMemDC) {
    paintDC.BitBlt(0, 0, client.Width(), client.Height(), *ChartMemDC, 0, 0, ui::SRCCOPY);
    ReleaseFocusAndCursor();
    return;
  }

  // DrawChart and DrawOverlays choose between the main view and the inset by this flag, so it must
  // be set before either is called.
  DrawingMainView = 1;
  chartwin::WaitCursor wait;
  RedrawRequest = chartwin::RedrawRequestAfterCompose(RedrawRequest);
  const chart::Rect drawRect = chartwin::ClientRectInWindow(ChartWindowRect);
  ChartViewRect = drawRect;
  ViewChartRect = MainView.WindowRectToGeo(drawRect);

  ui::DC& target = EnsureMemoryDCs(paintDC) ? static_cast<ui::DC&>(*ChartMemDC) : paintDC;
  // Switching the background off rearms the warning, so the next switch-on can report missing data
  // again.
  if (!ChartBackground2D) SeabedWarningShown = false;
  // Pasted before the chart, which is then drawn over it, and before the mapping below, as the
  // paste works in client pixels.
  if (ChartBackground2D && View3DReady) PasteSeabedPicture(target, client);
  {
    // The mapping lives only for this block. The overlays and the final copy use client pixels and
    // would land in the wrong place if it were still on.
    WindowMapping mapping(target, cc);
    DrawChart(&target, chartwin::PaintChartBackground(paintDC.Erase() || &target != &paintDC, ChartBackground2D,
                                                      ViewSettled, ChartBand),
              &drawRect);
  }
  // The limits change only with the view. The far edges are taken from the full size less the
  // centre: 801 pixels with the centre at 400 run from -400 to 401, so an odd size loses nothing.
  if (!ViewSettled) {
    const chart::GeoPoint topLeft = MainView.WindowToGeo({-cc.cx, cc.cy});
    const chart::GeoPoint bottomRight = MainView.WindowToGeo({client.Width() - cc.cx, cc.cy - client.Height()});
    ViewLimits = chartwin::ViewLimitsFrom(topLeft, bottomRight);
    if (PlaceNamesAvailable && _TPutLimit) {
      PlaceMarkDrawn = 0;
      _TPutLimit(ViewLimits.North, ViewLimits.South, ViewLimits.West, ViewLimits.East,
                 chartwin::PlaceNameScaleValue(DisplayScale, ZoomFactor));
      PlaceNamePhase = 0;
    }
    // Widened only after the place names have been given the exact limits of the view.
    ViewLimits = chartwin::WidenViewLimits(ViewLimits);
  }
  DrawOverlays(&target, &drawRect);
  if (&target != &paintDC) paintDC.BitBlt(0, 0, client.Width(), client.Height(), target, 0, 0, ui::SRCCOPY);
  // The ship and cursor go on the window and not into the memory picture, so copying that picture
  // back wipes them without composing again.
  DrawOwnShipAndCursor(paintDC, Pens, OverlayPoints, OwnWindowPoint.x, OwnWindowPoint.y, true);
}

void TMapWindow::HighlightChartObject(chart::GdbObject* object) {
  // Anything but a light is ignored, and so is a call before the first compose, when there is no
  // picture to draw on.
  if (!object || object->classCode() != chartwin::kLightClass || !ChartMemDC || !MainView.map()) return;
  // The chart picture is composed anew and the light drawn over it with full detail; the
  // next repaint shows it, and closing the information dialog recomposes without it.
  const chart::Rect drawRect = chartwin::ClientRectInWindow(ChartWindowRect);
  // Must stay alive until the light is drawn, because both the chart and the light use window
  // coordinates.
  WindowMapping mapping(*ChartMemDC, chartwin::CentreOf(ChartWindowRect));
  DrawChart(ChartMemDC, true, &drawRect);
  chart::TMapContext context(ChartMemDC, MainView.map(), MainView.WindowRectToGeo(drawRect), 0, 2, 0);
  context.Draw(object);
}

void TMapWindow::DrawChart(ui::DC* dc, bool paintBackground, const chart::Rect* r) {
  if (!dc || !r) return;
  if (paintBackground) {
    // This brush lives only in this block, so the empty one is selected before it ends; a brush
    // still selected in a DC cannot be deleted.
    ui::Brush brush(ui::PALETTEINDEX(chart::_anSp57ColorsMap[18]));
    dc->SelectObject(&brush);
    ui::GdiObject* oldPen = dc->SelectObject(ui::GetStockObject(ui::NULL_PEN));
    dc->Rectangle(r->left, r->top, r->right, r->bottom);
    dc->SelectObject(oldPen);
    dc->SelectObject(ui::GetStockObject(ui::NULL_BRUSH));
  }
  // Later layers cover earlier ones: the chart, then surveyed soundings, the frame, cell limits,
  // tide stations, light sectors and last the target trails.
  if (DrawingMainView) {
    RenderChart(BandScale, DisplayScale, Level, &MainView, dc, r);
    if (ChartBackground2D && MarkSurveyed) {
      SeabedDrawView view(MainView, DisplayScale);
      ForEachSeabedCell(&view, dc, ViewGeoRect, kSeabedDraw);
    }
    if (chartwin::DrawsLatLonFrame(ShowGraticule, PlottingScreen, CentreHasChartData))
      DrawLatLonFrame(*dc, MainView, DisplayScale, *r);
    if (ShowChartCoverage) DrawChartCellLimits(dc, r, Cm93ChrList);
    DrawTideStations(*dc, MainView, DisplayScale, *r);
    if (chartwin::DrawsLightSectors(LightsOnDayChart, ColourScheme, LightSectorsMode))
      for (int mode = 1; mode <= 3; ++mode) RenderChartCategory(dc, r, mode);
    // Has to run before the trails are drawn, or they would use window points from the previous
    // view.
    PlaceTargetsInView();
    for (int slot = 0; slot < kTargetSlots; ++slot) {
      bool placed;
      {
        // The lock covers only the test and is released before drawing. A slot numbered -1, or one
        // whose vector end holds 9999, gets no trail.
        NavDataLock lock(NavDataMutex);
        placed = TargetTable[slot].number != -1 && TargetTable[slot].vectorEnd.x != 9999;
      }
      if (placed) DrawTargetTrail(*dc, slot, false);
    }
  } else if (TXMapWindow* inset = TheInsetWindow) {
    // The inset brings its own scales and level, and without an inset window nothing is drawn.
    RenderChart(inset->BandScale, inset->DisplayScale, inset->Level, &InsetView, dc, r);
  }
  ReleaseFocusAndCursor();
}

void TMapWindow::PlaceTargetsInView() {
  // The trails keep chart positions; their window points belong to the view just composed.
  NavDataLock lock(NavDataMutex);
  // One lock spans the whole table, so the points of a trail and its count belong to the same
  // moment.
  for (TTargetRecord& t : TargetTable) {
    if (t.number == -1) continue;
    // Keeps the index between 0 and 99: a count of 130 is treated as 100 and a negative one as 0.
    const int n = std::clamp(t.trailCount, 0, 100);
    for (int i = 0; i < n; ++i) {
      const chart::Point w = MainView.GeoToWindow({t.trailChartPoints[i].x, t.trailChartPoints[i].y});
      t.trailWindowPoints[i] = {w.x, w.y};
    }
    const chart::Point w = MainView.GeoToWindow({t.position.x, t.position.y});
    t.windowPoint = {w.x, w.y};
    const chart::Point last = MainView.GeoToWindow({t.lastTrailPosition.x, t.lastTrailPosition.y});
    t.lastTrailWindowPoint = {last.x, last.y};
  }
}

void TMapWindow::DrawOverlays(ui::DC* dc, const chart::Rect* r) {
  (void)r;
  if (!DrawingMainView) {
    // The inset shows the own track only; its end is where the inset's own ship continues.
    if (dc && TheInsetWindow)
      TheInsetWindow->LastOwnShipPoint = DrawOwnTrack(*dc, InsetView, false, TheInsetWindow->ClientRect);
    return;
  }
  // Marks the ship as not yet drawn on the new picture; the pointer parking in the bearing layer
  // waits for this.
  OwnShipDrawn = 0;
  // Converts metres to nautical miles and applies the scale: 4000 pixels per metre at 1:50000
  // gives about 148 pixels a mile. A zero scale keeps the last value, which the VRM ring also
  // uses.
  if (DisplayScale != 0) PixelsPerNm = PixelsPerMetre.cy * 1851.851852 / DisplayScale;
  if (dc) {
    InstallStoredObjectHooks();
    DrawDepthUnitBadge(*dc, MainView);
    // Both slots take the end of the track; the bearing layer reads slot 1 as the ship when it
    // decides where a line starts.
    OverlayPoints[0] = OverlayPoints[1] = DrawOwnTrack(*dc, MainView, true, ChartWindowRect);
  }
  OwnWindowPoint = MainView.GeoToWindow(OwnPosition);
  if (dc) DrawUserData(*dc);
}

void TMapWindow::PasteSeabedPicture(ui::DC& target, const ui::Rect& client) {
  ui::ClipboardService& clipboard = ui::Clipboard();
  // If the clipboard cannot be opened, the chart is composed without the picture and no warning is
  // given.
  if (!clipboard.Open(this)) return;
  // The clipboard keeps its own picture; this copy is ours and goes when the paste ends.
  std::unique_ptr<ui::Bitmap> picture = clipboard.GetPicture();
  if (picture) {
    ui::MemoryDC scratch;
    // The background DC is only borrowed, with a temporary one standing in when it could not be
    // created.
    ui::MemoryDC& work = BackgroundMemDC ? *BackgroundMemDC : scratch;
    ui::GdiObject* own = work.SelectObject(picture.get());
    target.BitBlt(0, 0, client.Width(), client.Height(), work, 0, 0, ui::SRCCOPY);
    // Puts the DC's own bitmap back before the picture is destroyed at the end of the function,
    // when it must no longer be selected.
    work.SelectObject(own);
  } else if (!SeabedWarningShown) {
    // Once per switch-on, and not from inside the paint handler: the box's own loop would
    // paint the chart window again while this paint is still drawing it.
    SeabedWarningShown = true;
    os::PostToGuiThread([] { os::MessageBox("!!", "No seabed data", os::MB_OK); });
  }
  // Each path after a successful open ends here, since an open clipboard is closed to other
  // programs.
  clipboard.Close();
}

void TMapWindow::EvSize(unsigned sizeType, ui::Size size) {
  ui::MDIChild::EvSize(sizeType, size);
  // The timer draws the own ship and the targets before the next paint: on the new size.
  ChartWindowRect = ToChart(GetClientRect());
  // These flags only leave requests; the recentring and the placing of the bars happen elsewhere.
  RecentreRequest = 1;
  BottomBarsReplace = 1;
  WaypointBarReplace = 1;
  EtaBarReplace = 1;
  // EnsureMemoryDCs keeps whatever exists, so without this the next compose would draw into a
  // bitmap of the old size.
  DropMemoryDCs();
  RedrawRequest = 1;
  Invalidate(true);
}
