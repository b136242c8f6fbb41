/*
 * Answers the drawing procedures' questions about geometry, objects, the map and the dictionary
 * with plain numbers, points and strings. Missing input mostly gives an empty answer: zero, false,
 * null, -1 or an empty string. MultiPoint, MultiDepth and Fetch use their pointers unchecked, so
 * call the first two only for indexes below MultiCount. A holder from NewGeometry can be refilled
 * by Fetch many times and ends with FreeGeometry.
 */
#include "platform/chart/SymbolisationAccess.h"

#include <cmath>

#include "platform/chart/Dictionary.h"
#include "platform/chart/Map.h"
#include "platform/chart/Objects.h"

namespace chart::symb {

int Kind(const MapObject* g) { return g ? g->type() : kGeomNone; }

bool PointOf(const MapObject* g, Point* p) {
  if (!g || g->points().empty()) return false;
  *p = g->point();
  return true;
}

int PartCount(const MapObject* g) {
  if (!g) return 0;
  // A line without explicit parts is one part.
  return g->partCount() > 0 ? g->partCount() : (g->points().empty() ? 0 : 1);
}

// Part i runs from its own start to the start of part i + 1: with starts 0 and 5, part 0 has 5
// points. Without explicit parts i is ignored and all points are returned. The pointer reaches
// into the geometry's own storage, so refilling or freeing the holder ends its use.
const Point* Part(const MapObject* g, int i, int* n) {
  *n = 0;
  if (!g) return nullptr;
  const auto& pts = g->points();
  const int start = g->partCount() > 0 ? g->partStart(i) : 0;
  const int end = g->partCount() > 0 ? g->partStart(i + 1) : static_cast<int>(pts.size());
  if (start < 0 || end > static_cast<int>(pts.size()) || end <= start) return nullptr;
  *n = end - start;
  return pts.data() + start;
}

int MultiCount(const MapObject* g) { return g ? g->count() : 0; }
Point MultiPoint(const MapObject* g, int i) { return g->points()[i]; }
// The depth list may be shorter than the point list; a point without a depth reads as 0, the same
// as a stored 0.
int MultiDepth(const MapObject* g, int i) {
  const auto& d = g->depths();
  return i < static_cast<int>(d.size()) ? d[i] : 0;
}
Rect Box(const MapObject* g) { return g ? g->bbox() : Rect{}; }

MapObject* NewGeometry() { return new MapObject(1, -1); }
void FreeGeometry(MapObject* g) { delete g; }
bool Fetch(GdbObject* o, Map* m, const GeoRect& within, MapObject* g) {
  g->clear();
  return o->geometry(m, within, g) != 0;
}
bool FirstGeoPoint(GdbObject* o, GeoPoint* p) { return o && o->geoPoints(p, 1) == 1; }

int ClassOf(GdbObject* o) { return o ? o->classCode() : 0; }

// On false *v is left alone, so a caller's preset default survives. The attr test also catches the
// -1 of an acronym the dictionary did not resolve.
bool Number(GdbObject* o, int attr, double* v) {
  if (!o || attr <= 0) return false;
  const GdbAttribute* a = o->attribute(attr);
  if (!a) return false;
  const float f = a->asFloat();
  if (std::isnan(f)) return false;
  *v = f;
  return true;
}

int List(GdbObject* o, int attr, uint8_t* out, int max) {
  if (!o || attr <= 0) return 0;
  const GdbAttribute* a = o->attribute(attr);
  if (!a) return 0;
  const uint8_t* l = a->asList();
  if (!l) {
    const int v = a->asInt();
    // A single number outside 1 to 255 counts as absent, because the cast to a byte would turn 256
    // into 0.
    if (v <= 0 || v > 255 || max < 1) return 0;
    out[0] = static_cast<uint8_t>(v);
    return 1;
  }
  // The first byte is the count and the values follow it: bytes 3, 1, 3, 4 with max 2 give 1, 3
  // and return 2.
  const int n = std::min<int>(l[0], max);
  for (int i = 0; i < n; ++i) out[i] = l[1 + i];
  return n;
}

std::string Text(GdbObject* o, int attr) {
  if (!o || attr <= 0) return {};
  const GdbAttribute* a = o->attribute(attr);
  return a ? a->text() : std::string();
}

bool Has(GdbObject* o, int attr) { return o && attr > 0 && o->attribute(attr); }
bool FillOnly(GdbObject* o) { return o && o->fillOnly(); }

double Scamin(GdbObject* o) { return o ? static_cast<double>(o->scamin()) : 0.0; }

double DisplayScale(const Map* m) { return m ? static_cast<double>(m->scale()) : 0.0; }
bool ToWindow(const Map* m, const GeoPoint& g, Point* w) { return m && m->Geo2Win(g, w); }

int ClassCode(const TGdbDictionary* d, const char* acronym) {
  if (!d) return -1;
  const int c = d->classCode(acronym);
  return c > 0 ? c : -1;
}
int AttrCode(const TGdbDictionary* d, const char* acronym) {
  if (!d) return -1;
  const int c = d->attrCode(acronym);
  return c > 0 ? c : -1;
}
int ClassCategory(const TGdbDictionary* d, int classCode) { return d ? d->category(classCode) : -1; }
int ClassCodeLimit(const TGdbDictionary* d) { return d ? d->maxClassCode() + 1 : 0; }

}  // namespace chart::symb
