/*
 * Encodes sounding depths and keeps a grid index that finds the objects near a rectangle.
 * BuildIndex must run after objs is filled or changed, because buckets hold object indexes.
 * Candidates then collects from the buckets the rectangle touches, adds the big objects and tests
 * each bounding box. Both place coordinates with the same formulas, which must stay alike.
 */
#include "platform/chart/CellData.h"

#include <algorithm>
#include <cmath>

namespace chart {

namespace {

// Unsigned subtraction gives widths an int32_t can't hold: from -2000000000 to 2000000000 is
// 4000000000.
uint32_t Offset(int32_t from, int32_t v) { return static_cast<uint32_t>(v) - static_cast<uint32_t>(from); }

}  // namespace

int32_t EncodeSoundingDepth(double metres) {
  // Infinite and NaN depths become 0, as converting them to an integer would be undefined.
  if (!std::isfinite(metres)) return 0;
  const double dm = std::round(metres * 10.0);
  if (dm <= 12000.0) return static_cast<int32_t>(std::max(dm, -32768.0));
  // 1500 m is stored as 13500 and decoded as 1500; 12.3 m is stored as 123.
  return static_cast<int32_t>(std::min(12000.0 + std::round(metres), 2147483647.0));
}

double DecodeSoundingDepth(int32_t v) { return v > 12000 ? (v - 12000.0) : v / 10.0; }

void CellData::BuildIndex() {
  bucketStart.clear();
  bucketItems.clear();
  bigObjects.clear();
  gridN = 0;
  if (objs.empty()) return;
  GeoRect ext = objs[0].bbox;
  for (const ObjRec& o : objs) {
    ext.xmin = std::min(ext.xmin, o.bbox.xmin);
    ext.ymin = std::min(ext.ymin, o.bbox.ymin);
    ext.xmax = std::max(ext.xmax, o.bbox.xmax);
    ext.ymax = std::max(ext.ymax, o.bbox.ymax);
  }
  gridExtent = ext;
  // Aims at about four objects a bucket: 400 objects give a 10 x 10 grid.
  gridN = static_cast<uint32_t>(std::clamp(std::sqrt(objs.size() / 4.0), 1.0, 64.0));
  // The added 1 keeps the far edge inside the last column and the width above zero.
  const double w = std::max<double>(Offset(ext.xmin, ext.xmax), 1.0) + 1.0;
  const double h = std::max<double>(static_cast<double>(ext.ymax) - ext.ymin, 1.0) + 1.0;
  auto col = [&](int32_t x) { return std::min<uint32_t>(gridN - 1, static_cast<uint32_t>(Offset(ext.xmin, x) / w * gridN)); };
  auto row = [&](int32_t y) {
    return std::min<uint32_t>(gridN - 1, static_cast<uint32_t>((static_cast<double>(y) - ext.ymin) / h * gridN));
  };
  std::vector<uint32_t> counts(gridN * gridN, 0);
  const uint32_t bigSpan = std::max<uint32_t>(1, gridN / 2);
  auto big = [&](const ObjRec& o) {
    // Big means far across in both directions; a long, narrow object stays in the buckets.
    return col(o.bbox.xmax) - col(o.bbox.xmin) >= bigSpan && row(o.bbox.ymax) - row(o.bbox.ymin) >= bigSpan;
  };
  for (uint32_t i = 0; i < objs.size(); ++i) {
    const ObjRec& o = objs[i];
    if (big(o)) continue;
    for (uint32_t r = row(o.bbox.ymin); r <= row(o.bbox.ymax); ++r)
      for (uint32_t c = col(o.bbox.xmin); c <= col(o.bbox.xmax); ++c) ++counts[r * gridN + c];
  }
  bucketStart.assign(gridN * gridN + 1, 0);
  // Running totals turn counts 2, 0, 3 into starts 0, 2, 2, 5.
  for (uint32_t b = 0; b < gridN * gridN; ++b) bucketStart[b + 1] = bucketStart[b] + counts[b];
  bucketItems.resize(bucketStart.back());
  std::vector<uint32_t> fill(bucketStart.begin(), bucketStart.end() - 1);
  // This pass must visit the same buckets as the counting pass, or entries would spill into a
  // neighbour's range.
  for (uint32_t i = 0; i < objs.size(); ++i) {
    const ObjRec& o = objs[i];
    if (big(o)) {
      bigObjects.push_back(i);
      continue;
    }
    for (uint32_t r = row(o.bbox.ymin); r <= row(o.bbox.ymax); ++r)
      for (uint32_t c = col(o.bbox.xmin); c <= col(o.bbox.xmax); ++c) bucketItems[fill[r * gridN + c]++] = i;
  }
}

void CellData::Candidates(const GeoRect& rect, std::vector<uint32_t>& out) const {
  out.clear();
  if (gridN == 0) return;
  const GeoCover cover = rect & gridExtent;
  if (cover.empty()) return;
  const GeoRect& ext = gridExtent;
  const double w = std::max<double>(Offset(ext.xmin, ext.xmax), 1.0) + 1.0;
  const double h = std::max<double>(static_cast<double>(ext.ymax) - ext.ymin, 1.0) + 1.0;
  auto col = [&](int32_t x) { return std::min<uint32_t>(gridN - 1, static_cast<uint32_t>(Offset(ext.xmin, x) / w * gridN)); };
  auto row = [&](int32_t y) {
    return std::min<uint32_t>(gridN - 1, static_cast<uint32_t>((static_cast<double>(y) - ext.ymin) / h * gridN));
  };
  // An object lies in every bucket its box touches, so it is marked to be reported once.
  std::vector<uint8_t> seen(objs.size(), 0);
  for (const GeoRect& piece : cover) {
    for (uint32_t r = row(piece.ymin); r <= row(piece.ymax); ++r) {
      for (uint32_t c = col(piece.xmin); c <= col(piece.xmax); ++c) {
        const uint32_t b = r * gridN + c;
        for (uint32_t k = bucketStart[b]; k < bucketStart[b + 1]; ++k) {
          const uint32_t i = bucketItems[k];
          if (seen[i]) continue;
          seen[i] = 1;
          if (!(rect & objs[i].bbox).empty()) out.push_back(i);
        }
      }
    }
  }
  for (uint32_t i : bigObjects) {
    if (!seen[i] && !(rect & objs[i].bbox).empty()) out.push_back(i);
  }
  // Buckets yield objects by place; sorting the indexes restores cell order.
  std::sort(out.begin(), out.end());
}

size_t CellData::bytes() const {
  return sizeof(*this) + objs.capacity() * sizeof(ObjRec) + coords.capacity() * sizeof(GeoPoint) +
         parts.capacity() * 4 + depths.capacity() * 4 + slaves.capacity() * 4 + attrs.capacity() +
         bucketStart.capacity() * 4 + bucketItems.capacity() * 4 + bigObjects.capacity() * 4 + info.name.size() +
         info.path.size();
}

}  // namespace chart
