/*
 * Finds the tide station closest to the own ship and reads its predicted height for a given
 * moment. CurrentTideAtShip needs a live GPS position, passes it to NearestTideStation, computes
 * the curve for the station's day and picks the point for the hour.
 */
#include "chartwin/TideAtShip.h"

#include <cstdio>

#include "navio/NavRecords.h"
#include "platform/chart/Geodesy.h"
#include "platform/chart/GeoTypes.h"
#include "platform/tides/TideLibrary.h"
#include "platform/tides/TideWave.h"
#include "shell/Globals.h"

namespace {

void Put(char* text, std::size_t size, const char* s) {
  if (text && size) std::snprintf(text, size, "%s", s);
}

}  // namespace

bool NearestTideStation(const chart::GeoPoint& position, IndexFileStruct& station) {
  bool found = false;
  // The starting value doubles as the search radius: a station at exactly 100 miles is refused,
  // and of two equally near the first one wins.
  double bestNm = 100.0;
  const int count = TD_GetNumPorts();
  for (int i = 0; i < count; ++i) {
    IndexFileStruct rec{};
    if (TD_GetTidePoint(i, &rec) != 0) continue;
    const chart::GeoPoint at{chart::deg2nrm(rec.longitude / 60.0), chart::deg2nrm(rec.latitude / 60.0)};
    const double nm = chart::IPC(position, at);
    if (nm < bestNm) {
      bestNm = nm;
      station = rec;
      found = true;
    }
  }
  return found;
}

float CurrentTideAtShip(char* text, std::size_t textSize) { return CurrentTideAtShip(text, textSize, std::time(nullptr)); }

float CurrentTideAtShip(char* text, std::size_t textSize, time_t nowUtc) {
  if (!GpsAlive) {
    Put(text, textSize, "No GPS !");
    return 0;
  }
  IndexFileStruct nearest{};
  if (!NearestTideStation(OwnPosition, nearest)) {
    Put(text, textSize, "No Ref !");
    return 0;
  }
  TideWave wave(nearest.latitude, nearest.longitude, TidesPath, 0);
  // The curve spans the station's own standard-time day: take that day's date, so that
  // hours before or after the PC's midnight still land on a point of the curve.
  const time_t stationTime = nowUtc - static_cast<time_t>(wave.GetTimeZone()) * 3600;
  std::tm st{};
  // The zone shift is already in stationTime; local time conversion would add the PC's zone on
  // top.
  gmtime_r(&stationTime, &st);
  wave.Calculate(0.3f, st.tm_mday, st.tm_mon + 1, st.tm_year + 1900);
  char name[90] = {0};
  wave.GetPortName(name, sizeof name);
  Put(text, textSize, name);
  const int n = wave.GetNumPoints();
  if (n <= 0) return 0;
  // With 240 points, 14:30 gives 14.5 * 240 / 24 = 145.
  int index = static_cast<int>((st.tm_hour + st.tm_min / 60.0) * n / 24);
  if (index >= n) index = n - 1;
  if (index < 0) index = 0;
  return wave.GetPoint(index) * 0.01f;
}
