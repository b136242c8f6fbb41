/*
 * Maps ENC usage bands and query scales to chart levels through fixed tables.
 */
#include "platform/chart/BandScales.h"

#include <cmath>

namespace chart {

int LevelsForUsageBand(int usageBand, int levels[2]) {
  static constexpr int kTable[7][2] = {{-1, -1}, {0, 1}, {1, 2}, {2, 3}, {4, -1}, {5, -1}, {6, -1}};
  if (usageBand < 1 || usageBand > 6) return 0;
  levels[0] = kTable[usageBand][0];
  levels[1] = kTable[usageBand][1];
  return levels[1] < 0 ? 1 : 2;
}

int LevelForScale(double scale) {
  // Written as a negation so that NaN also gets the world level.
  if (!(scale > 0)) return kWorldLevel;
  int best = kWorldLevel;
  double bestRatio = INFINITY;
  for (int level = 0; level < kLevelCount; ++level) {
    // Logarithms compare ratios: 150000 is nearer to 200000 (0.29) than to 100000 (0.41).
    const double r = std::fabs(std::log(scale / BandScaleTable[level]));
    if (r < bestRatio) {
      bestRatio = r;
      best = level;
    }
  }
  return best;
}

}  // namespace chart
