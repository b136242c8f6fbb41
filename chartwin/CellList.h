#pragma once
// The chart-cell list "chrlist.bin" that the chart engine writes beside the charts: six
// groups of cell records (one per usage band), each with the cell's limits in Mercator
// metres, its compilation scale, its producer and its name. The chart window outlines the
// cells of the groups that belong to its level.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/chart/GeoTypes.h"

inline constexpr int kChartCellGroups = 6;
inline constexpr size_t kChartCellRecordSize = 27;  // bytes of one record in the file
inline constexpr size_t kChartCellListHeaderSize = 12;

// One cell record as the file holds it (little-endian), with the name terminated.
struct ChartCellRecord {
  int32_t X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;  // west, south, east, north in Mercator metres
  uint16_t Scale = 0;                      // compilation scale / 1000
  uint8_t Producer = 0;                    // index into the engine's producer table
  char Name[9] = {};
};

struct ChartCellList {
  int16_t Counts[kChartCellGroups] = {};
  // The records of all groups, group 0 first. A file shorter than its counts announce
  // holds only the first Held of them; the rest are absent.
  std::unique_ptr<uint8_t[]> Block;
  size_t Held = 0;
};

// Reads folder + "chrlist.bin" (a backslash or slash is added when the folder does not end
// with one). False, with the counts 0 and no block, when the file cannot be opened, its
// counts cannot be read or are negative, or they add up to 0.
bool LoadChartCellList(const char* folder, ChartCellList& list);
// Record index of a group; false for a group outside 0..5, an index outside the group's
// count, or a record the file did not hold.
bool GetChartCell(const ChartCellList& list, int group, int index, ChartCellRecord& out);
void FreeChartCellList(ChartCellList& list);

// The cell's limits in chart units (x0, y0) - (x1, y1).
chart::GeoRect CellGeoRect(const ChartCellRecord& cell);

// Groups whose limits are drawn at a chart level, as bits 1 << (2 + group); 0 at level 6
// and for anything that is not a level.
int32_t CellLimitMaskFor(int level);
inline bool CellLimitMaskHasGroup(int32_t mask, int group) { return (mask >> (2 + group)) & 1; }
