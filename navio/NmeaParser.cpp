/*
 * Turns the raw bytes of several serial slots into navigation state: own position, course, depth,
 * wind, radar targets, received waypoints and AIS messages. Bytes are gathered per slot into one
 * line, the key or the fixed-column form is recognised while the line is still coming in, and at
 * the line end the checksum is tested and a handler for that sentence reads its fields. Handlers
 * check their fields first and then write shared globals under NavDataMutex; position sentences go
 * on to AcceptFix, which signs the coordinates, may set the PC clock and moves the ship. Flags
 * remembering which sentences have been seen decide which source wins when several report the same
 * quantity, so the order of arrival matters.
 */
#include "navio/NmeaParser.h"

#include <charconv>
#include <cstdlib>
#include <cmath>
#include <cstring>
#include <ctime>
#include <string_view>

#include "navio/AisDecoder.h"
#include "navio/NavGeo.h"
#include "navio/NavRecords.h"
#include "navio/ParserLinks.h"
#include "navio/SerialPorts.h"
#include "navio/TargetUpdate.h"
#include "platform/os/Clock.h"
#include "navio/RoutePoints.h"
#include "shell/Globals.h"
#include "navio/NavOptions.h"

// Once set, these flags silence the lesser sources: GGA shuts out GLL, VTG shuts out RMC, and DBT
// shuts out DPT and DBS. ResetParserState puts them back to 0.
std::atomic<uint8_t> GgaSeen{0}, GllSeen{0}, VtgSeen{0}, DbtSeen{0}, DbsSeen{0}, GyroHeadingLock{0};
std::atomic<char> TalkerLetter{' '};
// Goes from 0 to 1 on the first readable RSD, whose data are not used yet; HandleRsd brings values
// above 1 back to 2.
std::atomic<int32_t> RadarPresence{0};
float RadarRangeScale = 0.0f;
char RadarRotation = 'H';
float RadarCourseUpHeading = 0.0f;
// Indexed directly by the waypoint number of the sentence, 1 to 499; StoreReceivedWaypoint and
// HandleRte both refuse 0.
TReceivedWaypoint ReceivedWaypoints[500];

// Codes outside 1 to 4, such as the 0 of a fix that was refused, change last but no counter.
void ParseTally::Add(int result) {
  last = result;
  switch (result) {
    case 1: ++fixes; break;
    case 2: ++targetUpdates; break;
    case 3: ++targetsLost; break;
    case 4: ++seabedBlocks; break;
    default: break;
  }
}

namespace {

// The line buffers are 8 bytes longer than this, so the terminating zero still fits behind a full
// line of 120 characters.
constexpr int kMaxLine = 120;
// These ids lie outside 1 to 23, the range of the table ids, so one sentenceId field can hold
// either kind.
constexpr int kIdL = 94, kIdO = 95, kIdT = 99;
constexpr int64_t kZdaFreshMs = 5000;
constexpr int64_t kClockIntervalMs = 3600 * 1000;

// The sentence keys; the talker letters are "??".
constexpr const char* kSentenceTable[23] = {
    "$??GGA", "$??GLL", "$??VTG", "$??RMC", "$??TTM", "$??HDT", "$??DPT", "$??DBS",
    "$??DBT", "$??MTW", "$??RSD", "$??OSD", "$??VHW", "$??ZDA", "$??MWV", "$??VWR",
    "$??WPL", "$??RTE", "$??TGT", "$??ALR", "$??ABK", "!??VDM", "!??VDO"};

// Each value is the index in kSentenceTable plus one, because ParseNmeaBytes stores k + 1; 0 is
// left to mean an unrecognised sentence. A new key has to go into the table and this list at the
// same place.
enum Id {
  kGga = 1, kGll, kVtg, kRmc, kTtm, kHdt, kDpt, kDbs, kDbt, kMtw, kRsd, kOsd, kVhw, kZda, kMwv, kVwr,
  kWpl, kRte, kTgt, kAlr, kAbk, kVdm, kVdo
};

// A fragment of an AIS message being put together on one slot.
struct AisAssembly {
  bool active = false;
  int count = 0;
  int next = 0;  // fragment number expected next
  // Stays -1 when the sentence leaves the sequence field empty, so such fragments match one
  // another.
  int sequence = -1;
  char channel = 0;
  int length = 0;
  // One byte more than the payload limit, for the zero written after each fragment.
  char payload[kAisPayloadSize + 1] = {};
};

// Survives between calls, so a sentence cut in two by a serial read goes on where it stopped.
// Slots are kept apart because their bytes come from different ports.
struct SlotState {
  bool inSentence = false;
  char line[kMaxLine + 8] = {};
  int length = 0;
  int sentenceId = 0;
  // 'T', 'O' or 'L' for a fixed-column line, 0 for an ordinary sentence.
  char fixedKind = 0;
  // The characters as they came, before a fixed-column line got its blanks: its checksum
  // covers these.
  char raw[kMaxLine + 8] = {};
  int rawLength = 0;
  // Four messages can be under way on one slot, since fragments of different messages may arrive
  // interleaved.
  AisAssembly ais[4];
};

SlotState g_slots[kSerialSlots];

// Clock memory.
int64_t g_zdaDateMs = INT64_MIN;    // when the last ZDA date arrived
bool g_sentenceHasDate = false;     // the sentence being taken carries its own date
int64_t g_clockSetMs = INT64_MIN;   // last time the clock was set (or tried)

// A talker from this list makes its slot the GpsPort as soon as the key is complete, before the
// sentence or its checksum has been checked.
bool IsGnssTalker(char a, char b) {
  static const char* kTalkers[] = {"GP", "GN", "GL", "GA", "GB", "BD", "GQ", "GI"};
  for (const char* t : kTalkers)
    if (t[0] == a && t[1] == b) return true;
  return false;
}

// ------------------------------------------------------------------ fields

// The comma fields of a sentence, without the key and the checksum. An empty field is a
// missing value; it never moves the fields after it.
struct Fields {
  std::string_view f[40];
  int n = 0;
  // An index past the last field gives an empty view, so handlers may ask for optional trailing
  // fields without checking the count; a short sentence then reads like one with empty fields.
  std::string_view operator[](int i) const { return i < n ? f[i] : std::string_view(); }
};

// The key lands in f[0], so data fields count from 1: "$GPVTG,054.7,T" gives f[1] = "054.7" and
// f[2] = "T". The views point into the caller's line and are valid only while that text is
// unchanged. Fields after the fortieth are ignored.
void SplitFields(std::string_view line, Fields& out) {
  size_t star = line.find('*');
  if (star != std::string_view::npos) line = line.substr(0, star);
  out.n = 0;
  size_t pos = 0;
  while (out.n < 40) {
    size_t comma = line.find(',', pos);
    out.f[out.n++] = line.substr(pos, comma == std::string_view::npos ? std::string_view::npos : comma - pos);
    // The test comes after the store, so a comma at the very end still yields one last empty
    // field.
    if (comma == std::string_view::npos) break;
    pos = comma + 1;
  }
}

enum class Value { Missing, Ok, Bad };

// A whole field as a finite decimal number, in the C locale whatever the user's locale.
Value Number(std::string_view f, double& out) {
  while (!f.empty() && f.front() == ' ') f.remove_prefix(1);
  while (!f.empty() && f.back() == ' ') f.remove_suffix(1);
  if (f.empty()) return Value::Missing;
  // std::from_chars does not accept a leading plus sign, so it is taken off here.
  if (f.front() == '+') f.remove_prefix(1);
  // Keeps out letters that from_chars would understand, such as "inf" and "nan".
  for (char c : f)
    if (!((c >= '0' && c <= '9') || c == '.' || c == '-')) return Value::Bad;
  double v = 0;
  auto r = std::from_chars(f.data(), f.data() + f.size(), v, std::chars_format::fixed);
  // The number has to use up the whole field: "1.2.3" or "5-3" parses in front but leaves a rest
  // and is refused.
  if (r.ec != std::errc() || r.ptr != f.data() + f.size() || !std::isfinite(v)) return Value::Bad;
  out = v;
  return Value::Ok;
}

// Empty reads as 0 (the value an empty field has always had); garbage is refused.
bool NumberOr0(std::string_view f, float& out) {
  double v = 0;
  Value r = Number(f, v);
  // On a refusal out keeps its old value, so callers must test the return value before using it.
  // The limit of 1e9 also keeps the later conversion to float in range.
  if (r == Value::Bad || std::fabs(v) > 1e9) return false;
  out = r == Value::Ok ? static_cast<float>(v) : 0.0f;
  return true;
}

bool Integer(std::string_view f, int32_t& out) {
  // Nine characters at most, so the largest value, 999999999, fits in 32 bits.
  if (f.empty() || f.size() > 9) return false;
  int32_t v = 0;
  auto r = std::from_chars(f.data(), f.data() + f.size(), v);
  if (r.ec != std::errc() || r.ptr != f.data() + f.size()) return false;
  out = v;
  return true;
}

// Unreadable text gives 0 just as an empty field does; callers that must tell them apart use
// Integer.
int32_t IntegerOr0(std::string_view f) {
  int32_t v = 0;
  return Integer(f, v) ? v : 0;
}

// Gives 0 for an empty or longer field, which equals no letter, so comparisons against 'A' or 'N'
// simply fail.
char Letter(std::string_view f) { return f.size() == 1 ? f[0] : 0; }

struct Time {
  int32_t hour, minute;
  float second;
};

// hhmmss[.sss]
Value ReadTime(std::string_view f, Time& t) {
  if (f.empty()) return Value::Missing;
  if (f.size() < 6) return Value::Bad;
  for (int i = 0; i < 6; ++i)
    if (f[i] < '0' || f[i] > '9') return Value::Bad;
  double s;
  // The seconds run from the fifth character to the end, fraction included: "123519.50" gives hour
  // 12, minute 35, second 19.5.
  if (Number(f.substr(4), s) != Value::Ok) return Value::Bad;
  t.hour = (f[0] - '0') * 10 + (f[1] - '0');
  t.minute = (f[2] - '0') * 10 + (f[3] - '0');
  t.second = static_cast<float>(s);
  // Seconds up to 60.999 pass, so a leap second does not spoil the sentence. t is already filled
  // when this refuses, so its contents count only on Ok.
  if (t.hour > 23 || t.minute > 59 || s >= 61.0) return Value::Bad;
  return Value::Ok;
}

struct Coord {
  int32_t degrees;
  float minutes;
};

// ddmm.mmm (latitude, 2 degree digits) or dddmm.mmm (longitude, 3).
Value ReadCoord(std::string_view f, int degreeDigits, Coord& c) {
  if (f.empty()) return Value::Missing;
  if (static_cast<int>(f.size()) < degreeDigits + 2) return Value::Bad;
  int32_t d = 0;
  for (int i = 0; i < degreeDigits; ++i) {
    if (f[i] < '0' || f[i] > '9') return Value::Bad;
    d = d * 10 + (f[i] - '0');
  }
  double m;
  if (Number(f.substr(degreeDigits), m) != Value::Ok || m < 0 || m >= 60.0) return Value::Bad;
  // Catches what the separate ranges let through: "9000.600" as a latitude has valid degrees and
  // minutes, but 90.01 degrees in total. For "4807.038" the sum is 48.1173 and it passes.
  if (d + m / 60.0 > (degreeDigits == 2 ? 90.0 : 180.0)) return Value::Bad;
  c.degrees = d;
  c.minutes = static_cast<float>(m);
  return Value::Ok;
}

// A position of a sentence: both coordinates with their letters, or nothing at all.
struct Position {
  Coord lat{}, lon{};
  char ns = 0, ew = 0;
};

// Reads four fields in a row from first: latitude, its letter, longitude, its letter. Missing
// needs all four empty; a half-filled position is Bad.
Value ReadPosition(const Fields& fl, int first, Position& p) {
  Value a = ReadCoord(fl[first], 2, p.lat);
  Value b = ReadCoord(fl[first + 2], 3, p.lon);
  p.ns = Letter(fl[first + 1]);
  p.ew = Letter(fl[first + 3]);
  if (a == Value::Missing && b == Value::Missing && fl[first + 1].empty() && fl[first + 3].empty())
    return Value::Missing;
  if (a != Value::Ok || b != Value::Ok) return Value::Bad;
  if (p.ns != 'N' && p.ns != 'S') return Value::Bad;
  if (p.ew != 'E' && p.ew != 'W') return Value::Bad;  // only E or W makes a position
  return Value::Ok;
}

void CommitTime(const Time& t) {
  FixHour = t.hour;
  FixMinute = t.minute;
  // The fraction is cut off, not rounded, so 59.9 stays within the same minute.
  FixSecond = static_cast<int32_t>(t.second);
}

void CommitPosition(const Position& p) {
  // Degrees and minutes are stored unsigned; the hemisphere letters carry the sign until AcceptFix
  // applies it.
  FixLatDeg = p.lat.degrees;
  FixLatMin = p.lat.minutes;
  FixLonDeg = p.lon.degrees;
  FixLonMin = p.lon.minutes;
  HemisphereNS = p.ns;
  HemisphereEW = p.ew;
}

// Corrects by one turn at most, which is enough for the difference of two angles; exactly 360
// stays 360.
float Wrap360(float v) {
  if (v > 360.0f) v -= 360.0f;
  if (v < 0.0f) v += 360.0f;
  return v;
}

// Counts how many more track sentences the last true heading outlives. TakeHeading sets it to 20,
// and at zero AcceptFix steers by the course over ground instead.
void CountDownHeading() {
  if (NavRecord.headingCountdown > 0) --NavRecord.headingCountdown;
}

int Depth(float metres) {
  // With a hook installed its return value becomes the result of the sentence; without one the
  // depth is just stored and the result is 0.
  if (HandleDepthFn f = HandleDepthHook.load()) return f(metres);
  NavRecord.depth = metres;
  return 0;
}

// ------------------------------------------------------------------ scanning of fixed-column lines

// The C library's formatted input for the directives the fixed-column lines use (%d %ld %f
// %s with widths and '*'), locale-free and bounded. Returns the number of values stored.
int ScanFixed(const char* s, const char* fmt, void** out) {
  // Scanning stops at the first directive that does not fit, and the targets after it are left
  // untouched. Callers therefore preset their variables or check the returned count.
  int stored = 0;
  int outIndex = 0;
  auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (*fmt) {
    if (isSpace(*fmt)) {
      while (isSpace(*fmt)) ++fmt;
      while (isSpace(*s)) ++s;
      continue;
    }
    if (*fmt != '%') {
      if (*s != *fmt) return stored;
      ++s, ++fmt;
      continue;
    }
    ++fmt;
    bool suppress = false;
    if (*fmt == '*') suppress = true, ++fmt;
    int width = 0;
    while (*fmt >= '0' && *fmt <= '9') width = width * 10 + (*fmt++ - '0');
    // The length letter is skipped, since every integer target here is written as 32 bits.
    if (*fmt == 'l') ++fmt;
    char conv = *fmt++;
    while (isSpace(*s)) ++s;
    if (*s == 0) return stored;
    // A directive without a width gets a limit far beyond the length of a line, so the text itself
    // ends it.
    int limit = width > 0 ? width : 1 << 20;
    const char* start = s;
    if (conv == 's') {
      while (*s && !isSpace(*s) && s - start < limit) ++s;
      if (!suppress) {
        char* dst = static_cast<char*>(out[outIndex++]);
        size_t n = static_cast<size_t>(s - start);
        if (n > 32) n = 32;  // every text target here holds 33 bytes
        std::memcpy(dst, start, n);
        dst[n] = 0;
        ++stored;
      }
    } else if (conv == 'd') {
      // The sign counts towards the width, as in the C library: "%2d" reads at most one digit
      // after a minus.
      if ((*s == '-' || *s == '+') && s - start < limit) ++s;
      const char* digits = s;
      while (*s >= '0' && *s <= '9' && s - start < limit) ++s;
      if (s == digits) return stored;
      if (!suppress) {
        int32_t v = 0;
        std::from_chars(start + (*start == '+'), s, v);
        *static_cast<int32_t*>(out[outIndex++]) = v;
        ++stored;
      }
    } else if (conv == 'f') {
      if ((*s == '-' || *s == '+') && s - start < limit) ++s;
      while (((*s >= '0' && *s <= '9') || *s == '.') && s - start < limit) ++s;
      double v = 0;
      const char* from = start + (*start == '+');
      auto r = std::from_chars(from, s, v, std::chars_format::fixed);
      // The characters taken must form one number to the last one; a run such as "1.2.3" ends the
      // scan.
      if (r.ec != std::errc() || r.ptr != s || !std::isfinite(v)) return stored;
      if (!suppress) {
        *static_cast<float*>(out[outIndex++]) = static_cast<float>(v);
        ++stored;
      }
    } else {
      return stored;
    }
  }
  return stored;
}

// ------------------------------------------------------------------ sentences

struct Sentence {
  int slot;
  int id;
  char talker2;
  // These views and line point into the slot's buffer, so a Sentence must not outlive the
  // HandleSentence call that built it.
  Fields fields;
  std::string_view line;
};

// PositionSource 0 lets GGA, GLL and RMC through; 1 keeps GGA, 2 GLL and 3 RMC. VTG goes along
// with 0, 1 and 2. The default -1 fills the unused arguments.
bool PositionSourceIs(int a, int b = -1, int c = -1) {
  int s = PositionSource;
  return s == a || s == b || s == c;
}

// Position sentences whose status says there is no fix: the status goes through, the ship
// stays where it is. Many receivers keep repeating their last position while void; taking it
// as a fix would feed the GPS watchdog and the GPS-lost alarm would never sound.
void TakeVoidStatus(uint8_t quality, const std::string_view satellites) {
  NavRecord.fixQuality = quality;
  // An empty satellite field leaves the last count standing.
  if (!satellites.empty()) NavRecord.satellites = static_cast<uint8_t>(IntegerOr0(satellites) & 0xff);
}

int HandleGga(const Sentence& s, bool& assigned) {
  if (!PositionSourceIs(0, 1)) return 0;
  const Fields& f = s.fields;
  Time t{};
  Position p;
  Value tv = ReadTime(f[1], t);
  Value pv = ReadPosition(f, 2, p);
  int32_t quality = IntegerOr0(f[6]);
  int32_t sats = IntegerOr0(f[7]);
  if (quality < 0 || quality > 255 || sats < 0 || sats > 255) return 0;
  // Comes before the position test, because a void GGA often has empty coordinates and its status
  // still has to get through. An empty quality field reads as 0 and ends here too.
  if (quality == 0) {
    TakeVoidStatus(0, f[7]);
    return 0;
  }
  // Nothing is committed until position and time have both been checked, so a corrupt field cannot
  // leave half a new fix in the globals.
  if (pv != Value::Ok || tv == Value::Bad) return 0;
  if (tv == Value::Ok) CommitTime(t);
  CommitPosition(p);
  NavRecord.fixQuality = static_cast<uint8_t>(quality);
  NavRecord.satellites = static_cast<uint8_t>(sats);
  int result = 0;
  // A GGA alone has no speed or course, so it yields a fix only once VTG supplies them. At start
  // the first GGA sets GgaSeen, the following VTG sets VtgSeen, and the next GGA is the first to
  // reach AcceptFix.
  if (VtgSeen.load()) {
    result = AcceptFix(s.slot);
    // Set even when AcceptFix returns 0, so a refused fix still shows up as the last result in the
    // tally.
    assigned = true;
  }
  GgaSeen.store(1);
  return result;
}

int HandleGll(const Sentence& s, bool& assigned) {
  // GGA carries quality and satellite count, so GLL is ignored from the first accepted GGA on.
  if (!PositionSourceIs(0, 2) || GgaSeen.load()) return 0;
  const Fields& f = s.fields;
  Time t{};
  Position p;
  Value pv = ReadPosition(f, 1, p);
  Value tv = ReadTime(f[5], t);
  char status = Letter(f[6]);
  if (status == 'V') {
    TakeVoidStatus(0, {});
    if (!GgaSeen.load()) NavRecord.satellites = 0;
    return 0;
  }
  if (pv != Value::Ok || tv == Value::Bad) return 0;
  CommitPosition(p);
  if (tv == Value::Ok) CommitTime(t);
  int result = 0;
  if (VtgSeen.load()) {
    result = AcceptFix(s.slot);
    assigned = true;
  }
  // An empty status field lets the position through but leaves the quality as it was.
  if (status == 'A') NavRecord.fixQuality = 1;
  if (!GgaSeen.load()) NavRecord.satellites = 0;
  GllSeen.store(1);
  return result;
}

void HandleVtg(const Sentence& s) {
  // Waits until a GGA or GLL has been taken. VtgSeen silences RMC, so setting it without another
  // position source would leave the ship without fixes.
  if (!PositionSourceIs(0, 1, 2) || !(GgaSeen.load() || GllSeen.load())) return;
  float trueTrack = 0, magTrack = 0, sog = 0;
  if (!NumberOr0(s.fields[1], trueTrack) || !NumberOr0(s.fields[3], magTrack) || !NumberOr0(s.fields[5], sog)) return;
  NavRecord.sog = sog;
  float cog;
  // A zero or empty true track falls back on the magnetic one. With a magnetic track of 5 and a
  // variation of 8 the difference is -3, which Wrap360 turns into 357.
  if (trueTrack > 0) {
    cog = trueTrack;
    CountDownHeading();
  } else if (magTrack > 0) {
    cog = Wrap360(magTrack - static_cast<float>(MagneticVariation.load()));
  } else {
    cog = 0;
  }
  if (cog < 0 || cog > 360) cog = 0;
  NavRecord.cog = cog;
  VtgSeen.store(1);
}

struct Date {
  int32_t day, month, year;
};

Value ReadRmcDate(std::string_view f, Date& d) {
  if (f.empty()) return Value::Missing;
  if (f.size() != 6) return Value::Bad;
  for (char c : f)
    if (c < '0' || c > '9') return Value::Bad;
  d.day = (f[0] - '0') * 10 + (f[1] - '0');
  d.month = (f[2] - '0') * 10 + (f[3] - '0');
  // The year stays two digits here; SetClockFromFix adds the century. "230394" gives day 23, month
  // 3, year 94. Whether the day exists in its month is checked only there as well.
  d.year = (f[4] - '0') * 10 + (f[5] - '0');
  if (d.day < 1 || d.day > 31 || d.month < 1 || d.month > 12) return Value::Bad;
  return Value::Ok;
}

int HandleRmc(const Sentence& s, bool& assigned) {
  // Once VTG supplies speed and course, RMC steps back so that one instant is not taken as two
  // fixes.
  if (!PositionSourceIs(0, 3) || VtgSeen.load()) return 0;
  const Fields& f = s.fields;
  Time t{};
  Position p;
  Date d{};
  Value tv = ReadTime(f[1], t);
  char status = Letter(f[2]);
  Value pv = ReadPosition(f, 3, p);
  float sog = 0, cog = 0;
  bool speedsOk = NumberOr0(f[7], sog) && NumberOr0(f[8], cog);
  Value dv = ReadRmcDate(f[9], d);
  if (status == 'V') {
    TakeVoidStatus(0, {});
    if (!GgaSeen.load()) NavRecord.satellites = 0;
    return 0;
  }
  // An empty time or date is acceptable and leaves the old value; an unreadable one refuses the
  // whole sentence.
  if (pv != Value::Ok || tv == Value::Bad || dv == Value::Bad || !speedsOk) return 0;
  if (tv == Value::Ok) CommitTime(t);
  CommitPosition(p);
  if (dv == Value::Ok) {
    FixDay = d.day;
    FixMonth = d.month;
    FixYear = d.year;
  }
  NavRecord.sog = sog;
  NavRecord.cog = (cog < 0 || cog > 360) ? 0.0f : cog;
  // Raised just for the AcceptFix call, so that SetClockFromFix trusts the date of this sentence
  // and not one left over from an earlier sentence.
  g_sentenceHasDate = dv == Value::Ok;
  int result = AcceptFix(s.slot);
  g_sentenceHasDate = false;
  assigned = true;
  // RMC has no satellite count, so without GGA the field goes to 0. This must follow AcceptFix,
  // which uses the same field as its signal to set the clock.
  if (!GgaSeen.load()) NavRecord.satellites = 0;
  CountDownHeading();
  if (status == 'A') NavRecord.fixQuality = 1;
  return result;
}

// Fills the target block; every field comes from this one sentence.
struct TargetReport {
  int32_t number = 0;
  float distance = 0, bearing = 0, speed = 0, course = 0, cpa = 0, tcpa = 0;
  char bearingRef = 'T', courseRef = 'T', status = 'T';
  char name[33] = {};
};

// What a radar can track: faster targets or closest approaches further off than a week are
// corrupt fields, and the overlays would run their vectors off every coordinate range.
constexpr float kMaxTargetSpeed = 200.0f;  // knots
constexpr float kMaxTargetTcpa = 10080.0f;  // minutes, either side of now

bool PlausibleTarget(const TargetReport& r) {
  return r.speed >= 0 && r.speed <= kMaxTargetSpeed && r.tcpa >= -kMaxTargetTcpa && r.tcpa <= kMaxTargetTcpa;
}

// The report travels through NavRecord: UpdateTarget is handed just the slot and a zero, so the
// block has to be filled before the call.
int FileTarget(int slot, const TargetReport& r) {
  NavRecord.targetNumber = r.number;
  NavRecord.targetDistance = r.distance;
  NavRecord.targetBearing = r.bearing;
  NavRecord.bearingReference = r.bearingRef;
  NavRecord.targetSpeed = r.speed;
  NavRecord.targetCourse = r.course;
  NavRecord.courseReference = r.courseRef;
  NavRecord.targetCpa = r.cpa;
  NavRecord.targetTcpa = r.tcpa;
  NavRecord.targetStatus = r.status;
  // Copies the full 33 bytes, which also wipes the tail of a longer earlier name.
  std::memcpy(NavRecord.targetName, r.name, sizeof r.name);
  return UpdateTarget(slot, 0);
}

bool ReferenceLetter(std::string_view f, char& out) {
  if (f.empty()) return true;  // stays 'T'
  if (f.size() != 1) return false;
  out = f[0];
  return true;
}

int HandleTtm(const Sentence& s, bool& assigned) {
  // Targets are measured from the own ship, so they are dropped while the fix quality says there
  // is no position.
  if (NavRecord.fixQuality == 0) return 0;
  const Fields& f = s.fields;
  TargetReport r;
  r.number = IntegerOr0(f[1]);
  if (r.number < 0) return 0;
  // One unreadable number refuses the whole target; empty fields count as 0.
  if (!NumberOr0(f[2], r.distance) || !NumberOr0(f[3], r.bearing) || !NumberOr0(f[5], r.speed) ||
      !NumberOr0(f[6], r.course) || !NumberOr0(f[8], r.cpa) || !NumberOr0(f[9], r.tcpa))
    return 0;
  if (r.distance < 0 || !PlausibleTarget(r)) return 0;
  if (!ReferenceLetter(f[4], r.bearingRef) || !ReferenceLetter(f[7], r.courseRef) ||
      !ReferenceLetter(f[12], r.status))
    return 0;
  // Cut to 32 characters so the terminating zero fits in the 33-byte name.
  std::string_view name = f[11].substr(0, 32);
  name.copy(r.name, name.size());
  r.name[name.size()] = 0;
  assigned = true;
  return FileTarget(s.slot, r);
}

int HandleTgt(const Sentence& s, bool& assigned) {
  if (NavRecord.fixQuality == 0) return 0;
  const Fields& f = s.fields;
  TargetReport r;
  // The layout differs from TTM: the number is in field 2 and the measurements start at field 5.
  // Name, references and status are not read, so the name stays empty and the letters keep their
  // default 'T'.
  r.number = IntegerOr0(f[2]);
  if (!NumberOr0(f[5], r.distance) || !NumberOr0(f[6], r.bearing) || !NumberOr0(f[7], r.speed) ||
      !NumberOr0(f[8], r.course) || !NumberOr0(f[9], r.cpa) || !NumberOr0(f[10], r.tcpa))
    return 0;
  if (r.distance < 0 || r.number < 0 || !PlausibleTarget(r)) return 0;
  assigned = true;
  return FileTarget(s.slot, r);
}

void TakeHeading(float heading) {
  NavRecord.heading = heading;
  // The heading is preferred over the course for the next 20 counted track sentences; see
  // CountDownHeading.
  NavRecord.headingCountdown = 20;
}

void HandleHdt(const Sentence& s) {
  double h;
  if (Number(s.fields[1], h) != Value::Ok || h < 0 || h > 360) return;
  char talker = s.talker2;
  // A talker whose second letter is 'E' takes the lock, and while it is held the headings of other
  // talkers are ignored. When no heading has been taken for so long that the countdown is at zero,
  // the lock is released and other talkers get through again.
  if (!GyroHeadingLock.load() && talker == 'E') GyroHeadingLock.store(1);
  else if (NavRecord.headingCountdown <= 0) GyroHeadingLock.store(0);
  if (!GyroHeadingLock.load() || talker == 'E') TakeHeading(static_cast<float>(h));
}

float DepthFromFeetMetresFathoms(const Fields& f, bool& ok) {
  float feet = 0, metres = 0, fathoms = 0;
  ok = NumberOr0(f[1], feet) && NumberOr0(f[3], metres) && NumberOr0(f[5], fathoms);
  // Metres are preferred because they need no conversion, then feet, then fathoms; zero counts as
  // not given. For example 10 feet become 3.048 m and 5 fathoms 9.144 m.
  if (metres != 0) return metres;
  if (feet != 0) return feet * 0.3048f;
  if (fathoms != 0) return fathoms * 1.8288f;
  return 0;
}

// The setting is in centimetres: 150 gives 1.5 m.
float TransducerDepthMetres() { return static_cast<float>(View3DSettings[kView3DTransducerDepth].load()) * 0.01f; }

int HandleDpt(const Sentence& s, bool& assigned) {
  if (DbtSeen.load()) return 0;
  double d;
  if (Number(s.fields[1], d) != Value::Ok || d < 0 || d > 20000) return 0;
  assigned = true;
  // DPT and DBT measure from the transducer, so its depth is added to get the depth from the
  // surface. DBS is already measured from there and gets nothing added.
  return Depth(static_cast<float>(d) + TransducerDepthMetres());
}

int HandleDbs(const Sentence& s, bool& assigned) {
  DbsSeen.store(1);
  if (DbtSeen.load()) return 0;
  bool ok;
  float d = DepthFromFeetMetresFathoms(s.fields, ok);
  if (!ok || d < 0 || d > 20000) return 0;
  assigned = true;
  return Depth(d);
}

int HandleDbt(const Sentence& s, bool& assigned) {
  // Set before the fields are read, so from the first DBT on DPT and DBS give way, even if this
  // one has no usable depth.
  DbtSeen.store(1);
  bool ok;
  float d = DepthFromFeetMetresFathoms(s.fields, ok);
  if (!ok || d < 0 || d > 20000) return 0;
  assigned = true;
  return Depth(d + TransducerDepthMetres());
}

void HandleMtw(const Sentence& s) {
  double t;
  if (Number(s.fields[1], t) != Value::Ok || t < -50 || t > 100) return;
  NavRecord.waterTemperature = static_cast<float>(t);
}

void HandleRsd(const Sentence& s) {
  int slot = s.slot;
  // When several slots send RSD, the lowest one wins and the others are ignored.
  if (slot < RadarPort.load()) RadarPort.store(slot);
  if (slot != RadarPort.load()) return;
  const Fields& f = s.fields;
  float vrm = 0, ebl = 0, cursorRange = 0, cursorBearing = 0, rangeScale = 0;
  if (!NumberOr0(f[3], vrm) || !NumberOr0(f[4], ebl) || !NumberOr0(f[9], cursorRange) ||
      !NumberOr0(f[10], cursorBearing) || !NumberOr0(f[11], rangeScale))
    return;
  char rotation = Letter(f[13]);
  if (RadarPresence.load() == 0) {
    RadarPresence.store(1);
    return;
  }
  if (RadarPresence.load() > 1) RadarPresence.store(2);
  float range, bearing;
  // The cursor is preferred; when both its values are zero, the variable range marker and bearing
  // line stand in for it.
  if (cursorRange != 0 || cursorBearing != 0) {
    range = cursorRange;
    bearing = cursorBearing;
  } else {
    range = vrm;
    bearing = ebl;
  }
  if (std::fabs(range) > 1e6) return;
  if (RadarMode.load()) {
    // The comparison needs the previous scale and rotation, so it has to run before they are
    // overwritten below.
    if (rangeScale != RadarRangeScale || rotation != RadarRotation) RadarRangePending.store(1);
    if (rotation != RadarRotation) {
      RedrawRequest = 1;
      // Keeps the heading of the moment the radar switches to 'C'.
      if (rotation == 'C') RadarCourseUpHeading = SteeringHeading;
    }
  }
  RadarRangeScale = rangeScale;
  RadarRotation = rotation;
  // Stored in hundredths: a range of 2.35 becomes 235.
  NavRecord.radarCursorRange = static_cast<int32_t>(std::lround(range * 100.0));
  if (rotation == 'H') {
    // In 'H' rotation the bearing counts from the bow, so the heading is added: 300 with a heading
    // of 100 gives 400, stored as 40.
    bearing += SteeringHeading;
    if (bearing > 360) bearing -= 360;
  }
  NavRecord.radarCursorBearing = bearing;
  if (slot != NavPort.load() && !WriterExists(1)) {
    // The port is stored first, so that the new writer thread finds it when it starts.
    RdPort.store(slot);
    CreateWriterThread(1);
  }
}

void HandleOsd(const Sentence& s) {
  const Fields& f = s.fields;
  double heading, speed;
  Value hv = Number(f[1], heading);
  Value sv = Number(f[5], speed);
  if (hv == Value::Bad || sv == Value::Bad) return;
  // Field 2 must be 'A' for the heading to count. The test of hv also guards heading, which has no
  // value when the field is empty.
  if (Letter(f[2]) == 'A' && hv == Value::Ok && heading >= 0 && heading <= 360) TakeHeading(static_cast<float>(heading));
  if (Letter(f[9]) == 'N' && sv == Value::Ok && std::fabs(speed) < 1000) NavRecord.stw = static_cast<float>(speed);
}

void HandleVhw(const Sentence& s) {
  double speed;
  if (Number(s.fields[5], speed) != Value::Ok || std::fabs(speed) >= 1000) return;
  if (Letter(s.fields[6]) == 'N') NavRecord.stw = static_cast<float>(speed);
}

void HandleZda(const Sentence& s) {
  const Fields& f = s.fields;
  Time t{};
  if (ReadTime(f[1], t) != Value::Ok) return;
  int32_t day, month, year;
  // Without a readable date the time is still taken. A date that reads well but cannot exist
  // discards the time too, since the sentence is then corrupt.
  if (!Integer(f[2], day) || !Integer(f[3], month) || !Integer(f[4], year)) {
    CommitTime(t);
    return;
  }
  if (day < 1 || day > 31 || month < 1 || month > 12 || year < 1980 || year > 2200) return;
  CommitTime(t);
  FixDay = day;
  FixMonth = month;
  FixYear = year;
  // SetClockFromFix accepts this date for five seconds from here.
  g_zdaDateMs = SteadyNowMs();
}

void HandleMwv(const Sentence& s) {
  const Fields& f = s.fields;
  double angle, speed;
  if (Number(f[1], angle) != Value::Ok || Number(f[3], speed) != Value::Ok) return;
  if (angle < 0 || angle > 360 || speed < 0 || speed > 1000) return;
  // The angle goes in as received; ComputeTrueWind adds the heading to it in place.
  WindAngle = static_cast<float>(angle);
  switch (Letter(f[4])) {
    case 'M': WindSpeed = static_cast<float>(speed); break;
    // Wind speed is kept in metres per second: 10 knots become 5.144, and 36 km/h about 10.
    case 'N': WindSpeed = static_cast<float>(speed * 0.5144); break;
    case 'K': WindSpeed = static_cast<float>(speed * 0.2778); break;
    default: break;
  }
  ComputeTrueWind(Letter(f[2]) == 'R');
}

void HandleVwr(const Sentence& s) {
  const Fields& f = s.fields;
  double angle, speed;
  if (Number(f[1], angle) != Value::Ok || Number(f[5], speed) != Value::Ok) return;
  if (angle < 0 || angle > 360 || speed < 0 || speed > 1000) return;
  // VWR counts up to 180 degrees on either side, so an angle to port is turned into a clockwise
  // one: 30 L becomes 330.
  WindAngle = Letter(f[2]) == 'R' ? static_cast<float>(angle) : static_cast<float>(360.0 - angle);
  WindSpeed = static_cast<float>(speed);
  ComputeTrueWind(true);
}

void HandleWpl(const Sentence& s) {
  // While the route is being edited, received waypoints and routes must not change the rows under
  // the user's hands.
  if (RouteEditState.load() != 0) return;
  const Fields& f = s.fields;
  Position p;
  if (ReadPosition(f, 1, p) != Value::Ok) return;
  int32_t n;
  if (!Integer(f[5], n) || n < 1 || n > 499) return;
  // Degrees and minutes become signed decimal degrees: 48 degrees 30 minutes S gives -48.5. The
  // longitude is passed first.
  double lat = p.lat.degrees + p.lat.minutes / 60.0;
  double lon = p.lon.degrees + p.lon.minutes / 60.0;
  if (p.ns == 'S') lat = -lat;
  if (p.ew == 'W') lon = -lon;
  StoreReceivedWaypoint(n, lon, lat);
}

void HandleRte(const Sentence& s) {
  if (RouteEditState.load() != 0) return;
  int32_t numbers[10];
  // The waypoint numbers start at field 5, and ten of them are read. A missing or unreadable
  // number becomes 0 and so ends the list below.
  for (int i = 0; i < 10; ++i) numbers[i] = IntegerOr0(s.fields[5 + i]);
  // The new rows are built from a snapshot of the received waypoints and replace the
  // active rows in one step; a number that no WPL delivered ends the list.
  TWaypoint rows[10];
  int count = 0;
  for (int i = 0; i < 10; ++i) {
    int n = numbers[i];
    if (n < 1 || n > 499 || !ReceivedWaypoints[n].received) break;
    TWaypoint& w = rows[count];
    std::memset(&w, 0, sizeof w);
    w.longitude = ReceivedWaypoints[n].longitude;
    w.latitude = ReceivedWaypoints[n].latitude;
    w.indexDistance = 0;
    w.forward = 1;
    // Distance and bearing belong to the row where the leg begins, so they are filled in once its
    // end is known. The last row keeps a zero leg.
    if (count > 0) {
      TWaypoint& prev = rows[count - 1];
      double d = 0, b = prev.legBearing;
      RangeBearing(d, b, {prev.longitude, prev.latitude}, {w.longitude, w.latitude});
      prev.legDistance = static_cast<float>(d);
      prev.legBearing = static_cast<float>(b);
    }
    ++count;
  }
  for (int i = 0; i < count; ++i) {
    // The window point of the row it replaces is refreshed at the next drawing.
    rows[i].windowX = RoutePoints[i].windowX;
    rows[i].windowY = RoutePoints[i].windowY;
    RoutePoints[i] = rows[i];
  }
  // If already the first number is unknown, count is 0 and the route ends up empty.
  RoutePointCount = count;
  ActiveRouteId = 0xffff;
  RouteActivationPending = 1;
}

int HandleVdm(const Sentence& s, bool& assigned) {
  if (!AisEnabled) return 0;
  const Fields& f = s.fields;
  int32_t count, number;
  if (!Integer(f[1], count) || !Integer(f[2], number)) return 0;
  // A message has at most nine fragments, numbered from 1; a message in one sentence is fragment 1
  // of 1 and takes the same path as a long one.
  if (count < 1 || count > 9 || number < 1 || number > count) return 0;
  int32_t sequence = -1;
  if (!f[3].empty() && !Integer(f[3], sequence)) return 0;
  char channel = Letter(f[4]);
  std::string_view payload = f[5];
  if (payload.empty()) return 0;
  // AIS packs six bits into each character, and the characters used lie between '0' and 'w';
  // anything outside marks a damaged payload.
  for (char c : payload)
    if (c < '0' || c > 'w') return 0;

  SlotState& st = g_slots[s.slot];
  AisAssembly* a = nullptr;
  if (number == 1) {
    // A first fragment starts a message; it takes the place of an unfinished one with the
    // same key, else a free one, else the first.
    for (auto& x : st.ais)
      if (x.active && x.sequence == sequence && x.channel == channel) a = &x;
    if (!a)
      for (auto& x : st.ais)
        if (!x.active && !a) a = &x;
    if (!a) a = &st.ais[0];
    a->active = true;
    a->count = count;
    // The fragment in hand is still to be appended below, which moves this on to 2.
    a->next = 1;
    a->sequence = sequence;
    a->channel = channel;
    a->length = 0;
  } else {
    // Later fragments often leave the channel field empty, and a message may change channel
    // between fragments: the sequence id says which message a fragment continues, a matching
    // channel only decides between two messages with the same id.
    for (auto& x : st.ais)
      if (x.active && x.sequence == sequence && x.count == count && (!a || x.channel == channel)) a = &x;
    if (!a) return 0;
    if (a->next != number) {  // out of order: the message cannot be completed
      a->active = false;
      return 0;
    }
  }
  // Checked before copying; a message longer than the buffer is given up as a whole, not cut
  // short.
  if (a->length + static_cast<int>(payload.size()) > kAisPayloadSize) {
    a->active = false;
    return 0;
  }
  std::memcpy(a->payload + a->length, payload.data(), payload.size());
  a->length += static_cast<int>(payload.size());
  a->payload[a->length] = 0;
  a->next = number + 1;
  if (number != count) return 0;
  // Frees the entry for the next message; its payload stays readable for the copy that follows.
  a->active = false;
  std::memcpy(AisPayload, a->payload, static_cast<size_t>(a->length) + 1);
  // The channel of the first fragment is used, and that of the last one when the first left it
  // empty.
  int result = DecodeAisMessage(1, a->channel ? a->channel : channel);
  assigned = true;
  int expected = -1;
  // The first slot to complete a message claims AisPort; the exchange works only from -1, so a
  // later slot cannot take it over.
  AisPort.compare_exchange_strong(expected, s.slot);
  return result;
}

int HandleFixedL(const char* line) {
  float heading;
  void* out[] = {&heading};
  // The skipped word is the lone "$", because ParseNmeaBytes has blanked the letter after it:
  // "$L045.5" arrives as "$ 045.5" and gives 45.5.
  if (ScanFixed(line, "%*s%f", out) != 1 || heading < 0 || heading > 360) return 0;
  TakeHeading(heading);
  return 0;
}

void HandleFixedO(const char* line) {
  float F = 0, G = 0, X = 0, Y = 0;
  char ew[33] = "", ns[33] = "";
  void* out[] = {&F, &G, ew, &X, ns, &Y};
  // The count is not checked; columns that cannot be read keep their preset zero or empty text,
  // and the tests below deal with those.
  ScanFixed(line, "%*1s%*f %*f  %f    %f    %1s  %f  %1s  %f", out);
  if (!OwnShipDrawn) return;
  if (F == 0 && X == 0 && Y == 0) return;
  float range, bearing;
  if (X == 0 && Y == 0) {
    range = F * 100.0f;
    bearing = G;
  } else {
    // E and N are negated to match the 180 degrees added to the arctangent, which brings the
    // result to 0 to 360. With E 3 and N 4 the range is 5 times 100 and the bearing -143.1 + 180 =
    // 36.9.
    if (ew[0] == 'E') X = -X;
    if (ns[0] == 'N') Y = -Y;
    range = std::sqrt(X * X + Y * Y) * 100.0f;
    bearing = static_cast<float>(std::atan2(X, Y) * navgeo::kDegPerRad + 180.0);
  }
  // Written as a negated comparison so that a NaN is refused too; below 1e9 the conversion to a
  // 32-bit integer cannot overflow.
  if (!(std::fabs(range) < 1e9f)) return;
  NavRecord.radarCursorRange = static_cast<int32_t>(range);
  NavRecord.radarCursorBearing = bearing;
}

int HandleFixedT(int slot, const char* line, bool& assigned) {
  int32_t number = 0, spare = 0;
  float U = 0, V = 0, X = 0, Y = 0, cpa = 0;
  char lu[33] = "", lv[33] = "", ew[33] = "", ns[33] = "";
  void* out[] = {&number, lu, &U, lv, &V, ew, &X, ns, &Y, &cpa, &spare};
  ScanFixed(line, "%*1s%2d  %1s  %f    %1s   %f   %1s   %f   %1s   %f     %f     %3d", out);
  if (!OwnShipDrawn) return 0;
  // A target with no motion at all, or lying exactly at the own ship, is not reported.
  if ((U == 0 && V == 0) || (X == 0 && Y == 0)) return 0;
  if (lu[0] == 'E') U = -U;
  if (lv[0] == 'N') V = -V;
  if (ew[0] == 'E') X = -X;
  if (ns[0] == 'N') Y = -Y;
  TargetReport r;
  r.number = number;
  r.distance = std::sqrt(X * X + Y * Y);
  r.bearing = static_cast<float>(std::atan2(X, Y) * navgeo::kDegPerRad + 180.0);
  r.speed = std::sqrt(U * U + V * V);
  // Same sign scheme as for the bearing: W and S stay positive, so equal parts of both give 45 +
  // 180 = 225 degrees.
  r.course = static_cast<float>(std::atan2(U, V) * navgeo::kDegPerRad + 180.0);
  r.cpa = cpa;
  r.tcpa = 0;  // the line carries no time to the closest point
  assigned = true;
  return FileTarget(slot, r);
}

bool ChecksumOk(std::string_view line) {
  size_t star = line.find('*');
  if (star == std::string_view::npos) return true;  // sentences without one are taken unchecked
  // Exactly two characters must follow the star, so a line cut short or with text behind its
  // checksum is refused.
  if (line.size() != star + 3) return false;
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  int hi = hex(line[star + 1]), lo = hex(line[star + 2]);
  if (hi < 0 || lo < 0) return false;
  uint8_t x = 0;
  // Starts at 1, since the checksum covers what lies between the start character and the star,
  // both excluded.
  for (size_t i = 1; i < star; ++i) x ^= static_cast<uint8_t>(line[i]);
  return x == hi * 16 + lo;
}

// One complete sentence. Returns its result; assigned says whether it produced one.
int HandleSentence(int slot, SlotState& st, bool& assigned) {
  assigned = false;
  std::string_view line(st.line, static_cast<size_t>(st.length));
  if (st.sentenceId == kIdT || st.sentenceId == kIdO || st.sentenceId == kIdL) {
    // The comparison needs the received characters; st.line has a blanked letter, replaced commas
    // and inserted blanks by now.
    if (!ChecksumOk(std::string_view(st.raw, static_cast<size_t>(st.rawLength)))) return 0;
    NavDataLock lock(NavDataMutex);
    if (st.sentenceId == kIdL) return HandleFixedL(st.line);
    if (st.sentenceId == kIdO) {
      HandleFixedO(st.line);
      return 0;
    }
    return HandleFixedT(slot, st.line, assigned);
  }
  if (!ChecksumOk(line)) return 0;
  Sentence s{slot, st.sentenceId, st.line[2], {}, line};
  SplitFields(line, s.fields);

  // Held for the whole handler, so other threads see a sentence applied completely or not yet.
  // AcceptFix, ComputeTrueWind and StoreReceivedWaypoint lock the same mutex again while it is
  // held here, so it has to stay recursive.
  NavDataLock lock(NavDataMutex);
  switch (st.sentenceId) {
    case kGga: return HandleGga(s, assigned);
    case kGll: return HandleGll(s, assigned);
    case kVtg: HandleVtg(s); return 0;
    case kRmc: return HandleRmc(s, assigned);
    case kTtm: return HandleTtm(s, assigned);
    case kHdt: HandleHdt(s); return 0;
    case kDpt: return HandleDpt(s, assigned);
    case kDbs: return HandleDbs(s, assigned);
    case kDbt: return HandleDbt(s, assigned);
    case kMtw: HandleMtw(s); return 0;
    case kRsd: HandleRsd(s); return 0;
    case kOsd: HandleOsd(s); return 0;
    case kVhw: HandleVhw(s); return 0;
    case kZda: HandleZda(s); return 0;
    case kMwv: HandleMwv(s); return 0;
    case kVwr: HandleVwr(s); return 0;
    case kWpl: HandleWpl(s); return 0;
    case kRte: HandleRte(s); return 0;
    case kTgt: return HandleTgt(s, assigned);
    case kVdm: return HandleVdm(s, assigned);
    default: return 0;  // ALR, ABK and VDO are known and not used
  }
}

// n is the length of the line built so far, blanks already inserted included. For 'T' the blanks
// at 4 and 6 set off the single letter in column 5, which ScanFixed then reads with %1s. Changing
// a column means checking the format strings too.
bool IsInsertColumn(char kind, int n) {
  static const int kT[] = {4, 6, 11, 13, 18, 20, 26, 28, 34, 39, 43};
  static const int kO[] = {7, 12, 19, 25, 27, 34, 36, 43};
  if (kind == 'T') {
    for (int c : kT)
      if (c == n) return true;
  } else if (kind == 'O') {
    for (int c : kO)
      if (c == n) return true;
  } else if (kind == 'L') {
    return n == 7;
  }
  return false;
}

void Drop(SlotState& st) {
  // With this false the remaining bytes are skipped up to the next start character.
  st.inSentence = false;
  st.length = 0;
  st.line[0] = 0;
}

bool IsPlainBodyCharacter(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u >= 0x20 && u <= 0x7e && c != '$' && c != '!';
}

bool Append(SlotState& st, char c) {
  if (st.length >= kMaxLine) {
    Drop(st);  // too long for any sentence
    return false;
  }
  st.line[st.length++] = c;
  st.line[st.length] = 0;
  return true;
}

}  // namespace

// Returns the result of the last sentence in this block that produced one, or 0. A caller's tally
// is added to, not cleared.
int ParseNmeaBytes(int slot, const char* data, size_t length, ParseTally* tally) {
  if (slot < 0 || slot >= kSerialSlots) return 0;
  SlotState& st = g_slots[slot];
  ParseTally local;
  ParseTally& t = tally ? *tally : local;
  int result = 0;
  for (size_t i = 0; i < length; ++i) {
    char c = data[i];
    if (c == '$' || c == '!') {
      // A start character always starts a new sentence; an unfinished one is dropped.
      st.inSentence = true;
      st.length = 0;
      st.sentenceId = 0;
      st.fixedKind = 0;
      st.raw[0] = c;
      st.rawLength = 1;
      Append(st, c);
      continue;
    }
    if (!st.inSentence) continue;
    if (c == '\r' || c == '\n') {
      st.inSentence = false;
      // The id is settled when the seventh character arrives, or the fifth for a fixed-column
      // line; a line that ends sooner still has 0 and is ignored. The line feed after a carriage
      // return no longer finds a sentence open.
      if (st.sentenceId != 0) {
        bool assigned = false;
        int r = HandleSentence(slot, st, assigned);
        if (assigned) {
          result = r;
          t.Add(r);
        }
      }
      continue;
    }
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7e) {
      Drop(st);  // no sentence carries control or 8-bit characters
      continue;
    }
    // Only fixed-column lines look at the characters as they came (for their checksum), and
    // they never take the run below.
    if (st.rawLength < kMaxLine) st.raw[st.rawLength++] = c;
    if (st.length > 6 && st.fixedKind == 0) {
      // The body of an ordinary sentence: the run up to the next character that means
      // something is taken whole, as character by character it would be.
      size_t j = i + 1;
      while (j < length && IsPlainBodyCharacter(data[j])) ++j;
      const size_t run = j - i;
      if (st.length + run > static_cast<size_t>(kMaxLine)) {
        Drop(st);  // too long for any sentence; the rest of the run is outside one
      } else {
        std::memcpy(st.line + st.length, data + i, run);
        st.length += static_cast<int>(run);
        st.line[st.length] = 0;
      }
      // One less than the next position, because the loop adds one.
      i = j - 1;
      continue;
    }
    int n = st.length;
    // True when the fifth character arrives: a start sign, a letter T, O or L and two digits mark
    // a fixed-column line.
    if (n == 4) {
      st.fixedKind = 0;
      if (st.line[0] == '$' && st.line[2] >= '0' && st.line[2] <= '9' && st.line[3] >= '0' && st.line[3] <= '9') {
        char k = st.line[1];
        if (k == 'T' || k == 'O' || k == 'L') {
          st.fixedKind = k;
          st.sentenceId = k == 'T' ? kIdT : (k == 'O' ? kIdO : kIdL);
          // Blanked so that the first directive of the ScanFixed formats takes the "$" alone and
          // the digits stand as a field of their own.
          st.line[1] = ' ';
        }
      }
    }
    if (st.fixedKind != 0) {
      if (c == ',') c = ' ';
      // If the blank no longer fits, Append has dropped the line, and the character must not be
      // added to it.
      if (IsInsertColumn(st.fixedKind, n) && !Append(st, ' ')) continue;
    } else if (n == 6) {
      char key[7];
      std::memcpy(key, st.line, 6);
      key[6] = 0;
      char t1 = key[1], t2 = key[2];
      TalkerLetter.store(t2);
      if (IsGnssTalker(t1, t2)) GpsPort.store(slot);
      key[1] = key[2] = '?';
      st.sentenceId = 0;
      for (int k = 0; k < 23; ++k)
        if (std::memcmp(key, kSentenceTable[k], 6) == 0) st.sentenceId = k + 1;
      if (st.sentenceId == 0) {
        Drop(st);
        continue;
      }
    }
    Append(st, c);
  }
  // A slot whose fixes are taken is the GPS slot whatever its talker (an integrated navigation
  // system sends IN...), so the Nav writer starts and the autopilot gets its sentences.
  if (t.fixes > 0) {
    GpsPort.store(slot);
    if (!WriterExists(0)) {
      // Stored before the thread starts. From now on AcceptFix takes fixes from this slot alone.
      NavPort.store(slot);
      CreateWriterThread(0);
    }
  }
  return result;
}

int ParseNmeaInput(int slot, ParseTally* tally) {
  if (slot < 0 || slot >= kSerialSlots) return 0;
  uint32_t n = BytesRead[slot];
  if (n > 120) n = 120;
  int r = ParseNmeaBytes(slot, reinterpret_cast<const char*>(ReadBuffers[slot]), n, tally);
  // Marks the buffer as used, so a second call without a new read parses nothing.
  BytesRead[slot] = 0;
  return r;
}

namespace {

bool Headless() {
  const char* h = std::getenv("FEROLUND_HEADLESS");
  return h != nullptr && std::strcmp(h, "1") == 0;
}

bool ValidDate(int year, int month, int day) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (year < 1980 || year > 2200 || month < 1 || month > 12 || day < 1) return false;
  int dim = kDays[month - 1];
  // Century years are leap years only when divisible by 400: 29 February passes for 2000 and is
  // refused for 2100.
  if (month == 2 && ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0)) dim = 29;
  return day <= dim;
}

// Sets the PC clock from the fix's date and time when the date is fresh, at most once an
// hour. The attempt counts even when it fails for want of privilege (nothing is reported).
void SetClockFromFix(bool dateDue) {
  int64_t now = SteadyNowMs();
  // RMC brings the date along with its fix; a ZDA date is a separate sentence and may be at most
  // five seconds old.
  bool fresh = g_sentenceHasDate || (g_zdaDateMs != INT64_MIN && now - g_zdaDateMs <= kZdaFreshMs);
  if (!fresh || FixDay == 0) return;
  if (g_clockSetMs != INT64_MIN && now - g_clockSetMs < kClockIntervalMs) return;
  int year = FixYear;
  // Two-digit years below 70 belong to this century and 70 to 99 to the last: 24 becomes 2024, 94
  // becomes 1994. Four-digit years from ZDA pass unchanged.
  if (year < 70) year += 2000;
  else if (year < 100) year += 1900;
  if (!ValidDate(year, FixMonth, FixDay) || FixHour < 0 || FixHour > 23 || FixMinute < 0 || FixMinute > 59 ||
      FixSecond < 0 || FixSecond > 59)
    return;
  FixYear = year;
  timespec current{};
  clock_gettime(CLOCK_REALTIME, &current);
  os::SystemTime utc;
  utc.year = year;
  utc.month = FixMonth;
  utc.day = FixDay;
  utc.hour = FixHour;
  utc.minute = FixMinute;
  utc.second = FixSecond;
  // The fix gives whole seconds, so the milliseconds are carried over from the running clock.
  utc.milliseconds = static_cast<int>(current.tv_nsec / 1000000);
  // Noted before the attempt, so a failing call is not repeated with every fix.
  g_clockSetMs = now;
  if (dateDue) ClockDateSet = 1;
  os::Clock& clock = os::CurrentClock();
  // An unattended test run never moves the machine's own clock.
  if (Headless() && dynamic_cast<os::SystemClock*>(&clock) != nullptr) return;
  clock.SetSystemTime(utc);
}

}  // namespace

int AcceptFix(int slot) {
  NavDataLock lock(NavDataMutex);
  int navPort = NavPort.load();
  // A negative NavPort means no slot has been chosen yet, and fixes from every slot are welcome.
  if (navPort >= 0 && navPort != slot) return 0;

  bool dateDue = FixDay != 0 && !ClockDateSet;
  // On the full hour from 2 to 22 the value 255 serves as a signal to set the clock a few lines
  // down.
  if (FixHour > 1 && FixHour < 23 && FixMinute == 0 && FixSecond == 0) NavRecord.satellites = 255;
  // Clearing the flag at half past makes the date due again, so the clock gets a dated setting
  // each hour.
  if (FixMinute == 30) ClockDateSet = 0;
  if (NavRecord.satellites == 255 || dateDue) SetClockFromFix(dateDue);

  double lon = FixLonDeg + FixLonMin / 60.0;
  double lat = FixLatDeg + FixLatMin / 60.0;
  if (!std::isfinite(lon) || !std::isfinite(lat)) return 0;
  // A latitude of exactly 0 counts as no position, in line with LastFix below, where 0 means there
  // has been no fix yet.
  if (lat == 0.0 || std::fabs(lat) > 85.0 || std::fabs(lon) > 180.0) return 0;
  if (HemisphereEW == 'W') lon = -lon;
  if (HemisphereNS == 'S') lat = -lat;
  int result = 0;
  // The first fix after a reset only fills LastFix and returns 0; the ship moves and the result is
  // 1 from the second fix on.
  if (LastFix.latitude != 0.0) {
    NavRecord.longitude = lon;
    NavRecord.latitude = lat;
    SteeringHeading = NavRecord.headingCountdown != 0 ? NavRecord.heading : NavRecord.cog;
    result = 1;
  }
  // Has to compare before LastFix is overwritten in the next two lines.
  PositionUnchanged = lon == LastFix.longitude && lat == LastFix.latitude;
  LastFix.longitude = lon;
  LastFix.latitude = lat;
  return result;
}

void ComputeTrueWind(bool relative) {
  NavDataLock lock(NavDataMutex);
  // Changes the global in place, so callers must store a fresh angle before each call or the
  // heading would be added twice.
  WindAngle += SteeringHeading;
  if (WindAngle > 360) WindAngle -= 360;
  // The direction the wind comes from, as the relative computation below gives it and as the
  // wind bar shows it; a true angle off the bow is already that once the heading is added.
  NavRecord.windDirection = WindAngle;
  NavRecord.windSpeed = WindSpeed;
  if (relative) {
    constexpr double k = 0.017453292519943295;
    // Knots to metres per second, the unit of WindSpeed.
    double v = NavRecord.sog * 0.5144;
    double a1 = v * std::cos(SteeringHeading * k), b1 = v * std::sin(SteeringHeading * k);
    double a2 = WindSpeed * std::cos(WindAngle * k), b2 = WindSpeed * std::sin(WindAngle * k);
    // Subtracts the ship's own motion from the measured wind. Heading 0 at 10 knots gives 5.144; a
    // measured 10 m/s from dead ahead leaves 4.856 m/s, still from 0 degrees.
    double sq = (a2 - a1) * (a2 - a1) + (b2 - b1) * (b2 - b1);
    if (sq > 0) NavRecord.windSpeed = static_cast<float>(std::sqrt(sq));
    if (a1 != a2 || b1 != b2) NavRecord.windDirection = static_cast<float>(std::atan2(b2 - b1, a2 - a1) * 57.29577951308232);
  }
  // The arctangent gives -180 to 180; negative directions are moved up by a full turn.
  if (NavRecord.windDirection < 0) NavRecord.windDirection += 360;
}

float ApplyVariation(float bearing, bool keep) {
  // With keep set the bearing is just brought into range. Otherwise 355 with a variation of 10
  // gives 365, wrapped to 5.
  if (!keep) bearing += static_cast<float>(MagneticVariation.load());
  if (bearing > 360) bearing -= 360;
  if (bearing < 0) bearing += 360;
  return bearing;
}

void StoreReceivedWaypoint(int number, double longitude, double latitude) {
  if (number < 1 || number > 499) return;
  if (!std::isfinite(latitude) || !std::isfinite(longitude)) return;
  // The same limits as in AcceptFix, so a received waypoint cannot lie where the ship could not be
  // placed.
  if (latitude == 0.0 || std::fabs(latitude) > 85.0 || std::fabs(longitude) > 180.0) return;
  NavDataLock lock(NavDataMutex);
  ReceivedWaypoints[number].longitude = chart::deg2nrm(longitude);
  ReceivedWaypoints[number].latitude = chart::deg2nrm(latitude);
  // HandleRte tests this mark before using the row.
  ReceivedWaypoints[number].received = 1;
}

void ResetParserState() {
  NavDataLock lock(NavDataMutex);
  // Also throws away half-received sentences and unfinished AIS messages on all slots.
  for (auto& s : g_slots) s = SlotState{};
  GgaSeen = GllSeen = VtgSeen = DbtSeen = DbsSeen = GyroHeadingLock = 0;
  TalkerLetter = ' ';
  RadarPresence = 0;
  RadarRangeScale = 0;
  RadarRotation = 'H';
  RadarCourseUpHeading = 0;
  AisPayload[0] = 0;
  for (auto& w : ReceivedWaypoints) w = TReceivedWaypoint{};
  FixHour = FixMinute = FixSecond = FixDay = FixMonth = FixYear = 0;
  FixLatDeg = FixLonDeg = 0;
  FixLatMin = FixLonMin = 0;
  HemisphereNS = HemisphereEW = ' ';
  SteeringHeading = WindAngle = WindSpeed = 0;
  LastFix = TLastFix{};
  PositionUnchanged = 0;
  ClockDateSet = 0;
  // The lowest value stands for "has not happened"; SetClockFromFix tests for it before
  // subtracting, which would otherwise overflow.
  g_zdaDateMs = INT64_MIN;
  g_clockSetMs = INT64_MIN;
  g_sentenceHasDate = false;
}
