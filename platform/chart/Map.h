#pragma once
// Chart maps: a Mercator projection of chart units onto a flat map plane, and the view
// transform (Map::Win) that turns map-plane points into window points.
//
// The map plane is in device pixels of the view: origin at the map centre, x east, y north,
// true scale at the centre latitude. Geographic values are never lost to wrap-around: plane
// coordinates saturate at the int32 limits and latitudes stop at the poles.
#include <atomic>
#include <cstdint>

#include "platform/chart/GeoTypes.h"

namespace chart {

// Projections newMap knows: 2 is Mercator, the only one the program asks for.
enum PRJ : int { PRJ_MERCATOR = 2 };

class Map {
 public:
  // The view transform from map plane to window and back. The base class holds the map
  // handle of its view; the program derives its rotating views from it. The base
  // conversions are the identity.
  class Win;

  // Reference-counted handle of a Map: the map is deleted (through its virtual destructor)
  // when the last handle lets go. Handles can be assigned from a plain Map*, which joins the
  // count the map carries, so two views taking the same map never delete it twice.
  class TPMap {
   public:
    TPMap() = default;
    TPMap(Map* m) { reset(m); }  // NOLINT: handles are made from newMap results implicitly
    TPMap(const TPMap& o) { reset(o.map_); }
    ~TPMap() { reset(nullptr); }
    TPMap& operator=(const TPMap& o) { reset(o.map_); return *this; }
    TPMap& operator=(Map* m) { reset(m); return *this; }
    Map* get() const { return map_; }
    Map* operator->() const { return map_; }
    Map& operator*() const { return *map_; }
    explicit operator bool() const { return map_ != nullptr; }
    operator Map*() const { return map_; }  // NOLINT

   private:
    void reset(Map* m);
    Map* map_ = nullptr;
  };

  Map(unsigned scale, const GeoPoint& centre, int halfWidthMm, int halfHeightMm, int pixelsPerMetreX,
      int pixelsPerMetreY, Win* view);
  virtual ~Map() = default;
  Map(const Map&) = delete;
  Map& operator=(const Map&) = delete;

  // Geographic point to map plane; nonzero on success (also when saturated).
  virtual int Geo2Map(const GeoPoint* in, Point* out, int count) const;
  // Map plane to geographic point; nonzero on success.
  virtual int Map2Geo(const Point* in, GeoPoint* out, int count) const;
  // Map-plane rectangle to the geographic rectangle that covers it (west, south, east,
  // north; across 180 degrees the west is greater than the east, and a rectangle wider than
  // the world becomes the world's longitudes).
  virtual int Map2Geo(const Rect* in, GeoRect* out, int count) const;
  // Geographic rectangle to the map-plane rectangle of its corners.
  virtual int Geo2Map(const GeoRect* in, Rect* out, int count) const;

  // Geographic point to window point through the map's view (plane only without a view).
  bool Geo2Win(const GeoPoint& g, Point* w) const;
  // Many points at once, as Geo2Win gives them one by one.
  bool Geo2Win(const GeoPoint* in, Point* out, int count) const;
  bool Win2Geo(const Point& w, GeoPoint* g) const;

  // The chart-unit latitudes of the south and north edges of the area the map shows.
  int32_t south() const { return south_; }
  int32_t north() const { return north_; }
  // The chart rectangle the map shows (west may be greater than east across 180 degrees).
  GeoRect extent() const;

  unsigned scale() const { return scale_; }
  const GeoPoint& centre() const { return centre_; }
  Win* view() const { return view_; }
  double pixelsPerMetreX() const { return ppmX_; }
  double pixelsPerMetreY() const { return ppmY_; }
  // Plane pixels per chart unit of longitude (constant on a Mercator map).
  double pixelsPerLonUnit() const { return kx_; }
  // Plane pixels per metre on the ground at a latitude (true scale at the centre).
  double pixelsPerGroundMetre(int32_t latitude) const;

 private:
  friend class TPMap;
  std::atomic<int> refs_{0};
  unsigned scale_;
  GeoPoint centre_;
  double ppmX_, ppmY_;
  double kx_;        // plane x pixels per chart unit of longitude
  double ky_;        // plane y pixels per unit of the Mercator ordinate (radians)
  double yCentre_;   // Mercator ordinate of the centre
  int32_t halfW_, halfH_;  // half size in plane pixels
  int32_t south_, north_;
  Win* view_;
};

class Map::Win {
 public:
  Win() = default;
  Win(const Win&) {}  // the map handle is not copied: the derived view decides
  Win& operator=(const Win&) { return *this; }
  virtual ~Win() = default;

  virtual void setAzimuth(float angle, int isRadians);
  virtual float getAzimuth(int isRadians);
  virtual int Map2Win(Point* in, Point* out, int count);
  virtual int Map2Win(Rect* in, Rect* out, int count);
  virtual int Win2Map(Point* in, Point* out, int count);
  virtual int Win2Map(Rect* in, Rect* out, int count);

  Map::TPMap map;  // the map of this view (null until the view is built)

 protected:
  float baseAzimuth_ = 0;
};

// Makes a map of the given projection (only PRJ 2; any other gives null). halfWidthMm and
// halfHeightMm are half the screen size in millimetres, the densities in pixels per metre;
// view is the transform that will hold the map (null for a scratch map). A scale of 0
// counts as 1. The caller owns the result (give it to a TPMap, or delete it).
Map* newMap(int projection, unsigned scale, const GeoPoint& centre, int halfWidthMm, int halfHeightMm,
            int pixelsPerMetreX, int pixelsPerMetreY, Map::Win* view);

}  // namespace chart
