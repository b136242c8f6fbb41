/*
 * Opens chart queries with preset filters and reads attributes and geometry from the objects they
 * return. A ChartQuery takes the database current at its construction, so SetChartEngine must come
 * first; an Open call then fills block_, Next walks the results until null, and Close or the
 * destructor ends the query. HasCoverage runs such a cycle by itself on the same members, so it
 * must not be called on a query still being walked.
 */
#include "chartwin/ChartEngineAccess.h"

#include <atomic>
#include <cmath>
#include <vector>

#include "chartwin/MapWindowCore.h"
#include "platform/chart/ChartDb.h"
#include "platform/chart/Dictionary.h"

namespace chartwin {
namespace {

chart::TCm93Db* gDb = nullptr;
chart::TPresLib* gPresLib = nullptr;
std::atomic<uint64_t> gQueries{0};

}  // namespace

chart::TCm93Db* ChartDatabase() { return gDb; }
chart::TPresLib* PresentationLibrary() { return gPresLib; }

void SetChartEngine(chart::TCm93Db* db, chart::TPresLib* presLib) {
  gDb = db;
  gPresLib = presLib;
}

uint64_t ChartQueriesOpened() { return gQueries.load(); }

ChartQuery::ChartQuery() : query_(ChartDatabase()) {}
ChartQuery::~ChartQuery() { Close(); }

bool ChartQuery::OpenPicture(const chart::GeoRect& rect, int32_t scale, int32_t kindMask) {
  // A fresh block drops whatever an earlier open left in it, such as a class list pointer.
  block_ = chart::TGdbQueryBlock{};
  block_.kindMask = kindMask;
  block_.categoryMask = -1;
  block_.order = 2;
  block_.reserved4 = 1;
  block_.useClassList = 1;
  ++gQueries;
  // A scale of 0 or less becomes 1; a negative one would turn into a huge number when converted to
  // unsigned.
  return query_.open(rect, static_cast<unsigned long>(scale > 0 ? scale : 1), &block_) != 0;
}

bool ChartQuery::OpenClasses(const chart::GeoRect& rect, int32_t scale, const int32_t* classes, int count) {
  block_ = chart::TGdbQueryBlock{};
  block_.kindMask = -1;
  block_.categoryMask = -1;
  block_.useClassList = 1;
  block_.classCount = count;
  // Only the pointer is stored, so the caller's array must stay alive while the query uses it.
  block_.classes = classes;
  block_.reserved10 = 1;
  ++gQueries;
  return query_.open(rect, static_cast<unsigned long>(scale > 0 ? scale : 1), &block_) != 0;
}

chart::GdbObject* ChartQuery::Next() { return query_.isOpen() ? query_.next() : nullptr; }

void ChartQuery::Close() {
  if (query_.isOpen()) query_.close();
}

bool ChartQuery::HasCoverage(const chart::GeoRect& rect, int32_t scale, const TMapWindowCore& view) {
  block_ = chart::TGdbQueryBlock{};
  block_.kindMask = 0x0FFFFFFF;
  block_.categoryMask = 0x0FFFFFFF;
  query_.setFormula(&block_);
  ++gQueries;
  if (!query_.open(rect, static_cast<unsigned long>(scale > 0 ? scale : 1))) return false;
  bool found = false;
  chart::MapObject geometry(1, -1);
  while (chart::GdbObject* o = query_.next()) {
    if (o->excluded() || o->classCode() != kClassCoverage) continue;
    // One coverage object with geometry in the rectangle settles the answer; without a map none
    // can count.
    if (view.map() && o->geometry(view.map(), rect, &geometry)) {
      found = true;
      break;
    }
  }
  Close();
  return found;
}

ObjectFacts FactsOf(const chart::GdbObject* o) {
  ObjectFacts f;
  f.ClassCode = o->classCode();
  const chart::TCm93Db* db = ChartDatabase();
  const int category = db ? db->dictionary().category(f.ClassCode) : -1;
  // Category 0 is also the fallback, so HasClassRecord is what tells a real category 0 from an
  // unknown class or an absent database.
  f.HasClassRecord = category >= 0;
  f.Category = category >= 0 ? category : 0;
  f.HasAttr66 = o->attribute(66) != nullptr;
  f.HasAttr67 = o->attribute(67) != nullptr;
  return f;
}

bool Number(const chart::GdbObject* o, int attr, double* v) {
  const chart::GdbAttribute* a = o->attribute(attr);
  if (!a) return false;
  const float f = a->asFloat();
  // A NaN counts as no value, and the caller's variable keeps its old content.
  if (std::isnan(f)) return false;
  *v = f;
  return true;
}

int ByteValue(const chart::GdbObject* o, int attr) {
  const chart::GdbAttribute* a = o->attribute(attr);
  // Only the low byte is kept, so 300 reads as 44 and -1 as 255.
  return a ? (a->asInt() & 0xFF) : 0;
}

int FirstListValue(const chart::GdbObject* o, int attr) {
  const chart::GdbAttribute* a = o->attribute(attr);
  if (!a) return -1;
  const uint8_t* list = a->asList();
  // The first byte is the list's length: {2, 5, 7} gives 5 and {0} gives -1. An attribute that is
  // no list gives its integer.
  if (list) return list[0] > 0 ? list[1] : -1;
  return a->asInt();
}

std::string Text(const chart::GdbObject* o, int attr) {
  const chart::GdbAttribute* a = o->attribute(attr);
  return a ? a->text() : std::string();
}

void ForEachAttributeText(chart::GdbObject* o, const std::function<void(int, const std::string&)>& fn) {
  for (const chart::GdbAttribute* a = o->firstAttribute(); a; a = o->nextAttribute()) fn(a->code(), a->text());
}

bool FirstPointOnMap(const chart::GdbObject* o, const TMapWindowCore& view, const chart::GeoRect& rect,
                     chart::Point* window) {
  if (!view.map()) return false;
  chart::MapObject geometry(1, -1);
  if (!o->geometry(view.map(), rect, &geometry)) return false;
  chart::GeoPoint first;
  if (o->geoPoints(&first, 1) < 1) return false;
  *window = view.GeoToWindow(first);
  return true;
}

int GeometryKind(const chart::MapObject* g) { return g ? g->type() : 0; }

bool PointOf(const chart::MapObject* g, chart::Point* p) {
  if (!g || g->count() < 1) return false;
  *p = g->point();
  return true;
}

chart::Rect BoundingBox(const chart::MapObject* g) { return g ? g->bbox() : chart::Rect{}; }
int MultiCount(const chart::MapObject* g) { return g ? g->count() : 0; }
// Needs a non-null g and an i from 0 to MultiCount(g) - 1.
chart::Point MultiPoint(const chart::MapObject* g, int i) { return g->points()[static_cast<size_t>(i)]; }
double MultiDepth(const chart::MapObject* g, int i) {
  const auto& d = g->depths();
  return static_cast<size_t>(i) < d.size() ? d[static_cast<size_t>(i)] : 0;
}

}  // namespace chartwin
