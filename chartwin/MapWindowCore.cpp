/*
 * Holds the conversions between the engine's map plane and the turned window, and owns the map
 * they work on. The constructors and setAzimuth only fill in the view's state; a map exists from
 * the first Rebuild until ReleaseMap. Each position passes through two steps: the map projects
 * between chart units and its plane, and the rotation about ViewOrigin leads to or from window
 * coordinates. The engine's virtual conversions do the rotation alone, while GeoToWindow,
 * WindowToGeo and WindowRectToGeo do both steps and so need a map.
 */
#include "chartwin/MapWindowCore.h"

#include <cmath>

TMapWindowCore::TMapWindowCore() = default;

TMapWindowCore::TMapWindowCore(double scale, const chart::GeoPoint* centre, float azimuthRadians,
                               const chart::Point* origin) {
  ViewTransformScale = scale;
  if (centre) ViewTransformCentre = *centre;
  if (origin) ViewOrigin = *origin;
  // Going through setAzimuth fills the fixed-point cosine and sine along with the angle.
  setAzimuth(azimuthRadians, 1);
}

TMapWindowCore::~TMapWindowCore() = default;

void TMapWindowCore::setAzimuth(float a, int isRadians) {
  if (!isRadians) a = static_cast<float>(a * chartwin::kDegToRad);
  Azimuth = a;
  // The conversions read the cosine and sine, not Azimuth, so all three must change together.
  // Writing Azimuth alone would leave the view turned as before.
  const chartwin::FixedRotation r = chartwin::RotationFor(a);
  CosAzimuth = r.Cos;
  SinAzimuth = r.Sin;
}

float TMapWindowCore::getAzimuth(int isRadians) {
  return isRadians ? Azimuth : static_cast<float>(Azimuth * chartwin::kRadToDeg);
}

int TMapWindowCore::Map2Win(chart::Point* in, chart::Point* out, int count) {
  for (int i = 0; i < count; ++i) out[i] = chartwin::RotateMapToWin(in[i], ViewOrigin, Rotation());
  return 1;
}

int TMapWindowCore::Win2Map(chart::Point* in, chart::Point* out, int count) {
  for (int i = 0; i < count; ++i) out[i] = chartwin::RotateWinToMap(in[i], ViewOrigin, Rotation());
  return 1;
}

int TMapWindowCore::Map2Win(chart::Rect* in, chart::Rect* out, int count) {
  for (int i = 0; i < count; ++i)
    out[i] = chartwin::ConvertRectCorners(in[i], [this](chart::Point p) {
      chart::Point q;
      Map2Win(&p, &q, 1);  // virtual: a derived view's point conversion applies
      return q;
    });
  return 1;
}

int TMapWindowCore::Win2Map(chart::Rect* in, chart::Rect* out, int count) {
  for (int i = 0; i < count; ++i)
    out[i] = chartwin::ConvertRectCorners(in[i], [this](chart::Point p) {
      chart::Point q;
      Win2Map(&p, &q, 1);
      return q;
    });
  return 1;
}

chart::Map* TMapWindowCore::map() const { return Win::map.get(); }

// Assigning a null map to the base class's holder makes map() answer null, and the full
// conversions then fall back to (0, 0) or the world rectangle.
void TMapWindowCore::ReleaseMap() { Win::map = static_cast<chart::Map*>(nullptr); }

void TMapWindowCore::Rebuild(double scale, const chart::GeoPoint& centre, int halfWidthMm, int halfHeightMm,
                             int pixelsPerMetreX, int pixelsPerMetreY) {
  ViewTransformScale = scale;
  ViewTransformCentre = centre;
  // The old map is let go before the new one is made, so map() is null in between.
  ReleaseMap();
  Win::map = chart::newMap(chart::PRJ_MERCATOR, static_cast<unsigned>(chart::round(scale)), ViewTransformCentre,
                           halfWidthMm, halfHeightMm, pixelsPerMetreX, pixelsPerMetreY, this);
}

chart::Point TMapWindowCore::GeoToWindow(const chart::GeoPoint& g) const {
  chart::Point p{0, 0};
  const chart::Map* m = map();
  // The rotation is applied only when the projection reports success.
  if (m && m->Geo2Map(&g, &p, 1)) {
    const chart::Point in = p;
    p = chartwin::RotateMapToWin(in, ViewOrigin, Rotation());
  }
  return p;
}

chart::GeoPoint TMapWindowCore::WindowToGeo(const chart::Point& w) const {
  chart::GeoPoint g{0, 0};
  const chart::Map* m = map();
  if (!m) return g;
  const chart::Point p = chartwin::RotateWinToMap(w, ViewOrigin, Rotation());
  m->Map2Geo(&p, &g, 1);
  return g;
}

chart::GeoRect TMapWindowCore::WindowRectToGeo(const chart::Rect& w) const {
  chart::GeoRect g = chart::kWorldRect;
  const chart::Map* m = map();
  if (!m) return g;
  const chart::Rect plane = chartwin::ConvertRectCorners(
      w, [this](chart::Point p) { return chartwin::RotateWinToMap(p, ViewOrigin, Rotation()); });
  chart::GeoRect out;
  // The world rectangle stands in when the projection fails, so a caller filtering by area gets
  // too much rather than nothing.
  if (m->Map2Geo(&plane, &out, 1)) g = out;
  return g;
}
