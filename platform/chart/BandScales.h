#pragma once
// Chart levels: 0..6 the chart bands A..G, 7 the world overview. One table for the chart
// database (which band's cells answer a query) and the chart window (the scale of a level).
#include <cstdint>

namespace chart {

inline constexpr int kLevelCount = 8;
inline constexpr int kWorldLevel = 7;

// Compilation scale of each level's data.
inline constexpr double BandScaleTable[kLevelCount] = {3000000.0, 1000000.0, 200000.0, 100000.0,
                                                       50000.0,   20000.0,   7500.0,   20000000.0};
// Display scale a level is first shown at.
inline constexpr double DisplayScaleTable[kLevelCount] = {3000000.0, 1000000.0, 200000.0, 100000.0,
                                                          50000.0,   20000.0,   7500.0,   20000000.0};

// The levels an ENC cell of an S-57 usage band (1 overview .. 6 berthing) feeds: overview
// A and B, general B and C, coastal C and D, approach E, harbour F, berthing G. Writes up to
// two levels and returns how many (0 for an unknown usage band).
int LevelsForUsageBand(int usageBand, int levels[2]);

// The level whose band scale is nearest (by ratio) to a query scale; the world level for
// scales beyond band A.
int LevelForScale(double scale);

}  // namespace chart
