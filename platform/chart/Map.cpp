/*
 * Converts positions between chart units, a flat pixel plane and window points. The constructor
 * turns scale, screen density and centre latitude into two factors and a centre ordinate, and each
 * conversion afterwards uses only those. Longitude is linear and worked as a wrapped difference
 * from the centre, while latitude goes through the Mercator ordinate, read from a table on the way
 * in and computed in full on the way back. The window functions add the view's transform when the
 * map has a view. Lifetime is a count inside the map, moved by its handles.
 */
#include "platform/chart/Map.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "platform/chart/Geodesy.h"

namespace chart {

namespace {

constexpr double kPi = 3.141592653589793;
// 2^31 units make pi radians, so 90 degrees is 1073741824 units and a full turn of longitude is
// exactly the 32-bit range.
constexpr double kRadPerUnit = kPi / 2147483648.0;
// Mercator ordinates grow without bound towards the poles: latitudes are held short of them.
constexpr double kMaxMercLat = 89.5 * kPi / 180.0;

// Rounds to the nearest integer with halves going up: 2.5 gives 3 and -2.5 gives -2. The range
// tests must come before the cast, because converting an out-of-range double or a NaN to an
// integer is undefined.
int32_t Sat(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(std::floor(v + 0.5));
}

double MercY(double latRad) {
  latRad = std::clamp(latRad, -kMaxMercLat, kMaxMercLat);
  return std::log(std::tan(kPi / 4 + latRad / 2));
}

double MercLat(double y) { return 2.0 * std::atan(std::exp(y)) - kPi / 2; }

// Mercator ordinates of chart-unit latitudes by linear interpolation in a table of 2^17
// steps over -90..90 degrees: a chart picture projects a quarter of a million vertices, and
// the table is exact to a hundredth of a pixel at 1:1000 up to 80 degrees.
constexpr int kMercShift = 14;  // 2^31 units of latitude range / 2^17 steps
struct MercTable {
  std::vector<double> y;
  // Entry 2^17 stands for +90 degrees. One more entry follows it so that the interpolation can
  // read i + 1 even there.
  MercTable() : y((1 << 17) + 2) {
    for (size_t i = 0; i < y.size(); ++i)
      y[i] = MercY((static_cast<double>(i) * (1 << kMercShift) - 1073741824.0) * kRadPerUnit);
  }
};

double MercYUnits(int32_t latUnits) {
  static const MercTable table;
  // Shifting by 90 degrees makes the value non-negative, so the shift gives the table index and
  // the remainder gives the fraction. The equator becomes 1073741824, which is entry 65536 with a
  // fraction of 0.
  const int64_t u = static_cast<int64_t>(std::clamp(latUnits, -kMaxLatitude, kMaxLatitude)) + 1073741824;
  const int64_t i = u >> kMercShift;
  const double f = static_cast<double>(u - (i << kMercShift)) / (1 << kMercShift);
  return table.y[i] + (table.y[i + 1] - table.y[i]) * f;
}

int32_t LatUnits(double latRad) {
  return std::clamp(rad2nrm(latRad), -kMaxLatitude, kMaxLatitude);
}

int32_t AddLon(int32_t base, double delta) {
  // Chart longitudes wrap at 180 degrees: add in 32-bit unsigned arithmetic.
  const double wrapped = std::remainder(delta, 4294967296.0);
  // The conversion to unsigned keeps the low 32 bits, so 2147483647 plus 1 becomes -2147483648,
  // the same meridian from the other side. The remainder above keeps the value small enough for
  // llround.
  return static_cast<int32_t>(static_cast<uint32_t>(base) + static_cast<uint32_t>(static_cast<int64_t>(std::llround(wrapped))));
}

}  // namespace

void Map::TPMap::reset(Map* m) {
  // The new map is counted before the old one is released. Assigning a handle the map it already
  // holds would otherwise take the count to 0 and delete it.
  if (m) m->refs_.fetch_add(1, std::memory_order_relaxed);
  Map* old = map_;
  map_ = m;
  if (old && old->refs_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete old;
}

Map::Map(unsigned scale, const GeoPoint& centre, int halfWidthMm, int halfHeightMm, int pixelsPerMetreX,
         int pixelsPerMetreY, Win* view)
    : scale_(scale == 0 ? 1 : scale),
      centre_{centre.x, std::clamp(centre.y, -kMaxLatitude, kMaxLatitude)},
      ppmX_(pixelsPerMetreX > 0 ? pixelsPerMetreX : 1),
      ppmY_(pixelsPerMetreY > 0 ? pixelsPerMetreY : 1),
      view_(view) {
  const double lat0 = std::clamp(centre_.y * kRadPerUnit, -kMaxMercLat, kMaxMercLat);
  // At scale 50000 and 4000 pixels per metre, one plane pixel covers 12.5 metres of ground.
  const double groundPerPlaneX = scale_ / ppmX_;  // metres on the ground per plane pixel
  const double groundPerPlaneY = scale_ / ppmY_;
  const double rcos = kEarthRadiusMetres * std::cos(lat0);
  kx_ = rcos * kRadPerUnit / groundPerPlaneX;
  ky_ = rcos / groundPerPlaneY;
  yCentre_ = MercY(lat0);
  halfW_ = Sat(std::max(0, halfWidthMm) * ppmX_ / 1000.0);
  halfH_ = Sat(std::max(0, halfHeightMm) * ppmY_ / 1000.0);
  // The edges need ky_, yCentre_ and halfH_, so they are computed last.
  south_ = LatUnits(MercLat(yCentre_ - halfH_ / ky_));
  north_ = LatUnits(MercLat(yCentre_ + halfH_ / ky_));
}

int Map::Geo2Map(const GeoPoint* in, Point* out, int count) const {
  if (!in || !out) return 0;
  for (int i = 0; i < count; ++i) {
    const GeoPoint g = in[i];
    const double dx = static_cast<double>(LonDelta(centre_.x, g.x)) * kx_;
    const double dy = (MercYUnits(g.y) - yCentre_) * ky_;
    out[i] = {Sat(dx), Sat(dy)};
  }
  return 1;
}

int Map::Map2Geo(const Point* in, GeoPoint* out, int count) const {
  if (!in || !out) return 0;
  for (int i = 0; i < count; ++i) {
    const Point p = in[i];
    out[i] = {AddLon(centre_.x, p.x / kx_), LatUnits(MercLat(yCentre_ + p.y / ky_))};
  }
  return 1;
}

int Map::Map2Geo(const Rect* in, GeoRect* out, int count) const {
  if (!in || !out) return 0;
  for (int i = 0; i < count; ++i) {
    const Rect& r = in[i];
    // The corners are sorted first, so a rectangle given upside down or right to left yields the
    // same result.
    const double x0 = std::min(r.left, r.right), x1 = std::max(r.left, r.right);
    const double y0 = std::min(r.top, r.bottom), y1 = std::max(r.top, r.bottom);
    GeoRect g;
    g.ymin = LatUnits(MercLat(yCentre_ + y0 / ky_));
    g.ymax = LatUnits(MercLat(yCentre_ + y1 / ky_));
    const double width = (x1 - x0) / kx_;
    if (width >= 4294967295.0) {
      g.xmin = kWorldRect.xmin;
      g.xmax = kWorldRect.xmax;
    } else {
      g.xmin = AddLon(centre_.x, x0 / kx_);
      // The east edge is laid off from the west edge, not from the centre. It may wrap past 180
      // degrees, which leaves xmax below xmin.
      g.xmax = AddLon(g.xmin, width);
    }
    out[i] = g;
  }
  return 1;
}

int Map::Geo2Map(const GeoRect* in, Rect* out, int count) const {
  if (!in || !out) return 0;
  for (int i = 0; i < count; ++i) {
    const GeoRect& g = in[i];
    const double west = static_cast<double>(LonDelta(centre_.x, g.xmin));
    // Unsigned subtraction gives the eastward width across 180 degrees too: from 2147483000 to
    // -2147483000 it is 1296 units.
    const double width = static_cast<double>(static_cast<uint32_t>(g.xmax) - static_cast<uint32_t>(g.xmin));
    Point lo, hi;
    const GeoPoint sw{g.xmin, g.ymin}, ne{g.xmax, g.ymax};
    Geo2Map(&sw, &lo, 1);
    Geo2Map(&ne, &hi, 1);
    // Only the ordinates of the projected corners are used. The right edge is west plus width,
    // since measuring the east corner from the centre by itself could put it left of the west
    // edge.
    out[i] = {Sat(west * kx_), lo.y, Sat((west + width) * kx_), hi.y};
  }
  return 1;
}

bool Map::Geo2Win(const GeoPoint& g, Point* w) const {
  if (!w) return false;
  Point p;
  if (!Geo2Map(&g, &p, 1)) return false;
  // The view works on a local point, so the caller's point stays unchanged when a step fails.
  if (view_ && !view_->Map2Win(&p, &p, 1)) return false;
  *w = p;
  return true;
}

bool Map::Geo2Win(const GeoPoint* in, Point* out, int count) const {
  if (!in || !out || count < 0) return false;
  if (count == 0) return true;
  if (!Geo2Map(in, out, count)) return false;
  // The view transform runs in place on the plane points just written, so a derived view must
  // accept the same array as input and output.
  return !view_ || view_->Map2Win(out, out, count);
}

bool Map::Win2Geo(const Point& w, GeoPoint* g) const {
  if (!g) return false;
  Point p = w;
  if (view_ && !view_->Win2Map(&p, &p, 1)) return false;
  return Map2Geo(&p, g, 1) != 0;
}

GeoRect Map::extent() const {
  Rect r{-halfW_, -halfH_, halfW_, halfH_};
  GeoRect g;
  Map2Geo(&r, &g, 1);
  return g;
}

double Map::pixelsPerGroundMetre(int32_t latitude) const {
  const double lat = std::clamp(latitude * kRadPerUnit, -kMaxMercLat, kMaxMercLat);
  // Mercator stretches both axes by sec(latitude) against the true scale at the centre.
  const double lat0 = std::clamp(centre_.y * kRadPerUnit, -kMaxMercLat, kMaxMercLat);
  // With the centre on the equator, cos(lat0) is 1 and at 60 degrees cos(lat) is 0.5, so a ground
  // metre there takes twice the pixels.
  return ppmY_ / scale_ * std::cos(lat0) / std::cos(lat);
}

void Map::Win::setAzimuth(float angle, int isRadians) {
  // The angle is held in radians whichever unit the caller uses, and getAzimuth converts it back
  // on request.
  baseAzimuth_ = isRadians ? angle : static_cast<float>(angle * 0.017453292519943295);
}

float Map::Win::getAzimuth(int isRadians) {
  return isRadians ? baseAzimuth_ : static_cast<float>(baseAzimuth_ * 57.29577951308232);
}

int Map::Win::Map2Win(Point* in, Point* out, int count) {
  // In-place calls need no copy, and a negative count is treated as 0 so that the range stays
  // valid.
  if (in != out) std::copy(in, in + std::max(0, count), out);
  return 1;
}

int Map::Win::Map2Win(Rect* in, Rect* out, int count) {
  if (in != out && count > 0) std::copy(in, in + count, out);
  return 1;
}

int Map::Win::Win2Map(Point* in, Point* out, int count) {
  if (in != out) std::copy(in, in + std::max(0, count), out);
  return 1;
}

int Map::Win::Win2Map(Rect* in, Rect* out, int count) {
  if (in != out && count > 0) std::copy(in, in + count, out);
  return 1;
}

Map* newMap(int projection, unsigned scale, const GeoPoint& centre, int halfWidthMm, int halfHeightMm,
            int pixelsPerMetreX, int pixelsPerMetreY, Map::Win* view) {
  if (projection != PRJ_MERCATOR) return nullptr;
  // The count starts at 0, so the first handle takes it to 1 and the release of the last one
  // deletes the map.
  return new Map(scale, centre, halfWidthMm, halfHeightMm, pixelsPerMetreX, pixelsPerMetreY, view);
}

}  // namespace chart
