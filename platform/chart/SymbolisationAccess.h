#pragma once
// What the symbolisation reads from chart objects, their geometry, the map and the
// dictionary, in one place: the procedures work on these small views.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/chart/GeoTypes.h"

namespace chart {

class GdbObject;
class Map;
class MapObject;
class TGdbDictionary;

namespace symb {

// Geometry kinds as MapObject reports them.
enum GeomKind : int { kGeomNone = 0, kGeomPoint = 1, kGeomLine = 2, kGeomArea = 3, kGeomMultiPoint = 6 };

int Kind(const MapObject* g);
// Point geometry: the point in window coordinates.
bool PointOf(const MapObject* g, Point* p);
// Lines and areas: parts (lines or rings) of window points.
int PartCount(const MapObject* g);
const Point* Part(const MapObject* g, int i, int* n);
// Multi-point soundings: count, window point and stored depth of each.
int MultiCount(const MapObject* g);
Point MultiPoint(const MapObject* g, int i);
int MultiDepth(const MapObject* g, int i);
// Bounding box in window coordinates (x0, y0, x1, y1 as left, top, right, bottom).
Rect Box(const MapObject* g);

// A reusable geometry holder, and an object's geometry on a map within a rectangle.
MapObject* NewGeometry();
void FreeGeometry(MapObject* g);
bool Fetch(GdbObject* o, Map* m, const GeoRect& within, MapObject* g);
bool FirstGeoPoint(GdbObject* o, GeoPoint* p);

int ClassOf(GdbObject* o);
bool Number(GdbObject* o, int attr, double* v);
// List attribute: up to max values; returns the count (0 when absent).
int List(GdbObject* o, int attr, uint8_t* out, int max);
std::string Text(GdbObject* o, int attr);
bool Has(GdbObject* o, int attr);
// Areas to be filled only: their outline is not all shore.
bool FillOnly(GdbObject* o);
// S-57 SCAMIN of the object, 0 when it has none.
double Scamin(GdbObject* o);

double DisplayScale(const Map* m);
bool ToWindow(const Map* m, const GeoPoint& g, Point* w);

// Dictionary look-ups by S-57 acronym; -1 when the dictionary has no such class or attribute.
int ClassCode(const TGdbDictionary* d, const char* acronym);
int AttrCode(const TGdbDictionary* d, const char* acronym);
int ClassCategory(const TGdbDictionary* d, int classCode);  // display category, -1 unknown
int ClassCodeLimit(const TGdbDictionary* d);                 // class codes are below this

}  // namespace symb
}  // namespace chart
