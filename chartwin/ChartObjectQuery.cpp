/*
 * Finds the chart objects under a point and serves two purposes, chosen by the global InfoState.
 * At 0, QueryObjectsAt has CollectObjectsAt build a tree of object texts and hands it to the
 * installed presenter. Otherwise the same walk adds no nodes and takes the name and signal texts
 * of a light into the globals; ShowObjectInfoAt sets 1 beforehand, and finding a light sets 2.
 * State and texts are shared, so one search must finish before the next starts.
 */
#include "chartwin/ChartObjectQuery.h"

#include <algorithm>

#include "chartwin/ChartEngineAccess.h"
#include "chartwin/ChartWindowState.h"
#include "chartwin/MapWindow.h"
#include "chartwin/MapWindowCore.h"
#include "chartwin/MapWindowMouseState.h"
#include "chartwin/WaitCursor.h"
#include "platform/chart/Objects.h"
#include "platform/chart/Query.h"
#include "shell/Globals.h"
#include "userdata/SetupRecord.h"

int InfoState = 0;
uint8_t Class44Pending = 0;
char LightName[81] = {};
std::string LightCharacter;
std::string LightGroup;
std::string LightPeriod;

namespace {

constexpr int kQueryHalfSize = 10;
constexpr int kSelectHalfSize = 15;
constexpr int kObjectNameAttr = 80;
constexpr int kLightCharacterAttr = 58;
constexpr int kSignalGroupAttr = 72;
constexpr int kSignalPeriodAttr = 86;

chartwin::ObjectInfoPresenter& Presenter() {
  static chartwin::ObjectInfoPresenter presenter;
  return presenter;
}

// Buoys and beacons (and landmarks) that carry the light's name.
bool NamesALight(int cls) { return cls == 9 || (cls >= 15 && cls <= 20); }

// Meta and bulk classes that would only bury the objects the navigator asked about.
bool SkippedInInformation(int cls) {
  return cls == 35 || cls == 147 || cls == 177 || cls == 193 || cls == 198 || cls == 210;
}

void TakeLightTexts(chart::GdbObject* o) {
  chartwin::ForEachAttributeText(o, [](int code, const std::string& text) {
    std::string* target = code == kLightCharacterAttr ? &LightCharacter
                          : code == kSignalPeriodAttr ? &LightPeriod
                          : code == kSignalGroupAttr  ? &LightGroup
                                                      : nullptr;
    // The first non-empty text stays, so a second light cannot replace it; ClearLightTexts must
    // run before each new search.
    if (target && target->empty()) *target = text;
  });
  InfoState = 2;
}

void TakeLightName(chart::GdbObject* o) {
  const std::string name = chartwin::Text(o, kObjectNameAttr);
  const size_t n = std::min(name.size(), sizeof LightName - 1);
  // Commas become carriage returns, so "A,B" is split at the comma; the text is cut to 80 bytes.
  for (size_t i = 0; i < n; ++i) LightName[i] = name[i] == ',' ? '\r' : name[i];
  LightName[n] = 0;
}

bool HasGeometry(const chart::GdbObject* o, const chart::Map* map, const chart::GeoRect& rect) {
  chart::MapObject g(1, -1);
  const bool has = o->geometry(map, rect, &g) != 0;
  g.clear();
  return has;
}

// Handles an object and then its components recursively. An object that is not excluded must have
// geometry in the rectangle, while excluded ones are components reached through their master and
// are taken without that test.
void Collect(chart::GdbObject* object, TObjInfo* parent, const chart::GeoRect& rect, const chart::Map* map) {
  std::unique_ptr<chart::GdbObject> copy;
  if (!object->excluded()) {
    chart::MapObject g(1, -1);
    if (!object->geometry(map, rect, &g)) return;
    // An object without points of its own is judged by its first component.
    if (g.count() == 0) {
      chart::GdbObject* first = object->firstComponent();
      if (first && !HasGeometry(first, map, rect)) return;
    }
    // From here on the copy is walked; a tree node takes it over, otherwise it is freed when this
    // call returns.
    copy.reset(object->copy());
    object = copy.get();
  }

  TObjInfo* node = parent;
  const int cls = object->classCode();
  if (InfoState != 0) {
    if (NamesALight(cls)) {
      TakeLightName(object);
    } else if (cls == chartwin::kLightClass) {
      TakeLightTexts(object);
      return;
    }
  } else {
    if (SkippedInInformation(cls)) return;
    if (cls == chartwin::kDepthAreaClass) {
      // One depth area is listed per query; the return also leaves out its components.
      if (!Class44Pending) return;
      Class44Pending = 0;
    }
    node = parent->Append();
    if (copy) {
      FillObjInfoText(copy.release(), node);
    } else {
      // A component reached without its own geometry test still needs an owner of its own:
      // the master's copy keeps its components only as long as it lives.
      FillObjInfoText(object->copy(), node);
    }
    // The components must come from the object the node owns, which stays alive as long as the
    // node.
    object = node->Object.get();
  }

  for (chart::GdbObject* c = object->firstComponent(); c; c = object->nextComponent()) Collect(c, node, rect, map);
}

}  // namespace

TObjInfo::TObjInfo() = default;
TObjInfo::TObjInfo(const char* name, const char* value) {
  if (name) Name = name;
  if (value) Value = value;
}
TObjInfo::~TObjInfo() = default;

TObjInfo* TObjInfo::Append() {
  // Each child is allocated on its own, so the returned pointer stays valid when the vector grows.
  Children.push_back(std::make_unique<TObjInfo>());
  return Children.back().get();
}

void ClearLightTexts() {
  LightName[0] = 0;
  LightCharacter.clear();
  LightGroup.clear();
  LightPeriod.clear();
}

// Takes ownership of the object. Each text call runs twice, first without a buffer for the length,
// then into one with room for the terminator: a length of 5 gets 6 bytes, resized afterwards to
// the length returned.
void FillObjInfoText(chart::GdbObject* object, TObjInfo* node) {
  node->Object.reset(object);
  if (!object) return;
  if (const int n = object->nameText(nullptr, 0, -5); n > 0) {
    std::string name(static_cast<size_t>(n) + 1, '\0');
    name.resize(static_cast<size_t>(object->nameText(name.data(), n + 1, -5)));
    node->Name = name;
  }
  if (object->attributeCount() == 0) return;
  const int n = object->attrText(nullptr, 0, -5);
  std::string value(static_cast<size_t>(std::max(n, 0)) + 1, '\0');
  value.resize(static_cast<size_t>(std::max(object->attrText(value.data(), n + 1, -5), 0)));
  // The listing's first line names the class again; the tree already shows it.
  if (const size_t lf = value.find('\n'); lf != std::string::npos) value.erase(0, lf + 1);
  node->Value = value;
}

void CollectObjInfo(chart::GdbObject* object, TObjInfo* parent, const chart::GeoRect& rect) {
  if (object && parent) Collect(object, parent, rect, MainView.map());
}

namespace chartwin {

// Point (100, 50) with half 10 gives the window square 90 to 110 by 40 to 60; without a map the
// whole world is searched.
chart::GeoRect QueryRectAround(const TMapWindowCore& view, chart::Point w, int half) {
  if (!view.map()) return chart::kWorldRect;
  return view.WindowRectToGeo({w.x - half, w.y - half, w.x + half, w.y + half});
}

std::unique_ptr<TObjInfo> CollectObjectsAt(chart::TCm93Db* db, const TMapWindowCore& view, int32_t queryMask,
                                           double bandScale, chart::Point windowPoint) {
  if (!db) return nullptr;
  const chart::GeoRect rect = QueryRectAround(view, windowPoint, kQueryHalfSize);
  chart::TGdbQueryBlock block;
  block.reserved0 = 0;
  block.kindMask = queryMask;
  block.categoryMask = 0x0FFFFFFF;
  block.order = 2;
  block.reserved4 = 1;
  block.useClassList = 0;
  chart::TGdbQuery query(db);
  query.setFormula(&block);
  if (!query.open(rect, static_cast<unsigned long>(chart::round(bandScale)), nullptr)) return nullptr;

  Class44Pending = 1;
  auto root = std::make_unique<TObjInfo>();
  const chart::Map* map = view.map();
  while (chart::GdbObject* o = query.next()) {
    // Components come again after their masters; they are taken there.
    if (o->excluded()) continue;
    // The first coverage object with geometry here fills the root itself, so an empty root->Object
    // means no chart coverage was found at the point.
    if (InfoState == 0 && o->classCode() == kCoverageClass) {
      if (!root->Object && HasGeometry(o, map, rect)) FillObjInfoText(o->copy(), root.get());
      continue;
    }
    Collect(o, root.get(), rect, map);
  }
  query.close();
  return root;
}

ObjectInfoPresenter SetObjectInfoPresenter(ObjectInfoPresenter presenter) {
  ObjectInfoPresenter old = std::move(Presenter());
  Presenter() = std::move(presenter);
  return old;
}

// New places enter at slot 2 and push out slot 0. Hitting a stored place again with the same
// button removes it and moves the slots below it up: A, B, C becomes empty, A, C when B is hit.
// The other button only changes the stored flag.
void UpdateLightSelection(const chart::GeoRect& rect, int button) {
  const uint8_t b = button ? 1 : 0;
  for (int k = 0; k < 3; ++k) {
    if (!(LightSelectRect[k] & rect)) continue;
    if (LightSelectOn[k] == b) {
      for (int i = k; i > 0; --i) {
        LightSelectRect[i] = LightSelectRect[i - 1];
        LightSelectOn[i] = LightSelectOn[i - 1];
      }
      LightSelectRect[0] = {0, 0, 0, 0};
      LightSelectOn[0] = 0;
    } else {
      LightSelectOn[k] = b;
    }
    return;
  }
  for (int i = 0; i < 2; ++i) {
    LightSelectRect[i] = LightSelectRect[i + 1];
    LightSelectOn[i] = LightSelectOn[i + 1];
  }
  LightSelectRect[2] = rect;
  LightSelectOn[2] = b;
}

}  // namespace chartwin

void QueryObjectsAt(TMapWindow* window, ui::Point p) {
  if (!window) return;
  chartwin::WaitCursor wait;
  const ui::Point screen = window->ClientToScreen(p);
  const chart::Point w = chartwin::ClientToWindowPoint(window->GetClientRect(), p);
  std::unique_ptr<TObjInfo> root = chartwin::CollectObjectsAt(chartwin::ChartDatabase(), MainView,
                                                              window->ChartQueryMask, window->BandScale, w);
  // In a light search the tree is discarded, because the results are already in the globals.
  if (!root || InfoState != 0 || !root->Object) return;
  chartwin::ObjectInfoPresenter& show = Presenter();
  if (!show) return;
  NoModalDialog = 0;
  show(*window, screen, std::move(root));
}

bool TMapWindow::ShowObjectInfoAt(ui::Point p, int button) {
  if (BearingMode || VrmMode) return false;
  if (!(LightSectorsMode == 2 || (LightSectorsMode == 1 && ColourScheme != 0))) return false;
  ClearLightTexts();
  InfoState = 1;
  QueryObjectsAt(this, p);
  // InfoState must return to 0 on both ways out, or the next information query would run as a
  // light search.
  if (InfoState != 2) {
    InfoState = 0;
    return false;
  }
  chartwin::UpdateLightSelection(chartwin::QueryRectAround(MainView, CursorWindowPoint, kSelectHalfSize), button);
  RedrawRequest = 1;
  InfoState = 0;
  return true;
}
