#pragma once
// The live navigation data the serial reader threads produce and the rest of the program
// reads: the navigation record (also the station-link wire record), the target table with
// its decoded AIS blocks, the parser results and the hand-over flags.
//
// Threads: a reader thread changes the records only while it holds NavDataMutex, and it
// raises a flag (release) only after it has let go of the lock; readers take the flag
// (acquire) and then copy what they need under the same lock. The lock is never held
// across I/O, so a reader thread is never kept waiting for longer than a copy.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "platform/chart/GeoTypes.h"

#pragma pack(push, 1)

// 125 bytes, little-endian, no gaps: exchanged whole with the paired station.
struct TNavRecord {
  uint8_t fixCounter;
  uint8_t fixQuality;
  uint8_t satellites;          // 255 asks the next accepted fix to set the PC clock
  double longitude;            // degrees, east positive
  double latitude;             // degrees, north positive
  float cog;                   // degrees true, 0..360
  float sog;                   // knots
  int8_t headingCountdown;     // > 0 while the heading is fresh
  float heading;               // degrees true
  float stw;                   // knots
  float depth;                 // metres below the surface
  float waterTemperature;      // degrees Celsius
  float radarCursorBearing;    // degrees
  int32_t radarCursorRange;    // 0.01 Nm
  float windDirection;         // degrees 0..360
  float windSpeed;             // m/s, -1 no wind data
  uint8_t targetCounter;
  // Target block: the last target report, read by UpdateTarget.
  int32_t targetNumber;        // radar number or MMSI
  float targetDistance;        // Nm
  float targetBearing;         // degrees
  char bearingReference;       // 'T' or 'R'
  float targetSpeed;           // knots
  float targetCourse;          // degrees
  char courseReference;        // 'T' or 'R'
  float targetCpa;             // Nm
  float targetTcpa;            // minutes
  char targetStatus;           // 'T' tracked, 'L' lost, 'E' ended
  char targetName[33];         // zero-terminated, at most 32 characters
};

// One decoded AIS position report (ITU-R M.1371 meanings). 53 bytes.
struct TAisPosition {
  int32_t mmsi;
  int32_t navigationStatus;    // 9 for class B
  int32_t rawLongitude;        // 1/10000 minute, signed
  int32_t rawLatitude;
  int32_t longitude;           // chart units
  int32_t latitude;
  int32_t cog;                 // 0.1 degree
  int32_t sog;                 // 0.1 knot, 1023 and above not available
  int32_t unused;
  int32_t trueHeading;         // degrees
  int32_t rateOfTurn;          // raw 0..255; 128 for class B
  int32_t timeStamp;           // UTC second
  int32_t positionAccuracy;
  char channel;                // 'A' or 'B'
};

// One decoded AIS static report. 95 bytes.
struct TAisStatic {
  int32_t unused;
  int32_t mmsi;
  char name[21];
  int32_t imoOrPart;           // IMO number (message 5); 1 or 2 for message 24 part A or B
  char callSign[8];
  char destination[21];        // message 24 B: vendor id + " AiS class B"
  int32_t shipType;
  uint8_t etaMonth, etaDay, etaHour, etaMinute;
  int32_t dimensionA, dimensionB, dimensionC, dimensionD;
  int32_t draught;             // 0.1 m; 255 for class B
  int32_t epfdType;
  uint8_t dte;
};

struct TIntPoint {
  int32_t x, y;
};

// One slot of the target table. Packed in the field order of the table layout; the slot
// is only ever shared inside this program (no file or peer holds a whole slot), so its
// size is simply the sum of its fields.
struct TTargetRecord {
  TIntPoint trailWindowPoints[100];
  int32_t trailCourses[100];     // course x 10
  int32_t trailSpeeds[100];      // speed x 10
  uint32_t trailTimes[100];      // seconds since 1970
  TIntPoint trailChartPoints[101];
  int32_t trailCount;
  TIntPoint position;            // chart units
  TIntPoint windowPoint;
  TIntPoint drawnPoint;          // x 7999: not drawn
  TIntPoint vectorEnd;
  TIntPoint lastTrailPosition;
  TIntPoint lastTrailWindowPoint;
  int32_t number;                // -1 free
  int32_t trailColour;
  int32_t trailMode;
  int32_t age;                   // 999 lost
  float distance;
  float bearing;
  float speed;
  float course;
  float tcpa;
  float cpa;
  char status;
  uint8_t kind;                  // 0 radar or link, 4 AIS
  char name[33];
  TAisPosition aisPosition;
  TAisStatic aisStatic;

  TTargetRecord();
};

#pragma pack(pop)

static_assert(sizeof(TNavRecord) == 125);
static_assert(offsetof(TNavRecord, longitude) == 3);
static_assert(offsetof(TNavRecord, latitude) == 11);
static_assert(offsetof(TNavRecord, cog) == 19);
static_assert(offsetof(TNavRecord, headingCountdown) == 27);
static_assert(offsetof(TNavRecord, heading) == 28);
static_assert(offsetof(TNavRecord, depth) == 36);
static_assert(offsetof(TNavRecord, radarCursorBearing) == 44);
static_assert(offsetof(TNavRecord, radarCursorRange) == 48);
static_assert(offsetof(TNavRecord, windDirection) == 52);
static_assert(offsetof(TNavRecord, windSpeed) == 56);
static_assert(offsetof(TNavRecord, targetCounter) == 60);
static_assert(offsetof(TNavRecord, targetNumber) == 61);
static_assert(offsetof(TNavRecord, bearingReference) == 73);
static_assert(offsetof(TNavRecord, courseReference) == 82);
static_assert(offsetof(TNavRecord, targetStatus) == 91);
static_assert(offsetof(TNavRecord, targetName) == 92);
static_assert(sizeof(TAisPosition) == 53);
static_assert(sizeof(TAisStatic) == 95);
static_assert(sizeof(TTargetRecord) == 3083);

inline constexpr int kTargetSlots = 100;
inline constexpr int kSerialSlots = 6;

// Guards NavRecord, TargetTable, TargetIndex, the AIS buffers, the parser results and the
// received route rows. Recursive so that UpdateTarget can be entered from the parser and
// on its own from the chart timer.
extern std::recursive_mutex NavDataMutex;
using NavDataLock = std::lock_guard<std::recursive_mutex>;

extern TNavRecord NavRecord;
extern TTargetRecord TargetTable[kTargetSlots];
extern int32_t TargetIndex;
extern TAisPosition AisPositionBuf;
extern TAisStatic AisStaticBuf;

// Hand-over flags: set by a reader thread (release) after the data, cleared by the timer.
extern std::atomic<uint8_t> NewFixFlag;
extern std::atomic<uint8_t> GpsAlive;
extern std::atomic<uint8_t> TargetUpdateFlag;
extern std::atomic<uint8_t> TargetLostFlag;
extern std::atomic<uint8_t> SeabedBlockFlag;
extern std::atomic<int32_t> EventMarkCountdown;
extern std::atomic<int32_t> LinkCounter;

// Parser results (written under NavDataMutex).
extern int32_t FixHour, FixMinute, FixSecond;
extern int32_t FixDay, FixMonth, FixYear;
extern int32_t FixLatDeg, FixLonDeg;
extern float FixLatMin, FixLonMin;
// HemisphereNS and HemisphereEW are declared with the shared globals.
extern float SteeringHeading;
extern float WindAngle;
extern float WindSpeed;
struct TLastFix {
  double longitude = 0.0;
  double latitude = 0.0;  // 0.0: none
};
extern TLastFix LastFix;
extern uint8_t PositionUnchanged;
extern uint8_t ClockDateSet;

// Copies taken under the lock, for readers on other threads.
TNavRecord NavRecordSnapshot();

// The chart window's set-up values: no position (latitude 90), satellites 255, no wind
// data, every target slot free.
void ResetNavRecords();

// Checks a record received from the paired station (terminated name, finite values in
// range) and, when it passes, makes it the navigation record. False leaves NavRecord alone.
bool IsValidNavRecord(const TNavRecord& record);
bool StoreLinkRecord(const TNavRecord& record);
