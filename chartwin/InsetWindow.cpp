/*
 * Runs the small inset chart: it picks a chart level from the main window's level, then lets the
 * mouse buttons zoom or recentre it. Each such change goes through RebuildView, which rebuilds the
 * shared InsetView and invalidates the window; EvPaint then borrows the chart window's drawing
 * operations to fill it. EvMouseMove keeps CursorPosition up to date, and the button handlers work
 * from that. InsetDC and FramePen exist only from SetupWindow until the destructor.
 */
#include "chartwin/InsetWindow.h"

#include "chartwin/AppBars.h"
#include "chartwin/ChartWindowState.h"
#include "chartwin/MapWindow.h"
#include "chartwin/ViewRotation.h"
#include "platform/chart/BandScales.h"
#include "platform/chart/ColorsMap.h"
#include "platform/ui/DC.h"
#include "platform/ui/Gdi.h"
#include "routes/OwnShipOverlay.h"
#include "shell/Globals.h"
#include "shell/Palette.h"

TXMapWindow* TheInsetWindow = nullptr;
int32_t InsetLayoutWidth = 0;
uint8_t NoModalDialogRestore = 0;

namespace chartwin {

int InsetLevelFor(int mainLevel, const LevelHasData& hasData) {
  switch (mainLevel) {
    case 0: return 7;  // band A is shown with the world overview
    case 1: return 0;
    case 2: return 1;
    case 3: case 4: case 5: case 6:
      // Takes the nearest coarser level with data: from 5, with data at 3 but not 4, the result is
      // 3. Level 1 is the fallback even when it has no data.
      for (int level = mainLevel - 1; level >= 1; --level)
        if (hasData(level)) return level;
      return 1;
    default: return 7;
  }
}

InsetZoom InsetZoomIn(int level, const LevelHasData& hasData) {
  switch (level) {
    case 0: return {1, false};
    case 1: return {2, false};
    case 2: case 3: case 4: case 5: case 6: {
      bool found = false;
      // The level is raised after its test, so on success it names the level that had data: from
      // 3, with data only at 5, it ends at 5. When nothing is found, or the start is already 6,
      // the result is level 6 with the half-scale flag.
      while (level < 6 && !found) {
        found = hasData(level + 1);
        ++level;
      }
      return {found ? level : 6, !found};
    }
    default: return {0, false};
  }
}

int InsetZoomOut(int level, const LevelHasData& hasData) {
  switch (level) {
    case 0: return 7;
    case 1: return 0;
    case 2: return 1;
    case 3: case 4: case 5: case 6: {
      bool found = false;
      // Stops at level 1 whether or not it has data, so zooming out always gets somewhere.
      while (level > 1 && !found) {
        found = hasData(level - 1);
        --level;
      }
      return level;
    }
    default: return 7;
  }
}

}  // namespace chartwin

namespace {

chart::Rect ToChart(const ui::Rect& r) { return {r.left, r.top, r.right, r.bottom}; }

}  // namespace

TXMapWindow::TXMapWindow(TMapWindow* parent, const char* title)
    : ui::Window(parent, title ? title : ""), chartWindow_(parent) {
  Attr.Style |= ui::WS_CHILD | ui::WS_THICKFRAME;
  // The chart background is painted by the chart pass when an erase is asked for.
  SetNoBackground();
  Centre = parent ? parent->Centre : chart::GeoPoint{};
  const int mainLevel = parent ? parent->Level : chart::kWorldLevel;
  // The lambda answers false without a parent, so HasChartDataAt is never called through a null
  // pointer.
  Level = chartwin::InsetLevelFor(mainLevel,
                                  [&](int level) { return parent && parent->HasChartDataAt(level, &Centre); });
  BandScale = chart::BandScaleTable[Level];
  DisplayScale = chart::DisplayScaleTable[Level];
}

TXMapWindow::~TXMapWindow() {
  delete FramePen;
  FramePen = nullptr;
  // The kept DC belongs to this window and must be released before Destroy() takes the window
  // away.
  delete InsetDC;
  InsetDC = nullptr;
  Destroy();
  InsetLayoutWidth = 0;
  // Nothing may reach an inset that is gone (the timer projects the own ship into it).
  if (TheInsetWindow == this) TheInsetWindow = nullptr;
}

void TXMapWindow::SetupWindow() {
  ui::Window::SetupWindow();
  TheInsetWindow = this;
  InsetDC = new ui::ClientDC(*this);
  InsetDC->SelectPalette(ChartPalette);
  InsetDC->RealizePalette();
  FramePen = new ui::Pen(ui::PS_SOLID, 2, ui::PALETTEINDEX(chart::_anSp57ColorsMap[4]));
  SetWindowPos(ChartWindowRect.right - kInsetWidth, ChartWindowRect.top, kInsetWidth, kInsetHeight,
               ui::SWP_NOZORDER | ui::SWP_NOACTIVATE | ui::SWP_NOREDRAW);
  RebuildView(chartWindow_ ? chartWindow_->Centre : Centre, DisplayScale);
}

void TXMapWindow::RebuildView(const chart::GeoPoint& centre, double scale) {
  InsetView.Rebuild(scale, centre, ScreenMillimetres.cx / 2, ScreenMillimetres.cy / 2, PixelsPerMetre.cx,
                    PixelsPerMetre.cy);
  Invalidate(true);
}

void TXMapWindow::EvPaint() {
  ui::PaintDC dc(*this);
  if (IsIconic()) return;
  // The chart window's drawing operations work on the inset while it paints; afterwards the
  // flag is given back, so that a scale change or a re-centring of the chart window made
  // before its next composition still turns a course-up chart.
  const uint8_t drawingMainView = DrawingMainView;
  DrawingMainView = 0;
  ClientRect = ToChart(GetClientRect());
  const chartwin::ClientCentre c = chartwin::CentreOf(ClientRect);
  // Origin at the client centre with y upwards, so the top member takes the client's bottom edge:
  // for a height of 100 and c.cy of 50, top is -50 and bottom is 50.
  const chart::Rect w{ClientRect.left - c.cx, c.cy - ClientRect.bottom, ClientRect.right - c.cx,
                      c.cy - ClientRect.top};
  ViewChartRect = InsetView.WindowRectToGeo(w);

  if (chartWindow_) {
    // Gives the DC the same axes as w: origin at c, one unit per pixel, y upwards. The mode comes
    // first because GDI ignores extents set in the fixed mapping modes.
    const int mode = dc.SetMapMode(ui::MM_ANISOTROPIC);
    const ui::Size winExt = dc.SetWindowExt(1, -1);
    const ui::Point vpOrg = dc.SetViewportOrg(c.cx, c.cy);
    const ui::Size vpExt = dc.SetViewportExt(1, 1);
    const ui::Point winOrg = dc.SetWindowOrg(0, 0);
    dc.SelectPalette(ChartPalette);
    dc.RealizePalette();
    chartWindow_->DrawChart(&dc, dc.Erase(), &w);
    // The old mapping is put back before DrawOverlays runs, so the overlays start from the DC's
    // original coordinates, unlike DrawChart.
    dc.SetWindowOrg(winOrg.x, winOrg.y);
    dc.SetViewportExt(vpExt.cx, vpExt.cy);
    dc.SetViewportOrg(vpOrg.x, vpOrg.y);
    dc.SetWindowExt(winExt.cx, winExt.cy);
    dc.SetMapMode(mode);
    chartWindow_->DrawOverlays(&dc, &w);
  }

  if (InsetDC && FramePen) {
    // The kept DC draws on the same surface: the paint DC's drawing goes first.
    dc.Flush();
    ui::GdiObject* oldPen = InsetDC->SelectObject(FramePen);
    ui::GdiObject* oldBrush = InsetDC->SelectObject(ui::GetStockObject(ui::NULL_BRUSH));
    InsetDC->Rectangle(ClientRect.left, ClientRect.top, ClientRect.right + 1, ClientRect.bottom + 1);
    InsetDC->SelectObject(oldBrush);
    InsetDC->SelectObject(oldPen);
    // A kept DC that stays busy would lock the next paint out of the surface.
    InsetDC->Flush();
  }
  InsetLayoutWidth = ClientRect.right - ClientRect.left + 6;
  DrawingMainView = drawingMainView;
}

void TXMapWindow::EvSize(unsigned, ui::Size) { Invalidate(true); }

void TXMapWindow::EvMouseMove(unsigned, ui::Point p) {
  if (NoModalDialog) {
    NoModalDialog = 0;
    NoModalDialogRestore = 1;
  }
  if (!MainWindowVisible) return;
  const chartwin::ClientCentre c = chartwin::CentreOf(ClientRect);
  // Uses the same centred, y-up coordinates as painting, based on the ClientRect that the last
  // paint stored.
  CursorPoint = {p.x - c.cx, c.cy - p.y};
  CursorPosition = InsetView.WindowToGeo(CursorPoint);
  CursorPositionKnown = 1;
  if (TAppBars* bars = AppBars()) {
    bars->ShowCursorPosition(chart::nrm2deg(CursorPosition.y), chart::nrm2deg(CursorPosition.x));
    bars->ShowChartScale(DisplayScale);
  }
}

void TXMapWindow::EvLButtonDown(unsigned, ui::Point) {
  // The click's own point is ignored; the position from the last mouse move is the target.
  const chart::GeoPoint at = CursorPosition;
  const chartwin::InsetZoom zoom = chartwin::InsetZoomIn(Level, [&](int level) {
    return chartWindow_ && chartWindow_->HasChartDataAt(level, &at);
  });
  Level = zoom.Level;
  if (zoom.HalfScale) {
    // DisplayScale itself is not halved, so another click here does not halve the scale twice.
    RebuildView(at, DisplayScale * 0.5);
    return;
  }
  BandScale = chart::BandScaleTable[Level];
  DisplayScale = chart::DisplayScaleTable[Level];
  RebuildView(at, DisplayScale);
}

void TXMapWindow::EvRButtonDown(unsigned, ui::Point) {
  const chart::GeoPoint at = CursorPosition;
  Level = chartwin::InsetZoomOut(Level, [&](int level) {
    return chartWindow_ && chartWindow_->HasChartDataAt(level, &at);
  });
  BandScale = chart::BandScaleTable[Level];
  DisplayScale = chart::DisplayScaleTable[Level];
  RebuildView(at, DisplayScale);
}

// Does nothing without an inset or before SetupWindow has made its DC. The flush is needed for the
// same reason as in EvPaint: pending drawing on the kept DC would block the next paint.
void DrawInsetOwnShip(TXMapWindow* inset, const chart::Point& p) {
  if (!inset || !inset->InsetDC) return;
  DrawInsetOwnShip(*inset->InsetDC, inset->FramePen, inset->ClientRect, p.x, p.y, inset->LastOwnShipPoint,
                   inset->OwnShipShown);
  inset->InsetDC->Flush();
}

// Recentres at DisplayScale, which also ends a half-scale view.
void TXMapWindow::EvMButtonDown(unsigned, ui::Point) { RebuildView(CursorPosition, DisplayScale); }
