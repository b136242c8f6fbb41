/*
 * Checks the view object that converts between geographic and window points. Rebuild gives it a
 * map for a scale and centre, and setAzimuth turns it by way of a stored cosine and sine; both
 * then shape GeoToWindow and its inverse. Window points count from the view's centre, so the
 * centre itself maps to {0, 0}.
 */
#include "chartwin/MapWindowCore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <type_traits>

#include "chartwin/ChartWindowState.h"
#include "platform/chart/GeoTypes.h"

namespace {

TEST(MapWindowCore, DefaultsAndAzimuth) {
  TMapWindowCore v;
  EXPECT_EQ(v.ViewTransformScale, 0);
  EXPECT_EQ(v.CosAzimuth, 1 << 30);
  EXPECT_EQ(v.SinAzimuth, 0);
  EXPECT_EQ(v.map(), nullptr);
  // The second argument picks the unit: 0 takes degrees, 1 radians. The angle is kept in radians,
  // and the cosine and sine as integers with 1 << 30 for 1.0, so 180 degrees gives -1073741824.
  v.setAzimuth(180, 0);
  EXPECT_FLOAT_EQ(v.Azimuth, static_cast<float>(3.141592653589793));
  EXPECT_NEAR(v.getAzimuth(0), 180.0f, 1e-4);
  EXPECT_EQ(v.CosAzimuth, -1073741824);
  // The float nearest to a quarter turn lies slightly above it, so the cosine is about -4.37e-8.
  // Times 2^30 that is -46.9, rounded to -47 rather than 0.
  v.setAzimuth(static_cast<float>(90 * 0.017453292519943295), 1);
  EXPECT_EQ(v.CosAzimuth, -47);
  EXPECT_EQ(v.SinAzimuth, 1073741824);
  static_assert(!std::is_copy_constructible_v<TMapWindowCore>);
  static_assert(!std::is_copy_assignable_v<TMapWindowCore>);
}

TEST(MapWindowCore, RectangleConversionUsesTheVirtualPointConversion) {
  // A derived view that shifts every point: the rectangle conversion must go through it.
  struct Shifted : TMapWindowCore {
    // Declaring this overload hides the base class's others, so the using line is needed to call
    // the rectangle version on this type.
    int Map2Win(chart::Point* in, chart::Point* out, int count) override {
      for (int i = 0; i < count; ++i) out[i] = {in[i].x + 1000, in[i].y};
      return 1;
    }
    using TMapWindowCore::Map2Win;
  } view;
  chart::Rect in{0, 0, 10, 20}, out{};
  EXPECT_EQ(view.Map2Win(&in, &out, 1), 1);
  EXPECT_EQ(out, (chart::Rect{1000, 0, 1010, 20}));
  chart::Rect untouched{7, 7, 7, 7};
  // A count of 0 still reports success but must leave the output alone.
  EXPECT_EQ(view.Map2Win(&in, &untouched, 0), 1);
  EXPECT_EQ(untouched, (chart::Rect{7, 7, 7, 7}));
}

TEST(MapWindowCore, StaticViewsStartAtTheirCentres) {
  // These are globals, so a test that moves MainView earlier in the same process has to put it
  // back or this one fails.
  EXPECT_EQ(MainView.ViewTransformScale, 3000000.0);
  EXPECT_EQ(MainView.ViewTransformCentre, (chart::GeoPoint{chart::deg2nrm(10), chart::deg2nrm(59)}));
  EXPECT_EQ(InsetView.ViewTransformCentre, (chart::GeoPoint{chart::deg2nrm(10), chart::deg2nrm(70)}));
  EXPECT_EQ(MainView.Azimuth, 0.0f);
}

TEST(MapWindowCore, FullConversionsThroughARealMap) {
  TMapWindowCore v;
  const chart::GeoPoint centre{chart::deg2nrm(10), chart::deg2nrm(59)};
  v.Rebuild(50000, centre, 140, 105, 4096, 4096);
  ASSERT_NE(v.map(), nullptr);
  EXPECT_EQ(v.GeoToWindow(centre), (chart::Point{0, 0}));
  // Turned 90 degrees, a point east of the centre shows below it.
  const chart::GeoPoint east{centre.x + chart::deg2nrm(0.01), centre.y};
  const chart::Point unturned = v.GeoToWindow(east);
  EXPECT_GT(unturned.x, 0);
  v.setAzimuth(90, 0);
  const chart::Point turned = v.GeoToWindow(east);
  EXPECT_NEAR(turned.x, 0, 1);
  EXPECT_NEAR(turned.y, unturned.x, 1);
  const chart::GeoPoint back = v.WindowToGeo(turned);
  // 0.01 degrees divided by its width in pixels is the size of one pixel; two pixels of error plus
  // one unit are allowed. The max keeps a width of 0 from dividing.
  EXPECT_NEAR(back.x, east.x, 2 * std::abs(chart::deg2nrm(0.01)) / std::max(1, unturned.x) + 1);
  // The geographic rectangle of the window holds the centre and the east point.
  const chart::GeoRect r = v.WindowRectToGeo({-960, -540, 960, 540});
  EXPECT_LT(r.xmin, centre.x);
  EXPECT_GT(r.xmax, east.x);
  EXPECT_LT(r.ymin, centre.y);
  EXPECT_GT(r.ymax, centre.y);
  // A point far outside the map saturates instead of landing on the window centre.
  v.setAzimuth(0, 0);
  const chart::Point far = v.GeoToWindow({chart::deg2nrm(179), centre.y});
  EXPECT_GT(far.x, 100000);
}

TEST(MapWindowCore, ViewWithoutAMapAnswersTheWholeWorld) {
  TMapWindowCore v;
  EXPECT_EQ(v.WindowRectToGeo({-10, -10, 10, 10}), chart::kWorldRect);
}

}  // namespace
