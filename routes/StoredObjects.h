#pragma once
// The walk over the stored objects of one kind (DbaseWin::ForEachObject) and the per-object
// routine that reads an object's points in batches (DbaseWin::DrawObject): every stored
// track, route, line, area, symbol, circle zone and rectangle on the chart is drawn, picked,
// selected or deleted through them. The same routine loads the active route's rows from the
// store and repairs a header whose point count or length is missing. The DbaseWin members
// are declared with the database; their state and the chart-window seam live here.
// GUI thread.
#include <cstdint>
#include <string>

#include "platform/chart/GeoTypes.h"

namespace ui { class DC; class Bitmap; }

// Walk codes: kind + 100 x action.
enum : int {
  kWalkDraw = 0,       // 1, 2, 3: pick drawing (every object, the pick armed)
  kWalkFiltered = 1,   // 101, 103, 105, 106, 107
  kWalkPick = 2,       // 201, 202, 203: hit test under the cursor
  kWalkDelete = 3,     // 301, 303, 305, 306, 307
  kWalkSelect = 4,     // 401, 402, 403, 405, 406, 407: for the information dialog
};

constexpr int kFilledAreaStyle = 9999;   // TPointRecord::Style of every point of a filled area

// What the walk needs of the chart window. The chart window installs its own in
// ChartObjectWindow while it is set up; one installed in ObjectWindow is used in its place (the
// tests install theirs). With neither, the walk runs on the main view alone (MainViewObjects).
class StoredObjectWindow {
 public:
  virtual ~StoredObjectWindow() = default;
  // The main view: window coordinates (origin at the client centre, y up) of a chart point.
  virtual chart::Point ToWindow(const chart::GeoPoint& position) const = 0;
  // Client pixel (top-left origin, y down) of a window point.
  virtual chart::Point ToClient(chart::Point window) const = 0;
  virtual int Level() const = 0;                       // 7: the world overview
  virtual const ui::Bitmap* SymbolStrip() const = 0;
  virtual ui::DC* MemoryPicture() const = 0;           // the composed picture, null none
  virtual int PathPointCounter() const = 0;
  virtual void SetPathPointCounter(int count) = 0;
  // One leg between two client points; lanes 2 draws its lane at indexDistance (0.01 Nm).
  virtual void DrawLeg(ui::DC& dc, chart::Point from, chart::Point to, int lanes, uint32_t indexDistance) = 0;
  // A circle zone (type 6: centre, rim point) or rectangle (type 7: corners), client pixels.
  virtual void DrawShapeElement(ui::DC& dc, chart::Point first, chart::Point second, int type, int colour) = 0;
  // The mark at a recorded track point with its depth label value (metres).
  virtual void DrawSoundingMark(ui::DC& dc, chart::Point at, float value, int colour) = 0;
  // One line of the pick list (UTF-8 text) for the object with this id.
  virtual void AddPickListItem(const std::string& text, int id) = 0;
};
extern StoredObjectWindow* ObjectWindow;
extern StoredObjectWindow* ChartObjectWindow;

// The walk on the chart window's main view and client rectangle, with its composed picture and
// the dialogs' pick list: what the chart window's state holds without the window itself. Its
// band is the world overview; it has no symbol strip and no point counter, and draws no legs.
class MainViewObjects : public StoredObjectWindow {
 public:
  chart::Point ToWindow(const chart::GeoPoint& position) const override;
  chart::Point ToClient(chart::Point window) const override;
  int Level() const override { return 7; }
  const ui::Bitmap* SymbolStrip() const override { return nullptr; }
  ui::DC* MemoryPicture() const override;
  int PathPointCounter() const override { return 0; }
  void SetPathPointCounter(int) override {}
  void DrawLeg(ui::DC&, chart::Point, chart::Point, int, uint32_t) override {}
  void DrawShapeElement(ui::DC& dc, chart::Point first, chart::Point second, int type, int colour) override;
  void DrawSoundingMark(ui::DC& dc, chart::Point at, float value, int colour) override;
  void AddPickListItem(const std::string& text, int id) override;
};

// The pick list's add routine, installed by the dialogs (null: no list).
using PickListAddFn = void (*)(const std::string& text, int id);
extern PickListAddFn PickListAddHook;

// One point of the object being walked: client pixel, the point's place in the object's
// stored order (0-based) and its label value.
struct TScreenPoint {
  int32_t x = 0, y = 0;
  int32_t index = 0;
  float value = 0.0f;
};
// ScreenPolyline[1 .. ScreenPolylineCount]; a line being drawn also keeps its points here.
constexpr int kScreenPolylineSize = 65538;
extern TScreenPoint ScreenPolyline[kScreenPolylineSize];
extern int32_t ScreenPolylineCount;

// ---- Walk state ----
extern int32_t DrawnPointCount;     // -1 before each object, then its points read
extern double DrawnLength;          // Nm summed over its legs while the header lacks them
extern float ShownTrackLength;      // Nm of the tracks the filtered display showed
extern uint8_t ObjectPicked;
extern int32_t PickedPointIndex;
extern uint8_t TrackDeleteHit, LineDeleteHit;
extern uint8_t PickDone;            // a hit ended the walk
extern uint8_t StoredObjectDeleted; // a symbol, circle or rectangle was deleted
extern int32_t PreviousRouteCount;  // rows loaded before this route (appending)
extern int32_t SelectedLinePointCount;

// A hit test of one object by itself (DbaseWin::DrawObject with a pick code, outside a walk)
// starts as a walk does: nothing found yet at any distance.
void BeginObjectHitTest();

// Chart position of a stored position (store units, 1/600000 degree).
chart::GeoPoint StoreToChart(int32_t lat, int32_t lon);

// The text of a stored object's label (UTF-8) and whether it stands in a box: the time when
// asked for and there is no text, " (+)" for an object with a note, and for a symbol header in
// ObjectBuffer outside the symbol delete mode '*' in place of a leading '/', or of a leading
// '@' the depth the symbol was stored with.
std::string ObjectLabelText(int id, int timeOrMode, const char* text, bool showDateTime, bool& boxed);
