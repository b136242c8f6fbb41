// Chart pictures project every vertex through the map: its plane coordinates must agree
// with the exact Mercator inverse to a fraction of a pixel at the largest scale.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "platform/chart/GeoTypes.h"
#include "platform/chart/Map.h"

using namespace chart;

TEST(MapPrecision, ProjectionAgreesWithTheExactInverseAtLargeScales) {
  for (double lat : {-79.9, -60.0, -1.0, 0.0, 0.4, 38.9, 59.05, 70.0, 79.9}) {
    for (unsigned scale : {1000u, 20000u, 3000000u}) {
      std::unique_ptr<Map> map(newMap(PRJ_MERCATOR, scale, GeoPoint{deg2nrm(10), deg2nrm(lat)}, 254, 142, 3780, 3780,
                                      nullptr));
      ASSERT_TRUE(map);
      // Points across the view, off the table's steps.
      for (int k = -5; k <= 5; ++k) {
        const GeoPoint g{deg2nrm(10 + k * 0.0007), deg2nrm(lat + k * 0.00037 * scale / 1000.0)};
        if (std::abs(g.y) > 954437177) continue;
        Point p;
        ASSERT_TRUE(map->Geo2Map(&g, &p, 1));
        GeoPoint back;
        ASSERT_TRUE(map->Map2Geo(&p, &back, 1));
        // One plane pixel in latitude units at this scale, with slack for the pixel rounding.
        Point q{p.x, p.y + 1};
        GeoPoint up;
        map->Map2Geo(&q, &up, 1);
        const int64_t pixel = std::abs(int64_t(up.y) - back.y);
        EXPECT_LE(std::abs(int64_t(back.y) - g.y), pixel / 2 + 2) << lat << " 1:" << scale << " k " << k;
      }
    }
  }
}
