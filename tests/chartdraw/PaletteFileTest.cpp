// The default chart palette in demo/ must look right by day and be dark by night: every
// colour the chart uses is given for all four schemes, text stands out from the chart
// background in each, and the night scheme is darker than the day scheme.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "platform/chart/ColorsMap.h"

using namespace chart;

namespace {

using Rgb = std::array<int, 3>;
using Schemes = std::array<Rgb, 4>;

std::map<int, Schemes> ReadPalette(bool* ok) {
  std::map<int, Schemes> out;
  std::ifstream in(std::string(FEROLUND_SOURCE_DIR) + "/demo/VARUZARU.INI");
  *ok = in.good();
  std::string line;
  bool inSection = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') { inSection = line == "[VARUZARUE]"; continue; }
    if (!inSection) continue;
    auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    int key = std::stoi(line.substr(0, eq));
    Schemes s{};
    std::stringstream groups(line.substr(eq + 1));
    std::string g;
    int n = 0;
    while (n < 4 && std::getline(groups, g, '|')) {
      Rgb c{-1, -1, -1};
      if (std::sscanf(g.c_str(), " %d , %d , %d", &c[0], &c[1], &c[2]) == 3) s[n] = c;
      else s[n] = Rgb{-1, -1, -1};
      ++n;
    }
    for (; n < 4; ++n) s[n] = Rgb{-1, -1, -1};
    out[key] = s;
  }
  return out;
}

double Luma(const Rgb& c) { return 0.299 * c[0] + 0.587 * c[1] + 0.114 * c[2]; }

TEST(ChartPalette, EveryChartColourHasFourSchemes) {
  bool ok = false;
  auto pal = ReadPalette(&ok);
  ASSERT_TRUE(ok);
  for (int i = 0; i < kColorsMapSize; ++i) {
    int idx = _anSp57ColorsMap[i];
    ASSERT_TRUE(pal.count(idx)) << "palette index " << idx << " of map entry " << i;
    for (int s = 0; s < 4; ++s)
      for (int k = 0; k < 3; ++k) {
        EXPECT_GE(pal[idx][s][k], 0) << idx << " scheme " << s;
        EXPECT_LE(pal[idx][s][k], 255) << idx << " scheme " << s;
      }
  }
}

TEST(ChartPalette, DayIsLightNightIsDark) {
  bool ok = false;
  auto pal = ReadPalette(&ok);
  ASSERT_TRUE(ok);
  const int background = _anSp57ColorsMap[kCmBackground];
  const int deep = _anSp57ColorsMap[kCmDeepWater];
  const int land = _anSp57ColorsMap[kCmLand];
  EXPECT_GT(Luma(pal[background][0]), 150);
  EXPECT_GT(Luma(pal[deep][0]), 200);
  EXPECT_LT(Luma(pal[background][3]), 30);
  EXPECT_LT(Luma(pal[deep][3]), 20);
  EXPECT_LT(Luma(pal[land][3]), 50);
  // Every scheme is darker than the one before it, for the large areas of the chart.
  for (int area : {background, deep, land, (int)_anSp57ColorsMap[kCmVeryShallow]})
    for (int s = 1; s < 4; ++s) EXPECT_LT(Luma(pal[area][s]), Luma(pal[area][s - 1])) << area << " " << s;
  // The land colour changes with the scheme.
  EXPECT_NE(pal[land][0], pal[land][3]);
}

TEST(ChartPalette, TextAndSymbolsStandOutInEveryScheme) {
  bool ok = false;
  auto pal = ReadPalette(&ok);
  ASSERT_TRUE(ok);
  const int text = _anSp57ColorsMap[kCmPlain];
  for (int s = 0; s < 4; ++s)
    for (int area : {kCmBackground, kCmDeepWater, kCmMediumDeep, kCmLand}) {
      double d = std::abs(Luma(pal[text][s]) - Luma(pal[_anSp57ColorsMap[area]][s]));
      EXPECT_GT(d, 40) << "text on map entry " << area << " in scheme " << s;
    }
  // Shallow water stays distinct from deep water in every scheme.
  for (int s = 0; s < 4; ++s)
    EXPECT_GT(std::abs(Luma(pal[_anSp57ColorsMap[kCmVeryShallow]][s]) -
                       Luma(pal[_anSp57ColorsMap[kCmDeepWater]][s])), 12) << s;
}

}  // namespace
