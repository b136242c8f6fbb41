#pragma once
// The compact in-memory form of one ingested cell (an S-57 cell or a GSHHG coastline set):
// objects with their attributes, geometry in chart units, master/slave links, and a grid
// index of object bounding boxes. Internal to the chart engine.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/chart/ChartDb.h"
#include "platform/chart/GeoTypes.h"

namespace chart {

class TGdbDictionary;

struct ObjRec {
  // flags: an area whose outline is not all shore (the world coastlines' land and lakes,
  // closed along the edges of their bins): it is filled, never stroked, and its shore comes
  // as line objects of its own.
  static constexpr uint8_t kFillOnly = 1;

  uint16_t cls = 0;
  uint8_t geom = 0;        // MapObject::Type
  uint8_t flags = 0;
  uint32_t attrOff = 0;    // into CellData::attrs
  uint32_t attrCount = 0;
  uint32_t coordOff = 0;   // into CellData::coords
  uint32_t coordCount = 0;
  uint32_t partOff = 0;    // into CellData::parts (lines, areas) or CellData::depths (soundings)
  uint32_t partCount = 0;
  int32_t master = -1;     // index of the master object, -1 for none
  uint32_t slaveOff = 0;   // into CellData::slaves
  uint32_t slaveCount = 0;
  int32_t scamin = 0, scamax = 0;
  GeoRect bbox;
};

struct CellData {
  CellInfo info;
  const TGdbDictionary* dict = nullptr;  // names of classes and attributes (not stored)

  std::vector<ObjRec> objs;
  std::vector<GeoPoint> coords;
  std::vector<uint32_t> parts;    // start of each part, relative to the object's coordOff
  std::vector<int32_t> depths;    // sounding depths, decimetres (above 12000: 12000 + metres)
  std::vector<uint32_t> slaves;
  // Attributes of all objects: code (byte), length (two bytes, little-endian), the value
  // text as the cell gives it.
  std::vector<uint8_t> attrs;

  // Grid index over the data extent: gridN x gridN buckets of object indexes; objects
  // larger than a quarter of the grid are kept in bigObjects and always examined.
  GeoRect gridExtent;
  uint32_t gridN = 0;
  std::vector<uint32_t> bucketStart;  // gridN * gridN + 1
  std::vector<uint32_t> bucketItems;
  std::vector<uint32_t> bigObjects;

  void BuildIndex();
  // Object indexes whose bounding boxes meet rect, in cell order.
  void Candidates(const GeoRect& rect, std::vector<uint32_t>& out) const;
  size_t bytes() const;
};

// The encoded depth of a sounding in metres: decimetres up to 1200 m, deeper ones as
// 12000 plus whole metres (so that the value still fits 16 bits).
int32_t EncodeSoundingDepth(double metres);
double DecodeSoundingDepth(int32_t value);  // metres

}  // namespace chart
