// The settings record: defaults of a fresh record, a byte-exact round trip of a full record and
// the packing rules that have edges.
#include <functional>

#include "tests/userdata/UserDbFixture.h"

using namespace userdbtest;

namespace {

// Each test starts with an open database. Store() and Stored() reach the resource directly, past
// LoadSetup() and SaveSetup(), so each direction of the conversion between record and globals can
// be checked by itself: store, load and look at the globals, or set the globals, save and look at
// the bytes.
class SetupRecord : public UserDb {
 protected:
  void SetUp() override {
    UserDb::SetUp();
    Open();
  }

  void Store(const TSetupResource& r) {
    // UPDRES replaces a resource that is already there, which Open() has seen to. A failed
    // assertion here leaves only this helper, not the calling test.
    ASSERT_EQ(isam::UPDRES(kIdFile, &r, sizeof r), isam::kOk);
  }
  TSetupResource Stored() {
    TSetupResource r{};
    // EXPECT is used because ASSERT cannot return from a function that has a result.
    EXPECT_EQ(isam::GETRES(kIdFile, "Setup", &r, sizeof r, isam::kResourceByName), isam::kOk);
    return r;
  }
  static TSetupResource Header() {
    // The smallest record that can be stored under its name: type, number and "Setup" with its
    // terminating zero, and zeros everywhere else.
    TSetupResource r{};
    r.ResourceType = kSetupResourceType;
    r.ResourceNumber = kSetupResourceNumber;
    std::memcpy(r.Name, "Setup", 6);
    return r;
  }
};

TEST_F(SetupRecord, FreshRecordGivesTheDefaults) {
  // The three modes are cleared first, so the 2 expected of each below must have been set by the
  // load.
  FlashingLightsMode = LightSectorsMode = LaneDisplayMode = 0;
  db->LoadSetup();
  // All values are compared as double so that one table can hold every type. The flag words are
  // checked through their options: word A is 90 = 64 + 16 + 8 + 2, so bits 1, 3, 4 and 6 are on,
  // which are BarShowsCog, RouteWpBarOn, RouteEtaBarOn and LightsOnDayChart. Options whose bit is
  // clear are listed with 0.
  struct Expect {
    const char* name;
    double value, expected;
  } expects[] = {
      {"MonitorInches", double(MonitorInches), 17}, {"AutoSensitivity", double(AutoSensitivity), 80},
      {"ShipOffCentre", double(ShipOffCentre), 80}, {"CourseVectorMinutes", double(CourseVectorMinutes), 3},
      {"max. depth", maxDepth, 20},                 {"ArrivalRadius", double(ArrivalRadius), 5},
      {"LogInterval", double(LogInterval), 3600},   {"FlashingLightsMode", double(FlashingLightsMode), 2},
      {"LightSectorsMode", double(LightSectorsMode), 2}, {"LaneDisplayMode", double(LaneDisplayMode), 2},
      {"TrackColour", double(TrackColour), 1},      {"TrackFilterColour", double(TrackFilterColour), 1},
      {"LineFilterColour", double(LineFilterColour), 1}, {"SymbolFilterColour", double(SymbolFilterColour), 1},
      {"SymbolColour", double(SymbolColour), 1},    {"TripStartTime", double(TripStartTime), kSetupTimeFloor},
      {"TrackFilterAfter", double(TrackFilterAfter), kSetupTimeFloor},
      // Word A 90
      {"MetresBelowHalfMile", double(MetresBelowHalfMile), 0}, {"BarShowsCog", double(BarShowsCog), 1},
      {"BarShowsHdt", double(BarShowsHdt), 0}, {"RouteWpBarOn", double(RouteWpBarOn), 1},
      {"RouteEtaBarOn", double(RouteEtaBarOn), 1}, {"GyroAutopilot", double(GyroAutopilot), 0},
      {"LightsOnDayChart", double(LightsOnDayChart), 1}, {"lights display option", double(DisplayOptions[7]), 1},
      // Word B 111
      {"ChartTexts", double(ChartTexts), 1}, {"AllSoundings", double(AllSoundings), 1},
      {"AllContours", double(AllContours), 1}, {"ShowCables", double(ShowCables), 1},
      {"ShowAnchorages", double(ShowAnchorages), 0}, {"ShowLandInfo", double(ShowLandInfo), 1},
      {"ShowGraticule", double(ShowGraticule), 1}, {"ShowChartCoverage", double(ShowChartCoverage), 0},
      // Word C 21, D 192, E 14, G 8, H 0
      {"TrackFilterByTime", double(TrackFilterByTime), 1}, {"SymbolFilterByTime", double(SymbolFilterByTime), 1},
      {"LineFilterByTime", double(LineFilterByTime), 1}, {"TrackFilterByColour", double(TrackFilterByColour), 0},
      {"BearingBarOn", double(BearingBarOn), 1}, {"ShowTideStations", double(ShowTideStations), 1},
      {"ShowSeabedType", double(ShowSeabedType), 0}, {"DateBarOn", double(DateBarOn), 1},
      {"ShowZones", double(ShowZones), 1}, {"PositionBarOn", double(PositionBarOn), 1},
      {"KeepLostTargets", double(KeepLostTargets), 0}, {"DailyLogOn", double(DailyLogOn), 0},
      {"OwnTrackLine", double(OwnTrackLine), 1}, {"GpsAlarmOn", double(GpsAlarmOn), 0},
      {"Relief2D", double(Relief2D), 0},
  };
  for (const Expect& e : expects) EXPECT_EQ(e.value, e.expected) << e.name;

  // Saving straight after the load shows that the defaults are packed back into the same words,
  // and that the time floor is written out as an ordinary time.
  db->SaveSetup();
  TSetupResource r = Stored();
  EXPECT_EQ(+r.FlagsA, kDefaultFlagsA);
  EXPECT_EQ(+r.FlagsB, kDefaultFlagsB);
  EXPECT_EQ(+r.FlagsF, kDefaultFlagsF);
  EXPECT_EQ(+r.FlagsH, 0);
  EXPECT_EQ(+r.TripStartTime, kSetupTimeFloor);
}

// Every field set, every reserved byte and every bit the program does not own filled in.
TSetupResource Golden() {
  TSetupResource g = {};
  auto* bytes = reinterpret_cast<uint8_t*>(&g);
  // The factor 37 is odd, so 256 neighbouring bytes all differ before the pattern repeats: offset
  // 0 holds 11, offset 1 holds 48 and offset 7 holds 14. A reserved byte that is lost or moved
  // therefore shows. The named fields are then written over the pattern.
  for (size_t i = 0; i < sizeof g; ++i) bytes[i] = static_cast<uint8_t>(i * 37 + 11);
  g.ResourceType = kSetupResourceType;
  g.ResourceNumber = kSetupResourceNumber;
  std::memcpy(g.Name, "Setup", 6);
  g.RingIndex = 321;
  for (int i = 0; i < kTrackRingSlots; ++i) {
    // The small remainders make the steps uneven, so the positions do not all fall on round
    // degrees. Values stay in range up to the last slot: at 499 the longitude is 107124391, below
    // the 108000000 of 180 degrees, the depth is 64371 and the course 106, so neither word wraps.
    g.RingLon[i] = -108000000 + i * 431111 + i % 7;
    g.RingLat[i] = 54000000 - i * 212345 - i % 11;
    g.RingTime[i] = 1600000000u + i * 61;
    g.RingTemp[i] = static_cast<int16_t>(-400 + i * 3);
    g.RingDepth[i] = static_cast<uint16_t>(i * 129);
    g.RingSog[i] = static_cast<uint16_t>(i * 3);
    g.RingCog[i] = static_cast<uint16_t>(3599 - i * 7);
  }
  g.MonitorInches = 21;
  g.AutoSensitivity = 55;
  g.ShipOffCentre = 40;
  g.VrmRadius = 150;
  g.NewLegIndexDistance = 25;
  g.CourseVectorMinutes = 12;
  g.MaxDepth = 35;
  g.TrackFilterFrom = 1500000001;
  g.TrackFilterTo = 1500000002;
  g.ArrivalRadius = 8;
  g.FlagsA = 0xA5 | 0x5A00;   // bit 7 and the high byte belong to no option
  g.FlagsB = 0x3C | 0x8100;
  g.FlagsC = 0xC3 | 0x4200;
  g.FlagsD = 0x69 | 0x2400;
  // The log interval sits in bits 6 and 7, and 0x16 leaves both clear.
  g.FlagsE = 0x16 | 0x1800;   // neither log-interval bit: one hour
  // The modes are pairs of bits: 0x02 is flashing lights 1 in bits 1 and 2, 0x20 is light sectors
  // 2 in bits 4 and 5, and 0x40 is lane display 1 in bits 6 and 7.
  g.FlagsF = 0x09 | 0x02 | 0x20 | 0x40 | 0x0F00;   // bit 3 reserved; modes 1, 2, 1
  g.FlagsG = 0xB4 | 0xF000;
  g.FlagsH = 0x95 | 0x0300;   // bit 7 reserved
  g.MagneticVariation = -5;
  g.TripStartTime = 1600000003;
  g.TripDistance = 1234;
  // The colour is the low byte, 3. The 0x77 above it has no global and must survive a save.
  g.TrackColour = 0x7703;
  g.FilterColours = 0x9123;
  g.LineFilterFrom = 1500000004;
  g.LineFilterTo = 1500000005;
  g.SymbolFilterFrom = 1500000006;
  g.SymbolFilterTo = 1500000007;
  // The lowest hex digit is the symbol index 5 and the next is its colour 3; the high byte is only
  // carried along.
  g.SymbolWord = 0xCC35;
  g.TrackToRouteTolerance = 40;
  g.TrackFilterAfter = 1500000008;
  g.LineFilterAfter = 1500000009;
  g.SymbolFilterAfter = 1500000010;
  // The correction of -20 is stored as the word 65516 and has to be read back as a signed number.
  const uint16_t view3d[8] = {2, 80, 5, 3, 120, static_cast<uint16_t>(-20), 1, 2};
  std::memcpy(g.View3D, view3d, sizeof view3d);
  return g;
}

TEST_F(SetupRecord, FullRecordRoundTripsByteForByte) {
  const TSetupResource golden = Golden();
  Store(golden);
  db->LoadSetup();
  EXPECT_EQ(TrackRingIndex, 321);
  // One degree is 600000 store units, so -108000000 gives exactly -180.0. The temperature below
  // keeps its stored number.
  EXPECT_DOUBLE_EQ(TrackRingLon[0], -180.0);
  EXPECT_EQ(TrackRingTemp[0], -400);
  EXPECT_EQ(MonitorInches, 21);
  EXPECT_EQ(maxDepth, 35.0);
  EXPECT_EQ(MagneticVariation, -5);
  EXPECT_EQ(View3DSettings[kView3DTransducerCorrection], -20);
  EXPECT_EQ(SymbolIndex, 5);
  EXPECT_EQ(SymbolColour, 3);
  EXPECT_EQ(TrackFilterColour, 3);
  EXPECT_EQ(LineFilterColour, 2);
  EXPECT_EQ(SymbolFilterColour, 1);
  EXPECT_EQ(FlashingLightsMode, 1);
  EXPECT_EQ(LightSectorsMode, 2);
  EXPECT_EQ(LaneDisplayMode, 1);
  EXPECT_EQ(LogInterval, 3600);
  EXPECT_EQ(TrackFilterFrom, 1500000001);

  // The buffer is left with only what no global carries; everything else must come back from
  // the globals.
  TSetupResource kept = {};
  // Copies a range of bytes from the golden record to the same place in the otherwise empty one.
  auto keep = [&](size_t offset, size_t n) {
    std::memcpy(reinterpret_cast<uint8_t*>(&kept) + offset, reinterpret_cast<const uint8_t*>(&golden) + offset, n);
  };
  keep(offsetof(TSetupResource, Reserved4028), 4);
  keep(offsetof(TSetupResource, Reserved4062), 2);
  keep(offsetof(TSetupResource, Reserved10094), 6);
  keep(offsetof(TSetupResource, Reserved10128), 2);
  // Each mask selects the bits that no option owns. For word A, 0xFF80 keeps bit 7 and the high
  // byte, so the seven option bits start at zero and have to be set by the save.
  kept.FlagsA = golden.FlagsA & 0xFF80;
  kept.FlagsB = golden.FlagsB & 0xFF00;
  kept.FlagsC = golden.FlagsC & 0xFF00;
  kept.FlagsD = golden.FlagsD & 0xFF00;
  kept.FlagsE = golden.FlagsE & 0xFF00;
  // Bit 3 is the one unowned bit in the low byte of word F; the bits around it are DailyLogOn and
  // the three modes.
  kept.FlagsF = golden.FlagsF & 0xFF08;
  kept.FlagsG = golden.FlagsG & 0xFF00;
  kept.FlagsH = golden.FlagsH & 0xFF80;
  kept.TrackColour = golden.TrackColour & 0xFF00;
  kept.FilterColours = golden.FilterColours & 0xF000;
  kept.SymbolWord = golden.SymbolWord & 0xFF00;
  // SaveSetup() packs into this buffer and leaves the bits it does not own as they are. Without
  // the replacement, a field it forgot to write would still hold the loaded value and the
  // comparison would pass.
  SetupBuffer = kept;

  db->SaveSetup();
  TSetupResource saved = Stored();
  const auto* a = reinterpret_cast<const uint8_t*>(&golden);
  const auto* b = reinterpret_cast<const uint8_t*>(&saved);
  // An assertion stops at the first differing byte, whose offset leads to the field; one field out
  // of place could otherwise report thousands.
  for (size_t i = 0; i < sizeof golden; ++i) ASSERT_EQ(a[i], b[i]) << "first difference at offset " << i;

  // And once more through a load: nothing creeps.
  db->LoadSetup();
  // Positions pass through floating point, so a conversion that lost one unit each time would show
  // up in this second pass.
  db->SaveSetup();
  TSetupResource again = Stored();
  EXPECT_EQ(std::memcmp(&golden, &again, sizeof golden), 0);
}

// Every one-bit option has its own bit: a record with just that bit set turns on just that
// option, and saving with just that option on sets just that bit. Options that start at 0
// would pass a test of the defaults even when two of them were swapped.
TEST_F(SetupRecord, EachFlagBitIsItsOwnOption) {
  using Word = uint16_t TSetupResource::*;
  // Ties a bit of the record to its global. The word is a pointer to member, so the same entry can
  // address that word in whichever record is at hand.
  struct Option {
    Word word;
    int bit;
    const char* name;
    std::function<int()> read;
    std::function<void(uint8_t)> write;
  };
// The lambdas need no capture because the options are globals, and #g turns the name of the global
// into the text of the failure message.
#define OPTION(w, b, g) Option{&TSetupResource::w, b, #g, [] { return int(g); }, [](uint8_t v) { g = v; }}
  const Option options[] = {
      OPTION(FlagsA, 0, MetresBelowHalfMile), OPTION(FlagsA, 1, BarShowsCog), OPTION(FlagsA, 2, BarShowsHdt),
      OPTION(FlagsA, 3, RouteWpBarOn), OPTION(FlagsA, 4, RouteEtaBarOn), OPTION(FlagsA, 5, GyroAutopilot),
      OPTION(FlagsA, 6, LightsOnDayChart),
      OPTION(FlagsB, 0, ChartTexts), OPTION(FlagsB, 1, AllSoundings), OPTION(FlagsB, 2, AllContours),
      OPTION(FlagsB, 3, ShowCables), OPTION(FlagsB, 4, ShowAnchorages), OPTION(FlagsB, 5, ShowLandInfo),
      OPTION(FlagsB, 6, ShowGraticule), OPTION(FlagsB, 7, ShowChartCoverage),
      OPTION(FlagsC, 0, TrackFilterByTime), OPTION(FlagsC, 1, TrackFilterByColour),
      OPTION(FlagsC, 2, SymbolFilterByTime), OPTION(FlagsC, 3, SymbolFilterByColour),
      OPTION(FlagsC, 4, LineFilterByTime), OPTION(FlagsC, 5, LineFilterByColour), OPTION(FlagsC, 6, TrackShowFlags),
      OPTION(FlagsC, 7, TrackShowDateTime),
      OPTION(FlagsD, 0, SymbolShowDateTime), OPTION(FlagsD, 1, LineShowDateTime),
      OPTION(FlagsD, 2, TrackIntervalDense), OPTION(FlagsD, 3, TrackIntervalFixed), OPTION(FlagsD, 4, ShowSeabedType),
      OPTION(FlagsD, 5, ShowHarbourLimits), OPTION(FlagsD, 6, BearingBarOn), OPTION(FlagsD, 7, ShowTideStations),
      OPTION(FlagsE, 0, KeepLostTargets), OPTION(FlagsE, 1, DateBarOn), OPTION(FlagsE, 2, ShowZones),
      OPTION(FlagsE, 3, PositionBarOn), OPTION(FlagsE, 4, ShowSmallCraftInfo), OPTION(FlagsE, 5, TrackToRouteOn),
      OPTION(FlagsF, 0, DailyLogOn),
      OPTION(FlagsG, 0, GpsAlarmOn), OPTION(FlagsG, 1, ArrivalAlarmOn), OPTION(FlagsG, 2, XteAlarmOn),
      OPTION(FlagsG, 3, OwnTrackLine), OPTION(FlagsG, 4, OwnTrackPoints), OPTION(FlagsG, 5, OwnTrackThick),
      OPTION(FlagsG, 6, StoredTrackPoints), OPTION(FlagsG, 7, StoredTrackThick),
      OPTION(FlagsH, 0, ContourLinesOn), OPTION(FlagsH, 1, Relief2D), OPTION(FlagsH, 2, ShallowLine10),
      OPTION(FlagsH, 3, ShallowLine20), OPTION(FlagsH, 4, SurveyFieldMode), OPTION(FlagsH, 5, SurveySailingMode),
      OPTION(FlagsH, 6, MarkSurveyed),
  };
#undef OPTION
  const Word words[] = {&TSetupResource::FlagsA, &TSetupResource::FlagsB, &TSetupResource::FlagsC,
                        &TSetupResource::FlagsD, &TSetupResource::FlagsE, &TSetupResource::FlagsF,
                        &TSetupResource::FlagsG, &TSetupResource::FlagsH};
  // The golden record keeps the times and other fields filled, so the records stored below differ
  // only in their flag words.
  TSetupResource base = Golden();
  for (Word w : words) base.*w = 0;
  for (const Option& on : options) {
    TSetupResource r = base;
    // The chosen bit stands alone across all eight words; bit 7, for example, gives 128. Reading
    // every option back then finds a wrong bit as well as a wrong word.
    r.*on.word = static_cast<uint16_t>(1u << on.bit);
    Store(r);
    db->LoadSetup();
    for (const Option& o : options)
      EXPECT_EQ(o.read(), &o == &on ? 1 : 0) << "loading only " << on.name << ": " << o.name;

    // The globals are set outright instead of being left as loaded, so an error in loading does
    // not also spoil the check of saving.
    for (const Option& o : options) o.write(&o == &on ? 1 : 0);
    db->SaveSetup();
    const TSetupResource saved = Stored();
    for (Word w : words) {
      // Every other word must come out as zero in its option bits, which catches an option saved
      // into the wrong word.
      const uint16_t expected = w == on.word ? static_cast<uint16_t>(1u << on.bit) : 0;
      // Bits that belong to no one-bit option (the modes of word F, the log interval) are
      // left out of the comparison.
      const uint16_t mask = w == &TSetupResource::FlagsE ? 0x3F : w == &TSetupResource::FlagsF ? 0x01 : 0xFF;
      EXPECT_EQ(saved.*w & mask, expected) << "saving only " << on.name;
    }
  }
}

TEST_F(SetupRecord, LoadRulesAtTheirEdges) {
  // Each case changes a valid record and checks what the load makes of it. Numbers out of range
  // are replaced, not kept: 0x0092 splits into symbol index 2 and colour 9, and the colour becomes
  // 1. Where both bits of a pair are set, one meaning wins: 0xC0 in word E is read as 1200
  // seconds, while 0x80 alone is 14400.
  struct Case {
    const char* what;
    std::function<void(TSetupResource&)> stored;
    std::function<void()> check;
  } cases[] = {
      {"ring slot 1 loads as 0", [](TSetupResource& r) { r.RingIndex = 1; }, [] { EXPECT_EQ(TrackRingIndex, 0); }},
      {"ring slot 499 stays", [](TSetupResource& r) { r.RingIndex = 499; }, [] { EXPECT_EQ(TrackRingIndex, 499); }},
      {"a ring slot past the ring starts it afresh", [](TSetupResource& r) { r.RingIndex = 500; },
       [] { EXPECT_EQ(TrackRingIndex, 0); }},
      {"both flashing-light bits: the higher mode", [](TSetupResource& r) { r.FlagsF = 0x06; },
       [] { EXPECT_EQ(FlashingLightsMode, 2); }},
      {"both log-interval bits: 20 minutes", [](TSetupResource& r) { r.FlagsE = 0xC0; },
       [] { EXPECT_EQ(LogInterval, 1200); }},
      {"4-hour log interval", [](TSetupResource& r) { r.FlagsE = 0x80; }, [] { EXPECT_EQ(LogInterval, 14400); }},
      {"symbol colour 0 loads as 1", [](TSetupResource& r) { r.SymbolWord = 0x0007; },
       [] { EXPECT_EQ(SymbolColour, 1); EXPECT_EQ(SymbolIndex, 7); }},
      {"symbol colour 9 loads as 1", [](TSetupResource& r) { r.SymbolWord = 0x0092; },
       [] { EXPECT_EQ(SymbolColour, 1); }},
      {"track colour 0 loads as 1", [](TSetupResource& r) { r.TrackColour = 0x0500; },
       [] { EXPECT_EQ(TrackColour, 1); }},
      {"one unset time leaves the others and the options alone",
       [](TSetupResource& r) { r.LineFilterTo = 0; r.FlagsA = 0x01; r.MonitorInches = 15; },
       [] {
         // The floor replaces only the time that was zero. The other times, the flags and the
         // monitor size must come from the record, so one empty field must not turn the whole
         // record into defaults.
         EXPECT_EQ(LineFilterTo, kSetupTimeFloor);
         EXPECT_EQ(LineFilterFrom, 1400000000);
         EXPECT_EQ(TripStartTime, 1400000000);
         EXPECT_EQ(MetresBelowHalfMile, 1);
         EXPECT_EQ(BarShowsCog, 0);
         EXPECT_EQ(MonitorInches, 15);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each round starts from a new header, so no case sees the changes of the one before.
    TSetupResource r = Header();
    r.FlagsA = 0x02;   // a record that was written before: not fresh
    // All the times are filled in, so a case that clears one is testing that one alone.
    r.TrackFilterFrom = r.TrackFilterTo = r.TrackFilterAfter = 1400000000;
    r.LineFilterFrom = r.LineFilterTo = r.LineFilterAfter = 1400000000;
    r.SymbolFilterFrom = r.SymbolFilterTo = r.SymbolFilterAfter = 1400000000;
    r.TripStartTime = 1400000000;
    // The case is applied last and can override the values above, as the one with an unset time
    // does with FlagsA.
    c.stored(r);
    Store(r);
    db->LoadSetup();
    c.check();
  }
}

TEST_F(SetupRecord, SaveRulesAtTheirEdges) {
  // The globals are loaded once and not reset between the cases, so each case sets what it checks
  // and inherits the rest.
  db->LoadSetup();
  // Open() on a first run leaves its boxes in the list; they are cleared so that the last check
  // covers the saves alone.
  boxes.clear();
  struct Case {
    const char* what;
    std::function<void()> globals;
    std::function<void(const TSetupResource&)> check;
  } cases[] = {
      {"trip 12.345 Nm saves as 1234 and loads as 12.34", [] { TripDistance = 12.345f; },
       [this](const TSetupResource& r) {
         // The trip is stored in hundredths and the fraction is dropped: 12.345 becomes 1234.5 and
         // then 1234. In the next case 700.0 would be 70000, which exceeds 65535 and is held there
         // instead of wrapping to 4464.
         EXPECT_EQ(+r.TripDistance, 1234);
         db->LoadSetup();
         EXPECT_FLOAT_EQ(TripDistance, 12.34f);
       }},
      {"a trip beyond the word is clamped", [] { TripDistance = 700.0f; },
       [](const TSetupResource& r) { EXPECT_EQ(+r.TripDistance, 65535); }},
      {"symbol 16 with colour 3", [] { SymbolIndex = 16; SymbolColour = 3; },
       [this](const TSetupResource& r) {
         // The index has four bits, so 16 is stored as 0 and the byte is 0x30. The case after this
         // one is the harder one: 117 is 0x75, and its upper digit 7 must be cut off or it would
         // mix with the colour 4.
         EXPECT_EQ(r.SymbolWord & 0xFF, 0x30);
         db->LoadSetup();
         EXPECT_EQ(SymbolIndex, 0);
         EXPECT_EQ(SymbolColour, 3);
       }},
      {"an event key code in SymbolIndex keeps the colour", [] { SymbolIndex = 117; SymbolColour = 4; },
       [](const TSetupResource& r) { EXPECT_EQ((r.SymbolWord >> 4) & 0xF, 4); }},
      {"east variation and a negative transducer correction",
       [] { MagneticVariation = -5; View3DSettings[kView3DTransducerCorrection] = -20; },
       [this](const TSetupResource&) {
         // Both globals are cleared before the load, so the negative values can only come back
         // from the saved record.
         MagneticVariation = 0;
         View3DSettings[kView3DTransducerCorrection] = 0;
         db->LoadSetup();
         EXPECT_EQ(MagneticVariation, -5);
         EXPECT_EQ(View3DSettings[kView3DTransducerCorrection], -20);
       }},
      {"log interval 20 minutes", [] { LogInterval = 1200; },
       [](const TSetupResource& r) { EXPECT_EQ(r.FlagsE & 0xC0, 0x40); }},
      {"flashing lights off clears both bits", [] { FlashingLightsMode = 0; },
       [](const TSetupResource& r) { EXPECT_EQ(r.FlagsF & 0x06, 0); }},
      {"a ring position keeps its store units",
       [] { TrackRingLat[3] = 59.123456; TrackRingLon[3] = -10.5; },
       [](const TSetupResource& r) {
         // 59.123456 degrees times 600000 is 35474073.6, and the fraction is dropped. The
         // longitude of -10.5 degrees gives exactly -6300000 and shows that the sign is kept.
         EXPECT_EQ(+r.RingLat[3], 35474073);
         EXPECT_EQ(+r.RingLon[3], -6300000);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.globals();
    db->SaveSetup();
    // The record is read back from the file, so the check sees what was really written and not the
    // buffer in memory.
    c.check(Stored());
  }
  EXPECT_EQ(boxes, std::vector<Box>{});
}

TEST_F(SetupRecord, LostResourceIsWrittenAnew) {
  db.reset();
  isam::CloseAllFiles();
  // The data file, its index and its lock file all go, so an empty object file can be created
  // under the same name.
  for (const char* f : {"id", "id.idx", "id.lck"}) std::remove(Path(f).c_str());
  // The library is started by hand because the file is created here directly, before Open() runs.
  ASSERT_EQ(isam::INTISAM(18, 15, 8), isam::kOk);
  ASSERT_EQ(isam::CREIFIL(IdFileDefinition()), isam::kOk);   // an object file without its resource
  Open();
  EXPECT_EQ(boxes, std::vector<Box>{});
  // 99 is neither the default 17 nor the 21 saved below, so each check can only pass through the
  // call before it.
  MonitorInches = 99;
  db->LoadSetup();
  EXPECT_EQ(MonitorInches, 17) << "a missing record gives the defaults";
  MonitorInches = 21;
  // There is no resource to update at this point, so the save has to add one, and it must do so
  // without a box.
  db->SaveSetup();
  EXPECT_EQ(boxes, std::vector<Box>{});
  EXPECT_EQ(+Stored().MonitorInches, 21);
}

}  // namespace
