#pragma once
// The NMEA 0183 sentence parser: per-slot assembly, checksum, the sentence table and the
// fixed-column radar lines, and what each sentence does to the navigation data.
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "navio/AisDecoder.h"

// Results of one block: the value of the last sentence that produced one (the block's
// result) and how many of each kind it produced, so that none is lost to a later one.
struct ParseTally {
  int fixes = 0;
  int targetUpdates = 0;
  int targetsLost = 0;
  int seabedBlocks = 0;
  int last = 0;
  void Add(int result);
  bool Any() const { return fixes + targetUpdates + targetsLost + seabedBlocks > 0; }
};

// Consumes the BytesRead bytes of the slot's ReadBuffers; returns 0..4 (see ParseTally).
int ParseNmeaInput(int slot, ParseTally* tally = nullptr);
// The same for any span of bytes (the reader thread's buffer is one such span).
int ParseNmeaBytes(int slot, const char* data, size_t length, ParseTally* tally = nullptr);

int AcceptFix(int slot);
void ComputeTrueWind(bool relative);
float ApplyVariation(float bearing, bool keep);

// Parser memory shared by all slots. The atomics may be read and cleared anywhere; the rest,
// like the fix parts and NavRecord, is written under NavDataMutex and read under it.
extern std::atomic<uint8_t> GgaSeen, GllSeen, VtgSeen, DbtSeen, DbsSeen, GyroHeadingLock;
extern std::atomic<char> TalkerLetter;
extern std::atomic<int32_t> RadarPresence;
extern float RadarRangeScale;
extern char RadarRotation;
extern float RadarCourseUpHeading;

// Waypoints received by WPL, kept apart from the active route until an RTE takes them.
struct TReceivedWaypoint {
  int32_t longitude, latitude;  // chart units
  uint8_t received;
};
extern TReceivedWaypoint ReceivedWaypoints[500];
void StoreReceivedWaypoint(int number, double longitude, double latitude);

// Back to the start of a run: assembly state, parser memory, fix parts and clock memory.
void ResetParserState();
