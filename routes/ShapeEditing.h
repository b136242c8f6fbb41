#pragma once
// Placing a circle zone or a rectangle area with two clicks: the rubber band from the first
// point (or the own ship before the first click) to the cursor, and on the second click the
// shape stored as an object, or the export area taken when the data page asked for one.
#include "platform/chart/GeoTypes.h"

class TEditView;

// The parts that belong to the leg measuring of the bearing bar, the data page and the
// tools dialog; their owners install them. A missing one is skipped (no export area is then
// pending).
struct TShapeEditHooks {
  // Measures the leg between two client points for the bearing bar and refreshes the bar.
  void (*MeasureLeg)(TEditView& w, int x1, int y1, int x2, int y2) = nullptr;
  // The data page waits for an area on the chart (its copy request is not empty).
  bool (*ExportAreaPending)() = nullptr;
  // Opens the tools dialog again once the export area is taken.
  void (*ReopenTools)(TEditView& w) = nullptr;
};
extern TShapeEditHooks ShapeEditHooks;

// The data page's choice of the export area on the chart: the next two clicks span the
// rectangle (drawn as a rubber band from the first), which then goes to ExportArea and
// TransferAreaStore while ExportAreaPending answers true, and ReopenTools is called.
void StartExportAreaPick(TEditView& w);

// mode 0: the mouse moved; 1: a click was counted in the window's PathPointCounter; 2: the
// picture was redrawn. The first point is kept in the window's OverlayPoints[7] (chart units).
void AddShapeElement(TEditView& w, int mode);
