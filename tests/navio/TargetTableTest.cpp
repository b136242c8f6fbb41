/*
 * These tests check how a radar report in the shared NavRecord reaches TargetTable. A helper fills
 * NavRecord and calls UpdateTarget, whose result tells whether the report was refused (0), stored
 * as an update (2) or marked as ended (3). Which port may report depends on RadarSource and
 * RadarSourcePorts, which stay unconfirmed until RadarSource turns positive. The last two tests
 * pin the byte layout of TNavRecord and the checks StoreLinkRecord makes before it overwrites
 * NavRecord.
 */
#include <cmath>
#include <cstring>
#include <limits>

#include "tests/navio/NavTestSupport.h"

namespace {

class NavTargets : public navtest::NavTest {
 protected:
  void SetUp() override {
    navtest::NavTest::SetUp();
    // Reports are refused while the own ship has no position, so each test starts with one.
    navtest::PlaceOwnShip(5.0, 60.0);
  }
  // The lock is held from the first field to the end of UpdateTarget, so the report is filed from
  // exactly the values written here.
  int Report(int slot, int number, const char* name = "", char status = 'T', float distance = 1.0f) {
    NavDataLock lock(NavDataMutex);
    NavRecord.targetNumber = number;
    NavRecord.targetDistance = distance;
    NavRecord.targetBearing = 90.0f;
    NavRecord.bearingReference = 'T';
    NavRecord.targetSpeed = 5.0f;
    NavRecord.targetCourse = 180.0f;
    NavRecord.courseReference = 'T';
    NavRecord.targetCpa = 0.2f;
    NavRecord.targetTcpa = 3.0f;
    NavRecord.targetStatus = status;
    // strncpy writes no terminator when the name has 32 or more characters, so byte 32 is set by
    // hand.
    std::strncpy(NavRecord.targetName, name, 32);
    NavRecord.targetName[32] = 0;
    return UpdateTarget(slot, 0);
  }
};

TEST_F(NavTargets, NothingBeforeTheOwnShipHasAPosition) {
  // Takes away the position that SetUp placed. The report must then choose no radar and leave the
  // number of every entry at -1, the mark of a free one.
  OwnPosition = {};
  EXPECT_EQ(Report(2, 5), 0);
  EXPECT_EQ(RadarSource, 0);
  for (const auto& t : TargetTable) EXPECT_EQ(+t.number, -1);
}

TEST_F(NavTargets, RadarSourceChoice) {
  EXPECT_EQ(Report(2, 5), 2);
  EXPECT_EQ(RadarSourcePorts[0], 2);
  // A negative value is a choice still to be confirmed. Its magnitude counts from 1 into
  // RadarSourcePorts, so -1 is entry 0, here slot 2.
  EXPECT_EQ(RadarSource, -1);
  EXPECT_EQ(Report(2, 6), 0);  // waiting for the timer to confirm
  // Stands in for the timer, which confirms a choice by making it positive.
  RadarSource = 1;
  EXPECT_EQ(Report(2, 6), 2);
  // A second radar on a lower slot becomes the first source; its report is not stored but
  // answers as an update, so that the timer confirms the choice (its own test goes through
  // the timer).
  TargetIndex = 17;
  EXPECT_EQ(Report(0, 7), 2);
  EXPECT_EQ(TargetIndex, 17);
  EXPECT_EQ(RadarSourcePorts[0], 0);
  EXPECT_EQ(RadarSourcePorts[1], 2);
  // Slot 2 moved to the second entry, so the choice moves from 1 to -2: the same radar stays
  // selected but must be confirmed again.
  EXPECT_EQ(RadarSource, -2);
  RadarSource = 2;
  EXPECT_EQ(Report(2, 6), 2);
  EXPECT_EQ(Report(0, 7), 0);
  EXPECT_EQ(Report(4, 8), 0);  // a third radar is ignored
  RadarSource = 1;
  EXPECT_EQ(Report(4, 8), 0);
  for (const auto& t : TargetTable) EXPECT_NE(+t.number, 7);
}

TEST_F(NavTargets, NewSlotsNamesLostAndFull) {
  RadarSource = 1;
  RadarSourcePorts[0] = 1;
  // In these cases a name that starts with a digit is stored empty, even "9A", while names that
  // start with a letter are kept.
  struct Case {
    int number;
    const char* name;
    const char* stored;
  } cases[] = {{1, "0", ""}, {2, "99", ""}, {3, "9A", ""}, {4, "AB", "AB"}, {5, "FERJA", "FERJA"}};
  for (const auto& c : cases) {
    ASSERT_EQ(Report(1, c.number, c.name), 2) << c.name;
    const TTargetRecord& t = TargetTable[TargetIndex];
    EXPECT_STREQ(t.name, c.stored) << c.name;
    EXPECT_EQ(+t.trailColour, 3);
    EXPECT_EQ(+t.trailMode, 1);
    EXPECT_EQ(+t.kind, 0);
  }
  // A lost report for an unknown target changes nothing.
  EXPECT_EQ(Report(1, 77, "", 'L'), 0);
  // The failed lookup leaves TargetIndex at 0, so entry 0 is the one that a wrong update would
  // have marked.
  EXPECT_EQ(TargetIndex, 0);
  EXPECT_EQ(+TargetTable[0].age, 0);
  // Target 4 is known, so status 'E' answers 3 and sets its age to 999.
  EXPECT_EQ(Report(1, 4, "", 'E'), 3);
  EXPECT_EQ(+TargetTable[TargetIndex].age, 999);

  // Placed at its bearing and distance; at distance 0 on the own ship.
  ASSERT_EQ(Report(1, 5, "FERJA", 'T', 2.0f), 2);
  const TTargetRecord& t = TargetTable[TargetIndex];
  EXPECT_NEAR(chart::IPC(OwnPosition, {t.position.x, t.position.y}), 2.0, 1e-3);
  // Bearing 90 is due east, so x must grow.
  EXPECT_GT(+t.position.x, OwnPosition.x);
  EXPECT_FLOAT_EQ(t.tcpa, 3.0f);
  // The same number goes back into the same entry, so the reference t shows the new position.
  ASSERT_EQ(Report(1, 5, "FERJA", 'T', 0.0f), 2);
  EXPECT_EQ(+t.position.x, OwnPosition.x);
  EXPECT_EQ(+t.position.y, OwnPosition.y);

  // Two hundred new numbers are more than the table has free. Once it is full, an unknown number
  // is refused and no stored target gives way.
  for (int n = 100; n < 300; ++n) Report(1, n);
  for (const auto& s : TargetTable) EXPECT_NE(+s.number, -1);
  EXPECT_EQ(Report(1, 999), 0);
}

TEST_F(NavTargets, NavRecordLayout) {
  TNavRecord r{};
  // The name fills bytes 92 to 123 and its terminator is byte 124, so both ends of the field can
  // be checked.
  std::memset(r.targetName, 'N', 32);
  r.targetName[32] = 0;
  r.fixCounter = 0x11;
  r.longitude = 1.5;
  r.targetCounter = 0x22;
  r.targetNumber = 0x01020304;
  r.targetStatus = 'E';
  const auto* b = reinterpret_cast<const uint8_t*>(&r);
  EXPECT_EQ(+b[0], 0x11);
  double lon;
  // Offset 3 is not aligned for a double, so the bytes are copied out instead of read through a
  // pointer.
  std::memcpy(&lon, b + 3, 8);
  EXPECT_EQ(lon, 1.5);
  EXPECT_EQ(+b[60], 0x22);
  EXPECT_EQ(+b[61], 0x04);  // little-endian
  EXPECT_EQ(+b[91], 'E');
  EXPECT_EQ(+b[92], 'N');
  EXPECT_EQ(+b[123], 'N');
  EXPECT_EQ(+b[124], 0);
}

TEST_F(NavTargets, LinkRecordsAreCheckedBeforeTheyReplaceNavRecord) {
  // Starting from a snapshot gives the fields not set below values that pass the checks.
  TNavRecord good = NavRecordSnapshot();
  good.latitude = 60.0;
  good.longitude = 5.0;
  good.fixCounter = 9;
  EXPECT_TRUE(StoreLinkRecord(good));
  EXPECT_EQ(+NavRecord.fixCounter, 9);
  struct Case {
    const char* what;
    void (*spoil)(TNavRecord&);
  } cases[] = {
      {"unterminated name", [](TNavRecord& r) { std::memset(r.targetName, 'A', sizeof r.targetName); }},
      {"latitude beyond the pole", [](TNavRecord& r) { r.latitude = 91.0; }},
      {"longitude beyond 180", [](TNavRecord& r) { r.longitude = -180.5; }},
      {"NaN latitude", [](TNavRecord& r) { r.latitude = std::numeric_limits<double>::quiet_NaN(); }},
      {"infinite SOG", [](TNavRecord& r) { r.sog = std::numeric_limits<float>::infinity(); }},
      {"COG out of range", [](TNavRecord& r) { r.cog = 400.0f; }},
      {"NaN target distance", [](TNavRecord& r) { r.targetDistance = std::numeric_limits<float>::quiet_NaN(); }},
  };
  for (const auto& c : cases) {
    TNavRecord bad = good;
    // The counter 42 would show up in NavRecord if a refused record were copied even in part; it
    // must stay 9.
    bad.fixCounter = 42;
    c.spoil(bad);
    EXPECT_FALSE(StoreLinkRecord(bad)) << c.what;
    EXPECT_EQ(+NavRecord.fixCounter, 9) << c.what;
  }
}

}  // namespace
