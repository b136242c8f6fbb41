/*
 * Checks the AIS decoder by encoding messages from known field values, decoding them and comparing
 * the target table with those values. The builder functions fill a BitWriter in message order and
 * return its armoured text; the fixture's Decode puts that text in the global AisPayload and runs
 * DecodeAisMessage, expected to give 2 for a filed position report and 0 otherwise. Static data
 * give 0 even when stored, so those tests must look in TargetTable. A target gets its slot from a
 * position report, which therefore has to come before its static data.
 */
#include <cmath>
#include <cstring>

#include "navio/AisDecoder.h"
#include "platform/chart/Geodesy.h"
#include "tests/navio/NavTestSupport.h"

namespace {

// Builds a six-bit armoured payload from fields laid out as the ITU-R M.1371 tables give
// them (most significant bit first).
class BitWriter {
 public:
  // Appends the low width bits of value, so U(5, 4) adds 0, 1, 0, 1. Higher bits are dropped
  // silently: a value too large for its field is cut, not reported.
  BitWriter& U(uint64_t value, int width) {
    for (int i = width - 1; i >= 0; --i) bits_.push_back((value >> i) & 1);
    return *this;
  }
  // The mask leaves the two's complement form in width bits: -1 in 28 bits becomes 28 ones. The
  // width must stay below 64 for the shift to be defined.
  BitWriter& S(int64_t value, int width) { return U(static_cast<uint64_t>(value) & ((1ull << width) - 1), width); }
  // Writes exactly chars characters, cutting longer text and filling shorter text with '@', which
  // has code 0. Codes from 64 up lose 64, so 'A' (65) becomes 1, while '1' (49) and the space (32)
  // keep their values.
  BitWriter& Text(const std::string& s, int chars) {
    for (int i = 0; i < chars; ++i) {
      int c = i < static_cast<int>(s.size()) ? s[i] : '@';
      U(c >= 64 ? c - 64 : c, 6);
    }
    return *this;
  }
  // Turns each six bits into one character, with zero bits filling up the last group. The alphabet
  // has a gap: 39 gives 'W' (87), but 40 gives '`' (96).
  std::string Armour() const {
    std::string out;
    for (size_t i = 0; i < bits_.size(); i += 6) {
      int v = 0;
      for (size_t k = 0; k < 6; ++k) v = v * 2 + (i + k < bits_.size() ? bits_[i + k] : 0);
      out += static_cast<char>(v < 40 ? v + 48 : v + 56);
    }
    return out;
  }
  size_t size() const { return bits_.size(); }

 private:
  std::vector<int> bits_;
};

struct PositionFields {
  int type = 1;
  uint32_t mmsi = 257123450;
  int status = 5;
  int rot = 200;
  // Tenths of a knot: 123 is 12.3 knots.
  int sog = 123;
  int accuracy = 1;
  int64_t lon = 0;  // 1/10000 minute
  int64_t lat = 0;
  // Tenths of a degree: 2345 is 234.5 degrees.
  int cog = 2345;
  int heading = 233;
  int second = 42;
};

std::string ClassA(const PositionFields& f) {
  BitWriter w;
  w.U(f.type, 6).U(0, 2).U(f.mmsi, 30).U(f.status, 4).U(f.rot, 8).U(f.sog, 10).U(f.accuracy, 1);
  w.S(f.lon, 28).S(f.lat, 27).U(f.cog, 12).U(f.heading, 9).U(f.second, 6).U(0, 2).U(0, 3).U(0, 1).U(0, 19);
  // Guards the layout above: a wrong width would shift the fields after it. 168 bits make 28
  // characters with no fill.
  EXPECT_EQ(w.size(), 168u);
  return w.Armour();
}

// Ignores type, status and rot: the type is fixed at 18, and eight zero bits stand where class A
// has its status and the first bits of its rate of turn.
std::string ClassB(const PositionFields& f) {
  BitWriter w;
  w.U(18, 6).U(0, 2).U(f.mmsi, 30).U(0, 8).U(f.sog, 10).U(f.accuracy, 1);
  w.S(f.lon, 28).S(f.lat, 27).U(f.cog, 12).U(f.heading, 9).U(f.second, 6).U(0, 2).U(0, 7).U(0, 20);
  EXPECT_EQ(w.size(), 168u);
  return w.Armour();
}

struct VoyageFields {
  uint32_t mmsi = 257123450;
  uint32_t imo = 9123456;
  std::string callSign = "LABC7";
  std::string name = "NORDKAPP";
  int shipType = 60;
  int a = 100, b = 23, c = 10, d = 12;
  int epfd = 1, month = 6, day = 17, hour = 14, minute = 30, draught = 57;
  std::string destination = "BERGEN";
  int dte = 1;
};

std::string Voyage(const VoyageFields& f) {
  BitWriter w;
  w.U(5, 6).U(0, 2).U(f.mmsi, 30).U(0, 2).U(f.imo, 30).Text(f.callSign, 7).Text(f.name, 20).U(f.shipType, 8);
  w.U(f.a, 9).U(f.b, 9).U(f.c, 6).U(f.d, 6).U(f.epfd, 4).U(f.month, 4).U(f.day, 5).U(f.hour, 5).U(f.minute, 6);
  w.U(f.draught, 8).Text(f.destination, 20).U(f.dte, 1).U(0, 1);
  // 424 bits need 71 characters; the last carries four message bits and two fill bits.
  EXPECT_EQ(w.size(), 424u);
  return w.Armour();
}

// Part number 0, which carries the name.
std::string StaticA(uint32_t mmsi, const std::string& name) {
  BitWriter w;
  w.U(24, 6).U(0, 2).U(mmsi, 30).U(0, 2).Text(name, 20).U(0, 8);
  return w.Armour();
}

// Part number 1, which carries everything but the name. The dimensions are fixed at 30, 8, 3 and
// 4.
std::string StaticB(uint32_t mmsi, int shipType, const std::string& vendor, const std::string& callSign) {
  BitWriter w;
  w.U(24, 6).U(0, 2).U(mmsi, 30).U(1, 2).U(shipType, 8).Text(vendor, 7).Text(callSign, 7);
  w.U(30, 9).U(8, 9).U(3, 6).U(4, 6).U(0, 6);
  return w.Armour();
}

class NavAis : public navtest::NavTest {
 protected:
  void SetUp() override {
    navtest::NavTest::SetUp();
    // Must follow the base set-up, which clears the own position. The range check measures from
    // here.
    navtest::PlaceOwnShip(5.0, 60.0);
  }
  int Decode(const std::string& payload, char channel = 'A') {
    // strncpy also zeroes the rest of the buffer after a short payload, so nothing of the previous
    // message remains. A payload that fills the buffer gets no terminator from it, hence the next
    // line.
    std::strncpy(AisPayload, payload.c_str(), kAisPayloadSize);
    AisPayload[kAisPayloadSize] = 0;
    return DecodeAisMessage(1, channel);
  }
  // Raw units of a position given in degrees.
  static int64_t Raw(double degrees) { return std::llround(degrees * 600000.0); }
  // Gives the first slot holding this number, or -1. Free slots hold -1 themselves, so a search
  // for -1 would find a free one.
  int SlotOf(int32_t mmsi) {
    for (int i = 0; i < kTargetSlots; ++i)
      if (TargetTable[i].number == mmsi) return i;
    return -1;
  }
};

TEST_F(NavAis, SixBitAndFieldExtraction) {
  EXPECT_EQ(AisSixBit('0'), 0);
  EXPECT_EQ(AisSixBit('W'), 39);
  EXPECT_EQ(AisSixBit('`'), 40);
  EXPECT_EQ(AisSixBit('w'), 63);
  EXPECT_EQ(AisSixBit('X'), 0);  // outside the alphabet
  EXPECT_EQ(AisSixBit('x'), 0);
  // The second argument is the highest bit, counted from 0 at the right, and the third the width:
  // bits 5 to 3 of 101100 are 101.
  EXPECT_EQ(GetBits(0b101100, 5, 3), 0b101u);
  EXPECT_EQ(GetBits(0b101100, 2, 3), 0b100u);
  BitWriter w;
  // The 45 bits fill eight characters: the first value takes character 0, the second characters 1
  // to 5, the third begins at character 6.
  w.U(0x2A, 6).U(0x3FFFFFFF, 30).U(0x155, 9);
  std::string p = w.Armour();
  EXPECT_EQ(ExtractBitField(p.c_str(), 0, 5, 6), 0x2Au);
  EXPECT_EQ(ExtractBitField(p.c_str(), 1, 5, 30), 0x3FFFFFFFu);
  EXPECT_EQ(ExtractBitField(p.c_str(), 6, 5, 9), 0x155u);
  EXPECT_EQ(ExtractBitField(p.c_str(), 0, 3, 4), 0xAu);  // starts inside the first character
  // Past the end of the payload nothing is read.
  EXPECT_EQ(ExtractBitField("w", 0, 5, 12), 0xFC0u);
  // Room for the longest text read here, twenty characters, and the terminator.
  char text[21];
  BitWriter t;
  t.Text("AB 1@", 5);
  ExtractSixBitText(t.Armour().c_str(), text, 0, 5, 5);
  // The '@' ends the text and is not part of it.
  EXPECT_STREQ(text, "AB 1");
  BitWriter at;
  at.Text("", 20);
  ExtractSixBitText(at.Armour().c_str(), text, 0, 5, 20);
  EXPECT_STREQ(text, "");
}

TEST_F(NavAis, ClassAReportIsFiledWithinRange) {
  PositionFields f;
  f.lon = Raw(5.0);
  f.lat = Raw(60.0 + 47.0 / 60.0);  // 47 Nm north
  EXPECT_EQ(Decode(ClassA(f), 'B'), 2);
  int i = SlotOf(f.mmsi);
  ASSERT_GE(i, 0);
  EXPECT_EQ(TargetIndex, i);
  const TTargetRecord& t = TargetTable[i];
  EXPECT_EQ(+t.kind, 4);
  EXPECT_EQ(+t.aisPosition.navigationStatus, 5);
  EXPECT_EQ(+t.aisPosition.rateOfTurn, 200);
  EXPECT_EQ(+t.aisPosition.sog, 123);
  EXPECT_EQ(+t.aisPosition.cog, 2345);
  EXPECT_EQ(+t.aisPosition.trueHeading, 233);
  EXPECT_EQ(+t.aisPosition.timeStamp, 42);
  EXPECT_EQ(+t.aisPosition.positionAccuracy, 1);
  EXPECT_EQ(+t.aisPosition.channel, 'B');
  EXPECT_EQ(+t.aisPosition.rawLatitude, f.lat);
  // Compared exactly: 47 minutes are a whole number of raw units, so no rounding error enters.
  EXPECT_EQ(+t.position.y, chart::deg2nrm(60.0 + 47.0 / 60.0));
  EXPECT_FLOAT_EQ(t.speed, 12.3f);
  EXPECT_FLOAT_EQ(t.course, 234.5f);
  EXPECT_STREQ(t.name, "");

  // A new number, so that the slot filed above cannot be mistaken for this report's.
  f.mmsi = 257000001;
  f.lat = Raw(61.0);  // 60 Nm
  EXPECT_EQ(Decode(ClassA(f)), 0);
  EXPECT_LT(SlotOf(f.mmsi), 0);
}

// The range limit is the great circle's, whatever shortcut the decoder takes to it: reports
// all round the ship at several latitudes and distances are taken exactly when the great
// circle says they are within 48 Nm.
TEST_F(NavAis, RangeLimitFollowsTheGreatCircleAtEveryLatitude) {
  int32_t mmsi = 257100000;
  for (double latitude : {0.5, 45.0, 69.0, 75.0, 84.0}) {
    for (double bearing = 0; bearing < 360; bearing += 37) {
      for (double nm : {5.0, 43.5, 47.9, 48.1, 52.5, 70.0}) {
        navtest::ResetAll();  // a fresh table: the cases outnumber its slots
        navtest::PlaceOwnShip(10.0, latitude);
        const chart::GeoPoint own{chart::deg2nrm(10.0), chart::deg2nrm(latitude)};
        const chart::GeoPoint there = chart::DPC(own, bearing * 3.14159265358979323846 / 180.0, nm);
        PositionFields f;
        f.mmsi = ++mmsi;
        // Chart units put 180 degrees at 2^31; this takes them back to degrees before scaling to
        // raw units.
        f.lon = Raw(there.x * 180.0 / 2147483648.0);
        f.lat = Raw(there.y * 180.0 / 2147483648.0);
        // The expectation uses the position after rounding to raw units, since that is what the
        // decoder receives. The unrounded point could fall on the other side of the limit.
        const chart::GeoPoint decoded{chart::deg2nrm(f.lon / 600000.0), chart::deg2nrm(f.lat / 600000.0)};
        const bool within = chart::IPC(own, decoded) <= 48.0;
        EXPECT_EQ(Decode(ClassA(f)), within ? 2 : 0) << latitude << "° " << bearing << "° " << nm << " Nm";
      }
    }
  }
}

TEST_F(NavAis, PositionsAreCheckedBeforeStoring) {
  navtest::PlaceOwnShip(0.0, 60.0);
  PositionFields f;
  f.lat = Raw(60.0);
  // Tests the sign extension: read as unsigned this would be 268435455, far outside any longitude.
  f.lon = (1 << 28) - 1;  // all bits set: one ten-thousandth of a minute west
  EXPECT_EQ(Decode(ClassA(f)), 2);
  EXPECT_EQ(+AisPositionBuf.rawLongitude, -1);

  struct Case {
    const char* what;
    int64_t lon, lat;
    int type;
  } cases[] = {
      {"longitude not available", 108600000, Raw(60.0), 1},
      {"latitude not available", 0, 54600000, 3},
      {"class B longitude not available", 108600000, Raw(60.0), 18},
  };
  for (const auto& c : cases) {
    PositionFields g;
    g.mmsi = 211000000 + static_cast<uint32_t>(c.type);
    g.type = c.type == 18 ? 1 : c.type;
    g.lon = c.lon;
    g.lat = c.lat;
    EXPECT_EQ(Decode(c.type == 18 ? ClassB(g) : ClassA(g)), 0) << c.what;
    EXPECT_LT(SlotOf(g.mmsi), 0) << c.what;
  }
}

TEST_F(NavAis, ShortPayloadsOtherTypesAndMmsiZeroAreRejected) {
  PositionFields f;
  f.lon = Raw(5.0);
  f.lat = Raw(60.1);
  std::string full = ClassA(f);
  // 27 characters hold 162 bits, one character short of the 168 a report needs.
  EXPECT_EQ(Decode(full.substr(0, 27)), 0);
  EXPECT_LT(SlotOf(f.mmsi), 0);
  // The rest of the payload stays a valid class A report in range, so the type alone causes the
  // refusal.
  for (int type : {4, 9, 19, 21, 27}) {
    PositionFields g = f;
    g.type = type;
    EXPECT_EQ(Decode(ClassA(g)), 0) << type;
  }
  PositionFields z = f;
  z.mmsi = 0;
  EXPECT_EQ(Decode(ClassA(z)), 0);
  // None of the refused reports may have taken a slot, under any number.
  for (const auto& t : TargetTable) EXPECT_EQ(+t.number, -1);
}

TEST_F(NavAis, ClassBReport) {
  PositionFields f;
  f.mmsi = 265000111;
  f.lon = Raw(5.1);
  f.lat = Raw(59.9);
  f.sog = 1023;  // not available
  EXPECT_EQ(Decode(ClassB(f)), 2);
  const TTargetRecord& t = TargetTable[SlotOf(f.mmsi)];
  // A class B report has no navigation status or rate of turn, so the decoder supplies 9 and 128.
  EXPECT_EQ(+t.aisPosition.navigationStatus, 9);
  EXPECT_EQ(+t.aisPosition.rateOfTurn, 128);
  EXPECT_EQ(+t.aisPosition.cog, 2345);
  EXPECT_EQ(+t.aisPosition.trueHeading, 233);
  EXPECT_EQ(+t.aisPosition.timeStamp, 42);
  EXPECT_FLOAT_EQ(t.speed, 0.0f);
}

TEST_F(NavAis, StaticAndVoyageData) {
  VoyageFields v;
  EXPECT_EQ(Decode(Voyage(v)), 0);  // no slot yet: dropped
  EXPECT_LT(SlotOf(v.mmsi), 0);

  PositionFields f;
  f.mmsi = v.mmsi;
  f.lon = Raw(5.0);
  f.lat = Raw(60.2);
  ASSERT_EQ(Decode(ClassA(f)), 2);
  EXPECT_EQ(Decode(Voyage(v)), 0);
  // A reference into the global table, so the checks after later messages see the updated record.
  const TTargetRecord& t = TargetTable[SlotOf(v.mmsi)];
  EXPECT_STREQ(t.name, "NORDKAPP");
  EXPECT_STREQ(t.aisStatic.name, "NORDKAPP");
  EXPECT_STREQ(t.aisStatic.callSign, "LABC7");
  EXPECT_STREQ(t.aisStatic.destination, "BERGEN");
  EXPECT_EQ(+t.aisStatic.imoOrPart, 9123456);
  EXPECT_EQ(+t.aisStatic.shipType, 60);
  EXPECT_EQ(+t.aisStatic.dimensionA, 100);
  EXPECT_EQ(+t.aisStatic.dimensionB, 23);
  EXPECT_EQ(+t.aisStatic.dimensionC, 10);
  EXPECT_EQ(+t.aisStatic.dimensionD, 12);
  EXPECT_EQ(+t.aisStatic.epfdType, 1);
  EXPECT_EQ(+t.aisStatic.etaMonth, 6);
  EXPECT_EQ(+t.aisStatic.etaDay, 17);
  EXPECT_EQ(+t.aisStatic.etaHour, 14);
  EXPECT_EQ(+t.aisStatic.etaMinute, 30);
  EXPECT_EQ(+t.aisStatic.draught, 57);
  EXPECT_EQ(+t.aisStatic.dte, 1);
  EXPECT_EQ(+t.aisStatic.mmsi, static_cast<int32_t>(v.mmsi));

  // An IMO number of 2 is an IMO number, not the part field of a message 24.
  VoyageFields imo2 = v;
  imo2.imo = 2;
  imo2.name = "";  // twenty at-signs: not available
  imo2.destination = "STAVANGER";
  EXPECT_EQ(Decode(Voyage(imo2)), 0);
  EXPECT_STREQ(t.aisStatic.destination, "STAVANGER");
  EXPECT_STREQ(t.name, "");

  // Too short to hold the whole destination.
  VoyageFields late = v;
  late.name = "LATE";
  // 69 characters are 414 bits, but the destination runs from bit 302 to bit 421. The name itself
  // is complete, so its absence below shows that the whole message was refused.
  EXPECT_EQ(Decode(Voyage(late).substr(0, 69)), 0);
  EXPECT_STREQ(t.name, "");
}

TEST_F(NavAis, StaticAndVoyageDataWithoutTheDteBit) {
  // The common 420-bit form: 70 characters, the DTE bit and the spare left off.
  VoyageFields v;
  v.mmsi = 257999000;
  v.destination = "TROMSO";
  PositionFields f;
  f.mmsi = v.mmsi;
  f.lon = Raw(5.0);
  f.lat = Raw(60.2);
  ASSERT_EQ(Decode(ClassA(f)), 2);
  // Four bits go: the DTE bit, the spare and the last two bits of the destination's twentieth
  // character, which is '@' and zero here anyway.
  std::string payload = Voyage(v).substr(0, 70);
  ASSERT_EQ(payload.size() * 6, 420u);
  EXPECT_EQ(Decode(payload), 0);
  const TTargetRecord& t = TargetTable[SlotOf(v.mmsi)];
  EXPECT_STREQ(t.name, "NORDKAPP");
  EXPECT_STREQ(t.aisStatic.destination, "TROMSO");
  EXPECT_EQ(+t.aisStatic.draught, 57);
  // Sent as 1 but cut off, so it reads as 0.
  EXPECT_EQ(+t.aisStatic.dte, 0);
}

TEST_F(NavAis, ClassBStaticParts) {
  PositionFields f;
  f.mmsi = 265000222;
  f.lon = Raw(5.0);
  f.lat = Raw(60.1);
  ASSERT_EQ(Decode(ClassB(f)), 2);
  const TTargetRecord& t = TargetTable[SlotOf(f.mmsi)];
  EXPECT_EQ(Decode(StaticA(f.mmsi, "SJOGLIMT")), 0);
  EXPECT_STREQ(t.name, "SJOGLIMT");
  EXPECT_STREQ(t.aisStatic.name, "SJOGLIMT");
  EXPECT_EQ(Decode(StaticB(f.mmsi, 37, "SRT", "LH2022")), 0);
  // Class B has no destination or draught: the vendor text goes into the destination, and the
  // draught is set to 255.
  EXPECT_STREQ(t.aisStatic.destination, "SRT AiS class B");
  EXPECT_STREQ(t.aisStatic.callSign, "LH2022");
  EXPECT_EQ(+t.aisStatic.shipType, 37);
  EXPECT_EQ(+t.aisStatic.dimensionA, 30);
  EXPECT_EQ(+t.aisStatic.dimensionB, 8);
  EXPECT_EQ(+t.aisStatic.dimensionC, 3);
  EXPECT_EQ(+t.aisStatic.dimensionD, 4);
  EXPECT_EQ(+t.aisStatic.draught, 255);
  EXPECT_STREQ(t.name, "SJOGLIMT");  // part B leaves the name alone
}

TEST_F(NavAis, AuxiliaryCraftPartBCarriesNoDimensions) {
  // A tender's part B holds its mother ship's MMSI in the dimension bits.
  const uint32_t tender = 982650001, mother = 265000333;
  PositionFields f;
  f.mmsi = tender;
  f.lon = Raw(5.0);
  f.lat = Raw(60.1);
  ASSERT_EQ(Decode(ClassB(f)), 2);
  BitWriter w;
  // Built by hand because StaticB fixes the dimensions. The 30 bits of the mother's number cover
  // all four fields; read as dimensions they would be 126, 185, 22 and 13.
  w.U(24, 6).U(0, 2).U(tender, 30).U(1, 2).U(37, 8).Text("SRT", 7).Text("TENDER", 7).U(mother, 30).U(0, 6);
  EXPECT_EQ(Decode(w.Armour()), 0);
  const TTargetRecord& t = TargetTable[SlotOf(tender)];
  EXPECT_STREQ(t.aisStatic.callSign, "TENDER");
  EXPECT_EQ(+t.aisStatic.dimensionA, 0);
  EXPECT_EQ(+t.aisStatic.dimensionB, 0);
  EXPECT_EQ(+t.aisStatic.dimensionC, 0);
  EXPECT_EQ(+t.aisStatic.dimensionD, 0);
}

TEST_F(NavAis, StaticDataNeverEndsOrRevivesATarget) {
  PositionFields f;
  f.lon = Raw(5.0);
  f.lat = Raw(60.3);
  ASSERT_EQ(Decode(ClassA(f)), 2);
  int i = SlotOf(f.mmsi);
  // A marker that shows below whether the slot's old contents survive.
  TargetTable[i].trailCount = 7;
  // A radar report left a lost status in the target block.
  NavRecord.targetStatus = 'L';
  VoyageFields v;
  v.mmsi = f.mmsi;
  EXPECT_EQ(Decode(Voyage(v)), 0);
  // The leftover status must not be applied to this target: a lost report sets the age to 999.
  EXPECT_EQ(+TargetTable[i].age, 0);

  // The slot is freed; static data do not take it back, a position report does.
  TargetTable[i].number = -1;
  EXPECT_EQ(Decode(Voyage(v)), 0);
  EXPECT_EQ(+TargetTable[i].number, -1);
  EXPECT_EQ(Decode(StaticA(f.mmsi, "X")), 0);
  EXPECT_EQ(+TargetTable[i].number, -1);
  EXPECT_EQ(Decode(ClassA(f)), 2);
  EXPECT_EQ(TargetIndex, i);
  EXPECT_EQ(+TargetTable[i].number, static_cast<int32_t>(f.mmsi));
  EXPECT_EQ(+TargetTable[i].trailCount, 7);  // its old trail comes back with it
}

TEST_F(NavAis, ThroughTheParser) {
  PositionFields f;
  f.lon = Raw(5.0);
  f.lat = Raw(60.1);
  std::string p = ClassA(f);
  ParseTally t;
  // The final 0 counts the fill bits: 28 characters hold exactly 168 bits.
  navtest::Feed(3, navtest::Nmea("AIVDM,1,1,,B," + p + ",0", '!'), &t);
  EXPECT_EQ(+t.targetUpdates, 1);
  EXPECT_EQ(AisPort.load(), 3);
  EXPECT_GE(SlotOf(f.mmsi), 0);
  // A type 5 message in two fragments.
  VoyageFields v;
  v.mmsi = f.mmsi;
  std::string vp = Voyage(v);
  // The 71 characters are split into 60 and 11. The last fragment declares the two fill bits that
  // bring 424 bits up to 426.
  navtest::Feed(3, navtest::Nmea("AIVDM,2,1,7,B," + vp.substr(0, 60) + ",0", '!') +
                       navtest::Nmea("AIVDM,2,2,7,B," + vp.substr(60) + ",2", '!'));
  EXPECT_STREQ(TargetTable[SlotOf(f.mmsi)].name, "NORDKAPP");
  // Most transponders leave the channel out of the second fragment.
  v.name = "SKARV";
  vp = Voyage(v);
  navtest::Feed(3, navtest::Nmea("AIVDM,2,1,8,A," + vp.substr(0, 60) + ",0", '!') +
                       navtest::Nmea("AIVDM,2,2,8,," + vp.substr(60) + ",2", '!'));
  EXPECT_STREQ(TargetTable[SlotOf(f.mmsi)].name, "SKARV");
}

}  // namespace
