#pragma once
// The two plain-text logs under the folder "log": the daily position log (one file per day,
// one line per logging interval while the ship moves) and the printable list of the route
// being followed.
#include <cstdint>
#include <ctime>
#include <string>

#include "platform/chart/GeoTypes.h"

extern time_t LastLogTime;                // start of the current logging interval
extern chart::GeoPoint LastLogPosition;   // where the last line was written
// The name and comment of the route taken from the pick list (single-byte text).
extern char RouteName[36];
extern char RouteComment[36];

// Puts the start of the logging interval on a whole clock time (seconds :01) at or before
// now, by LogInterval; sets LastLogTime and returns it.
time_t AlignLogTime();

// Appends one position line to today's log ("log\YYMMDD.txt" from NowTm). A file that does
// not open is skipped.
void WriteDailyLog();

// Rewrites "log\route.txt" while a route is followed (ActiveRouteId set, RouteEditState 1).
void WriteRouteLog();

// What the route log is made of, taken from the route in memory by WriteRouteLog.
struct RouteLogRow {
  chart::GeoPoint position;   // chart units
  float legDistance;          // Nm to the next row
  float legBearing;           // degrees true
  uint32_t indexDistance;     // 0.01 Nm
};
struct RouteLogInput {
  struct tm now;               // NowTm: years counted from 2000
  std::string name, comment;   // single-byte text
  bool ownPosInserted = false; // row 0 is the own position and is not listed
  const RouteLogRow* rows = nullptr;
  int rowCount = 0;
};
std::string FormatRouteLog(const RouteLogInput& input);
// Writes the text to "log\route.txt"; when it does not open, makes the folder "LOG" so that
// the next attempt succeeds, and returns false.
bool WriteRouteLogText(const std::string& text);
