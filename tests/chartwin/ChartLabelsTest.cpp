/*
 * Checks how chart labels are composed, placed and collected, using plain values and no chart. A
 * text builder joins attribute texts into one label and notes whether it is raised, which then
 * shifts the drawing position. The collector writes finished labels into a caller's array and
 * keeps the caller's count up to date, until the view is too crowded and the whole set is dropped.
 */
#include "chartwin/ChartLabels.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(ChartLabels, TextFromAttributesInStoredOrder) {
  struct Attr {
    int code;
    const char* text;
  };
  struct Case {
    std::vector<Attr> attrs;
    std::string text;
    bool raised;
  };
  // Texts 58, 80, 86 and 117 are followed by a space, 72 is not, and other codes add nothing. Code
  // 80 alone raises the label, wherever it stands.
  const Case cases[] = {
      {{{80, "Bell"}, {58, "Fl"}, {72, "(2)"}}, "Bell Fl (2)", true},
      {{{58, "Fl"}, {80, "Bell"}}, "Fl Bell ", true},
      {{{117, "R"}, {86, "4s"}}, "R 4s ", false},
      {{{72, "(3)"}}, "(3)", false},
      {{{99, "ignored"}, {59, "ignored"}}, "", false},
  };
  for (const auto& c : cases) {
    chartwin::LabelTextBuilder b;
    for (const auto& a : c.attrs) b.Add(a.code, a.text);
    EXPECT_EQ(b.Text(), c.text);
    EXPECT_EQ(b.Raised(), c.raised) << c.text;
  }
}

TEST(ChartLabels, TextCutToFortyBytes) {
  chartwin::LabelTextBuilder b;
  b.Add(80, std::string(45, 'A'));
  EXPECT_EQ(b.Text(), std::string(40, 'A'));
  // A two-byte character straddling the cut is left out whole.
  chartwin::LabelTextBuilder u;
  // The two-byte character fills bytes 40 and 41, so a plain cut at 40 would keep half of it.
  u.Add(72, std::string(39, 'B') + "\xC3\xB8" + "x");
  EXPECT_EQ(u.Text(), std::string(39, 'B'));
}

TEST(ChartLabels, RaisedLabelsDrawTwelvePixelsHigher) {
  TChartLabelRecord r{};
  r.Y = 100;
  EXPECT_EQ(chartwin::LabelDrawY(r), 100);
  r.Raised = 1;
  EXPECT_EQ(chartwin::LabelDrawY(r), 88);
  EXPECT_EQ(chartwin::LabelColourIndex(0), 6);
  EXPECT_EQ(chartwin::LabelColourIndex(1), 6);
  EXPECT_EQ(chartwin::LabelColourIndex(2), 3);
  EXPECT_EQ(chartwin::LabelColourIndex(3), 3);
}

TEST(ChartLabels, CollectorSkipsRepeatedPointAndEmptyText) {
  std::vector<TChartLabelRecord> recs(chartwin::kChartLabelCapacity);
  // A value no collector would leave, so the zero afterwards must come from Clear.
  int count = -7;
  chartwin::ChartLabelCollector c(recs.data(), chartwin::kChartLabelCapacity, &count);
  c.Clear();
  EXPECT_EQ(count, 0);
  EXPECT_FALSE(c.IsDuplicatePoint(5, 6));
  EXPECT_TRUE(c.Add(5, 6, "Buoy", false));
  EXPECT_TRUE(c.IsDuplicatePoint(5, 6));
  EXPECT_FALSE(c.IsDuplicatePoint(5, 7));
  EXPECT_TRUE(c.Add(9, 9, "", true));
  EXPECT_EQ(count, 1);
  EXPECT_STREQ(recs[0].Text, "Buoy");
  const int32_t x = recs[0].X;  // packed field: compare a copy, not a reference
  EXPECT_EQ(x, 5);
}

TEST(ChartLabels, CrowdedViewShowsNoLabelsAtAll) {
  std::vector<TChartLabelRecord> recs(chartwin::kChartLabelCapacity);
  int count = 0;
  chartwin::ChartLabelCollector c(recs.data(), chartwin::kChartLabelCapacity, &count);
  for (int i = 0; i < 498; ++i) ASSERT_TRUE(c.Add(i, 0, "L", false));
  EXPECT_EQ(count, 498);
  // Returning false tells the caller to stop; the 498 labels already stored are given up through
  // the count.
  EXPECT_FALSE(c.Add(498, 0, "L", false));  // the 499th
  EXPECT_EQ(count, 0);
}

}  // namespace
