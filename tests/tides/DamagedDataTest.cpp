// A damaged harmonics file must not take the plotter down: libtcd itself aborts on some.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/tides/Harmonics.h"
#include "platform/tides/IsolatedLoad.h"
#include "platform/tides/TideData.h"
#include "platform/tides/TideLibrary.h"
#include "tests/tides/TcdFixture.h"

namespace {

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

tidetest::FixtureStation Station(const char* name, double lat) {
  tidetest::FixtureStation s;
  s.name = name;
  s.latitude = lat;
  s.longitude = 10.75;
  return s;
}

TEST(DamagedData, TruncatedAndForeignFilesFailWithoutCrashing) {
  tidetest::TempDir dir;
  const std::string good = dir.path() + "/good.tcd";
  ASSERT_TRUE(tidetest::WriteFixture(good, {Station("Good", 59.91)}));
  const std::string bytes = ReadBytes(good);
  ASSERT_GT(bytes.size(), 200u);
  ASSERT_EQ(TD_LoadDataFiles(good.c_str()), 0);

  std::vector<std::string> damaged = {"", "hello world", bytes.substr(0, 100), bytes.substr(0, bytes.size() / 2)};
  const char* debian = "/usr/share/xtide/harmonics-dwf-20191229-free.tcd";
  // libtcd asserts reading the records of a cut-off copy of the real file.
  if (std::filesystem::exists(debian)) damaged.push_back(ReadBytes(debian).substr(0, 1000000));
  for (size_t i = 0; i < damaged.size(); ++i) {
    const std::string path = dir.path() + "/bad" + std::to_string(i) + ".tcd";
    WriteBytes(path, damaged[i]);
    const int r = TD_LoadDataFiles(path.c_str());
    EXPECT_EQ(r, 2) << "damaged file " << i;
    // The data loaded before stay.
    EXPECT_EQ(TD_GetNumPorts(), 1) << "damaged file " << i;
  }

  // A folder with damaged files beside a good one loads the good one.
  std::filesystem::remove(dir.path() + "/good.tcd");
  WriteBytes(dir.path() + "/zz.tcd", bytes);
  ASSERT_EQ(TD_LoadDataFiles(dir.path().c_str()), 0);
  EXPECT_EQ(TD_GetNumPorts(), 1);
  TD_DoneTides();
}

TEST(DamagedData, DecoderRejectsEveryCutAndRoundTrips) {
  tidetest::TempDir dir;
  tidetest::FixtureStation sub = Station("Sub", 60.5);
  sub.subordinate = true;
  sub.reference = 0;
  sub.highTimeAdd = 100;
  const std::string file = dir.path() + "/f.tcd";
  ASSERT_TRUE(tidetest::WriteFixture(file, {Station("Ref", 59.91), sub}));
  auto set = tides::LoadDataSet(file);
  ASSERT_TRUE(set);
  ASSERT_EQ(set->stations.size(), 2u);

  const std::string bytes = tides::EncodeDataSet(*set);
  tides::DataSet back;
  ASSERT_TRUE(tides::DecodeDataSet(bytes, back));
  ASSERT_EQ(back.stations.size(), 2u);
  EXPECT_EQ(back.stations[1].name, "Sub");
  EXPECT_TRUE(back.stations[1].subordinate);
  EXPECT_DOUBLE_EQ(back.stations[1].offsets.highTimeMinutes, 60.0);
  EXPECT_EQ(back.references.at(0).terms.size(), 1u);
  EXPECT_EQ(back.references[0].table->equilibrium, set->references[0].table->equilibrium);

  for (size_t cut = 0; cut < bytes.size(); ++cut) {
    tides::DataSet part;
    ASSERT_FALSE(tides::DecodeDataSet(bytes.substr(0, cut), part)) << cut;
  }
}

}  // namespace

namespace {

// A table whose start year a damaged file put at the ends of its type: the year arithmetic
// must stay defined and give the table's own values, estimated for the year asked.
TEST(DamagedData, StartYearAtTheEndsOfItsTypeGivesDefinedArguments) {
  for (int start : {std::numeric_limits<int>::min(), std::numeric_limits<int>::max() - 1}) {
    SCOPED_TRACE(start);
    tides::ConstituentTable t;
    t.names = {"M2"};
    t.speed = {28.9841042};
    t.startYear = start;
    t.years = 3;
    t.equilibrium = {10.0f, 20.0f, 30.0f};
    t.nodeFactor = {1.01f, 1.02f, 1.03f};
    const tides::YearArguments a = tides::ArgumentsForYear(t, 2026);
    EXPECT_FALSE(a.fromTable);
    ASSERT_EQ(a.nodeFactor.size(), 1u);
    EXPECT_TRUE(a.nodeFactor[0] == 1.01f || a.nodeFactor[0] == 1.02f || a.nodeFactor[0] == 1.03f);
    EXPECT_TRUE(std::isfinite(a.equilibrium[0]));
  }
}

}  // namespace
