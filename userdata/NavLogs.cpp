#include "userdata/NavLogs.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "navio/NavRecords.h"
#include "platform/os/Clock.h"
#include "platform/os/Paths.h"
#include "shell/Globals.h"
#include "userdata/CNumericLocale.h"
#include "userdata/SetupRecord.h"
#include "userdata/TextFormats.h"

time_t LastLogTime;
chart::GeoPoint LastLogPosition;
char RouteName[36];
char RouteComment[36];

namespace {

constexpr char kDegree = static_cast<char>(0xB0);   // ISO 8859-1, as the logs have always been written

// The largest multiple of `step` strictly below `value`, 0 when value is at most step.
int AlignDown(int value, int step) { return value <= step ? 0 : (value - 1) / step * step; }

int32_t StoreUnits(int32_t chartUnits) {
  return static_cast<int32_t>(std::trunc(static_cast<double>(chartUnits) * (180.0 / 2147483648.0) * 600000.0));
}

}  // namespace

time_t AlignLogTime() {
  const time_t now = os::NowTime();
  const struct tm t = os::CurrentClock().LocalTime(now);
  int hour = t.tm_hour, minute = 0;
  if (LogInterval == 14400) hour = AlignDown(t.tm_hour, 4);
  else if (LogInterval == 1200) minute = AlignDown(t.tm_min, 20);
  // Counted back from now on the same local day, so that the interval starts on the clock
  // time the navigator sees, summer time or not.
  LastLogTime = now - ((t.tm_hour - hour) * 3600 + (t.tm_min - minute) * 60 + (t.tm_sec - 1));
  return LastLogTime;
}

void WriteDailyLog() {
  const char* ns = " ";
  const char* ew = " ";
  int32_t latDeg, lonDeg;
  float latMin, lonMin, sog;
  char parserNs, parserEw;
  {
    NavDataLock lock(NavDataMutex);
    if (LinkPresent && !GpsAlive) {
      // The paired station's fixes: the parser's position parts are recomputed from them.
      const double lon = NavRecord.longitude, lat = NavRecord.latitude;
      ew = lon > 0 ? "E" : "W";
      ns = lat > 0 ? "N" : "S";
      FixLonDeg = static_cast<int32_t>(lon);
      FixLonMin = static_cast<float>((lon - FixLonDeg) * 60.0);
      FixLatDeg = static_cast<int32_t>(lat);
      FixLatMin = static_cast<float>((lat - FixLatDeg) * 60.0);
      parserNs = parserEw = 0;
    } else {
      parserNs = HemisphereNS;
      parserEw = HemisphereEW;
    }
    latDeg = std::abs(FixLatDeg);
    lonDeg = std::abs(FixLonDeg);
    latMin = std::fabs(FixLatMin);
    lonMin = std::fabs(FixLonMin);
    sog = NavRecord.sog;
  }
  // With the own GPS the letters are those of the sentence the degrees came from: without
  // them a southern or western position could not be told from its mirror image.
  char nsText[2] = {0, 0}, ewText[2] = {0, 0};
  if (parserNs == 'N' || parserNs == 'S') {
    nsText[0] = parserNs;
    ns = nsText;
  }
  if (parserEw == 'E' || parserEw == 'W') {
    ewText[0] = parserEw;
    ew = ewText;
  }
  char name[32];
  std::snprintf(name, sizeof name, "log\\%02d%02d%02d.txt", NowTm.tm_year % 100, (NowTm.tm_mon + 1) % 100,
                NowTm.tm_mday % 100);
  std::FILE* out = std::fopen(os::MapPath(name).c_str(), "a");
  if (!out) return;
  CNumericLocale cLocale;
  std::fprintf(out, "%02d%02d%02d %02d%02d  %02d%c%06.3f'%1s %03d%c%06.3f'%1s  %.1f kt  %05.1f%c\n",
               NowTm.tm_year % 100, NowTm.tm_mon + 1, NowTm.tm_mday, NowTm.tm_hour, NowTm.tm_min, latDeg, kDegree,
               latMin, ns, lonDeg, kDegree, lonMin, ew, sog, SteeringHeading, kDegree);
  std::fclose(out);
}

std::string FormatRouteLog(const RouteLogInput& in) {
  CNumericLocale cLocale;
  std::string text;
  char buf[256];
  std::snprintf(buf, sizeof buf, "Active route: %02d.%02d.%02d %02d:%02d", in.now.tm_year % 100, in.now.tm_mon + 1,
                in.now.tm_mday, in.now.tm_hour, in.now.tm_min);
  text += buf;
  if (!in.name.empty() || !in.comment.empty()) {
    text += "\n\n" + in.name;
    if (!in.comment.empty()) text += " /--/ " + in.comment;
  }
  text += "\n\nWP    Pos.:" + std::string(24, ' ') + "Dist.:  Brg.:   Lane:\n";
  double total = 0;
  const int first = in.ownPosInserted ? 1 : 0;
  for (int row = first; row < in.rowCount; ++row) {
    const RouteLogRow& r = in.rows[row];
    char lat[40], lon[40];
    FormatCoord(StoreUnits(r.position.y), lat, false);
    FormatCoord(StoreUnits(r.position.x), lon, true);
    std::snprintf(buf, sizeof buf, "%03d: %s %s", in.ownPosInserted ? row : row + 1, lat, lon);
    text += buf;
    if (row + 1 < in.rowCount) {
      std::snprintf(buf, sizeof buf, " %5.1f Nm  %05.1f%c  %04.2f Nm\n", r.legDistance, r.legBearing, kDegree,
                    r.indexDistance * 0.01);
      text += buf;
      total += r.legDistance;
    }
  }
  std::snprintf(buf, sizeof buf, "\n\nRoute length:%s%7.1f Nm\n", std::string(18, ' ').c_str(), total);
  text += buf;
  return text;
}

bool WriteRouteLogText(const std::string& text) {
  std::FILE* out = std::fopen(os::MapPath("log\\route.txt").c_str(), "w");
  if (!out) {
    os::CreateDirectory("LOG");
    return false;
  }
  bool ok = std::fwrite(text.data(), 1, text.size(), out) == text.size();
  return std::fclose(out) == 0 && ok;
}
