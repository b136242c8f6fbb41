// A cell whose update the S-57 driver cannot apply. Kept out of the sanitizer runs: GDAL's
// reader (3.6) leaks the update's name on that path, which no caller can free.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "platform/chart/ChartDb.h"
#include "platform/chart/Dictionary.h"
#include "tests/chartdata/S57Fixture.h"
#include "tests/chartdata/TestSupport.h"

using namespace chart;

namespace {

TEST(UpdateFailure, ACellWhoseUpdateCannotBeAppliedIsReportedAsSuchNotAsNoS57) {
  charttest::TempDir tmp;
  SetChartCacheFolder(tmp.sub("cache"));
  setenv("FEROLUND_GSHHG", tmp.sub("no-coastlines").c_str(), 1);
  std::vector<std::string> messages;
  SetChartStatusSink([&](const std::string& m) { messages.push_back(m); });
  const std::string charts = tmp.sub("charts");
  charttest::WriteSmallCell(charts + "/NO5GOOD1.000", 5, 10, 60, 0.5);
  // An update that starts as one but is cut short: the cell itself is fine.
  charttest::WriteSmallCell(charts + "/NO5UPD02.000", 5, 14, 60, 0.5);
  {
    std::ifstream in(charts + "/NO5GOOD1.000", std::ios::binary);
    std::string head(3000, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    std::ofstream(charts + "/NO5UPD02.001", std::ios::binary) << head;
  }
  TCm93Dictionary dict{"CM93Dictionary", ""};
  {
    TCm93Db db(dict, tmp.path().c_str(), 8u << 20, "");
    ASSERT_EQ(db.cells().size(), 1u);
    EXPECT_EQ(db.cells()[0].name, "NO5GOOD1");
  }
  SetChartStatusSink(nullptr);
  SetChartCacheFolder("");
  unsetenv("FEROLUND_GSHHG");
  auto mentioned = [&](const std::string& what) {
    return std::any_of(messages.begin(), messages.end(), [&](const std::string& m) { return m.find(what) != std::string::npos; });
  };
  EXPECT_TRUE(mentioned("NO5UPD02.000 ikke lest: oppdatering 1 kan ikke brukes")) << ::testing::PrintToString(messages);
  EXPECT_FALSE(mentioned("ikke S-57"));
}

}  // namespace
