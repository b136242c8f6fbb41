#include "navio/NmeaOutput.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string_view>

#include "navio/NavRecords.h"
#include "navio/NmeaParser.h"
#include "navio/SerialPorts.h"
#include "navio/RouteFollowingState.h"
#include "navio/RoutePoints.h"
#include "shell/Globals.h"
#include "navio/NavOptions.h"

int32_t RmcCounter = -1, RmbCounter = -1, ApbCounter = -1;
int32_t NmeaOutputCounter = 0;

namespace {

constexpr double kDegPerUnit = 8.381903171539305e-8;
constexpr int kMaxWaypointSentences = 10;

// One sentence under construction. printf would follow the process locale (the window
// layer sets the user's), and a decimal comma would break every receiver: numbers go
// through to_chars, which always writes them as the C locale does.
class Sentence {
 public:
  explicit Sentence(std::string_view start) : text_(start) {}

  Sentence& Str(std::string_view s) {
    text_.append(s);
    return *this;
  }
  // A one-letter field; a letter not yet known leaves the field empty.
  Sentence& Letter(char c) {
    if (c != 0) text_.push_back(c);
    return *this;
  }
  // %0<width>d
  Sentence& Int(long long v, int width = 0) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return Padded(std::string_view(buf, static_cast<size_t>(r.ptr - buf)), width);
  }
  // %0<width>.<precision>f
  Sentence& Fixed(double v, int precision, int width = 0) { return Padded(FixedText(v, precision), width); }

  // The sentence with "*hh\r\n": the XOR of every character after the '$'.
  std::string Finish() const {
    unsigned x = 0;
    for (size_t i = 1; i < text_.size(); ++i) x ^= static_cast<unsigned char>(text_[i]);
    static const char kHex[] = "0123456789ABCDEF";
    std::string out = text_;
    out.push_back('*');
    out.push_back(kHex[(x >> 4) & 0xF]);
    out.push_back(kHex[x & 0xF]);
    out.append("\r\n");
    return out;
  }

  const std::string& Text() const { return text_; }

  static std::string FixedText(double v, int precision) {
    char buf[400];  // room for the largest double in fixed notation
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, precision);
    return std::string(buf, static_cast<size_t>(r.ptr - buf));
  }

  // Zero padding goes after the sign, as printf's 0 flag does; not for inf or nan.
  Sentence& Padded(std::string_view digits, int width) {
    int pad = width - static_cast<int>(digits.size());
    if (pad <= 0) return Str(digits);
    const bool finite = !digits.empty() && (std::isdigit(static_cast<unsigned char>(digits.back())) != 0);
    if (!finite) return Str(std::string(static_cast<size_t>(pad), ' ')).Str(digits);
    size_t sign = (!digits.empty() && digits[0] == '-') ? 1 : 0;
    text_.append(digits.substr(0, sign));
    text_.append(static_cast<size_t>(pad), '0');
    text_.append(digits.substr(sign));
    return *this;
  }

 private:
  std::string text_;
};

// Degrees and minutes as "%0<w>d%06.3f". Minutes that round to 60.000 carry into the
// degrees: 59.9996 minutes past 12 degrees is 1300.000, not 1260.000.
void DegreesMinutes(Sentence& s, long long degrees, double minutes, int degreeWidth) {
  std::string m = Sentence::FixedText(minutes, 3);
  if (m == "60.000") {
    ++degrees;
    m = "0.000";
  }
  s.Int(degrees, degreeWidth).Padded(m, 6);
}

// A row's position: magnitudes of degrees and minutes, letter by the sign of the value.
void RowLatitude(Sentence& s, int32_t units) {
  const double v = units * kDegPerUnit;
  const double whole = std::trunc(v);
  DegreesMinutes(s, static_cast<long long>(std::fabs(whole)), std::fabs((v - whole) * 60.0), 2);
  s.Str(",").Letter(v >= 0 ? 'N' : 'S');
}
void RowLongitude(Sentence& s, int32_t units) {
  const double v = units * kDegPerUnit;
  const double whole = std::trunc(v);
  DegreesMinutes(s, static_cast<long long>(std::fabs(whole)), std::fabs((v - whole) * 60.0), 3);
  s.Str(",").Letter(v >= 0 ? 'E' : 'W');
}

// What the composition reads from the reader threads' side, copied under the lock.
struct Inputs {
  uint8_t fixQuality = 0;
  float sog = 0, cog = 0, steeringHeading = 0;
  int32_t hour = 0, minute = 0, second = 0;
  int32_t latDeg = 0, lonDeg = 0;
  float latMin = 0, lonMin = 0;
  char ns = 0, ew = 0;
};

Inputs TakeInputs() {
  Inputs in;
  NavDataLock lock(NavDataMutex);
  in.fixQuality = NavRecord.fixQuality;
  in.sog = NavRecord.sog;
  in.cog = NavRecord.cog;
  in.steeringHeading = SteeringHeading;
  in.hour = FixHour;
  in.minute = FixMinute;
  in.second = FixSecond;
  in.latDeg = FixLatDeg;
  in.lonDeg = FixLonDeg;
  in.latMin = FixLatMin;
  in.lonMin = FixLonMin;
  in.ns = HemisphereNS;
  in.ew = HemisphereEW;
  return in;
}

bool Due(int32_t counter, int ticks) { return ticks > 0 && counter >= ticks; }

// The composition must reach the writers whole: a sentence that would not fit the shared
// buffer is left out rather than cut.
void Append(std::string& out, const Sentence& s) {
  std::string line = s.Finish();
  if (out.size() + line.size() <= kNmeaOutSize - 1) out += line;
}

}  // namespace

std::string ComposeNmeaOutput() {
  const Inputs in = TakeInputs();
  const char* status = in.fixQuality == 0 ? "V" : "A";
  if (NmeaOutRmcTicks > 0) ++RmcCounter;
  if (NmeaOutRmbTicks > 0) ++RmbCounter;
  if (NmeaOutApbTicks > 0) ++ApbCounter;

  std::string out;
  if (Due(RmcCounter, NmeaOutRmcTicks)) {
    RmcCounter = 0;
    const double course = in.sog >= 3.0f ? in.cog : in.steeringHeading;
    const int variation = MagneticVariation.load();
    Sentence s("$GPRMC,");
    s.Int(in.hour, 2).Int(in.minute, 2).Int(in.second, 2).Str(",").Str(status).Str(",");
    DegreesMinutes(s, in.latDeg, in.latMin, 2);
    s.Str(",").Letter(in.ns).Str(",");
    DegreesMinutes(s, in.lonDeg, in.lonMin, 3);
    s.Str(",").Letter(in.ew).Str(",");
    s.Fixed(in.sog, 1).Str(",").Fixed(course, 1).Str(",");
    s.Int(NowTm.tm_mday, 2).Int(NowTm.tm_mon + 1, 2).Int(((NowTm.tm_year % 100) + 100) % 100, 2).Str(",");
    s.Int(std::abs(variation)).Str(",").Str(variation >= 0 ? "W" : "E");
    Append(out, s);
  }

  const bool routeActive = ActiveRouteId.load(std::memory_order_acquire) != 0;
  const bool sendRoute = SendRouteFlag != 0;
  if (sendRoute) SendRouteFlag = 0;
  if (!routeActive && !sendRoute) return out;

  // The rows this composition prints: the active one, its predecessor and the waypoint list.
  const int active = ActiveWaypoint;
  const int first = std::max(active - 1, 0);
  static TWaypoint rows[kRouteRows];
  int count;
  {
    NavDataLock lock(NavDataMutex);
    count = std::clamp<int32_t>(RoutePointCount, 0, kRouteRows);
    if (routeActive && first < count)
      std::memcpy(&rows[first], &RoutePoints[first], sizeof(TWaypoint) * static_cast<size_t>(count - first));
  }
  // An active row outside the rows in use has no position to send.
  const bool activeRow = active >= 0 && active < count;

  if (routeActive && activeRow) {
    Sentence xte("");
    if (active > 0)
      xte.Fixed(std::fabs(CrossTrackError), 2).Str(CrossTrackError > 0 ? ",R" : ",L");
    else
      xte.Str("0.00,R");
    const std::string& xteText = xte.Text();

    if (Due(RmbCounter, NmeaOutRmbTicks)) {
      RmbCounter = 0;
      const TWaypoint& w = rows[active];
      Sentence s("$GPRMB,");
      s.Str(status).Str(",").Str(xteText).Str(",").Int(active).Str(",").Int(active + 1).Str(",");
      RowLatitude(s, w.latitude);
      s.Str(",");
      RowLongitude(s, w.longitude);
      s.Str(",").Fixed(WaypointDistance, 2).Str(",").Fixed(WaypointBearing, 1).Str(",").Fixed(in.sog, 1).Str(",");
      s.Str(ArrivedInCircle || PassedBisector ? "A" : "V");
      Append(out, s);
    }
    if (Due(ApbCounter, NmeaOutApbTicks)) {
      ApbCounter = 0;
      const bool trueBearings = GyroAutopilot.load() != 0;
      const float legBearing = active > 0 ? rows[active - 1].legBearing : WaypointBearing;
      const float originToDestination = ApplyVariation(legBearing, trueBearings);
      const float shipToDestination = ApplyVariation(WaypointBearing, trueBearings);
      const char* reference = trueBearings ? "T" : "M";
      Sentence s("$GPAPB,");
      s.Str(status).Str(",A,").Str(xteText).Str(",N,");
      s.Str(ArrivedInCircle ? "A" : "V").Str(",").Str(PassedBisector ? "A" : "V").Str(",");
      s.Fixed(originToDestination, 1, 5).Str(",").Str(reference).Str(",").Int(active + 1).Str(",");
      s.Fixed(shipToDestination, 1, 5).Str(",").Str(reference).Str(",,");
      Append(out, s);
    }
  }

  if (sendRoute) {
    std::string list;
    if (routeActive) {
      int sent = 0;
      for (int row = active - 1; row < count && sent < kMaxWaypointSentences; ++row, ++sent) {
        Sentence s("$GPWPL,");
        if (row < 0) {
          // Steering to the first row: the list starts from the own position.
          DegreesMinutes(s, in.latDeg, in.latMin, 2);
          s.Str(",").Letter(in.ns).Str(",");
          DegreesMinutes(s, in.lonDeg, in.lonMin, 3);
          s.Str(",").Letter(in.ew).Str(",").Int(0);
          list += "0,";
        } else {
          RowLatitude(s, rows[row].latitude);
          s.Str(",");
          RowLongitude(s, rows[row].longitude);
          s.Str(",").Int(row + 1);
          list += std::to_string(row + 1) + ",";
        }
        Append(out, s);
      }
    } else {
      list = ",,,,";
    }
    std::string rte = "$GPRTE,1,1,w,Rt," + list;
    rte.pop_back();  // the list's trailing comma
    Append(out, Sentence(rte));
  }
  return out;
}

void SendNmeaOutput() {
  std::string text = ComposeNmeaOutput();
  if (!text.empty()) {
    PublishNmeaOutput(text);
    return;
  }
  std::lock_guard<std::mutex> lock(NmeaOutMutex);
  NmeaOutText[0] = 0;
}

bool PaceNmeaOutput() {
  if (NmeaOutputCounter <= 3) return false;
  SendNmeaOutput();
  NmeaOutputCounter = 0;
  return true;
}

void ResetNmeaOutput() {
  RmcCounter = RmbCounter = ApbCounter = -1;
  NmeaOutputCounter = 0;
}
