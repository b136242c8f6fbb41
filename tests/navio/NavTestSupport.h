/*
 * Gives the navigation tests a known start state and input helpers. The parser and decoder keep
 * their state in globals, so the NavTest fixture runs ResetAll before and after each test, which
 * also installs the recording clock and the fake steady time. Tests then build sentences with
 * Nmea, pass them to the parser with Feed and read the results from the globals.
 */
#pragma once
// Shared set-up for the navigation tests: a clean start state, sentences with their
// checksum, a recording clock and a test clock for freshness rules.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "navio/NavGeo.h"
#include "platform/os/Clock.h"
#include "navio/NavRecords.h"
#include "navio/NmeaParser.h"
#include "navio/ParserLinks.h"
#include "navio/SerialPorts.h"
#include "navio/TargetUpdate.h"
#include "navio/RoutePoints.h"
#include "shell/Globals.h"
#include "userdata/SetupRecord.h"

namespace navtest {

// Records clock settings and refuses them, as without privilege.
class RecordingClock : public os::FakeClock {
 public:
  bool SetSystemTime(const os::SystemTime& utc) override {
    Sets().push_back(utc);
    return false;
  }
  // Static, so the list outlives the clock object that ResetAll replaces; ResetAll has to clear it
  // separately.
  static std::vector<os::SystemTime>& Sets() {
    static std::vector<os::SystemTime> sets;
    return sets;
  }
};
inline std::vector<os::SystemTime>& ClockSets() { return RecordingClock::Sets(); }
// Returns a reference so that a test can move time forward with +=. ResetAll does not set it back,
// so tests should rely on differences, not on absolute values.
inline int64_t& FakeNowMs() {
  static int64_t now = 1000000;
  return now;
}
inline int64_t FakeSteady() { return FakeNowMs(); }

// "$" + body + "*hh\r\n"
inline std::string Nmea(const std::string& body, char start = '$') {
  unsigned x = 0;
  for (char c : body) x ^= static_cast<unsigned char>(c);
  char cs[8];
  std::snprintf(cs, sizeof cs, "*%02X\r\n", x);
  return std::string(1, start) + body + cs;
}

// Returns the result of the last sentence; the tally counts those of the whole block. The bytes
// may end inside a sentence, which a later call on the same slot continues.
inline int Feed(int slot, const std::string& bytes, ParseTally* tally = nullptr) {
  return ParseNmeaBytes(slot, bytes.data(), bytes.size(), tally);
}

inline void ResetAll() {
  CloseCommPorts();
  ResetParserState();
  {
    // Held just for the records shared under this mutex, and released before ResetNavRecords.
    NavDataLock lock(NavDataMutex);
    NavRecord = TNavRecord{};
    for (auto& t : TargetTable) t = TTargetRecord{};
    AisPositionBuf = TAisPosition{};
    AisStaticBuf = TAisStatic{};
    RoutePointCount = 0;
    ActiveRouteId = 0;
    RouteActivationPending = 0;
    for (auto& r : RoutePoints) r = TWaypoint{};
  }
  ResetNavRecords();
  NewFixFlag = GpsAlive = TargetUpdateFlag = TargetLostFlag = SeabedBlockFlag = 0;
  EventMarkCountdown = 0;
  LinkCounter = 0;
  // -1 means that no slot has this role yet.
  NavPort = -1;
  GpsPort = -1;
  AisPort = -1;
  RadarPort = 99;
  RdPort = -1;
  AlarmPort = -1;
  RadarSource = 0;
  RadarSourcePorts[0] = RadarSourcePorts[1] = -1;
  PositionSource = 0;
  AisEnabled = 1;
  MagneticVariation = 0;
  View3DSettings[kView3DTransducerDepth] = 0;
  RouteEditState = 0;
  RadarMode = 0;
  OwnShipDrawn = 1;
  RadarRangePending = 0;
  HandleDepthHook = nullptr;
  MainViewTransformHook = nullptr;
  LinkPresent = 0;
  StationPaired = 0;
  _BLPutRx = nullptr;
  OwnPosition = {};
  ClockSets().clear();
  // A new clock each time; SetClock takes ownership.
  os::SetClock(std::make_unique<RecordingClock>());
  SteadyClockHook = &FakeSteady;
}

// The own ship at a position in degrees (as the chart timer keeps it).
inline void PlaceOwnShip(double lonDeg, double latDeg) {
  // Longitude comes first, as x. 180 degrees equal 2^31 units, so 45 degrees become 536870912.
  OwnPosition = {chart::deg2nrm(lonDeg), chart::deg2nrm(latDeg)};
}

class NavTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetAll(); }
  // Resetting here too keeps hooks, open ports and the lists from reaching tests that do not use
  // this fixture.
  void TearDown() override { ResetAll(); }
};

}  // namespace navtest
