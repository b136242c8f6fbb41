/*
 * Turns a text list of $PFRX lines into store records. One loop takes a line at a time and picks a
 * branch by its tag; branches for zones, lines, tracks and routes pull the point lines that follow
 * and put back the first line that is not theirs. An object is gathered and checked before it is
 * written: ObjectBuffer is filled, the object record is added, and the points are then written
 * under LastAddedId. That order matters, because the points and any later note lines find their
 * owner through that id. With depths chosen, only soundings are read.
 */
#include "userdata/ListImport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "platform/chart/GeoTypes.h"
#include "platform/isam/Isam.h"
#include "platform/os/MessageBox.h"
#include "shell/Globals.h"
#include "userdata/BackupFiles.h"
#include "userdata/CNumericLocale.h"
#include "userdata/Database.h"
#include "userdata/TextFormats.h"
#include "userdata/TransferStore.h"

namespace {

// Excludes the closing zero, so line buffers hold kLineMax + 1 characters.
constexpr int kLineMax = 127;
constexpr int32_t kSplitLatitude = 54000000;   // 90 degrees: the next point starts a new object
constexpr int32_t kPolarLatitude = 51000000;   // 85 degrees: points from here on are left out
constexpr int kNameMax = 29;

// A store unit is 1/10000 of a minute: 90 x 60 x 10000 = 54000000.
constexpr int32_t kWorldLatitude = 54000000;    // 90 degrees in store units
constexpr int32_t kWorldLongitude = 108000000;  // 180 degrees
// A point number is 16 bits, and the point key orders it as a signed number, so that an
// object's walk from its lowest key meets numbers above 32767 first: an object of more
// points than that is stored in parts.
constexpr size_t kMaxPoints = 32767;

// Degrees and minutes to store units; false when they name no place on earth (other
// equipment's bad minutes, "nan"), which is then never stored.
bool StoreUnits(long degrees, double minutes, const char* hemisphere, char negative, int32_t limit, int32_t& out) {
  if (!std::isfinite(minutes)) return false;
  // The small addition lifts a product that lands a hair under a whole unit before the fraction is
  // cut. 59 degrees 30.123 minutes gives 35400000 + 301230 = 35701230.
  const double v = static_cast<double>(degrees) * 600000.0 + std::trunc(minutes * 10000.0 + 1e-3);
  // Tested while still a double, so that a huge value is refused before the cast to 32 bits could
  // overflow.
  if (!(std::abs(v) <= limit)) return false;
  const int32_t u = static_cast<int32_t>(v);
  // Just the given negative letter turns the sign; another letter leaves the value positive.
  out = hemisphere[0] == negative ? -u : u;
  return true;
}

// A length, depth or index value of the list as a 16-bit record field.
uint16_t Word(double v) {
  // A NaN would pass through clamp unchanged, and casting it to an integer is undefined;
  // infinities become 0 here as well.
  if (!std::isfinite(v)) return 0;
  return static_cast<uint16_t>(std::clamp(v, 0.0, 65535.0));
}

const char* KindName(uint16_t type) {
  switch (type) {
    case kTrack: return "Spor";
    case kRoute: return "Rute";
    case kLine: return "Linje";
    case kCircleZone: return "Sirkel";
    case kRectangle: return "Rektangel";
  }
  return "Symbol";
}

// Builds the object's label for a notice, such as Rute "name", or the kind alone when the name is
// empty. At most kNameMax bytes of the name are read, then converted to UTF-8.
std::string Titled(uint16_t type, const char* name) {
  std::string t = KindName(type);
  if (name[0]) t += " \"" + Cp1252ToUtf8(std::string(name, strnlen(name, kNameMax))) + "\"";
  return t;
}

void Refuse(TransferCounts& counts, uint16_t type, const char* name, int lineNumber) {
  RefuseImpossiblePosition(counts, type, name, lineNumber);
}

// The switch comes before the range test, so 5 becomes 6 although it lies within 1 to 6. Thus 8
// gives 2, 3 stays 3, and an unlisted code such as 7 gives 0.
int ListColour(int code) {
  switch (code) {
    case 10: return 1;
    case 8: return 2;
    case 11: return 3;
    case 13: return 4;
    case 9: return 5;
    case 0:
    case 5: return 6;
  }
  return code >= 1 && code <= 6 ? code : 0;
}

// Codes 15 to 19 are renumbered and the rest pass unchanged, so 2 and 19 both end as 2.
int SymbolCode(int code) {
  switch (code) {
    case 15: return 11;
    case 16: return 10;
    case 17: return 15;
    case 18: return 16;
    case 19: return 2;
  }
  return code;
}

// One line at a time, at most kLineMax characters (the rest of a longer line is dropped, never
// read as a record of its own), with the line end kept apart; a line may be put back to be
// examined again as the next record.
class ListReader {
 public:
  explicit ListReader(std::FILE* in) : in_(in) {}
  // The number (from 1) of the line last handed out.
  int LineNumber() const { return held_ ? number_ - 1 : number_; }
  // Hands out the held line first, else reads a new one; false only at the end of the file. `line`
  // must have room for kLineMax + 1 characters, since the whole held buffer is copied. hadEnd
  // tells whether a newline closed the line, which the notes need.
  bool Next(char* line, bool& hadEnd) {
    if (held_) {
      held_ = false;
      std::memcpy(line, heldLine_, sizeof heldLine_);
      hadEnd = heldEnd_;
      return true;
    }
    int c, n = 0;
    hadEnd = false;
    bool any = false;
    while ((c = std::fgetc(in_)) != EOF) {
      any = true;
      if (c == '\n') {
        hadEnd = true;
        break;
      }
      if (n < kLineMax) line[n++] = static_cast<char>(c);
    }
    // A last line without a newline still counts as a line, and so does an empty one; only a read
    // that meets the end at once returns false.
    if (!any) return false;
    ++number_;
    if (n > 0 && line[n - 1] == '\r') --n;
    line[n] = 0;
    // Code page 865 capitals Æ, Ø, Å to their single-byte codes, past the fixed fields.
    for (int i = 14; i < n; ++i) {
      // Through unsigned char, because codes above 127 may be negative as plain char and would
      // never equal 146, 157 or 143.
      unsigned char u = static_cast<unsigned char>(line[i]);
      if (u == 146) line[i] = static_cast<char>(198);
      else if (u == 157) line[i] = static_cast<char>(216);
      else if (u == 143) line[i] = static_cast<char>(197);
    }
    return true;
  }
  // Holds one line only: a second call before Next would overwrite the first. The buffer must be a
  // full kLineMax + 1 characters, as all of it is copied.
  void PutBack(const char* line, bool hadEnd) {
    std::memcpy(heldLine_, line, sizeof heldLine_);
    heldEnd_ = hadEnd;
    held_ = true;
  }

 private:
  std::FILE* in_;
  int number_ = 0;
  bool held_ = false, heldEnd_ = false;
  char heldLine_[kLineMax + 1] = {};
};

// Name and time of a free text; false when the text is a lone blank (no name).
void NameAndTime(const char* text, TObjectRecord& o, time_t fileTime) {
  // The file's time stands unless the text opens with a usable date.
  o.Time = static_cast<int32_t>(fileTime);
  if (std::strcmp(text, " ") == 0 || text[0] == 0) return;
  std::snprintf(o.Name, kNameMax + 1, "%s", text);
  // Two digits at a fixed place, 0 when the text is too short or has no digits there. "240695
  // 1430" gives day 24, month 6, year 95, 14:30; the digits also remain in the name.
  auto two = [&](int at) {
    if (static_cast<int>(std::strlen(text)) < at + 2) return 0;
    char d[3] = {text[at], text[at + 1], 0};
    return std::atoi(d);
  };
  int day = two(0), month = two(2), year = two(4), hour = two(7), minute = two(9);
  if (day < 1 || month < 1) return;
  struct tm t {};
  t.tm_mday = day;
  t.tm_mon = month - 1;
  // tm_year counts from 1900, so 05 becomes 105 (2005) while 95 stays 95 (1995).
  t.tm_year = year < 70 ? year + 100 : year;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = 1;
  // Lets mktime decide whether summer time applied on that date.
  t.tm_isdst = -1;
  time_t when = std::mktime(&t);
  if (when != static_cast<time_t>(-1)) o.Time = static_cast<int32_t>(when);
}

// Drops a point with 0 in either coordinate, and those from the polar limit northwards.
bool ValidPoint(int32_t lat, int32_t lon) { return lat != 0 && lon != 0 && lat < kPolarLatitude; }

// Appends a line of note text to the note of `id`, cut at the note's size.
void AppendNote(int32_t id, const std::string& text) {
  static TInfoRecord note;
  TKey1 key = InfoKey(id);
  uint8_t fixed[8];
  int length = 0;
  bool exists = isam::EQLKEY(kInfoKey, key.b) != 0 && isam::EQLREC(kInfoKey, key.b, fixed) == isam::kOk;
  note = TInfoRecord{};
  if (exists) {
    // The record is an 8-byte fixed part followed by the text, so the text length is the record
    // length less 8, held within the buffer.
    length = std::clamp(isam::GETVLEN(kInfoFile) - 8, 0, kInfoTextMax);
    if (isam::REDVREC(kInfoFile, &note, sizeof note) != isam::kOk) length = 0;
  }
  note.Reserved = 0;
  note.Id = id;
  note.Zero = 0;
  // Only what still fits is added; a full note is left as it was.
  int add = std::min<int>(static_cast<int>(text.size()), kInfoTextMax - length);
  if (add <= 0) return;
  std::memcpy(note.Text + length, text.data(), static_cast<size_t>(add));
  length += add;
  if (exists) isam::RWTVREC(kInfoFile, &note, 8 + length);
  else isam::ADDVREC(kInfoFile, &note, 8 + length);
}

// Adds the object in ObjectBuffer. With retry, a refused record is tried again 1, 2 and 3 units
// further north (a unit is about 0.2 m). On success the shifted latitude stays in ObjectBuffer; on
// failure the original is restored.
bool AddWithRetry(bool retry) {
  if (AddObjectRecord()) return true;
  if (!retry) return false;
  const int32_t lat = ObjectBuffer.Lat;
  for (int shift = 1; shift <= 3; ++shift) {
    ObjectBuffer.Lat = lat + shift;
    if (AddObjectRecord()) return true;
  }
  ObjectBuffer.Lat = lat;
  return false;
}

// Fills the shared PointBuffer and writes it. Value B goes into two fields: in tenths for a track
// (7.3 becomes 73), in whole units for a route; for a line it is not stored. Rounding comes before
// Word, which would cut the fraction.
void WritePoint(int32_t owner, uint16_t number, int32_t lat, int32_t lon, int32_t time, uint16_t type, float valueB) {
  PointBuffer = TPointRecord{};
  PointBuffer.OwnerId = owner;
  PointBuffer.Number = number;
  PointBuffer.Lat = lat;
  PointBuffer.Lon = lon;
  PointBuffer.Time = time;
  auto word = [](double v) { return Word(std::round(v)); };
  if (type == kTrack) PointBuffer.Value4 = PointBuffer.Value5 = word(valueB * 10.0);
  else if (type == kRoute) PointBuffer.Value1 = PointBuffer.Value2 = word(valueB);
  TheDatabase->WritePointRecord();
}

bool ParseDepth(const char* line, int32_t& x, int32_t& y, float& metres) {
  long latDeg, lonDeg;
  float latMin, lonMin;
  char ns[2], ew[2];
  if (std::sscanf(line, "%*6s%f%2ld%f%1s%3ld%f%1s", &metres, &latDeg, &latMin, ns, &lonDeg, &lonMin, ew) != 7) return false;
  double lat = latDeg + latMin / 60.0, lon = lonDeg + lonMin / 60.0;
  // Written as a negated test so that a NaN, which fails both comparisons, is refused too.
  if (!(std::abs(lat) <= 90.0 && std::abs(lon) <= 180.0)) return false;
  if (ns[0] == 'S') lat = -lat;
  if (ew[0] == 'W') lon = -lon;
  x = chart::deg2nrm(lon);
  y = chart::deg2nrm(lat);
  return true;
}

}  // namespace

bool OnEarth(int32_t lat, int32_t lon) {
  return lat >= -kWorldLatitude && lat <= kWorldLatitude && lon >= -kWorldLongitude && lon <= kWorldLongitude;
}

void RefuseImpossiblePosition(TransferCounts& counts, uint16_t type, const char* name, int lineNumber) {
  ++counts.errors;
  std::string text = Titled(type, name) + " ikke lagret: umulig posisjon";
  if (lineNumber > 0) text += " (linje " + std::to_string(lineNumber) + ")";
  counts.notices.push_back(text);
}

// Commas after the n-th stay, so a free text at the end keeps its own. With n = 2, "A,B,C,D"
// becomes "A B C,D" and 4 is returned, the index of C.
int BlankCommas(int n, char* line) {
  int i = 0, done = 0;
  for (; line[i] && done < n; ++i)
    if (line[i] == ',') {
      line[i] = ' ';
      ++done;
    }
  return i;
}

// Value B may be missing, so eight fields are enough. "$PFRXP,3,5930.123,N,01030.500,E,7.5" gives
// A = 3, latitude 35701230, longitude 6305000 and B = 7.5.
float ParsePointLine(int* valueA, int32_t* latitude, int32_t* longitude, char* line, bool* ok, bool* possible) {
  BlankCommas(6, line);
  char tag[8];
  long latDeg = 0, lonDeg = 0;
  double latMin = 0, lonMin = 0;
  float valueB = 0;
  char ns[2] = " ", ew[2] = " ";
  // Minutes are read in double: in single precision 30.123' would land a unit short.
  int got = std::sscanf(line, "%6s%d%2ld%lf%1s%3ld%lf%1s%f", tag, valueA, &latDeg, &latMin, ns, &lonDeg, &lonMin, ew, &valueB);
  if (ok) *ok = got >= 8;
  if (possible) *possible = false;
  // The positions are not written on this path, so a caller must test ok before using them.
  if (got < 8) return 0;
  if (!StoreUnits(latDeg, latMin, ns, 'S', kWorldLatitude, *latitude) ||
      !StoreUnits(lonDeg, lonMin, ew, 'W', kWorldLongitude, *longitude) || (got >= 9 && !std::isfinite(valueB))) {
    *latitude = *longitude = 0;
    return 0;
  }
  if (possible) *possible = true;
  return got >= 9 ? valueB : 0;
}

bool ImportListFile(const std::string& path, const ListImportChoice& choice, TransferCounts& counts) {
  std::FILE* in = std::fopen(path.c_str(), "rb");
  if (!in) return false;
  CNumericLocale cLocale;
  const time_t fileTime = static_cast<time_t>(backupfiles::ModificationTime(path));
  ListReader reader(in);
  char line[kLineMax + 1];
  bool hadEnd = false;
  // Set by a $PFRXAD line and kept for the rest of the file.
  bool retry = false;
  bool lastAdded = false;   // the record a note line follows was stored
  while (reader.Next(line, hadEnd)) {
    ObjectBuffer = TObjectRecord{};
    if (choice.depths) {
      char* at = std::strstr(line, "$PFRXD");
      if (!at) continue;
      BlankCommas(5, at);
      int32_t x, y;
      float metres;
      bool parsed = ParseDepth(at, x, y, metres);
      // Tested before the sounding is added, so one outside the area is neither stored nor
      // counted; the edges belong to the area.
      if (parsed && choice.area &&
          (x < ExportArea.xmin || x > ExportArea.xmax || y < ExportArea.ymin || y > ExportArea.ymax))
        continue;
      // The first bad or refused sounding ends the reading. Those added before it stay stored and
      // counted.
      if (!parsed || !AddDepthPoint(x, y, metres)) {
        counts.depthRefused = true;
        os::MessageBox("Error dpt-data !", "FEROLV.DAT", os::MB_OK | os::MB_ICONSTOP | os::MB_TASKMODAL);
        break;
      }
      ++counts.depths;
      continue;
    }
    if (!TheDatabase) break;
    if (std::strstr(line, "$PFRXAD")) {
      retry = true;
      continue;
    }
    if (const char* at = std::strstr(line, "$PFRXS")) {
      // Cleared before anything can fail, so that the notes of a record that is skipped or refused
      // are not added to the object before it.
      lastAdded = false;
      const int recordLine = reader.LineNumber();
      int badLine = recordLine;
      char* rec = line + (at - line);
      // The seventh comma precedes the free text, so textAt is where the text begins; with fewer
      // commas the text is empty.
      int textAt = BlankCommas(7, rec);
      char tag[8], ns[2], ew[2];
      int code, colour;
      long latDeg, lonDeg;
      double latMin, lonMin;
      if (std::sscanf(rec, "%6s%d%d%2ld%lf%1s%3ld%lf%1s", tag, &code, &colour, &latDeg, &latMin, ns, &lonDeg, &lonMin, ew) != 9)
        continue;
      TObjectRecord o{};
      bool possible = StoreUnits(latDeg, latMin, ns, 'S', kWorldLatitude, o.Lat) &&
                      StoreUnits(lonDeg, lonMin, ew, 'W', kWorldLongitude, o.Lon);
      o.Colour = static_cast<uint16_t>(ListColour(colour));
      const char* text = rec + textAt;
      o.Type = code == 20 ? kLine : code == 21 ? kRectangle : code == 22 ? kCircleZone : kSymbol;
      if (o.Type == kSymbol) o.Count = static_cast<uint16_t>(SymbolCode(code));
      // A symbol text starting with @ carries a number instead of a name and date: "@12.5" stores
      // the name "@" and Length 125.
      if (o.Type == kSymbol && text[0] == '@') {
        std::strcpy(o.Name, "@");
        o.Length = Word(std::atof(text + 1) * 10.0);
        o.Time = static_cast<int32_t>(fileTime);
      } else {
        NameAndTime(text, o, fileTime);
      }
      // Decided by the code, not by the type: a code above 22 is stored as a symbol but follows
      // the choice for lines.
      const bool chosen = code < 20 ? choice.symbols : choice.lines;
      // A rectangle or circle needs two point lines. The first replaces the position from the
      // record line, the second fills Lat2 and Lon2.
      if (o.Type == kRectangle || o.Type == kCircleZone) {
        bool complete = true;
        for (int k = 0; k < 2; ++k) {
          if (!reader.Next(line, hadEnd)) {
            complete = false;
            break;
          }
          int32_t lat, lon;
          int a;
          bool ok = false, onEarth = false;
          if (std::strstr(line, "$PFRXP")) ParsePointLine(&a, &lat, &lon, std::strstr(line, "$PFRXP"), &ok, &onEarth);
          if (!ok) {
            // The line may be the next record, so it goes back to the reader; the incomplete zone
            // is dropped without a notice.
            reader.PutBack(line, hadEnd);
            complete = false;
            break;
          }
          // Keeps the first impossible line, the one the notice names.
          if (possible && !onEarth) badLine = reader.LineNumber();
          possible = possible && onEarth;
          (k == 0 ? o.Lat : o.Lat2) = lat;
          (k == 0 ? o.Lon : o.Lon2) = lon;
        }
        if (!complete) continue;
      }
      // A line's points are read in any case, so that they are never taken as records.
      struct LinePoint {
        int32_t lat, lon;
        float b;
      };
      std::vector<LinePoint> points;
      if (o.Type == kLine) {
        while (reader.Next(line, hadEnd)) {
          char* p = std::strstr(line, "$PFRXP");
          if (!p) {
            reader.PutBack(line, hadEnd);
            break;
          }
          int32_t lat, lon;
          int a;
          bool ok = false, onEarth = false;
          float b = ParsePointLine(&a, &lat, &lon, p, &ok, &onEarth);
          if (!ok) continue;
          if (!onEarth) {
            if (possible) badLine = reader.LineNumber();
            possible = false;
          } else if (ValidPoint(lat, lon)) {
            points.push_back({lat, lon, b});
          }
        }
      }
      if (!chosen) continue;
      if (!possible) {
        Refuse(counts, o.Type, o.Name, badLine);
        continue;
      }
      if (points.size() > kMaxPoints) {
        // A line is drawn from its stored points only: the rest would be lost silently.
        char text[120];
        std::snprintf(text, sizeof text, " ikke lagret: %zu punkter, høyst %zu (linje %d)", points.size(), kMaxPoints,
                      recordLine);
        counts.notices.push_back(Titled(o.Type, o.Name) + text);
        ++counts.errors;
        continue;
      }
      ObjectBuffer = o;
      if (!AddWithRetry(retry)) continue;
      lastAdded = true;
      if (code < 20) ++counts.symbols;
      else ++counts.lines;
      uint16_t number = 1;
      // Numbers run from 1, and the size check above keeps them within what the point key orders
      // correctly.
      for (const LinePoint& p : points) WritePoint(LastAddedId, number++, p.lat, p.lon, o.Time, kLine, p.b);
      continue;
    }
    const char* tr = std::strstr(line, "$PFRXT");
    if (!tr) tr = std::strstr(line, "$PFRXR");
    if (tr) {
      lastAdded = false;
      char* rec = line + (tr - line);
      const uint16_t type = rec[5] == 'T' ? kTrack : kRoute;
      int textAt = BlankCommas(3, rec);
      char tag[8];
      float length = 0;
      // The tag alone is enough; a missing length stays 0.
      if (std::sscanf(rec, "%6s%f", tag, &length) < 1) continue;
      TObjectRecord o{};
      o.Type = type;
      o.Length = Word(static_cast<double>(length) * 10.0);
      // Routes keep this colour; a track takes its own from value A of its first point.
      o.Colour = 2;
      NameAndTime(rec + textAt, o, fileTime);
      const bool chosen = type == kTrack ? choice.tracks : choice.routes;
      // The points of one object (up to a point at the split latitude or the end of the run),
      // gathered first: an impossible one refuses the object before anything of it is stored.
      struct Pending {
        int32_t lat, lon;
        float b;
      };
      std::vector<Pending> points;
      int firstA = 0, objectLine = 0, badLine = 0;
      bool possible = true;
      // Closes the object gathered so far: refuses it, drops it or writes it. Each way out leaves
      // points empty and possible true, ready for the next object in the same run, which shares
      // the name and time in o.
      auto store = [&] {
        if (chosen && !possible) Refuse(counts, type, o.Name, badLine);
        if (!chosen || !possible || points.empty()) {
          points.clear();
          possible = true;
          return;
        }
        // More points than a point number counts go into further objects of the same name,
        // each beginning where the one before ended, so that the line stays unbroken.
        size_t from = 0, parts = 0;
        while (from < points.size()) {
          // Consecutive parts share one point. 70000 points give parts of 32767, 32767 and 4468,
          // starting at index 0, 32766 and 65532.
          const size_t to = std::min(points.size(), from + kMaxPoints);
          ObjectBuffer = o;
          ObjectBuffer.Lat = points[from].lat;
          ObjectBuffer.Lon = points[from].lon;
          if (type == kTrack) ObjectBuffer.Colour = static_cast<uint16_t>(ListColour(firstA));
          // Without the latitude retry; a refused part is left out and the following parts are
          // still tried.
          if (AddObjectRecord()) {
            lastAdded = true;
            ++parts;
            if (type == kTrack) ++counts.tracks;
            else ++counts.routes;
            uint16_t number = 1;
            const int32_t owner = LastAddedId;
            for (size_t i = from; i < to; ++i)
              WritePoint(owner, number++, points[i].lat, points[i].lon, o.Time, type, points[i].b);
          }
          if (to == points.size()) break;
          from = to - 1;
        }
        if (parts > 1) {
          char text[160];
          std::snprintf(text, sizeof text, ": %zu punkter, lagret i %zu deler (høyst %zu punkter hver, linje %d)",
                        points.size(), parts, kMaxPoints, objectLine);
          counts.notices.push_back(Titled(type, o.Name) + text);
        }
        points.clear();
      };
      while (reader.Next(line, hadEnd)) {
        char* p = std::strstr(line, "$PFRXP");
        if (!p) {
          reader.PutBack(line, hadEnd);
          break;
        }
        int32_t lat, lon;
        int a = 0;
        bool ok = false, onEarth = false;
        float b = ParsePointLine(&a, &lat, &lon, p, &ok, &onEarth);
        if (!ok) continue;
        if (!onEarth) {
          if (possible) badLine = reader.LineNumber();
          possible = false;
          // Reading goes on to the split point or the end of the run, so that the rest of a
          // refused object is not taken for a new one.
          continue;
        }
        // Must come before ValidPoint, which would drop this latitude as polar and join two
        // objects into one.
        if (lat == kSplitLatitude) {
          store();
          continue;
        }
        if (!ValidPoint(lat, lon)) continue;
        if (points.empty()) {
          firstA = a;
          objectLine = reader.LineNumber();
        }
        points.push_back({lat, lon, b});
      }
      // The last object has no split point after it and is closed here.
      store();
      continue;
    }
    if (std::strstr(line, "$PFRXI")) {
      // Several note lines in a row go to the same object, since lastAdded stays set. After a
      // track or route stored in parts, they go to the last part stored.
      if (!lastAdded || LastAddedId == 0) continue;
      const char* comma = std::strchr(line, ',');
      if (!comma) continue;
      std::string text(comma + 1);
      // The reader took the newline off; it is put back so that successive note lines stay
      // separate in the stored text.
      if (hadEnd) text += '\n';
      AppendNote(LastAddedId, text);
    }
  }
  std::fclose(in);
  return true;
}
