/*
 * Runs a chart query in two stages. Opening it picks the band level for the scale, gathers the
 * cells under the rectangle, filters their objects and builds the whole hit list; stepping then
 * only walks that list. Hits are index pairs into the held cells, so the cell list and the hit
 * list must be filled and cleared together.
 */
#include "platform/chart/Query.h"

#include <algorithm>

#include "platform/chart/BandScales.h"
#include "platform/chart/CellData.h"
#include "platform/chart/ChartDb.h"
#include "platform/chart/Dictionary.h"

namespace chart {

namespace {

int KindBit(int geom) {
  switch (geom) {
    case MapObject::kPoint:
    case MapObject::kMultiPoint: return 1;
    case MapObject::kLine: return 2;
    case MapObject::kArea: return 4;
    default: return 8;
  }
}

int DrawRank(int geom) {
  switch (geom) {
    case MapObject::kArea: return 0;
    case MapObject::kLine: return 1;
    default: return 2;
  }
}

}  // namespace

TGdbQuery::TGdbQuery(TCm93Db* db) : db_(db) {}

TGdbQuery::~TGdbQuery() = default;

void TGdbQuery::setFormula(const TGdbQueryBlock* block) {
  formula_ = block ? *block : TGdbQueryBlock{};
  // The block may be a temporary of the caller: keep its class list.
  formulaClasses_.clear();
  if (formula_.classes && formula_.classCount > 0) {
    formulaClasses_.assign(formula_.classes, formula_.classes + formula_.classCount);
  }
  formula_.classes = formulaClasses_.data();
  // The count comes from the copy, so a null list with a count of 5 ends as 0 and the class filter
  // is off.
  formula_.classCount = static_cast<int32_t>(formulaClasses_.size());
}

int TGdbQuery::open(const GeoRect& rect, unsigned long scale, const TGdbQueryBlock* block) {
  // Runs before the checks, so a failed open also ends the previous query.
  close();
  if (!db_ || !IsValid(rect)) return 0;
  const TGdbQueryBlock& q = block ? *block : formula_;
  level_ = LevelForScale(static_cast<double>(scale));
  cells_ = db_->CellsFor(level_, rect);
  const TGdbDictionary& dict = db_->dictionary();

  auto wanted = [&](const ObjRec& o) {
    if (!(q.kindMask & KindBit(o.geom))) return false;
    const int cat = dict.category(o.cls);
    // A negative category skips the mask; category 2 needs mask bit 4.
    if (cat >= 0 && !(q.categoryMask & (1 << cat))) return false;
    // The chart picture's block sets the list word without a list: every class is wanted.
    if (q.useClassList && q.classCount > 0 && q.classes) {
      if (std::find(q.classes, q.classes + q.classCount, static_cast<int32_t>(o.cls)) == q.classes + q.classCount)
        return false;
    }
    return true;
  };

  std::vector<uint32_t> candidates;
  std::vector<uint8_t> selected;
  std::vector<Hit> ranked[3];
  for (uint32_t ci = 0; ci < cells_.size(); ++ci) {
    const CellData& cell = *cells_[ci];
    cell.Candidates(rect, candidates);
    selected.assign(cell.objs.size(), 0);
    // All marks are set before any hit is stored, because a master and its slaves may come in
    // either order among the candidates.
    for (uint32_t i : candidates) {
      if (wanted(cell.objs[i])) selected[i] = 1;
    }
    for (uint32_t i : candidates) {
      if (!selected[i]) continue;
      const ObjRec& o = cell.objs[i];
      // A slave whose master is delivered comes right after the master instead.
      if (o.master >= 0 && selected[o.master]) continue;
      const int rank = q.order == 2 ? DrawRank(o.geom) : 0;
      ranked[rank].push_back({ci, i, false});
      for (uint32_t k = 0; k < o.slaveCount; ++k) {
        const uint32_t s = cell.slaves[o.slaveOff + k];
        // Slaves take the master's rank, not their own: in drawing order, a point slaved to a
        // selected area goes into list 0 behind it, not list 2.
        if (selected[s]) ranked[rank].push_back({ci, s, true});
      }
    }
  }
  for (auto& r : ranked) hits_.insert(hits_.end(), r.begin(), r.end());
  open_ = true;
  return 1;
}

GdbObject* TGdbQuery::next() {
  // An open query without hits gives null at once.
  if (!open_ || pos_ >= hits_.size()) return nullptr;
  const Hit& h = hits_[pos_++];
  current_ = GdbObject(cells_[h.cell], h.object, h.throughMaster);
  return &current_;
}

void TGdbQuery::close() {
  open_ = false;
  hits_.clear();
  cells_.clear();
  pos_ = 0;
  current_ = GdbObject();
}

}  // namespace chart
