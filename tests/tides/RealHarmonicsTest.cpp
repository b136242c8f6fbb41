// The Debian harmonics file: a real semi-diurnal station over days, against the harmonic sum
// worked out here straight from libtcd's record.
#include <gtest/gtest.h>
#include <tcd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/tides/CivilDate.h"
#include "platform/tides/Harmonics.h"
#include "platform/tides/TideData.h"
#include "platform/tides/TideLibrary.h"
#include "platform/tides/TideWave.h"

namespace {

const char* kHarmonics = "/usr/share/xtide/harmonics-dwf-20191229-free.tcd";
const char* kBoston = "Boston, Boston Harbor, Massachusetts";

class DebianHarmonics : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip here leaves out the test body, but TearDown still runs, so TD_DoneTides is also
    // called with nothing loaded.
    if (!std::filesystem::exists(kHarmonics)) GTEST_SKIP() << "xtide-data not installed";
    ASSERT_EQ(TD_LoadDataFiles(kHarmonics), 0);
  }
  void TearDown() override { TD_DoneTides(); }

  // The name must match exactly. On success rec holds the station found; on -1 it holds the last
  // one read, so callers check the index first.
  static int FindStation(const char* name, IndexFileStruct& rec) {
    for (int i = 0; i < TD_GetNumPorts(); ++i) {
      TD_GetTidePoint(i, &rec);
      if (std::strcmp(rec.name, name) == 0) return i;
    }
    return -1;
  }
};

// Boston's own sum from the raw record: feet, epochs referred to zone_offset.
struct RawStation {
  // The vectors run in parallel, one entry per constituent in use, and c keeps its number in the
  // file.
  double z0 = 0, zoneHours = 0;
  std::vector<int> c;
  std::vector<double> amp, epoch, speed, eq, nf;
  int year = 0;
  double HeightCm(double utcHoursFromYearStart) const {
    double h = z0;
    for (size_t k = 0; k < c.size(); ++k) {
      // Turns the local epoch into one for UTC. With zone -5 and a speed of 28.98 degrees an hour,
      // g is the epoch plus 144.9 degrees.
      const double g = epoch[k] - speed[k] * zoneHours;
      h += nf[k] * amp[k] * std::cos((speed[k] * utcHoursFromYearStart + eq[k] - g) * M_PI / 180.0);
    }
    // The sum is in feet; 30.48 makes it the centimetres that TideWave gives.
    return h * 30.48;
  }
};

// When the file does not open or the station is missing, the vectors stay empty, which the caller
// catches by asserting on the size of c.
RawStation ReadRaw(const char* name, int year) {
  RawStation s;
  s.year = year;
  // libtcd keeps its open database in global state, so the lock is held from opening to closing.
  std::lock_guard<std::mutex> lock(tides::LibtcdMutex());
  if (!open_tide_db(const_cast<char*>(kHarmonics))) return s;
  const DB_HEADER_PUBLIC db = get_tide_db_header();
  auto r = std::make_unique<TIDE_RECORD>();
  const int n = find_station(const_cast<char*>(name));
  if (n >= 0 && read_tide_record(n, r.get()) >= 0) {
    s.z0 = r->datum_offset;
    // The offset is written as hhmm: -330 gives -3 and -30 / 60, together -3.5. Division and
    // remainder both truncate toward zero, so the two parts share a sign.
    s.zoneHours = (r->zone_offset / 100) + (r->zone_offset % 100) / 60.0;
    for (uint32_t k = 0; k < db.constituents; ++k) {
      if (r->amplitude[k] <= 0) continue;
      s.c.push_back(static_cast<int>(k));
      s.amp.push_back(r->amplitude[k]);
      s.epoch.push_back(r->epoch[k]);
      s.speed.push_back(get_speed(static_cast<int>(k)));
      // The yearly tables are indexed from the file's first year, not by the calendar year.
      s.eq.push_back(get_equilibrium(static_cast<int>(k), year - db.start_year));
      s.nf.push_back(get_node_factor(static_cast<int>(k), year - db.start_year));
    }
  }
  close_tide_db();
  return s;
}

TEST_F(DebianHarmonics, ListHoldsTideStationsWithPositions) {
  const int n = TD_GetNumPorts();
  EXPECT_GT(n, 3000);
  IndexFileStruct rec;
  ASSERT_GE(FindStation(kBoston, rec), 0);
  // Positions are whole minutes of arc, north and east positive: 42 * 60 + 21 = 2541.
  EXPECT_EQ(rec.latitude, 2541);    // 42 21.3 N
  EXPECT_EQ(rec.longitude, -4263);  // 71 03.1 W
  int subordinates = 0;
  for (int i = 0; i < n; ++i) {
    TD_GetTidePoint(i, &rec);
    ASSERT_LE(std::abs(rec.latitude), 90 * 60);
    ASSERT_LE(std::abs(rec.longitude), 180 * 60);
    subordinates += rec.kind == 2;
  }
  EXPECT_GT(subordinates, 1000);
}

TEST_F(DebianHarmonics, BostonDayFollowsTheHarmonicSum) {
  IndexFileStruct rec;
  ASSERT_GE(FindStation(kBoston, rec), 0);
  const RawStation raw = ReadRaw(kBoston, 2024);
  ASSERT_GT(raw.c.size(), 20u);

  TideWave w(rec.latitude, rec.longitude, nullptr, 0);
  // Steps of 0.06 h divide 24 h into 400 intervals, hence 401 points with both ends.
  w.Calculate(0.06f, 15, 6, 2024);
  ASSERT_EQ(w.GetNumPoints(), 401);
  EXPECT_EQ(w.GetTimeZone(), 5);  // EST, whatever the summer time

  // UTC hours since 2024-01-01 of local (EST) hour T on 15 June.
  const double dayStart = 24.0 * static_cast<double>(tides::DaysFromCivil(2024, 6, 15) -
                                                     tides::DaysFromCivil(2024, 1, 1)) + 5.0;
  // 15 June is 166 days after 1 January in 2024, so dayStart is 24 * 166 + 5 = 3989 h, and point
  // 10 is compared with the sum at 3989.6 h. The tolerance is 0.05 cm.
  for (int i = 0; i < 401; i += 10) ASSERT_NEAR(w.GetPoint(i), raw.HeightCm(dayStart + i * 0.06), 0.05) << i;

  // Extremes of the sum, minute by minute.
  struct Ex { double hour; bool high; };
  std::vector<Ex> sum;
  for (double t = 0; t <= 24.0; t += 1 / 60.0) {
    const double a = raw.HeightCm(dayStart + t - 1 / 60.0), b = raw.HeightCm(dayStart + t),
                 c = raw.HeightCm(dayStart + t + 1 / 60.0);
    // Strict on the left and not on the right, so a crest of two equal samples is counted once.
    if (b > a && b >= c) sum.push_back({t, true});
    if (b < a && b <= c) sum.push_back({t, false});
  }
  ASSERT_GE(sum.size(), 3u);
  // The curve's highest and lowest points sit on extremes of the sum.
  int maxIndex, minIndex;
  w.GetMaxValue(maxIndex);
  w.GetMinValue(minIndex);
  // Gives the distance in hours to the closest extreme of the wanted kind, or 99 when there is
  // none, which fails the checks below. Their limit of 0.06 h is one step of the curve.
  auto nearest = [&](double hour, bool high) {
    double best = 99;
    for (const auto& e : sum)
      if (e.high == high) best = std::min(best, std::fabs(e.hour - hour));
    return best;
  };
  EXPECT_LE(nearest(maxIndex * 0.06, true), 0.06);
  EXPECT_LE(nearest(minIndex * 0.06, false), 0.06);
  // Semi-diurnal: high and low alternate about every 6 h 12 min.
  for (size_t k = 1; k < sum.size(); ++k) {
    EXPECT_NE(sum[k].high, sum[k - 1].high);
    const double gap = sum[k].hour - sum[k - 1].hour;
    // Accepts gaps from 5.6 to 6.8 h, since successive tides are not evenly spaced.
    EXPECT_NEAR(gap, 6.2, 0.6) << "between extremes " << k - 1 << " and " << k;
  }
}

// Heights are above chart datum (mean lower low water for this file): over a month the
// lower low waters average near zero, and the mean level is Boston's ~1.5 m above it.
TEST_F(DebianHarmonics, BostonHeightsStandOnChartDatum) {
  IndexFileStruct rec;
  ASSERT_GE(FindStation(kBoston, rec), 0);
  TideWave w(rec.latitude, rec.longitude, nullptr, 0);
  double lowSum = 0, mean = 0;
  int count = 0;
  for (int day = 1; day <= 30; ++day) {
    w.Calculate(0.1f, day, 4, 2024);
    int i;
    // The day's minimum stands for its lower low water; the index it also returns is not used.
    lowSum += w.GetMinValue(i);
    for (int k = 0; k < w.GetNumPoints(); ++k) mean += w.GetPoint(k);
    count += w.GetNumPoints();
  }
  // Heights are in centimetres, so the lows may average 25 cm either side of zero and the mean
  // level must lie between 130 and 170 cm.
  EXPECT_NEAR(lowSum / 30.0, 0.0, 25.0);
  EXPECT_NEAR(mean / count, 150.0, 20.0);
}

TEST_F(DebianHarmonics, SubordinateStationsGiveSmoothDays) {
  const int n = TD_GetNumPorts();
  int checked = 0;
  IndexFileStruct rec;
  // The stride of 97 spreads the sample through the list. Stations of another kind are passed over
  // without counting, and the check after the loop makes sure that enough were really tested.
  for (int i = 0; i < n && checked < 25; i += 97) {
    TD_GetTidePoint(i, &rec);
    if (rec.kind != 2) continue;
    TideWave w(rec.latitude, rec.longitude, nullptr, 0);
    w.Calculate(0.06f, 1, 7, 2024);
    ASSERT_EQ(w.GetNumPoints(), 401) << rec.name;
    int hi, lo;
    // Bounds the day's range to between 1 cm and 15 m, which catches a flat curve as well as a
    // runaway one.
    const float range = w.GetMaxValue(hi) - w.GetMinValue(lo);
    EXPECT_GT(range, 1.0f) << rec.name;
    EXPECT_LT(range, 1500.0f) << rec.name;
    // Neighbouring points are 3.6 minutes apart, so a step of 60 cm would be a break in the curve
    // and not a tide.
    for (int k = 1; k < 401; ++k) ASSERT_LT(std::fabs(w.GetPoint(k) - w.GetPoint(k - 1)), 60.0f) << rec.name;
    ++checked;
  }
  EXPECT_GT(checked, 10);
}

}  // namespace

namespace {

// Years beyond the file's table: estimated from the years it has. Hide the later half of the
// real table and compare with what it says there.
TEST(YearArguments, EstimateMatchesTheFileWhereItHasTheYear) {
  // This test does not use the fixture, so it checks for the file itself and loads its own data
  // set.
  if (!std::filesystem::exists(kHarmonics)) GTEST_SKIP() << "xtide-data not installed";
  auto set = tides::LoadDataSet(kHarmonics);
  ASSERT_TRUE(set);
  const tides::ConstituentTable& table = *set->references.at(0).table;
  // The estimate below is given the years from the table's start to 2000, so an early start leaves
  // it about a century to work from.
  ASSERT_LE(table.startYear, 1900);
  const char* names[] = {"M2", "S2", "N2", "K1", "O1", "K2", "M4"};
  for (int year : {2030, 2057, 2099}) {
    const tides::YearArguments known = tides::ArgumentsForYear(table, year);
    // Guards the comparison: the reference values must come from the table, or one estimate would
    // be checked against another.
    ASSERT_TRUE(known.fromTable);
    const tides::YearArguments est = tides::EstimateArguments(table, year, table.startYear, 2000);
    EXPECT_FALSE(est.fromTable);
    for (const char* name : names) {
      size_t c = 0;
      while (c < table.names.size() && table.names[c] != name) ++c;
      // The search ends at the table's size when a name is absent, so this must come before c is
      // used as an index.
      ASSERT_LT(c, table.names.size()) << name;
      // Takes the difference the short way round the circle: 359.8 against 0.2 gives 899.6, then
      // 179.6 after fmod, and a gap of 0.4 degrees instead of 359.6.
      double gap = std::fabs(std::fmod(est.equilibrium[c] - known.equilibrium[c] + 540.0, 360.0) - 180.0);
      EXPECT_LT(gap, 1.0) << name << " " << year;
      EXPECT_NEAR(est.nodeFactor[c], known.nodeFactor[c], 0.01) << name << " " << year;
    }
  }
}

}  // namespace
