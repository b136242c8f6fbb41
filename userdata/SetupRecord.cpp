/*
 * Converts the packed settings record in SetupBuffer to and from the option globals defined here
 * and in the layers below. UnpackSetup reads the buffer into the globals and repairs out-of-range
 * times, colours and indexes on the way; PackSetup writes the globals back over the same buffer.
 * Both walk one table of flag bits, reached through Word, and treat by hand the settings that need
 * two bits, are atomic or map to seconds. PackSetup edits the buffer in place, so reserved bytes
 * and unnamed bits survive a save only if the buffer still holds the loaded record. The resource
 * header is separate: neither direction touches it, and PrepareSetupHeader fills it.
 */
#include "userdata/SetupRecord.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "shell/Globals.h"

// Aligned so that the flag words, reached through member pointers, are read aligned.
alignas(4) TSetupResource SetupBuffer;

// The ring arrays run in parallel: one index describes one fix in all of them, so a slot has to be
// written in every array together.
int TrackRingIndex;
double TrackRingLon[kTrackRingSlots];
double TrackRingLat[kTrackRingSlots];
uint32_t TrackRingTime[kTrackRingSlots];
int TrackRingSog[kTrackRingSlots];
int TrackRingCog[kTrackRingSlots];
int TrackRingDepth[kTrackRingSlots];
int TrackRingTemp[kTrackRingSlots];

int VrmRadius;
int NewLegIndexDistance;
int ArrivalRadius;
time_t TripStartTime;
float TripDistance;
uint8_t TrackColour;
int TrackFilterColour, LineFilterColour, SymbolFilterColour;
int SymbolIndex;
int SymbolColour;
int TrackToRouteTolerance;
time_t TrackFilterFrom, TrackFilterTo, TrackFilterAfter;
time_t LineFilterFrom, LineFilterTo, LineFilterAfter;
time_t SymbolFilterFrom, SymbolFilterTo, SymbolFilterAfter;

// Slots 1, 6, 8, 9, 12, 13 and 14 travel through the flag table under their reference names.
// UnpackSetup sets slot 7 from LightsOnDayChart, and the other slots are not kept in the record.
uint8_t DisplayOptions[kDisplayOptionCount];

uint8_t MetresBelowHalfMile, BarShowsCog, BarShowsHdt, RouteWpBarOn, RouteEtaBarOn;
uint8_t LightsOnDayChart;
uint8_t AllSoundings, AllContours, ShowGraticule, ShowChartCoverage;
uint8_t TrackFilterByTime, TrackFilterByColour, SymbolFilterByTime, SymbolFilterByColour;
uint8_t LineFilterByTime, LineFilterByColour, TrackShowFlags, TrackShowDateTime;
uint8_t SymbolShowDateTime, LineShowDateTime, TrackIntervalDense, TrackIntervalFixed;
uint8_t BearingBarOn, ShowTideStations;
uint8_t KeepLostTargets, DateBarOn, ShowZones, PositionBarOn, TrackToRouteOn;
int LogInterval;
uint8_t DailyLogOn;
// The three modes start at 0 as statics, and that is the value a clear bit pair leaves in place on
// the first load.
int FlashingLightsMode;
int LightSectorsMode;
int LaneDisplayMode;
uint8_t GpsAlarmOn, ArrivalAlarmOn, XteAlarmOn;
uint8_t OwnTrackLine, OwnTrackPoints, OwnTrackThick, StoredTrackPoints, StoredTrackThick;
uint8_t ContourLinesOn, Relief2D, ShallowLine10, ShallowLine20;
std::atomic<uint8_t> SurveyFieldMode{0}, SurveySailingMode{0};
uint8_t MarkSurveyed;

namespace {

// One store unit is a ten-thousandth of a minute of arc. 180 degrees gives 108000000 units, well
// inside an int32_t.
constexpr double kStoreUnitsPerDegree = 600000.0;

// One option byte per bit; the bits a table does not name keep what the record held.
struct FlagBit {
  int bit;
  uint8_t* option;
};

// A member pointer instead of an address lets the same row serve for reading and for writing the
// record's word.
struct FlagWord {
  uint16_t TSetupResource::*word;
  FlagBit bits[8];   // entries without an option are unused
};

// The index is not checked and must stay below kFlagWords. Bits missing from a row are either
// handled by hand in UnpackSetup and PackSetup, such as bit 5 of FlagsA, or are left as stored.
const FlagWord& Word(int i) {
  static const FlagWord words[] = {
      {&TSetupResource::FlagsA,
       {{0, &MetresBelowHalfMile}, {1, &BarShowsCog}, {2, &BarShowsHdt}, {3, &RouteWpBarOn},
        {4, &RouteEtaBarOn}, {6, &LightsOnDayChart}}},
      {&TSetupResource::FlagsB,
       {{0, &ChartTexts}, {1, &AllSoundings}, {2, &AllContours}, {3, &ShowCables}, {4, &ShowAnchorages},
        {5, &ShowLandInfo}, {6, &ShowGraticule}, {7, &ShowChartCoverage}}},
      {&TSetupResource::FlagsC,
       {{0, &TrackFilterByTime}, {1, &TrackFilterByColour}, {2, &SymbolFilterByTime},
        {3, &SymbolFilterByColour}, {4, &LineFilterByTime}, {5, &LineFilterByColour},
        {6, &TrackShowFlags}, {7, &TrackShowDateTime}}},
      {&TSetupResource::FlagsD,
       {{0, &SymbolShowDateTime}, {1, &LineShowDateTime}, {2, &TrackIntervalDense},
        {3, &TrackIntervalFixed}, {4, &ShowSeabedType}, {5, &ShowHarbourLimits}, {6, &BearingBarOn},
        {7, &ShowTideStations}}},
      {&TSetupResource::FlagsE,
       {{0, &KeepLostTargets}, {1, &DateBarOn}, {2, &ShowZones}, {3, &PositionBarOn},
        {4, &ShowSmallCraftInfo}, {5, &TrackToRouteOn}}},
      {&TSetupResource::FlagsF, {{0, &DailyLogOn}}},
      {&TSetupResource::FlagsG,
       {{0, &GpsAlarmOn}, {1, &ArrivalAlarmOn}, {2, &XteAlarmOn}, {3, &OwnTrackLine},
        {4, &OwnTrackPoints}, {5, &OwnTrackThick}, {6, &StoredTrackPoints}, {7, &StoredTrackThick}}},
      {&TSetupResource::FlagsH,
       {{0, &ContourLinesOn}, {1, &Relief2D}, {2, &ShallowLine10}, {3, &ShallowLine20},
        {6, &MarkSurveyed}}},
  };
  return words[i];
}
// Must equal the number of rows in Word's table: a larger value reads past its end, a smaller one
// silently stops loading and saving the last words.
constexpr int kFlagWords = 8;

bool Bit(uint16_t word, int bit) { return (word >> bit) & 1; }
uint16_t WithBit(uint16_t word, int bit, bool on) {
  return on ? static_cast<uint16_t>(word | (1u << bit)) : static_cast<uint16_t>(word & ~(1u << bit));
}

// A mode held in two bits (value 1 and value 2): clear bits keep the start-up value, and with
// both set the higher value wins.
void LoadModePair(uint16_t word, int bitOfOne, int& mode) {
  // The higher bit is tested first, which is what makes 2 win. The default FlagsF of 164 has bits
  // 2, 5 and 7 set, the upper bit of each pair, so a fresh record starts all three modes at 2.
  if (Bit(word, bitOfOne + 1)) mode = 2;
  else if (Bit(word, bitOfOne)) mode = 1;
}
uint16_t SaveModePair(uint16_t word, int bitOfOne, int mode) {
  // At most one bit of the pair ends up set; a mode other than 1 or 2 clears both.
  word = WithBit(word, bitOfOne, mode == 1);
  return WithBit(word, bitOfOne + 1, mode == 2);
}

// Truncates toward zero, but a value that came from store units and lands a rounding error
// short of its integer keeps that integer: a ring position must not creep one unit towards
// zero at every save and load.
int32_t ToStoreUnits(double degrees) {
  double units = degrees * kStoreUnitsPerDegree;
  // The nudge of a millionth of a unit points away from zero, so 6.9999999 becomes 7 and
  // -6.9999999 becomes -7, while a real fraction such as 6.5 still truncates to 6. The clamp has
  // to come before the cast, because converting an out-of-range double to an integer is undefined.
  double v = std::trunc(units + (units >= 0 ? 1e-6 : -1e-6));
  return static_cast<int32_t>(std::clamp(v, -2147483648.0, 2147483647.0));
}

// Saturates instead of wrapping: -3.0 gives 0, 20.7 gives 20 and 70000.0 gives 65535.
uint16_t ToWord(double v) { return static_cast<uint16_t>(std::clamp(std::trunc(v), 0.0, 65535.0)); }

// Sets only the fields listed; the ring, the times, FlagsH and the rest keep what the buffer
// holds. As bits, FlagsA = 90 is 64 + 16 + 8 + 2, which turns on BarShowsCog, RouteWpBarOn,
// RouteEtaBarOn and LightsOnDayChart.
void ApplyDefaults(TSetupResource& r) {
  r.FlagsA = kDefaultFlagsA;
  r.FlagsB = kDefaultFlagsB;
  r.FlagsC = kDefaultFlagsC;
  r.FlagsD = kDefaultFlagsD;
  r.FlagsE = kDefaultFlagsE;
  r.FlagsF = kDefaultFlagsF;
  r.FlagsG = kDefaultFlagsG;
  r.MonitorInches = 17;
  r.AutoSensitivity = 80;
  r.ShipOffCentre = 80;
  r.CourseVectorMinutes = 3;
  r.MaxDepth = 20;
  r.ArrivalRadius = 5;
}

}  // namespace

// The scan starts at RingIndex because type, number and name are filled in even for an unused
// record. Reserved bytes count too, so one nonzero byte anywhere in the body makes the result
// false.
bool SetupBodyIsEmpty(const TSetupResource& r) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(&r);
  return std::all_of(bytes + offsetof(TSetupResource, RingIndex), bytes + sizeof r, [](uint8_t b) { return b == 0; });
}

void PrepareSetupHeader() {
  SetupBuffer.ResourceType = kSetupResourceType;
  SetupBuffer.ResourceNumber = kSetupResourceNumber;
  // Six bytes are the five letters and the terminating zero, which fill Name exactly.
  std::memcpy(SetupBuffer.Name, "Setup", 6);
}

// The limit lies below the floor, so 630000000 is returned unchanged although it is earlier than
// the floor, while 0 and 629999999 become 631148400.
int32_t CheckSetupTime(int32_t time) { return time > kEarliestSetupTime ? time : kSetupTimeFloor; }

// SetupBuffer must hold the record before this call. With fresh set, the defaults go into the
// buffer itself and then pass through the same conversions as stored values.
void UnpackSetup(bool fresh, double* maxDepth) {
  TSetupResource& r = SetupBuffer;
  if (fresh) ApplyDefaults(r);

  for (int i = 0; i < kTrackRingSlots; ++i) {
    TrackRingLon[i] = r.RingLon[i] / kStoreUnitsPerDegree;
    TrackRingLat[i] = r.RingLat[i] / kStoreUnitsPerDegree;
    TrackRingTime[i] = r.RingTime[i];
    TrackRingTemp[i] = r.RingTemp[i];
    TrackRingDepth[i] = r.RingDepth[i];
    TrackRingSog[i] = r.RingSog[i];
    TrackRingCog[i] = r.RingCog[i];
  }
  // The timer writes the slot this names, so a slot past the ring starts it afresh.
  TrackRingIndex = r.RingIndex < 2 || r.RingIndex >= kTrackRingSlots ? 0 : r.RingIndex;

  MonitorInches = r.MonitorInches;
  AutoSensitivity = r.AutoSensitivity;
  ShipOffCentre = r.ShipOffCentre;
  VrmRadius = r.VrmRadius;
  NewLegIndexDistance = r.NewLegIndexDistance;
  CourseVectorMinutes = r.CourseVectorMinutes;
  if (maxDepth) *maxDepth = r.MaxDepth;
  ArrivalRadius = r.ArrivalRadius;
  MagneticVariation = r.MagneticVariation;

  // Each stored time on its own: one time that never was set does not reset anything else.
  TripStartTime = CheckSetupTime(r.TripStartTime);
  TripDistance = r.TripDistance * 0.01f;
  TrackFilterFrom = CheckSetupTime(r.TrackFilterFrom);
  TrackFilterTo = CheckSetupTime(r.TrackFilterTo);
  TrackFilterAfter = CheckSetupTime(r.TrackFilterAfter);
  LineFilterFrom = CheckSetupTime(r.LineFilterFrom);
  LineFilterTo = CheckSetupTime(r.LineFilterTo);
  LineFilterAfter = CheckSetupTime(r.LineFilterAfter);
  SymbolFilterFrom = CheckSetupTime(r.SymbolFilterFrom);
  SymbolFilterTo = CheckSetupTime(r.SymbolFilterTo);
  SymbolFilterAfter = CheckSetupTime(r.SymbolFilterAfter);

  // The upper byte of SymbolWord is not read here, and PackSetup carries it over unchanged.
  SymbolIndex = r.SymbolWord & 0x0F;
  SymbolColour = (r.SymbolWord >> 4) & 0x0F;
  TrackToRouteTolerance = r.TrackToRouteTolerance;
  // The words are unsigned, so the one setting that can be negative is reinterpreted as signed:
  // 0xFFFF loads as -1 there and as 65535 in any other slot.
  for (int i = 0; i < 8; ++i)
    View3DSettings[i] = i == kView3DTransducerCorrection ? static_cast<int16_t>(r.View3D[i]) : r.View3D[i];

  for (int w = 0; w < kFlagWords; ++w) {
    const FlagWord& fw = Word(w);
    uint16_t word = r.*fw.word;
    // Unused entries of a row have a null option and must be skipped before the write.
    for (const FlagBit& b : fw.bits)
      if (b.option) *b.option = Bit(word, b.bit);
  }
  GyroAutopilot = Bit(r.FlagsA, 5);
  // A copy that needs LightsOnDayChart already loaded, hence after the loop. PackSetup saves
  // LightsOnDayChart, not this slot.
  DisplayOptions[7] = LightsOnDayChart;
  // Two bits choose between 20 minutes, 4 hours and, with both clear, 1 hour; bit 6 wins if both
  // are set.
  LogInterval = Bit(r.FlagsE, 6) ? 1200 : Bit(r.FlagsE, 7) ? 14400 : 3600;
  LoadModePair(r.FlagsF, 1, FlashingLightsMode);
  LoadModePair(r.FlagsF, 4, LightSectorsMode);
  LoadModePair(r.FlagsF, 6, LaneDisplayMode);
  // The survey modes are atomics, which the table's plain byte pointers cannot address.
  SurveyFieldMode = Bit(r.FlagsH, 4);
  SurveySailingMode = Bit(r.FlagsH, 5);

  TrackColour = static_cast<uint8_t>(r.TrackColour & 0xFF);
  if (TrackColour == 0) TrackColour = 1;
  TrackFilterColour = r.FilterColours & 0x0F;
  LineFilterColour = (r.FilterColours >> 4) & 0x0F;
  SymbolFilterColour = (r.FilterColours >> 8) & 0x0F;
  // Colour 0 is outside the filters' range of 1 to 15, so an unset nibble becomes colour 1.
  for (int* c : {&TrackFilterColour, &LineFilterColour, &SymbolFilterColour})
    if (*c == 0) *c = 1;
  if (SymbolIndex < 0 || SymbolIndex > 16) SymbolIndex = 0;
  if (SymbolColour < 1 || SymbolColour > 6) SymbolColour = 1;
}

// Overwrites the buffer field by field and leaves the header alone. A null maxDepth keeps the
// depth already in the record.
void PackSetup(const double* maxDepth) {
  TSetupResource& r = SetupBuffer;
  r.RingIndex = static_cast<uint16_t>(std::clamp(TrackRingIndex, 0, 65535));
  for (int i = 0; i < kTrackRingSlots; ++i) {
    r.RingLon[i] = ToStoreUnits(TrackRingLon[i]);
    r.RingLat[i] = ToStoreUnits(TrackRingLat[i]);
    r.RingTime[i] = TrackRingTime[i];
    r.RingTemp[i] = static_cast<int16_t>(TrackRingTemp[i]);
    r.RingDepth[i] = static_cast<uint16_t>(TrackRingDepth[i]);
    r.RingSog[i] = static_cast<uint16_t>(TrackRingSog[i]);
    r.RingCog[i] = static_cast<uint16_t>(TrackRingCog[i]);
  }
  r.MonitorInches = static_cast<uint16_t>(MonitorInches);
  r.AutoSensitivity = static_cast<uint16_t>(AutoSensitivity);
  r.ShipOffCentre = static_cast<uint16_t>(ShipOffCentre);
  r.VrmRadius = static_cast<uint16_t>(VrmRadius);
  r.NewLegIndexDistance = static_cast<uint16_t>(NewLegIndexDistance);
  r.CourseVectorMinutes = static_cast<uint16_t>(CourseVectorMinutes);
  if (maxDepth) r.MaxDepth = ToWord(*maxDepth);
  r.TrackFilterFrom = static_cast<int32_t>(TrackFilterFrom);
  r.TrackFilterTo = static_cast<int32_t>(TrackFilterTo);
  r.ArrivalRadius = static_cast<uint16_t>(ArrivalRadius);
  r.MagneticVariation = static_cast<int16_t>(MagneticVariation.load());
  r.TripStartTime = static_cast<int32_t>(TripStartTime);
  // A trip longer than the word holds stays at its largest value instead of starting over.
  // A loaded value is a float that may sit a rounding error below its hundredths; 0.005 of a
  // hundredth keeps it from losing 0.01 Nm at every restart.
  r.TripDistance = ToWord(static_cast<double>(TripDistance) * 100.0 + 0.005);
  // Only the low byte is replaced: 0x1203 with colour 5 becomes 0x1205.
  r.TrackColour = static_cast<uint16_t>((r.TrackColour & 0xFF00) | TrackColour);
  // Track colour 3, line colour 5 and symbol colour 2 pack to 0x253; the top four bits stay as
  // they were.
  r.FilterColours = static_cast<uint16_t>((r.FilterColours & 0xF000) | (TrackFilterColour & 0x0F) |
                                          (LineFilterColour & 0x0F) << 4 | (SymbolFilterColour & 0x0F) << 8);
  r.LineFilterFrom = static_cast<int32_t>(LineFilterFrom);
  r.LineFilterTo = static_cast<int32_t>(LineFilterTo);
  r.SymbolFilterFrom = static_cast<int32_t>(SymbolFilterFrom);
  r.SymbolFilterTo = static_cast<int32_t>(SymbolFilterTo);
  // The symbol has four bits; an event key code left in SymbolIndex must not reach the colour.
  r.SymbolWord = static_cast<uint16_t>((r.SymbolWord & 0xFF00) | (SymbolIndex & 0x0F) | (SymbolColour & 0x0F) << 4);
  r.TrackToRouteTolerance = static_cast<uint16_t>(TrackToRouteTolerance);
  r.TrackFilterAfter = static_cast<int32_t>(TrackFilterAfter);
  r.LineFilterAfter = static_cast<int32_t>(LineFilterAfter);
  r.SymbolFilterAfter = static_cast<int32_t>(SymbolFilterAfter);
  // The cast keeps the low 16 bits, so -1 is stored as 0xFFFF and the signed slot reads it back as
  // -1.
  for (int i = 0; i < 8; ++i) r.View3D[i] = static_cast<uint16_t>(View3DSettings[i].load());

  for (int w = 0; w < kFlagWords; ++w) {
    const FlagWord& fw = Word(w);
    // Starting from the stored word, not from zero, is what preserves bits without a table entry.
    // Any nonzero option byte is saved as a set bit.
    uint16_t word = r.*fw.word;
    for (const FlagBit& b : fw.bits)
      if (b.option) word = WithBit(word, b.bit, *b.option != 0);
    r.*fw.word = word;
  }
  r.FlagsA = WithBit(r.FlagsA, 5, GyroAutopilot != 0);
  // An interval other than 1200 or 14400 clears both bits and therefore loads as 3600.
  r.FlagsE = WithBit(WithBit(r.FlagsE, 6, LogInterval == 1200), 7, LogInterval == 14400);
  // The pairs occupy bits 1-2, 4-5 and 6-7. Bit 0 is DailyLogOn from the table, and bit 3 stays as
  // stored.
  r.FlagsF = SaveModePair(r.FlagsF, 1, FlashingLightsMode);
  r.FlagsF = SaveModePair(r.FlagsF, 4, LightSectorsMode);
  r.FlagsF = SaveModePair(r.FlagsF, 6, LaneDisplayMode);
  r.FlagsH = WithBit(WithBit(r.FlagsH, 4, SurveyFieldMode != 0), 5, SurveySailingMode != 0);
}
