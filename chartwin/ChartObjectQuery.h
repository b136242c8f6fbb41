#pragma once
// What the chart holds under a point of the chart window: the objects with their components
// as a tree of texts for the object information dialog, or the texts of one light for the
// light box and the light-sector selection.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/chart/GeoTypes.h"
#include "platform/ui/Gdi.h"

namespace chart { class GdbObject; class Map; class TCm93Db; }
class TMapWindow;
class TMapWindowCore;

// One node of the information tree: a chart object (owned), the text the tree shows for it
// and its attribute listing; the children in the order the query met them.
struct TObjInfo {
  TObjInfo();
  TObjInfo(const char* name, const char* value);
  ~TObjInfo();
  TObjInfo(const TObjInfo&) = delete;
  TObjInfo& operator=(const TObjInfo&) = delete;

  TObjInfo* Append();

  std::unique_ptr<chart::GdbObject> Object;
  std::string Name;   // empty: none
  std::string Value;  // empty: none (the dialog says so)
  std::vector<std::unique_ptr<TObjInfo>> Children;
};

// 0 object information; 1 a light query runs; 2 it found a light.
extern int InfoState;
// Only the first depth area of a query enters the tree.
extern uint8_t Class44Pending;
extern char LightName[81];  // lines separated by carriage returns
extern std::string LightCharacter;
extern std::string LightGroup;
extern std::string LightPeriod;
void ClearLightTexts();

void QueryObjectsAt(TMapWindow* window, ui::Point clientPoint);
void CollectObjInfo(chart::GdbObject* object, TObjInfo* parent, const chart::GeoRect& rect);
void FillObjInfoText(chart::GdbObject* object, TObjInfo* node);

namespace chartwin {

inline constexpr int32_t kCoverageClass = 217;
inline constexpr int32_t kDepthAreaClass = 44;

// The chart rectangle of a square of 2 x half window units about a window point of the view;
// the whole world when the view cannot convert it.
chart::GeoRect QueryRectAround(const TMapWindowCore& view, chart::Point windowPoint, int half);

// One query of the objects under a window point of the view, in the state InfoState gives.
// Null when the query cannot be opened. The root holds the coverage object when one was met
// (object-information state only).
std::unique_ptr<TObjInfo> CollectObjectsAt(chart::TCm93Db* db, const TMapWindowCore& view, int32_t queryMask,
                                           double bandScale, chart::Point windowPoint);

// The object information dialog: it takes the tree and runs modally. Installed by the
// dialogs; without one a query shows nothing.
using ObjectInfoPresenter = std::function<void(TMapWindow& window, ui::Point screenPoint, std::unique_ptr<TObjInfo> root)>;
ObjectInfoPresenter SetObjectInfoPresenter(ObjectInfoPresenter presenter);

// The light-sector selection after a light was found within rect with a button (0 left,
// 1 right): a new light pushes out the oldest, the same button again removes it, the other
// button takes it over.
void UpdateLightSelection(const chart::GeoRect& rect, int button);

}  // namespace chartwin
