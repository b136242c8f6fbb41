#pragma once
// The 3D view's inputs: the point file "Clip3D.vtk" (the own soundings, the chart's depth
// objects and the navigator's depth marks in a rectangle) and View3DRecord, exchanged with
// the 3D side through the mailbox library with the status words A, B and C. GUI thread.
#include <cstdint>
#include <cstdio>

#include "platform/chart/GeoTypes.h"

// Export state. VTK x = trunc((longitude - origin x) x VtkLonScale), VTK y = latitude -
// origin y, both in chart units.
extern chart::GeoPoint ClipOrigin;
extern float VtkLonScale;
extern int32_t VtkPointCount;

int32_t VtkX(int32_t longitude);
int32_t VtkY(int32_t latitude);

// One point line "x y z" in the point file being written; false when no export is writing
// or the point file is full.
bool WriteVtkPoint(const chart::GeoPoint& position, double z);
