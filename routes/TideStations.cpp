/*
 * Walks the tide library's stations, converts each position to window coordinates and draws those
 * inside r, with a mark that gets smaller and simpler as displayScale grows. The drawing state of
 * the DC is changed once before the loop and put back after it, so leaving the function from
 * inside the loop would hand the caller an altered DC. A station whose record cannot be fetched is
 * skipped.
 */
#include "routes/TideStations.h"

#include "chartwin/MapWindowCore.h"
#include "platform/chart/ColorsMap.h"
#include "platform/tides/TideLibrary.h"
#include "platform/ui/DC.h"
#include "shell/Globals.h"

void DrawTideStations(ui::DC& dc, TMapWindowCore& view, double displayScale, const chart::Rect& r) {
  if (TideState != 2) return;
  // y grows upward, so r.top holds the smaller value. The test below is half-open: a station
  // exactly on right or top is not drawn.
  const int left = r.left, right = r.right, bottom = r.top, top = r.bottom;

  ui::GdiObject* oldBrush = dc.SelectObject(ui::GetStockObject(ui::NULL_BRUSH));
  const int oldBkMode = dc.SetBkMode(ui::TRANSPARENT);
  ui::Font font("Arial", -12, 400);
  ui::Pen pen(ui::PS_SOLID, 2, chart::MapColour(28));
  ui::GdiObject* oldPen = dc.SelectObject(&pen);
  const ui::COLORREF oldText = dc.SetTextColor(chart::MapColour(0));
  ui::GdiObject* oldFont = dc.SelectObject(&font);
  const unsigned oldAlign = dc.SetTextAlign(ui::TA_BOTTOM);
  const ui::Size letter = dc.GetTextExtent("T");

  const int count = TD_GetNumPorts();
  for (int i = 0; i < count; ++i) {
    IndexFileStruct station{};
    if (TD_GetTidePoint(i, &station) != 0) continue;
    // Minutes to degrees: 3330 gives 55.5.
    const float lat = station.latitude / 60.0f;
    const float lon = station.longitude / 60.0f;
    const chart::Point p = view.GeoToWindow({chart::deg2nrm(lon), chart::deg2nrm(lat)});
    const int x = p.x, y = p.y;
    if (!(left <= x && x < right && bottom <= y && y < top)) continue;
    if (displayScale < 1000000) {
      dc.MoveTo(x - 10, y);
      dc.LineTo(x, y + 15);
      dc.LineTo(x + 10, y);
      dc.LineTo(x, y - 15);
      dc.LineTo(x - 10, y);
      dc.TextOut(x - letter.cx / 2, y - (2 * letter.cy) / 3, "T");
    } else if (displayScale < 5000000) {
      dc.MoveTo(x - 4, y);
      dc.LineTo(x, y + 7);
      dc.LineTo(x + 4, y);
      dc.LineTo(x, y - 7);
      dc.LineTo(x - 4, y);
    } else {
      dc.Ellipse(x - 3, y - 3, x + 3, y + 3);
    }
  }

  // font and pen are locals, so they must be out of the DC before they are destroyed on return.
  dc.SelectObject(oldBrush);
  dc.SetTextColor(oldText);
  dc.SelectObject(oldFont);
  dc.SelectObject(oldPen);
  dc.SetBkMode(oldBkMode);
  dc.SetTextAlign(oldAlign);
}
