/*
 * Predicts one station's water level over a day and reports that day's sun times. The constructor
 * takes a snapshot of the installed data, finds the station and fixes its time zone. Calculate
 * then sets the date, the sun times and the points, going through ComputeReference or
 * ComputeSubordinate by station kind. The getters read what the last Calculate left behind, so it
 * has to run before they return anything of interest.
 */
#include "platform/tides/TideWave.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/tides/CivilDate.h"
#include "platform/tides/Harmonics.h"
#include "platform/tides/SolarTimes.h"
#include "platform/tides/StationZone.h"
#include "platform/tides/TideData.h"
#include "platform/tides/TideLibrary.h"

namespace {

// Tries the zone database first, then the file's meridian, then the longitude at 15 degrees per
// hour. The result is UTC minus local time, hence the minus signs: longitude -74 gives 4.93,
// rounded to 5.
signed char StationZone(const tides::Station& st) {
  int hours;
  if (auto z = tides::StandardZoneHours(st.zoneName)) {
    hours = *z;
  } else if (!st.subordinate && st.zoneOffsetMinutes != 0) {
    // The file's own meridian is the station's standard time when it names one.
    hours = static_cast<int>(std::lround(-st.zoneOffsetMinutes / 60.0));
  } else {
    hours = static_cast<int>(std::lround(-st.longitude / 15.0));
  }
  return static_cast<signed char>(std::clamp(hours, -14, 14));
}

TideTime ToTideTime(double hours) {
  // The negated test catches NaN as well as the negative value that marks a missing event.
  if (!(hours >= 0)) return {-1, 0};
  // Rounding may reach 24:00, which is held at 23:59: 23.995 hours is 1439.7 minutes, rounds to
  // 1440 and is capped at 1439.
  const long minutes = std::min(std::lround(hours * 60.0), 24L * 60 - 1);
  return {static_cast<signed char>(minutes / 60), static_cast<signed char>(minutes % 60)};
}

}  // namespace

TideWave::TideWave(int latMinutes, int lonMinutes, const char* path, int /*flags*/) {
  data_ = tides::CurrentDataSet();
  // The path matters only while nothing is installed. A load made here installs the set for the
  // whole program, not just for this object.
  if (!data_ && path && *path) {
    TD_LoadDataFiles(path);
    data_ = tides::CurrentDataSet();
  }
  if (!data_) return;
  for (size_t i = 0; i < data_->stations.size(); ++i) {
    const auto& st = data_->stations[i];
    // Compares the same rounded minutes that TD_GetTidePoint hands out, so a position taken from
    // there matches exactly.
    if (st.latMinutes == latMinutes && st.lonMinutes == lonMinutes) {
      station_ = static_cast<int>(i);
      break;
    }
  }
  if (station_ >= 0) zone_ = StationZone(data_->stations[static_cast<size_t>(station_)]);
}

TideWave::~TideWave() = default;

bool TideWave::HasStation() const { return station_ >= 0; }

void TideWave::Calculate(float step, int day, int month, int year) {
  // Old results are cleared first, so the early returns below cannot leave another day's curve or
  // sun times in place.
  points_.clear();
  sunrise_ = sunset_ = dawn_ = dusk_ = {-1, 0};
  step_ = step;
  // Bounded so that the normalised year always fits the date record.
  const tides::CivilDate d = tides::NormaliseDate(std::clamp(day, -1000000, 1000000), std::clamp(month, -12000, 12000),
                                                  std::clamp(year, -20000, 20000));
  // Set even without a station, and before the curve is computed, because both compute methods
  // read date_.year.
  date_ = {static_cast<int16_t>(d.day), static_cast<int16_t>(d.month), static_cast<int16_t>(d.year)};
  if (station_ < 0) return;
  const tides::Station& st = data_->stations[static_cast<size_t>(station_)];
  // Local midnight of station standard time, in UTC hours.
  const double dayStart = static_cast<double>(tides::DaysFromCivil(d.year, d.month, d.day)) * 24.0 + zone_;

  // Done before the step is checked, so an unusable step still yields the sun times.
  const tides::SunDay sun = tides::SunDayAt(st.latitude, st.longitude, dayStart);
  sunrise_ = ToTideTime(sun.sunrise);
  sunset_ = ToTideTime(sun.sunset);
  dawn_ = ToTideTime(sun.dawn);
  dusk_ = ToTideTime(sun.dusk);

  if (!std::isfinite(step) || !(step > 0.001f) || step > 24.0f) return;
  // Both ends are counted: a step of 0.25 gives 97 points, the last at 24:00. A step that does not
  // divide the day ends elsewhere: 7 gives 4 points, the last at 21:00. The compute methods fill
  // whatever size is set here.
  points_.resize(static_cast<size_t>(std::lround(24.0 / step)) + 1);
  if (st.subordinate) ComputeSubordinate(dayStart); else ComputeReference(dayStart);
}

void TideWave::ComputeReference(double dayStart) {
  const tides::Station& st = data_->stations[static_cast<size_t>(station_)];
  const tides::ReferenceStation& ref = data_->references[static_cast<size_t>(st.reference)];
  // One year's arguments serve the whole curve, including a last point that falls on the following
  // midnight.
  const tides::HarmonicCurve curve(ref, tides::ArgumentsForYear(*ref.table, date_.year));
  for (size_t i = 0; i < points_.size(); ++i)
    points_[i] = static_cast<float>(curve.HeightCm(dayStart + static_cast<double>(i) * step_));
}

// A subordinate station has no harmonics of its own: its high and low waters are the
// reference station's, moved in time and scaled by the offsets, and the curve between them
// follows the half cosine that tide tables use between tabulated extremes.
void TideWave::ComputeSubordinate(double dayStart) {
  const tides::Station& st = data_->stations[static_cast<size_t>(station_)];
  const tides::SubordinateOffsets& o = st.offsets;
  const tides::ReferenceStation& ref = data_->references[static_cast<size_t>(o.reference)];
  const tides::HarmonicCurve curve(ref, tides::ArgumentsForYear(*ref.table, date_.year));
  // The larger of the two time offsets in hours, whatever its sign, capped at 48 to bound the
  // search.
  const double shift = std::min(std::max(std::fabs(o.highTimeMinutes), std::fabs(o.lowTimeMinutes)) / 60.0, 48.0);
  // The search reaches past both ends of the day so that extremes shifted into it, and the
  // neighbours needed for interpolation, are found. An offset of 90 minutes gives a pad of 15.5
  // hours on each side.
  const double pad = 14.0 + shift;
  std::vector<tides::Extreme> ex = tides::FindExtremes(curve, dayStart - pad, dayStart + 24.0 + pad);
  for (auto& e : ex) {
    if (e.high) {
      e.hours += o.highTimeMinutes / 60.0;
      // Scaled first, then raised: 200 cm with a multiplier of 0.8 and an addition of 10 cm
      // becomes 170 cm.
      e.heightCm = e.heightCm * o.highMultiply + o.highAddCm;
    } else {
      e.hours += o.lowTimeMinutes / 60.0;
      e.heightCm = e.heightCm * o.lowMultiply + o.lowAddCm;
    }
  }
  // Highs and lows move by different amounts and can change places, while the walk below needs
  // rising times.
  std::stable_sort(ex.begin(), ex.end(), [](const auto& a, const auto& b) { return a.hours < b.hours; });
  // With no extremes to join, the day becomes a flat line at the reference's height at midnight.
  if (ex.empty()) {
    std::fill(points_.begin(), points_.end(), static_cast<float>(curve.HeightCm(dayStart)));
    return;
  }
  // k is the last extreme at or before t. Since t rises with i, it never has to step back and one
  // pass over ex is enough.
  size_t k = 0;
  for (size_t i = 0; i < points_.size(); ++i) {
    const double t = dayStart + static_cast<double>(i) * step_;
    while (k + 1 < ex.size() && ex[k + 1].hours <= t) ++k;
    double h;
    // Outside the range of extremes the nearest height is held, as there is no second one to
    // interpolate towards.
    if (t <= ex.front().hours) {
      h = ex.front().heightCm;
    } else if (k + 1 >= ex.size()) {
      h = ex.back().heightCm;
    } else {
      const auto& a = ex[k];
      const auto& b = ex[k + 1];
      const double span = b.hours - a.hours;
      // The fraction of the way from a to b; the test keeps a zero span from dividing by zero.
      const double x = span > 0 ? (t - a.hours) / span : 1.0;
      // The slope is zero at both ends, so neighbouring pieces join without a kink. From 100 to
      // 300 cm, x = 0.25 gives about 129 cm and x = 0.5 gives 200 cm.
      h = a.heightCm + (b.heightCm - a.heightCm) * (1.0 - std::cos(M_PI * x)) / 2.0;
    }
    points_[i] = static_cast<float>(h);
  }
}

int TideWave::GetNumPoints() const { return static_cast<int>(points_.size()); }

float TideWave::GetPoint(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= points_.size()) return 0.0f;
  return points_[static_cast<size_t>(index)];
}

float TideWave::GetMaxValue(int& index) const {
  // Set before the empty check, so the caller's index is defined on either path.
  index = 0;
  if (points_.empty()) return 0.0f;
  index = static_cast<int>(std::max_element(points_.begin(), points_.end()) - points_.begin());
  return points_[static_cast<size_t>(index)];
}

float TideWave::GetMinValue(int& index) const {
  index = 0;
  if (points_.empty()) return 0.0f;
  index = static_cast<int>(std::min_element(points_.begin(), points_.end()) - points_.begin());
  return points_[static_cast<size_t>(index)];
}

float TideWave::GetStep() const { return step_; }

signed char TideWave::GetTimeZone() const { return zone_; }

void TideWave::GetPortName(char* text, std::size_t size) const {
  if (!text || size == 0) return;
  // Ends the text at once, so a caller gets an empty name when there is no station.
  text[0] = '\0';
  if (station_ < 0) return;
  const std::string& latin1 = data_->stations[static_cast<size_t>(station_)].name;
  size_t out = 0;
  for (unsigned char c : latin1) {
    // ISO-8859-1 codes equal the Unicode code points, and those from 0x80 up take two bytes in
    // UTF-8.
    const size_t need = c < 0x80 ? 1 : 2;
    // The extra one reserves room for the NUL; stopping before the character is written keeps a
    // two-byte pair from being split.
    if (out + need + 1 > size) break;
    if (c < 0x80) {
      text[out++] = static_cast<char>(c);
    } else {
      // The top two bits go into the first byte and the low six into the second: 0xF8 becomes 0xC3
      // 0xB8.
      text[out++] = static_cast<char>(0xC0 | (c >> 6));
      text[out++] = static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  text[out] = '\0';
}

// Uses the unrounded degrees, so the result can carry a fraction that the whole minutes given to
// the constructor lack.
float TideWave::GetPortLat() const {
  return station_ < 0 ? 0.0f : static_cast<float>(data_->stations[static_cast<size_t>(station_)].latitude * 60.0);
}

float TideWave::GetPortLon() const {
  return station_ < 0 ? 0.0f : static_cast<float>(data_->stations[static_cast<size_t>(station_)].longitude * 60.0);
}

// This and the next three getters give hour -1 before the first Calculate, as well as on days
// without the event.
void TideWave::GetSunRize(TideTime& time) const { time = sunrise_; }
void TideWave::GetSunSet(TideTime& time) const { time = sunset_; }
void TideWave::GetBeginTwilight(TideTime& time) const { time = dawn_; }
void TideWave::GetEndTwilight(TideTime& time) const { time = dusk_; }
void TideWave::GetPredictionDate(TideDate& date) const { date = date_; }
int TideWave::GetPredictionMonth() const { return date_.month; }
