/*
 * Checks the decisions behind a paint: copy the composed picture or compose anew, what becomes of
 * the redraw request, and which layers are drawn. The functions take their state as arguments, so
 * no window or chart is needed.
 */
#include "chartwin/PaintRules.h"

#include <gtest/gtest.h>

namespace {

TEST(PaintRules, CopyOrCompose) {
  struct Case {
    bool settled;
    int redraw;
    bool copyOnly;
    int after;  // RedrawRequest after a composition
  };
  const Case cases[] = {
      {true, -1, true, -1}, {true, 0, true, 0},     {true, 1, false, -1},
      {true, 5, false, 5},  {true, -2, true, -2},   {false, -1, false, -1},
      {false, -2, false, -2},  // a new view composes but the frozen request stays
      {false, 1, false, -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(chartwin::PaintIsCopyOnly(c.settled, c.redraw), c.copyOnly) << c.settled << " " << c.redraw;
    // For copies the last column is not checked, as the request changes only after a composition.
    if (!c.copyOnly) {
      EXPECT_EQ(chartwin::RedrawRequestAfterCompose(c.redraw), c.after) << c.redraw;
    }
  }
}

TEST(PaintRules, BackgroundUnderTheSeabedPicture) {
  EXPECT_TRUE(chartwin::PaintChartBackground(true, false, true, 5));
  EXPECT_FALSE(chartwin::PaintChartBackground(false, false, true, 5));
  // The last argument decides here: at 3 the background is left out, at 2 it is painted over the
  // picture.
  EXPECT_FALSE(chartwin::PaintChartBackground(true, true, true, 3));
  EXPECT_TRUE(chartwin::PaintChartBackground(true, true, true, 2));
  EXPECT_TRUE(chartwin::PaintChartBackground(true, true, false, 5));
}

TEST(PaintRules, LayerConditions) {
  EXPECT_TRUE(chartwin::DrawsLatLonFrame(false, false, false));  // no chart at the centre
  EXPECT_FALSE(chartwin::DrawsLatLonFrame(false, false, true));
  EXPECT_TRUE(chartwin::DrawsLatLonFrame(false, true, true));
  struct Sector {
    bool onDay;
    int scheme, mode;
    bool drawn;
  };
  // With scheme 0 the sectors need both onDay and mode 2; schemes 1 and 2 draw them without onDay.
  const Sector sectors[] = {{false, 0, 2, false}, {true, 0, 2, true}, {true, 0, 1, false},
                            {false, 1, 1, true},  {false, 3, 0, false}, {false, 2, 2, true}};
  for (const auto& s : sectors)
    EXPECT_EQ(chartwin::DrawsLightSectors(s.onDay, s.scheme, s.mode), s.drawn) << s.onDay << s.scheme << s.mode;
  // The ninth class needs the first flag plus either a 2 in second place or a nonzero third value;
  // otherwise 8 remain.
  EXPECT_EQ(chartwin::LabelClassCount(true, 2, 0), 9);
  EXPECT_EQ(chartwin::LabelClassCount(true, 1, 0), 8);
  EXPECT_EQ(chartwin::LabelClassCount(true, 1, 1), 9);
  EXPECT_EQ(chartwin::LabelClassCount(false, 2, 3), 8);
}

}  // namespace
