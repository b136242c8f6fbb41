#pragma once
// The 3D view's inputs: the point file "Clip3D.vtk" (the own soundings, the chart's depth
// objects and the navigator's depth marks in a rectangle) and View3DRecord, exchanged with
// the 3D side through the mailbox library with the status words A, B and C. GUI thread.
#include <cstdint>

#include "platform/chart/GeoTypes.h"
#include "userdata/SeabedWalk.h"

namespace chart { class Map; class TCm93Db; }

// Export state. VTK x = trunc((longitude - origin x) x VtkLonScale), VTK y = latitude -
// origin y, both in chart units.
extern chart::GeoPoint ClipOrigin;
extern float VtkLonScale;
extern int32_t VtkPointCount;

// The header's count field is six characters wide so that it can be rewritten in place:
// the export stops adding points at this many.
constexpr int32_t kVtkMaxPoints = 999999;

int32_t VtkX(int32_t longitude);
int32_t VtkY(int32_t latitude);

// One point line "x y z" in the point file being written; false when no export is writing
// or the point file is full.
bool WriteVtkPoint(const chart::GeoPoint& position, double z);

// Status bits, named by their values.
enum : int {
  kStatusClipWritten = 0x1,     // A: a new "Clip3D.vtk"
  kStatusOwnShipWritten = 0x2,  // A
  kStatusSettings = 0x4,        // A
  kStatusColours = 0x8,         // A
  kStatusQuit = 0x100,          // A, with 0x200
  kStatusViewOff = 0x200,       // A
  kStatusPickPoint = 0x100,     // B: set by the 3D side
  kStatusRecordBusy = 0x1,      // C: this program uses the record
  kStatusRecordHeld = 0x2,      // C: the 3D side uses the record
};

// What the export needs of the chart window besides the walk's view.
class Clip3DWindow : public SeabedWalkWindow {
 public:
  virtual bool HasMainMap() const = 0;
  virtual const chart::Map* MainMap() const = 0;
  // The window's view rectangle in chart units.
  virtual chart::GeoRect ViewRect() const = 0;
  // The scale of the band shown.
  virtual double BandScale() const = 0;
  virtual chart::TCm93Db* ChartDatabase() = 0;
  // The system's "no" cursor while the export runs.
  virtual void ShowBusyCursor(bool /*on*/) {}
  void RunDepthEditDialog() override {}
  chart::Point CursorWindowPoint() const override { return {}; }
};

// Writes "Clip3D.vtk" (current folder) for rect = (left, bottom, right, top), then updates
// the view record and the status words.
void ExportClip3D(Clip3DWindow& window, const chart::GeoRect& rect);
// Updates View3DRecord in the mailbox: the view (with view), the 3D side's scratch words
// (with clear), the own ship and the presentation words. Null window: no view words.
void Send3DView(Clip3DWindow* window, bool view, bool clear);
