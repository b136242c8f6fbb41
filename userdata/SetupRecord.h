#pragma once
// The settings record: the navigator's display and program options, the selection filters,
// the trip values and the unsaved fixes of the track ring, kept as one 10130-byte resource
// "Setup" in the object file. This header owns the record's layout and declares every option
// global it carries, except the few the NMEA parser and composer read, which the navigation
// layer under it declares; DbaseWin::LoadSetup spreads the record over them and
// DbaseWin::SaveSetup gathers them back.
//
// Options that a serial thread reads (the parser, the composer, the sounding log) are atomics.
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <ctime>

#include "navio/NavOptions.h"

static_assert(std::endian::native == std::endian::little, "the record is stored little-endian");

constexpr int kTrackRingSlots = 500;
constexpr int kSetupRecordSize = 10130;
constexpr uint32_t kSetupResourceType = 0x10001;
constexpr uint32_t kSetupResourceNumber = 1;

// Times at or before this are not real (a fresh record holds 0).
constexpr int32_t kEarliestSetupTime = 629999999;
// What such a time becomes: 1 January 1990, 00:00 UTC+1.
constexpr int32_t kSetupTimeFloor = 631148400;

#pragma pack(push, 1)
struct TSetupResource {
  uint32_t ResourceType;               // 0     0x10001
  uint32_t ResourceNumber;             // 4     1
  char Name[6];                        // 8     "Setup"
  uint16_t RingIndex;                  // 14    next ring slot
  int32_t RingLon[kTrackRingSlots];    // 16    store units
  int32_t RingLat[kTrackRingSlots];    // 2016
  uint16_t MonitorInches;              // 4016
  uint16_t AutoSensitivity;            // 4018
  uint16_t ShipOffCentre;              // 4020
  uint16_t VrmRadius;                  // 4022  0.01 Nm
  uint16_t NewLegIndexDistance;        // 4024  0.01 Nm
  uint16_t CourseVectorMinutes;        // 4026
  uint8_t Reserved4028[4];             // 4028
  uint16_t MaxDepth;                   // 4032  whole metres
  int32_t TrackFilterFrom;             // 4034
  int32_t TrackFilterTo;               // 4038
  uint16_t ArrivalRadius;              // 4042  0.01 Nm
  uint16_t FlagsA;                     // 4044
  uint16_t FlagsB;                     // 4046
  uint16_t FlagsC;                     // 4048
  uint16_t FlagsD;                     // 4050
  int16_t MagneticVariation;           // 4052  whole degrees, west positive
  int32_t TripStartTime;               // 4054
  uint16_t TripDistance;               // 4058  0.01 Nm
  uint16_t TrackColour;                // 4060  low byte
  uint8_t Reserved4062[2];             // 4062
  uint16_t FilterColours;              // 4064  tracks 0-3, lines 4-7, symbols 8-11
  int32_t LineFilterFrom;              // 4066
  int32_t LineFilterTo;                // 4070
  int32_t SymbolFilterFrom;            // 4074
  int32_t SymbolFilterTo;              // 4078
  uint16_t SymbolWord;                 // 4082  symbol 0-3, colour 4-7
  uint16_t FlagsE;                     // 4084
  uint16_t TrackToRouteTolerance;      // 4086  0.01 Nm
  uint32_t RingTime[kTrackRingSlots];  // 4088
  int16_t RingTemp[kTrackRingSlots];   // 6088  0.01 degree C
  uint16_t RingDepth[kTrackRingSlots]; // 7088  0.1 m
  uint16_t RingSog[kTrackRingSlots];   // 8088  0.1 kn
  uint16_t RingCog[kTrackRingSlots];   // 9088  0.1 degree
  uint16_t FlagsF;                     // 10088
  uint16_t FlagsG;                     // 10090
  uint16_t FlagsH;                     // 10092
  uint8_t Reserved10094[6];            // 10094
  int32_t TrackFilterAfter;            // 10100
  int32_t LineFilterAfter;             // 10104
  int32_t SymbolFilterAfter;           // 10108
  uint16_t View3D[8];                  // 10112
  uint8_t Reserved10128[2];            // 10128
};
#pragma pack(pop)

static_assert(sizeof(TSetupResource) == kSetupRecordSize);
static_assert(offsetof(TSetupResource, RingIndex) == 14 && offsetof(TSetupResource, RingLon) == 16 &&
              offsetof(TSetupResource, RingLat) == 2016 && offsetof(TSetupResource, MonitorInches) == 4016 &&
              offsetof(TSetupResource, AutoSensitivity) == 4018 && offsetof(TSetupResource, ShipOffCentre) == 4020 &&
              offsetof(TSetupResource, VrmRadius) == 4022 && offsetof(TSetupResource, NewLegIndexDistance) == 4024 &&
              offsetof(TSetupResource, CourseVectorMinutes) == 4026 && offsetof(TSetupResource, Reserved4028) == 4028 &&
              offsetof(TSetupResource, MaxDepth) == 4032 && offsetof(TSetupResource, TrackFilterFrom) == 4034 &&
              offsetof(TSetupResource, TrackFilterTo) == 4038 && offsetof(TSetupResource, ArrivalRadius) == 4042 &&
              offsetof(TSetupResource, FlagsA) == 4044 && offsetof(TSetupResource, FlagsB) == 4046 &&
              offsetof(TSetupResource, FlagsC) == 4048 && offsetof(TSetupResource, FlagsD) == 4050 &&
              offsetof(TSetupResource, MagneticVariation) == 4052 && offsetof(TSetupResource, TripStartTime) == 4054 &&
              offsetof(TSetupResource, TripDistance) == 4058 && offsetof(TSetupResource, TrackColour) == 4060 &&
              offsetof(TSetupResource, Reserved4062) == 4062 && offsetof(TSetupResource, FilterColours) == 4064 &&
              offsetof(TSetupResource, LineFilterFrom) == 4066 && offsetof(TSetupResource, LineFilterTo) == 4070 &&
              offsetof(TSetupResource, SymbolFilterFrom) == 4074 && offsetof(TSetupResource, SymbolFilterTo) == 4078 &&
              offsetof(TSetupResource, SymbolWord) == 4082 && offsetof(TSetupResource, FlagsE) == 4084 &&
              offsetof(TSetupResource, TrackToRouteTolerance) == 4086 && offsetof(TSetupResource, RingTime) == 4088 &&
              offsetof(TSetupResource, RingTemp) == 6088 && offsetof(TSetupResource, RingDepth) == 7088 &&
              offsetof(TSetupResource, RingSog) == 8088 && offsetof(TSetupResource, RingCog) == 9088 &&
              offsetof(TSetupResource, FlagsF) == 10088 && offsetof(TSetupResource, FlagsG) == 10090 &&
              offsetof(TSetupResource, FlagsH) == 10092 && offsetof(TSetupResource, Reserved10094) == 10094 &&
              offsetof(TSetupResource, TrackFilterAfter) == 10100 && offsetof(TSetupResource, LineFilterAfter) == 10104 &&
              offsetof(TSetupResource, SymbolFilterAfter) == 10108 && offsetof(TSetupResource, View3D) == 10112 &&
              offsetof(TSetupResource, Reserved10128) == 10128);

extern TSetupResource SetupBuffer;

// Puts the resource type, number and name in front of SetupBuffer.
void PrepareSetupHeader();

// A stored time, or kSetupTimeFloor when it is at or before kEarliestSetupTime.
int32_t CheckSetupTime(int32_t time);

// ---- The track ring (500 fixes; TrackRingIndex is the slot the next fix fills) ----
extern int TrackRingIndex;
extern double TrackRingLon[kTrackRingSlots];   // degrees, east positive
extern double TrackRingLat[kTrackRingSlots];   // degrees, north positive; 0.0: empty slot
extern uint32_t TrackRingTime[kTrackRingSlots];
extern int TrackRingSog[kTrackRingSlots];      // 0.1 kn
extern int TrackRingCog[kTrackRingSlots];      // 0.1 degree
extern int TrackRingDepth[kTrackRingSlots];    // 0.1 m
extern int TrackRingTemp[kTrackRingSlots];     // 0.01 degree C

// ---- Plain values (MonitorInches, AutoSensitivity, ShipOffCentre and CourseVectorMinutes
// are start-up globals of the shell and live there) ----
extern int VrmRadius;                // 0.01 Nm
extern int NewLegIndexDistance;      // 0.01 Nm
extern int ArrivalRadius;            // 0.01 Nm
extern time_t TripStartTime;
extern float TripDistance;           // Nm
extern uint8_t TrackColour;          // 1..6
extern int TrackFilterColour, LineFilterColour, SymbolFilterColour;   // 1..15
extern int SymbolIndex;              // 0..16 (event key codes while a mark is placed)
extern int SymbolColour;             // 1..6
extern int TrackToRouteTolerance;    // 0.01 Nm
extern time_t TrackFilterFrom, TrackFilterTo, TrackFilterAfter;
extern time_t LineFilterFrom, LineFilterTo, LineFilterAfter;
extern time_t SymbolFilterFrom, SymbolFilterTo, SymbolFilterAfter;

// ---- Chart display option bytes. The first sixteen are the chart engine's display
// category switches; the record keeps the ones named below and byte 7, the lights. ----
constexpr int kDisplayOptionCount = 32;
extern uint8_t DisplayOptions[kDisplayOptionCount];
inline uint8_t& ChartTexts = DisplayOptions[1];
inline uint8_t& ShowSeabedType = DisplayOptions[6];
inline uint8_t& ShowCables = DisplayOptions[8];
inline uint8_t& ShowAnchorages = DisplayOptions[9];
inline uint8_t& ShowLandInfo = DisplayOptions[12];
inline uint8_t& ShowHarbourLimits = DisplayOptions[13];
inline uint8_t& ShowSmallCraftInfo = DisplayOptions[14];

// ---- Option bytes of the flag words (1 = on) ----
// Word A (and GyroAutopilot, with the parser's options)
extern uint8_t MetresBelowHalfMile, BarShowsCog, BarShowsHdt, RouteWpBarOn, RouteEtaBarOn;
extern uint8_t LightsOnDayChart;
// Word B (with ChartTexts, ShowCables, ShowAnchorages, ShowLandInfo above)
extern uint8_t AllSoundings, AllContours, ShowGraticule, ShowChartCoverage;
// Word C
extern uint8_t TrackFilterByTime, TrackFilterByColour, SymbolFilterByTime, SymbolFilterByColour;
extern uint8_t LineFilterByTime, LineFilterByColour, TrackShowFlags, TrackShowDateTime;
// Word D (with ShowSeabedType, ShowHarbourLimits above)
extern uint8_t SymbolShowDateTime, LineShowDateTime, TrackIntervalDense, TrackIntervalFixed;
extern uint8_t BearingBarOn, ShowTideStations;
// Word E (with ShowSmallCraftInfo above)
extern uint8_t KeepLostTargets, DateBarOn, ShowZones, PositionBarOn, TrackToRouteOn;
extern int LogInterval;              // seconds: 1200, 3600 or 14400
// Word F
extern uint8_t DailyLogOn;
extern int FlashingLightsMode;       // 0 off, 1 by day, 2 by night
extern int LightSectorsMode;         // 0 off, 1 by day, 2 by night
extern int LaneDisplayMode;          // 0 off, 1 active leg, 2 all legs
// Word G
extern uint8_t GpsAlarmOn, ArrivalAlarmOn, XteAlarmOn;
extern uint8_t OwnTrackLine, OwnTrackPoints, OwnTrackThick, StoredTrackPoints, StoredTrackThick;
// Word H
extern uint8_t ContourLinesOn, Relief2D, ShallowLine10, ShallowLine20;
extern std::atomic<uint8_t> SurveyFieldMode, SurveySailingMode;
extern uint8_t MarkSurveyed;

// Defaults a fresh record receives for its flag words.
constexpr uint16_t kDefaultFlagsA = 90, kDefaultFlagsB = 111, kDefaultFlagsC = 21, kDefaultFlagsD = 192,
                   kDefaultFlagsE = 14, kDefaultFlagsF = 164, kDefaultFlagsG = 8;

// Unpacks SetupBuffer into the globals, and packs them back (the reverse of every rule).
// LoadSetup and SaveSetup wrap these with the resource read and write; `maxDepth` is the
// chart window's "max." depth (null: not kept).
void UnpackSetup(bool fresh, double* maxDepth);
void PackSetup(const double* maxDepth);
// Whether everything after the record's header is zero: a record written but never filled.
bool SetupBodyIsEmpty(const TSetupResource& r);
