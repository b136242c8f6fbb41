#pragma once
// A chart view: the engine's map projects chart units onto its plane; this view turns the
// plane about its origin by the azimuth into window coordinates (origin at the client
// centre, y up). The engine calls the virtual conversions when it draws; the program's own
// drawing and mouse code use the full conversions below.
#include <cstdint>

#include "chartwin/ViewRotation.h"
#include "platform/chart/GeoTypes.h"
#include "platform/chart/Map.h"

class TMapWindowCore : public chart::Map::Win {
 public:
  TMapWindowCore();
  TMapWindowCore(double scale, const chart::GeoPoint* centre, float azimuthRadians, const chart::Point* origin);
  // A view owns its map; two views never share one, so views are not copied.
  TMapWindowCore(const TMapWindowCore&) = delete;
  TMapWindowCore& operator=(const TMapWindowCore&) = delete;
  ~TMapWindowCore() override;

  void setAzimuth(float angle, int isRadians) override;
  float getAzimuth(int isRadians) override;
  int Map2Win(chart::Point* in, chart::Point* out, int count) override;
  int Map2Win(chart::Rect* in, chart::Rect* out, int count) override;
  int Win2Map(chart::Point* in, chart::Point* out, int count) override;
  int Win2Map(chart::Rect* in, chart::Rect* out, int count) override;

  // The view's map (null until the first rebuild).
  chart::Map* map() const;
  // Takes scale and centre, releases the old map and makes a new one for this view.
  void Rebuild(double scale, const chart::GeoPoint& centre, int halfWidthMm, int halfHeightMm, int pixelsPerMetreX,
               int pixelsPerMetreY);
  void ReleaseMap();

  // The full conversions. Positions outside what the map can show saturate towards the
  // edges of the coordinate range; only a view without a map answers (0, 0) or the world.
  chart::Point GeoToWindow(const chart::GeoPoint& g) const;
  chart::GeoPoint WindowToGeo(const chart::Point& w) const;
  chart::GeoRect WindowRectToGeo(const chart::Rect& w) const;

  double ViewTransformScale = 0;
  chart::GeoPoint ViewTransformCentre{};
  chart::Point ViewOrigin{};
  float Azimuth = 0;
  int32_t CosAzimuth = chartwin::kFixedOne;
  int32_t SinAzimuth = 0;

 private:
  chartwin::FixedRotation Rotation() const { return {CosAzimuth, SinAzimuth}; }
};
