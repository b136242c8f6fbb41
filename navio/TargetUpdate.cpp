/*
 * Files one parsed report into TargetTable. A radar report must first pass the choice between two
 * radar ports. The report is then matched to a slot by number or MMSI, a free slot is taken if
 * none matches, and the fields are copied according to kind. The report must already lie in
 * NavRecord, AisPositionBuf or AisStaticBuf when UpdateTarget is called, and TargetIndex carries
 * the chosen slot out.
 */
#include "navio/TargetUpdate.h"

#include <cstring>

#include "navio/NavGeo.h"
#include "navio/NavRecords.h"
#include "navio/ParserLinks.h"
#include "shell/Globals.h"

int32_t RadarSource = 0;
int32_t AisStaticMessage = 0;

namespace {

enum class RadarChoice { Store, Refuse, NewSource };

// Radar source choice for a radar report from slot. A newly seen second source is not stored
// but answers as an update, so that the timer sees the report and confirms the choice.
RadarChoice RadarReportTaken(int slot) {
  // State 0 takes the first port that reports; states 1 and 2 name the entry of RadarSourcePorts
  // that may deliver. The waiting states -1 and -2 refuse every radar report, and nothing in this
  // function leaves them.
  switch (RadarSource) {
    case 0:
      RadarSourcePorts[0] = slot;
      RadarSource = -1;
      return RadarChoice::Store;
    case 1:
      if (slot == RadarSourcePorts[0]) return RadarChoice::Store;
      if (RadarSourcePorts[1] >= 0) return RadarChoice::Refuse;
      // A second radar: the lower slot becomes the first source; the active port stays.
      if (slot < RadarSourcePorts[0]) {
        // With slot 3 active and a report from slot 1, the ports become {1, 3}; -2 then points at
        // the second entry, which is still slot 3.
        RadarSourcePorts[1] = RadarSourcePorts[0];
        RadarSourcePorts[0] = slot;
        RadarSource = -2;
      } else {
        RadarSourcePorts[1] = slot;
        RadarSource = -1;
      }
      return RadarChoice::NewSource;
    case 2:
      return slot == RadarSourcePorts[1] ? RadarChoice::Store : RadarChoice::Refuse;
    default:
      return RadarChoice::Refuse;
  }
}

bool IgnoredName(const char* name) {
  if (std::strcmp(name, "0") == 0) return true;  // an empty field as a number
  // Also ignores two-character names that begin with 9, such as "97".
  return std::strlen(name) == 2 && name[0] == '9';
}

}  // namespace

int UpdateTarget(int slot, int kind) {
  // Held to the end, because the record, the table and TargetIndex are shared and must agree with
  // each other.
  NavDataLock lock(NavDataMutex);
  // Relative targets are placed from the own position, so nothing is filed while its y is zero.
  if (OwnPosition.y == 0) return 0;
  if (kind == 0) {
    switch (RadarReportTaken(slot)) {
      case RadarChoice::Refuse: return 0;
      case RadarChoice::NewSource: return 2;
      case RadarChoice::Store: break;
    }
  }

  const int32_t number = NavRecord.targetNumber;
  const bool ais = kind == 4 || kind == 5;
  if (ais && number == 0) return 0;  // MMSI 0 names no vessel

  TargetIndex = -1;
  for (int i = 0; i < kTargetSlots; ++i) {
    TTargetRecord& t = TargetTable[i];
    // The MMSI in aisPosition outlives the freeing of a slot (number -1), so a returning vessel
    // can be recognised here.
    if (ais && t.aisPosition.mmsi != 0 && t.aisPosition.mmsi == number) {
      // Only a position report takes a freed slot back (with its old trail).
      if (t.number == -1) {
        if (kind != 4) continue;
        t.number = number;
      }
      TargetIndex = i;
      break;
    }
    if (t.number != -1 && t.number == number) {
      TargetIndex = i;
      break;
    }
  }

  if (kind != 5 && (NavRecord.targetStatus == 'L' || NavRecord.targetStatus == 'E')) {
    if (TargetIndex >= 0) {
      // The slot is kept with its number; only the age is set high, and 3 tells the caller which
      // case it was.
      TargetTable[TargetIndex].age = 999;
      return 3;
    }
    TargetIndex = 0;
    return 0;
  }

  if (TargetIndex < 0) {
    // Static data alone has no position, so it never opens a slot.
    if (kind == 5) return 0;
    for (int i = 0; i < kTargetSlots; ++i) {
      if (TargetTable[i].number == -1) {
        TargetIndex = i;
        break;
      }
    }
    if (TargetIndex < 0) return 0;
    TTargetRecord& t = TargetTable[TargetIndex];
    t.number = number;
    t.kind = static_cast<uint8_t>(kind);
    NavRecord.targetName[32] = 0;
    // An AIS target starts without a name and gets one when its static data arrives.
    if (kind == 4 || IgnoredName(NavRecord.targetName)) t.name[0] = 0;
    else std::memcpy(t.name, NavRecord.targetName, sizeof t.name);
    t.trailCount = 0;
    t.trailColour = 3;
    t.trailMode = 1;
    t.cpa = 0;
    t.tcpa = 0;
    // A reused slot still holds its former vessel; an old MMSI left here would match that vessel's
    // reports.
    std::memset(&t.aisPosition, 0, sizeof t.aisPosition);
    std::memset(&t.aisStatic, 0, sizeof t.aisStatic);
  }

  TTargetRecord& t = TargetTable[TargetIndex];
  t.age = 0;

  if (kind == 4) {
    t.aisPosition = AisPositionBuf;
    t.position = {AisPositionBuf.longitude, AisPositionBuf.latitude};
    chart::Point w{0, 0};
    MainViewTransformFn transform = MainViewTransformHook.load();
    // Without a view transform, or when it fails, the window point falls back to 0, 0.
    if (!transform || !transform({t.position.x, t.position.y}, &w)) w = {0, 0};
    t.windowPoint = {w.x, w.y};
    // AIS gives speed in tenths of a knot, so 123 becomes 12.3; 1023 means not available and is
    // stored as 0.
    t.speed = AisPositionBuf.sog < 1023 ? AisPositionBuf.sog * 0.1f : 0.0f;
    t.course = AisPositionBuf.cog * 0.1f;
    t.status = 'T';
    return 2;
  }

  if (kind == 5) {
    // Message 24 comes in two parts, so each copies only its own fields and leaves what the other
    // part delivered.
    if (AisStaticMessage == 24) {
      std::memcpy(t.aisStatic.name, AisStaticBuf.name, sizeof t.aisStatic.name);
      std::memcpy(t.name, AisStaticBuf.name, sizeof AisStaticBuf.name);
    } else if (AisStaticMessage == 25) {
      std::memcpy(t.aisStatic.callSign, AisStaticBuf.callSign, sizeof t.aisStatic.callSign);
      std::memcpy(t.aisStatic.destination, AisStaticBuf.destination, sizeof t.aisStatic.destination);
      t.aisStatic.shipType = AisStaticBuf.shipType;
      t.aisStatic.dimensionA = AisStaticBuf.dimensionA;
      t.aisStatic.dimensionB = AisStaticBuf.dimensionB;
      t.aisStatic.dimensionC = AisStaticBuf.dimensionC;
      t.aisStatic.dimensionD = AisStaticBuf.dimensionD;
      t.aisStatic.draught = AisStaticBuf.draught;
    } else {
      t.aisStatic = AisStaticBuf;
      std::memcpy(t.name, AisStaticBuf.name, sizeof AisStaticBuf.name);
    }
    t.name[32] = 0;
    return 0;
  }

  // Relative bearings and courses become true ones, and say so.
  if (NavRecord.bearingReference == 'R') {
    NavRecord.targetBearing += SteeringHeading;
    if (NavRecord.targetBearing > 360) NavRecord.targetBearing -= 360;
    NavRecord.bearingReference = 'T';
  }
  if (NavRecord.courseReference == 'R') {
    NavRecord.targetCourse += SteeringHeading;
    if (NavRecord.targetCourse > 360) NavRecord.targetCourse -= 360;
    NavRecord.courseReference = 'T';
  }
  chart::GeoPoint own = OwnPosition;
  // DPC is given the bearing in radians; a target without a positive distance is put on the own
  // ship.
  if (NavRecord.targetDistance > 0) {
    chart::GeoPoint p = chart::DPC(own, NavRecord.targetBearing * navgeo::kRadPerDeg, NavRecord.targetDistance);
    t.position = {p.x, p.y};
  } else {
    t.position = {own.x, own.y};
  }
  t.distance = NavRecord.targetDistance;
  t.bearing = NavRecord.targetBearing;
  t.speed = NavRecord.targetSpeed;
  t.course = NavRecord.targetCourse;
  t.cpa = NavRecord.targetCpa;
  t.tcpa = NavRecord.targetTcpa;
  return 2;
}
