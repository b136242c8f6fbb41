#pragma once
// The walk over the seabed blocks inside a chart rectangle: it writes the own soundings into
// the 3D point file, draws them, lets the navigator edit or delete one, clears them in an
// area, or exports them as depth points. GUI thread.
#include <cstdint>

#include "platform/chart/GeoTypes.h"

namespace ui { class DC; }

// What the walk needs of the chart window.
class SeabedWalkWindow {
 public:
  virtual ~SeabedWalkWindow() = default;
  // The main chart view's transform: window coordinates, origin at the centre, y up.
  virtual chart::Point ToWindow(const chart::GeoPoint& position) const = 0;
  virtual double DisplayScale() const = 0;
  // The mouse cursor in window coordinates.
  virtual chart::Point CursorWindowPoint() const = 0;
  // A sounding was picked (the window sets ObjectPicked).
  virtual void SoundingPicked() {}
  // Runs the sounding edit dialog modally on EditedDepth.
  virtual void RunDepthEditDialog() = 0;
};

enum SeabedWalkMode : int {
  kSeabedVtkPoints = 1,   // the own soundings into the 3D point file, occupancy grid marked
  kSeabedDraw = 2,
  kSeabedPickEdit = 3,
  kSeabedDeleteArea = 4,
  kSeabedDepthExport = 5, // "ferolv.dat" in the dictionary folder: TDepthPoint records
};

// rect: (xmin = left, ymin = bottom, xmax = right, ymax = top) in chart units. The window may
// be null for the modes that need no view (4, 5); dc is only used by mode 2.
void ForEachSeabedCell(SeabedWalkWindow* window, ui::DC* dc, const chart::GeoRect& rect, int mode);
