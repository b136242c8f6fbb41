#pragma once
// The pictures the chart drawing is judged by.
#include "bench/chartdraw/ChartPicture.h"

namespace chartdraw {

struct Scene {
  const char* name;
  PictureSpec spec;
};

// Annapolis and Thomas Point in the NOAA cell, the whole cell, the world band and the
// Norwegian coast.
inline PictureSpec NoaaAt(double scale, double lon = -76.40, double lat = 38.90) {
  PictureSpec s;
  s.displayScale = scale;
  s.lonDeg = lon;
  s.latDeg = lat;
  s.level = 4;  // the cell is an approach cell: band E
  return s;
}

inline PictureSpec WorldAt(double scale, double lon, double lat, int level) {
  PictureSpec s;
  s.displayScale = scale;
  s.lonDeg = lon;
  s.latDeg = lat;
  s.level = level;
  return s;
}

inline const Scene kScenes[] = {
    {"noaa_20000", NoaaAt(20000, -76.45, 38.95)},  // the approach to Annapolis
    {"noaa_50000", NoaaAt(50000)},
    {"noaa_200000", NoaaAt(200000, -76.31, 38.70)},
    {"noaa_sectors_20000", [] {
       PictureSpec s = NoaaAt(20000, -76.436, 38.899);  // Thomas Point, its sector light
       s.eDetails = 1;
       return s;
     }()},
    {"world_40000000", WorldAt(40000000, 10, 20, 7)},
    {"norway_3000000", WorldAt(3000000, 13, 65, 0)},
    {"chesapeake_3000000", WorldAt(3000000, -76.3, 38.6, 0)},
    {"chesapeake_1500000", WorldAt(1500000, -76.3, 38.6, 1)},
};

}  // namespace chartdraw
