#pragma once
// Queries over the chart database: the objects of one band within a chart rectangle,
// filtered by a query block.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/chart/GeoTypes.h"
#include "platform/chart/Objects.h"

namespace chart {

class TCm93Db;

// The query block: eleven words, the eighth a pointer to class codes (a struct, since a
// pointer does not fit a 32-bit word on 64-bit machines). The program's blocks:
//   chart picture  {0, ChartQueryMask, -1, 2, 1, 1, 0, 0, 0, 0, 0}
//   labels         {0, -1, -1, 0, 0, 1, n, codes, 0, 0, 1}
//   lights         {0, -1, -1, 0, 0, 1, 1, {86}, 0, 0, 1}
//   coverage       {0, 0x0FFFFFFF, 0x0FFFFFFF, 0, 0, 0, 0, 0, 0, 0, 0}
//   object query   {0, ChartQueryMask, 0x0FFFFFFF, 2, 1, 0, 0, 0, 0, 0, 0}
struct TGdbQueryBlock {
  int32_t reserved0 = 0;
  // Geometry kinds delivered: 1 points (and soundings), 2 lines, 4 areas, 8 objects without
  // geometry. 0 delivers nothing (the plotting screen).
  int32_t kindMask = -1;
  // Display categories delivered: bit c for category c.
  int32_t categoryMask = -1;
  // 2: drawing order (areas, then lines, then points, each in cell order); otherwise cell
  // order. Components always follow their masters.
  int32_t order = 0;
  int32_t reserved4 = 0;
  // Nonzero with a non-empty list: only the classes of the list below (an empty list, as
  // in the chart picture's block, leaves every class in).
  int32_t useClassList = 0;
  int32_t classCount = 0;
  const int32_t* classes = nullptr;
  int32_t reserved8 = 0, reserved9 = 0, reserved10 = 0;
};

class TGdbQuery {
 public:
  explicit TGdbQuery(TCm93Db* db);
  explicit TGdbQuery(TCm93Db& db) : TGdbQuery(&db) {}
  virtual ~TGdbQuery();
  TGdbQuery(const TGdbQuery&) = delete;
  TGdbQuery& operator=(const TGdbQuery&) = delete;

  // The block open uses when it is given none.
  void setFormula(const TGdbQueryBlock* block);
  // Opens the query on a chart rectangle at a scale (the band whose scale is nearest);
  // nonzero on success. Fails (0) without a database, or when the rectangle cannot be
  // formed (latitudes reversed or off the chart).
  int open(const GeoRect& rect, unsigned long scale, const TGdbQueryBlock* block = nullptr);
  // The next object (owned by the query, valid until the next call or close), or null.
  GdbObject* next();
  void close();
  bool isOpen() const { return open_; }
  // Level the open query reads (0..7).
  int level() const { return level_; }

 private:
  struct Hit {
    uint32_t cell;
    uint32_t object;
    bool throughMaster;
  };
  TCm93Db* db_;
  TGdbQueryBlock formula_;
  std::vector<int32_t> formulaClasses_;
  bool open_ = false;
  int level_ = 0;
  std::vector<std::shared_ptr<const CellData>> cells_;
  std::vector<Hit> hits_;
  size_t pos_ = 0;
  GdbObject current_;
};

}  // namespace chart
