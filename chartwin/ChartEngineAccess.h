#pragma once
// The chart window's narrow use of the engine's queries and objects: the four query blocks
// it opens, and the attribute and geometry reads of its passes and procedures.
#include <cstdint>
#include <functional>
#include <string>

#include "chartwin/RenderRules.h"
#include "platform/chart/GeoTypes.h"
#include "platform/chart/Objects.h"
#include "platform/chart/Query.h"

class TMapWindowCore;
namespace chart { class TCm93Db; class TGdbDictionary; class TPresLib; }

namespace chartwin {

// The engine objects the application made at start (null before): the chart database the
// passes query and the presentation library the procedures plug into.
chart::TCm93Db* ChartDatabase();
chart::TPresLib* PresentationLibrary();
void SetChartEngine(chart::TCm93Db* db, chart::TPresLib* presLib);

inline constexpr int32_t kLightClass = 86;

// Number of chart queries opened so far (the painter's copy-only path must open none).
uint64_t ChartQueriesOpened();

class ChartQuery {
 public:
  ChartQuery();
  ~ChartQuery();
  ChartQuery(const ChartQuery&) = delete;
  ChartQuery& operator=(const ChartQuery&) = delete;

  bool OpenPicture(const chart::GeoRect& rect, int32_t scale, int32_t kindMask);
  bool OpenClasses(const chart::GeoRect& rect, int32_t scale, const int32_t* classes, int count);
  chart::GdbObject* Next();
  void Close();
  // Whether chart coverage (class 217) of the band at this scale meets the rectangle.
  bool HasCoverage(const chart::GeoRect& rect, int32_t scale, const TMapWindowCore& view);

 private:
  chart::TGdbQuery query_;
  chart::TGdbQueryBlock block_;
};

ObjectFacts FactsOf(const chart::GdbObject* object);

bool Number(const chart::GdbObject* o, int attr, double* v);
int ByteValue(const chart::GdbObject* o, int attr);        // 0 when absent
int FirstListValue(const chart::GdbObject* o, int attr);   // -1 when absent or empty
std::string Text(const chart::GdbObject* o, int attr);     // empty when absent
void ForEachAttributeText(chart::GdbObject* o, const std::function<void(int code, const std::string& text)>& fn);

// The object's first geographic point in window coordinates of the view, when the object
// has geometry on the view's map within the rectangle.
bool FirstPointOnMap(const chart::GdbObject* o, const TMapWindowCore& view, const chart::GeoRect& rect,
                     chart::Point* window);

inline constexpr int kGeometryPoint = chart::MapObject::kPoint;
inline constexpr int kGeometryMultiPoint = chart::MapObject::kMultiPoint;
int GeometryKind(const chart::MapObject* g);
bool PointOf(const chart::MapObject* g, chart::Point* p);
chart::Rect BoundingBox(const chart::MapObject* g);
int MultiCount(const chart::MapObject* g);
chart::Point MultiPoint(const chart::MapObject* g, int i);
double MultiDepth(const chart::MapObject* g, int i);

}  // namespace chartwin
