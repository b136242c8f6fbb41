// Painting: a settled view is copied from the composed picture; a new view or a request
// composes the chart layers and the overlays into it first.
#include <cmath>

#include "chartwin/ChartWindowState.h"
#include "chartwin/MapWindow.h"
#include "chartwin/PaintRules.h"
#include "chartwin/ViewLimits.h"
#include "chartwin/ViewRotation.h"
#include "platform/chart/ColorsMap.h"
#include "platform/ui/DC.h"
#include "platform/ui/Window.h"
#include "shell/Globals.h"
#include "navio/NavRecords.h"
#include "navio/NmeaParser.h"
#include "navio/ParserLinks.h"
#include "platform/ui/Cursor.h"
#include "userdata/SetupRecord.h"

namespace {
class WaitCursor {
 public:
  WaitCursor() { ui::Cursor().SetWaitCursor(true); }
  ~WaitCursor() { ui::Cursor().SetWaitCursor(false); }
};
}  // namespace

namespace {

chart::Rect ToChart(const ui::Rect& r) { return {r.left, r.top, r.right, r.bottom}; }

// Window coordinates on a DC: origin at the client centre, y up. Restored when it ends.
class WindowMapping {
 public:
  // Flips y through the extents (1, 1) and (1, -1): with the centre at (400, 300), window point
  // (10, 10) lands on device pixel (410, 290). The map mode comes first because GDI ignores
  // extents in its fixed-scale modes; the destructor puts the old mode back last.
  WindowMapping(ui::DC& dc, chartwin::ClientCentre c) : dc_(dc) {
    mode_ = dc.SetMapMode(ui::MM_ANISOTROPIC);
    winExt_ = dc.SetWindowExt(1, 1);
    vpExt_ = dc.SetViewportExt(1, -1);
    vpOrg_ = dc.SetViewportOrg(c.cx, c.cy);
    winOrg_ = dc.SetWindowOrg(0, 0);
  }
  ~WindowMapping() {
    dc_.SetViewportExt(vpExt_.cx, vpExt_.cy);
    dc_.SetViewportOrg(vpOrg_.x, vpOrg_.y);
    dc_.SetWindowExt(winExt_.cx, winExt_.cy);
    dc_.SetWindowOrg(winOrg_.x, winOrg_.y);
    dc_.SetMapMode(mode_);
  }

 private:
  ui::DC& dc_;
  int mode_;
  ui::Size winExt_, vpExt_;
  ui::Point vpOrg_, winOrg_;
};

}  // namespace

// Builds whichever picture is absent, so a failed bitmap is tried again at the next composition.
// The chart bitmap has the client's size, the background bitmap the screen's. The result speaks
// for the chart picture alone; a missing background does not stop the composition.
bool TMapWindow::EnsureMemoryDCs(ui::DC& paintDC) {
  const ui::Rect client = GetClientRect();
  if (!ChartMemDC) {
    ChartBitmap = ui::CreateCompatibleBitmap(paintDC, client.Width(), client.Height());
    if (ChartBitmap) {
      ChartMemDC = new ui::MemoryDC(paintDC);
      ChartMemDC->SelectObject(ChartBitmap);
    }
  }
  if (!BackgroundMemDC) {
    BackgroundBitmap = ui::CreateCompatibleBitmap(paintDC, ScreenPixels.cx, ScreenPixels.cy);
    if (BackgroundBitmap) {
      BackgroundMemDC = new ui::MemoryDC(paintDC);
      BackgroundMemDC->SelectObject(BackgroundBitmap);
      BackgroundMemDC->SelectObject(ui::GetStockObject(ui::NULL_BRUSH));
    }
  }
  return ChartMemDC != nullptr;
}

// Each DC goes before the bitmap selected into it, since GDI does not delete a bitmap still in
// use. The nulls make EnsureMemoryDCs build new ones.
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

  // After a resize there is no picture to copy, so even a settled view falls through to a full
  // composition.
  if (chartwin::PaintIsCopyOnly(ViewSettled, RedrawRequest) && ChartMemDC) {
    paintDC.BitBlt(0, 0, client.Width(), client.Height(), *ChartMemDC, 0, 0, ui::SRCCOPY);
    ReleaseFocusAndCursor();
    return;
  }

  DrawingMainView = 1;
  WaitCursor wait;
  RedrawRequest = chartwin::RedrawRequestAfterCompose(RedrawRequest);
  const chart::Rect drawRect = chartwin::ClientRectInWindow(ChartWindowRect);
  ChartViewRect = drawRect;
  ViewChartRect = MainView.WindowRectToGeo(drawRect);

  // Without a memory picture the layers are drawn straight to the screen, and the copy at the end
  // is skipped.
  ui::DC& target = EnsureMemoryDCs(paintDC) ? static_cast<ui::DC&>(*ChartMemDC) : paintDC;
  // Pasted before DrawChart runs, so the chart layers come to lie over the picture.
  if (ChartBackground2D && View3DReady) PasteSeabedPicture(target, client);
  {
    // The block ends the mapping before the final BitBlt, which reads the target in plain client
    // pixels.
    WindowMapping mapping(target, cc);
    // The paint DC's erase flag tells nothing about the memory bitmap, so composing into memory
    // always counts as erased.
    DrawChart(&target, chartwin::PaintChartBackground(paintDC.Erase() || &target != &paintDC, ChartBackground2D,
                                                      ViewSettled, ChartBand),
              &drawRect);
  }
  // Runs for a new view alone. The order matters: the place-name library gets the exact extent,
  // and only then are the stored limits widened. For an 800 by 600 client the corners are (-400,
  // 300) and (400, -300) in window coordinates.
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
    ViewLimits = chartwin::WidenViewLimits(ViewLimits);
  }
  DrawOverlays(&target, &drawRect);
  if (&target != &paintDC) paintDC.BitBlt(0, 0, client.Width(), client.Height(), target, 0, 0, ui::SRCCOPY);
}

void TMapWindow::DrawChart(ui::DC* dc, bool paintBackground, const chart::Rect* r) {
  if (!dc || !r) return;
  if (paintBackground) {
    // The brush lives in this block, so the old brush must be selected back before it ends. The
    // null pen keeps an outline off the filled area.
    ui::Brush brush(ui::PALETTEINDEX(chart::_anSp57ColorsMap[18]));
    ui::GdiObject* oldBrush = dc->SelectObject(&brush);
    ui::GdiObject* oldPen = dc->SelectObject(ui::GetStockObject(ui::NULL_PEN));
    dc->Rectangle(r->left, r->top, r->right, r->bottom);
    dc->SelectObject(oldPen);
    dc->SelectObject(oldBrush);
  }
  if (DrawingMainView) {
    RenderChart(BandScale, DisplayScale, Level, &MainView, dc, r);
    if (chartwin::DrawsLightSectors(LightsOnDayChart, ColourScheme, LightSectorsMode))
      for (int mode = 1; mode <= 3; ++mode) RenderChartCategory(dc, r, mode);
  }
  ReleaseFocusAndCursor();
}

void TMapWindow::DrawOverlays(ui::DC* dc, const chart::Rect* r) {
  (void)dc;
  (void)r;
  if (!DrawingMainView) return;
  // With 4000 pixels per metre at a scale of 50000 this gives about 148.1. A zero scale leaves the
  // previous value standing.
  if (DisplayScale != 0) PixelsPerNm = PixelsPerMetre.cy * 1851.851852 / DisplayScale;
  OwnWindowPoint = MainView.GeoToWindow(OwnPosition);
}

// The chart bitmap still has the old client size, so it is dropped here and rebuilt by the next
// paint that composes.
void TMapWindow::EvSize(unsigned sizeType, ui::Size size) {
  ui::MDIChild::EvSize(sizeType, size);
  DropMemoryDCs();
  RedrawRequest = 1;
  Invalidate(true);
}
