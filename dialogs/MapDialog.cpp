/*
 * Places dialogs on the screen, guides the mouse pointer into them and turns a distance and speed
 * into a travel time. Pointer confinement is a pair: what ParkCursorOnButton clips stays clipped
 * until ReleaseDialogCursor runs, so a closing dialog must call it. PlaceDialog also works on the
 * shared 3D view state and may switch that view off.
 */
#include "dialogs/MapDialog.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "chartwin/AppBars.h"
#include "chartwin/MapWindow.h"
#include "platform/ui/ControlBar.h"
#include "platform/ui/Cursor.h"
#include "shell/Globals.h"


TMapDialog::TMapDialog(TMapWindow* mapWindow, int resourceId)
    : ui::Dialog(mapWindow ? mapWindow->GetParent() : nullptr, resourceId), mapWindow_(mapWindow) {}

void PlaceDialog(ui::Dialog* dialog, bool centreOnly) {
  if (!dialog || !dialog->IsWindow()) return;
  ui::Window* parent = dialog->GetParent();
  const ui::Rect own = dialog->GetWindowRect();
  const int w = own.Width(), h = own.Height();
  ui::Rect client{0, 0, 0, 0}, frame{0, 0, 0, 0};
  if (parent && parent->IsWindow()) {
    client = parent->GetClientRect();
    frame = parent->GetWindowRect();
  } else {
    frame = own;
  }
  int x = (client.right - w) / 2 + frame.left;
  int y = (client.bottom - h) / 2 + frame.top;
  if (!centreOnly && View3DOn && !DualMonitor) {
    if (_tGetRec) _tGetRec(View3DRecord, 96);
    // Words 21..23: the 3D window's height, x and y on the screen.
    const int viewHeight = View3DRecord[21], viewX = View3DRecord[22], viewY = View3DRecord[23];
    // Left of the 3D window comes first: viewX 700 and width 300 give x 400, so the edges touch.
    // With viewX 300 the result 0 is refused and the space below is tried.
    if (viewX - w > 0) {
      x = viewX - w;
    } else if (viewY + viewHeight + 4 < client.bottom - h) {
      y = viewY + viewHeight + 4;
    } else {
      if (_tGetStatA && _tPutStatA) _tPutStatA(_tGetStatA() | 0x200);
      SetToolBarButtonDown(134, false);
      View3DOn = 0;
    }
  }
  dialog->SetWindowPos(x, y, w, h, ui::SWP_NOZORDER | ui::SWP_NOREDRAW | ui::SWP_NOACTIVATE | 0x200);
}

void ParkCursorOnButton(ui::Dialog& dialog, int buttonId, int dx, int dy, bool confine, bool dialogMode) {
  if (ui::Control* b = dialog.GetControl(buttonId); b && b->IsWindow()) {
    ui::Rect r = b->GetWindowRect();
    ui::SetCursorPos(r.left + dx, r.top + dy);
  }
  ToolBarHintShown = 0;
  if (dialogMode) MouseMode = 8;
  if (confine && dialog.IsWindow()) {
    ui::Rect r = dialog.GetWindowRect();
    ui::ClipCursor(&r);
  }
}

void ReleaseDialogCursor() { ui::ClipCursor(nullptr); }

void FormatDuration(float distanceNm, float speedKnots, char* out, size_t outSize) {
  static const char kUnknown[] = ".............. ";
  if (!out || outSize == 0) return;
  const float t = speedKnots > 0 ? distanceNm / speedKnots : NAN;
  // Written as a negation so that a NaN speed is caught too. The hour limit keeps the conversions
  // to int below in range.
  if (!(speedKnots > 0) || !std::isfinite(t) || std::fabs(t) >= 2147483647.0f / 3600.0f) {
    std::snprintf(out, outSize, "%s", kUnknown);
    return;
  }
  int hours = static_cast<int>(t);
  const int minutes = static_cast<int>(t * 60) - hours * 60;
  // Whole days only while more than 24 hours are left: with days shown the hours run 1..24.
  int days = 0;
  if (hours > 24) {
    // Subtracting one keeps the hours in 1..24: 48 hours become 1 day and 24 hours, 49 become 2
    // days and 1 hour.
    days = (hours - 1) / 24;
    hours -= days * 24;
  }
  if (t >= 1) {
    if (days > 0) std::snprintf(out, outSize, "%dd. %dt. %02dm.", days, hours, minutes);
    else std::snprintf(out, outSize, "%d t. %02d m.", hours, minutes);
  } else {
    // 4.25 Nm at 8 knots is 0.53125 hours: 31 minutes, then 1912.5 - 1860 seconds, shown as 52.
    const int seconds = static_cast<int>(t * 3600 - hours * 3600 - minutes * 60);
    std::snprintf(out, outSize, "%d m. %02d s.", minutes, seconds);
  }
}
