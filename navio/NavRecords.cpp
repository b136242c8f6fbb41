/*
 * Holds the live navigation data and its hand-over flags, with locked ways to copy, reset and
 * replace the navigation record. A record from the paired station is checked before the lock is
 * taken, then copied in whole or refused. The flags are atomics outside that lock, so they do not
 * protect the data they announce.
 */
#include "navio/NavRecords.h"

#include <cmath>
#include <cstring>

std::recursive_mutex NavDataMutex;

TNavRecord NavRecord{};
TTargetRecord TargetTable[kTargetSlots];
int32_t TargetIndex = -1;
TAisPosition AisPositionBuf{};
TAisStatic AisStaticBuf{};

std::atomic<uint8_t> NewFixFlag{0};
std::atomic<uint8_t> GpsAlive{0};
std::atomic<uint8_t> TargetUpdateFlag{0};
std::atomic<uint8_t> TargetLostFlag{0};
std::atomic<uint8_t> SeabedBlockFlag{0};
std::atomic<int32_t> EventMarkCountdown{0};
std::atomic<int32_t> LinkCounter{0};

int32_t FixHour, FixMinute, FixSecond;
int32_t FixDay, FixMonth, FixYear;
int32_t FixLatDeg, FixLonDeg;
float FixLatMin, FixLonMin;
float SteeringHeading;
float WindAngle;
float WindSpeed;
TLastFix LastFix;
uint8_t PositionUnchanged;
uint8_t ClockDateSet;

TTargetRecord::TTargetRecord() {
  // Wipes every field at once, which works because they are all plain numbers and characters;
  // number must follow, as 0 would not mean free.
  std::memset(static_cast<void*>(this), 0, sizeof *this);
  number = -1;
}

TNavRecord NavRecordSnapshot() {
  NavDataLock lock(NavDataMutex);
  return NavRecord;
}

void ResetNavRecords() {
  NavDataLock lock(NavDataMutex);
  NavRecord.longitude = 0.0;
  NavRecord.latitude = 90.0;
  NavRecord.satellites = 255;
  NavRecord.stw = 0.0f;
  NavRecord.windSpeed = -1.0f;
  // Frees the slots by number alone; their trails and names keep the old values.
  for (auto& t : TargetTable) t.number = -1;
  TargetIndex = -1;
}

namespace {
bool Finite(double v) { return std::isfinite(v); }
bool InRange(double v, double lo, double hi) { return Finite(v) && v >= lo && v <= hi; }
}  // namespace

bool IsValidNavRecord(const TNavRecord& r) {
  // A name filling all 33 bytes has no terminator, and string reads would run past the record.
  if (std::memchr(r.targetName, 0, sizeof r.targetName) == nullptr) return false;
  if (!InRange(r.longitude, -180.0, 180.0) || !InRange(r.latitude, -90.0, 90.0)) return false;
  if (!InRange(r.cog, 0.0, 360.0) || !InRange(r.heading, 0.0, 360.0)) return false;
  const float anyFinite[] = {r.sog, r.stw, r.depth, r.waterTemperature, r.radarCursorBearing,
                             r.windDirection, r.windSpeed, r.targetDistance, r.targetBearing,
                             r.targetSpeed, r.targetCourse, r.targetCpa, r.targetTcpa};
  // NaN must be refused here: it compares false with both limits of sog below and would pass.
  for (float v : anyFinite)
    if (!Finite(v)) return false;
  if (r.sog < 0.0f || r.sog > 1000.0f || r.targetDistance < 0.0f) return false;
  return true;
}

bool StoreLinkRecord(const TNavRecord& record) {
  if (!IsValidNavRecord(record)) return false;
  NavDataLock lock(NavDataMutex);
  NavRecord = record;
  return true;
}
