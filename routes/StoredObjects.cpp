// The stored-object walk and the per-object point routine.
#include "routes/StoredObjects.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "chartwin/ChartWindowState.h"
#include "navio/NavRecords.h"
#include "navio/ParserLinks.h"
#include "platform/chart/ColorsMap.h"
#include "platform/chart/Geodesy.h"
#include "platform/isam/Isam.h"
#include "platform/ui/DC.h"
#include "routes/EventMarks.h"
#include "routes/OverlayPrimitives.h"
#include "routes/RouteFollowing.h"
#include "navio/RoutePoints.h"
#include "shell/ColourHelpers.h"
#include "shell/Globals.h"
#include "userdata/Backup.h"
#include "userdata/CNumericLocale.h"
#include "userdata/Database.h"
#include "userdata/NavLogs.h"
#include "userdata/SetupRecord.h"
#include "userdata/TextFormats.h"
#include "userdata/TrackRecording.h"

StoredObjectWindow& StoredObjectWindowInUse();

// DrawObject fills this from slot 1, so ScreenPolylineCount is also the index of the last point
// and loops run from 1 up to and including it.
TScreenPoint ScreenPolyline[kScreenPolylineSize];
int32_t ScreenPolylineCount;
// -1 means the number of points is not known, because the object was not read or was read only in
// part; the header repair in ForEachObject then leaves the object alone.
int32_t DrawnPointCount = -1;
// Summed only while the header lacks a count or a length; otherwise it stays 0 and the repair
// keeps the stored length.
double DrawnLength;
float ShownTrackLength;
uint8_t ObjectPicked;
int32_t PickedPointIndex;
// Set by a hit under codes 301 and 303. DrawObject clears both on entry, deletes the object at its
// end if one is set, and ForEachObject then stops.
uint8_t TrackDeleteHit, LineDeleteHit;
uint8_t PickDone;
uint8_t StoredObjectDeleted;
// The number of rows present before DrawObject loads more; SpliceRoute uses it to tell the old
// rows from the added ones.
int32_t PreviousRouteCount;
int32_t SelectedLinePointCount;

// Takes latitude first but returns longitude as x. The store counts 1/600000 degree, so 36000000
// is 60 degrees.
chart::GeoPoint StoreToChart(int32_t lat, int32_t lon) {
  return {chart::deg2nrm(lon / 600000.0), chart::deg2nrm(lat / 600000.0)};
}

namespace {

constexpr int kBatchEntries = 500;
// Each batch entry has four bytes in front of its record: 4 + 38 = 42, and 500 entries fill the
// 21000-byte buffer exactly.
constexpr int kEntrySize = 4 + static_cast<int>(sizeof(TPointRecord));   // 42
constexpr int kBatchBufferSize = 21000;
static_assert(kBatchEntries * kEntrySize == kBatchBufferSize);
constexpr int kDeletedSymbol = 19;
constexpr double kStoreUnitsPerDegree = 600000.0;

double pickDistance = 1024.0;   // smallest cursor distance of the walk so far (pixels)

StoredObjectWindow& Win() { return StoredObjectWindowInUse(); }


chart::Point ClientOf(const chart::GeoPoint& g) { return Win().ToClient(Win().ToWindow(g)); }
chart::Point CursorClient() { return Win().ToClient(CursorWindowPoint); }

// Either clause is enough: with from 100, to 200 and after 500, the times 150 and 600 pass and 300
// does not.
bool TimeFilter(int32_t t, time_t from, time_t to, time_t after) { return (t >= from && t <= to) || t >= after; }

// The selected track passes whatever its colour or time, so a filter cannot hide it.
bool TrackFilter(const TObjectRecord& h) {
  if (h.Id == SelectedTrackId) return true;
  if (TrackFilterByColour && h.Colour != TrackFilterColour) return false;
  return !TrackFilterByTime || TimeFilter(h.Time, TrackFilterFrom, TrackFilterTo, TrackFilterAfter);
}

// Circle zones and rectangles come here with selectedClause false and must pass the filters even
// when their id is in SelectedLineId.
bool LineFilter(const TObjectRecord& h, bool selectedClause) {
  if (selectedClause && h.Id == SelectedLineId) return true;
  if (LineFilterByColour && h.Colour != LineFilterColour) return false;
  return !LineFilterByTime || TimeFilter(h.Time, LineFilterFrom, LineFilterTo, LineFilterAfter);
}

bool SymbolFilter(const TObjectRecord& h) {
  if (SymbolFilterByColour && h.Colour != SymbolFilterColour) return false;
  return !SymbolFilterByTime || TimeFilter(h.Time, SymbolFilterFrom, SymbolFilterTo, SymbolFilterAfter);
}

// Longitudes go round: a view across 180 degrees has its west limit east of its east limit,
// and the widened limits may pass 180 degrees.
bool LongitudeWithin(int32_t lon, int32_t west, int32_t east) {
  constexpr int64_t kFullCircle = 360LL * 600000;
  const int64_t width = static_cast<int64_t>(east) - west;
  if (width >= kFullCircle) return true;
  // Both differences are folded into one turn east of the west limit. With west 170 and east -170
  // degrees the span is 20; longitude -175 has offset 15 and is inside, 160 has offset 350 and is
  // outside.
  const int64_t span = (width % kFullCircle + kFullCircle) % kFullCircle;
  const int64_t offset = ((static_cast<int64_t>(lon) - west) % kFullCircle + kFullCircle) % kFullCircle;
  return offset <= span;
}

bool InsideViewLimits(const TObjectRecord& h) {
  return h.Lat <= ViewLimits.North && h.Lat >= ViewLimits.South && LongitudeWithin(h.Lon, ViewLimits.West, ViewLimits.East);
}

// A name that fills the whole field has no terminator, so the length is bounded by the field size.
std::string NameOf(const TObjectRecord& h) { return std::string(h.Name, strnlen(h.Name, sizeof h.Name)); }

void CopyName(char* out, size_t size, const TObjectRecord& h) {
  const std::string n = NameOf(h);
  std::snprintf(out, size, "%s", n.c_str());
}

// What a hit on a track, route or line picks, on one of its points or one of its legs alike:
// the object becomes the selected, the followed or the condemned one. False for the select
// codes and for codes that pick nothing; the caller decides those itself.
bool TakeObjectHit(int code, int id, const TObjectRecord& header) {
  switch (code) {
    case 201:
      ObjectPicked = 1;
      SelectedTrackId = id;
      SelectedTrackColour = static_cast<uint8_t>(header.Colour);
      return true;
    case 202:
      ObjectPicked = 1;
      ActiveRouteId = id;
      // Outside route editing, picking a route while rows are loaded appends it. Its name then
      // goes to RouteComment, and RouteName keeps that of the first route.
      if (RouteEditState < 2) RouteAppended = RoutePointCount > 0 ? 1 : 0;
      if (RouteAppended) {
        CopyName(RouteComment, sizeof RouteComment, header);
      } else {
        CopyName(RouteName, sizeof RouteName, header);
        RouteComment[0] = '\0';
      }
      return true;
    case 203:
      // Picking the line that is already selected keeps the current SelectedLineColour.
      if (id != SelectedLineId) SelectedLineColour = static_cast<uint8_t>(header.Colour);
      SelectedLineId = id;
      ObjectPicked = 1;
      return true;
    // The delete codes only raise a flag here; DrawObject deletes the object once its points have
    // been read and the batch is closed.
    case 301: TrackDeleteHit = 1; return true;
    case 303: LineDeleteHit = 1; return true;
    default: return false;
  }
}

// The mark left where an object was deleted; without a quick chart the next paint shows it.
void MarkDeleted(ui::DC* dc, chart::Point at) {
  if (ChartBand < 4) {
    const ui::Bitmap* strip = Win().SymbolStrip();
    DrawSymbolBitmap(strip, dc, at.x, at.y, kDeletedSymbol, 6);
    // The mark also goes into the memory picture, unless dc is that picture and already has it.
    if (ui::DC* memory = Win().MemoryPicture(); memory != dc) DrawSymbolBitmap(strip, memory, at.x, at.y, kDeletedSymbol, 6);
  } else {
    RedrawRequest = 1;
  }
}

void ArmPick(int state) {
  ObjectEditState = state;
  CursorShapeRequest = 3;
}

// Direction difference folded into (-pi, pi]: a leg running due west is hit from both sides.
double AngleBetween(double a, double b) {
  // Angles of 3.1 and -3.1 differ by 6.2 as numbers, but the remainder brings that down to about
  // 0.08.
  double d = std::remainder(b - a, 2.0 * M_PI);
  return std::fabs(d);
}

// The rows a route being loaded adds, spliced into the rows loaded before it.
void SpliceRoute(int start, int end, int added) {
  // start and end are the old rows nearest the first and last stored points. A reversed route
  // begins at its last stored point, so they change places.
  if (!RouteForward) std::swap(start, end);
  if (start < 0) end = -1;
  if (end >= 0 && end <= start) end = -1;
  // From the last old row on there is nothing to splice into: the added rows already stand behind
  // the old ones, and only the legs are worked out again.
  if (start >= PreviousRouteCount - 1) start = -1, end = -1;
  // With five old rows, two added, start 1 and end 3, the result is old rows 0 and 1, the two new
  // rows, then old rows 3 and 4; old row 2 drops out. Without an end, all old rows after start go.
  if (start >= 0) {
    std::vector<TWaypoint> rows;
    rows.reserve(kRouteRows);
    for (int r = 0; r <= start; ++r) rows.push_back(RoutePoints[r]);
    for (int r = PreviousRouteCount; r < PreviousRouteCount + added; ++r) rows.push_back(RoutePoints[r]);
    if (end >= 0)
      for (int r = end; r < PreviousRouteCount; ++r) rows.push_back(RoutePoints[r]);
    // One row of the table is always left free; rows beyond that are dropped from the end.
    const int n = static_cast<int>(rows.size() < kRouteRows - 1 ? rows.size() : kRouteRows - 1);
    for (int r = 0; r < n; ++r) RoutePoints[r] = rows[r];
    RoutePointCount = n;
    // The leg leaving this row now leads to a new waypoint, so the lane of its former leg no
    // longer applies.
    RoutePoints[start].indexDistance = 0;
  }
  for (int r = 0; r + 1 < RoutePointCount; ++r) {
    // RangeBearing leaves the bearing untouched for two equal points, so it starts from the row's
    // present value.
    double distance = 0.0, bearing = RoutePoints[r].legBearing;
    RangeBearing(distance, bearing, {RoutePoints[r].longitude, RoutePoints[r].latitude},
                 {RoutePoints[r + 1].longitude, RoutePoints[r + 1].latitude});
    RoutePoints[r].legDistance = static_cast<float>(distance);
    RoutePoints[r].legBearing = static_cast<float>(bearing);
  }
}

}  // namespace

void BeginObjectHitTest() {
  PickDone = 0;
  // Starts the search for the nearest point afresh. The distance then carries over from object to
  // object, so a later point must be closer than those before it.
  pickDistance = 1024.0;
}

// Walks the headers of one kind in key order, with the current one in ObjectBuffer. The hundreds
// of code give the action and the rest the kind, so 303 deletes a line. Tracks, routes and lines
// go through DrawObject; symbols, zones and rectangles are handled here from the header alone.
void DbaseWin::ForEachObject(ui::DC* dc, int code) {
  BeginObjectHitTest();
  const int action = code > 400 ? kWalkSelect : code > 300 ? kWalkDelete : code > 200 ? kWalkPick : code > 100 ? kWalkFiltered : kWalkDraw;
  const int kind = code - 100 * action;
  switch (kind) {
    case kTrack: if (!TrackDisplayOn) return; break;
    case kRoute: break;
    case kLine: case kCircleZone: case kRectangle: if (!LineDisplayOn) return; break;
    case kSymbol: if (!SymbolDisplayOn) return; break;
    default: return;
  }
  if (code == 101) ShownTrackLength = 0.0f;

  // Id 0 with a greater-or-equal search finds the first header of the kind. A select on a route
  // that is not appended starts at the active route instead and stops after one object.
  TKey1 from = ObjectKey(static_cast<uint16_t>(kind), 0);
  if (code == 402 && !RouteAppended) from = ObjectKey(kRoute, ActiveRouteId);
  const bool world = Win().Level() == 7;
  // The key sorts by type first, so the first header of another type ends the walk.
  for (int rc = isam::GTEREC(kIdKeyTypeId, from.b, &ObjectBuffer); rc == isam::kOk && ObjectBuffer.Type == kind;
       rc = isam::NXTREC(kIdKeyTypeId, &ObjectBuffer)) {
    if ((kind == kTrack || kind == kSymbol) && !world && !InsideViewLimits(ObjectBuffer)) continue;
    const int id = ObjectBuffer.Id;
    // Set back for each object, so one that is filtered out below is not repaired with the count
    // of the object before it.
    DrawnPointCount = -1;
    DrawnLength = 0.0;
    bool stop = false;

    if (kind == kTrack) {
      DrawColour = static_cast<uint8_t>(ObjectBuffer.Colour);
      if (code == 101 || code == 301 || code == 401) {
        if (TrackFilter(ObjectBuffer)) {
          // A filtered walk passes plain code 1, because DrawObject draws only for codes below
          // 100. Delete and select codes go through unchanged.
          DrawObject(dc, code == 101 ? 1 : code, id);
          if (code == 301 && TrackDeleteHit) stop = true;
        }
      } else if (code == 1 || code == 201) {
        DrawObject(dc, code, id);
        ArmPick(1);
      }
    } else if (kind == kRoute) {
      if (action == kWalkSelect) {
        DrawObject(dc, code, id);
        if (!RouteAppended) stop = true;
      } else {
        DrawObject(dc, code, id);
        ArmPick(2);
        MouseMode = StoredObjectMode == 2 ? 21 : 3;
      }
    } else if (kind == kLine) {
      DrawColour = static_cast<uint8_t>(ObjectBuffer.Colour);
      if (code == 103 || code == 303 || code == 403) {
        if (LineFilter(ObjectBuffer, true)) {
          if (code == 103) {
            // The overlays draw the selected line themselves; its points still repair its header.
            DrawObject(dc, id == SelectedLineId ? 103 : 3, id);
          } else if (LineEditState < 2) {
            // Lines are neither picked nor deleted while LineEditState is 2 or more.
            DrawObject(dc, code, id);
            if (code == 303 && LineDeleteHit) stop = true;
          }
        }
      } else if (code == 3 || code == 203) {
        DrawObject(dc, code, id);
        ArmPick(3);
      }
    } else if (action == kWalkFiltered || action == kWalkDelete || action == kWalkSelect) {
      // Symbols, circle zones and rectangles: one position (and a second one) in the header.
      const bool passes = kind == kSymbol ? SymbolFilter(ObjectBuffer) : LineFilter(ObjectBuffer, false);
      const chart::GeoPoint g = StoreToChart(ObjectBuffer.Lat, ObjectBuffer.Lon);
      // Only symbols must have their position in view; a zone or rectangle can reach into the
      // picture from a first point outside it.
      if (passes && (kind != kSymbol || chart::Contains(ViewChartRect, g))) {
        const chart::Point p = ClientOf(g);
        if (action != kWalkFiltered) {
          const chart::Point c = CursorClient();
          // The hit area is a square: with a HitRadius of 10, a cursor 8 pixels across and 9 down
          // still hits.
          if (std::abs(p.x - c.x) <= HitRadius && std::abs(p.y - c.y) <= HitRadius) {
            if (action == kWalkDelete) {
              DeleteObject(kind, id);
              MarkDeleted(dc, p);
              StoredObjectDeleted = 1;
            } else {
              SelectedObject = ObjectBuffer;
              ObjectPicked = 1;
            }
            // The first hit ends the whole walk, so only one object is deleted or selected.
            break;
          }
        } else if (dc != nullptr) {
          const char first = ObjectBuffer.Name[0];
          if (kind == kSymbol) {
            // Symbols whose name begins with '/' or '@' are drawn only in StoredObjectMode 5.
            if ((first != '/' && first != '@') || StoredObjectMode == 5)
              DrawSymbolBitmap(Win().SymbolStrip(), dc, p.x, p.y, ObjectBuffer.Count, ObjectBuffer.Colour);
          } else {
            const chart::Point q = ClientOf(StoreToChart(ObjectBuffer.Lat2, ObjectBuffer.Lon2));
            // The hollow brush keeps the inside of the zone or rectangle open, so the chart under
            // it stays visible.
            ui::GdiObject* brush = dc->SelectObject(ui::GetStockObject(ui::NULL_BRUSH));
            Win().DrawShapeElement(*dc, p, q, kind, ObjectBuffer.Colour);
            dc->SelectObject(brush);
          }
          if (ChartBand > 0 && IsInsideView(p.x, p.y)) {
            const std::string name = NameOf(ObjectBuffer);
            DrawObjectLabel(dc, p.x, p.y, id, ObjectBuffer.Colour, ObjectBuffer.Time, name.c_str(),
                            kind == kSymbol ? SymbolShowDateTime != 0 : LineShowDateTime != 0);
          }
        }
      }
    }
    if (PickDone) stop = true;

    // Repair: the header learns the point count and length its points give.
    if (code < 200 && kind <= kLine && DrawnPointCount >= 0 && id != RecordingTrackId &&
        Win().PathPointCounter() == 0 &&
        (ObjectBuffer.Count != DrawnPointCount || ObjectBuffer.Count == 0 || ObjectBuffer.Length == 0)) {
      // A track or line with fewer than two known points has no leg and is removed. The -1 of an
      // incomplete read never gets here.
      if (DrawnPointCount < 2) {
        DeleteObject(kind, id);
        continue;
      }
      // The header fields hold 16 bits, so larger values are capped at 65535 instead of wrapping
      // round.
      ObjectBuffer.Count = static_cast<uint16_t>(DrawnPointCount > 0xFFFF ? 0xFFFF : DrawnPointCount);
      if (DrawnLength > 0.0) {
        // Length is kept in tenths with the rest cut off: 12.37 is stored as 123 and shown as
        // 12.3.
        const double tenths = std::trunc(DrawnLength * 10.0);
        ObjectBuffer.Length = static_cast<uint16_t>(tenths > 65535.0 ? 65535.0 : tenths);
      }
      DbError = static_cast<int16_t>(isam::RWTREC(kIdFile, &ObjectBuffer));
    }
    // Added after the repair, so the total uses the corrected length.
    if (code == 101 && DrawnPointCount >= 0) ShownTrackLength += ObjectBuffer.Length * 0.1f;

    if (ObjectBuffer.Type == PickListKind) {
      char text[96];
      CNumericLocale c;
      if (ObjectBuffer.Name[0] != '\0')
        std::snprintf(text, sizeof text, "%s  (%.1f)", Cp1252ToUtf8(NameOf(ObjectBuffer)).c_str(), ObjectBuffer.Length * 0.1);
      else
        std::snprintf(text, sizeof text, "\xc3\xa5 id %d  (%.1f)", id, ObjectBuffer.Length * 0.1);
      Win().AddPickListItem(text, id);
    }
    // Tested only here, so the object that ends the walk is still repaired and listed.
    if (stop) break;
  }
  // The changed value matches no object type, so later walks do not add the same entries again.
  if (PickListKind == 1) PickListKind = 101;
  if (PickListKind == 3) PickListKind = 103;
}

// Reads the points of object id in batches, whose header must be in ObjectBuffer, and collects
// their screen positions in ScreenPolyline. Pick codes test the points during reading and the legs
// afterwards; drawing codes stroke the collected line at the end. While the active route is
// pending, the same pass also fills RoutePoints.
void DbaseWin::DrawObject(ui::DC* dc, int code, int id) {
  // The followed route is drawn by DrawActiveRoute; its stored points are read only in InfoMode.
  if (id == ActiveRouteId && RouteEditState == 1) {
    DrawActiveRoute(dc);
    if (!InfoMode) return;
  }
  // Cleared here so that a hit on an earlier object cannot delete this one.
  TrackDeleteHit = LineDeleteHit = 0;
  // ObjectBuffer is shared, so the routine works from its own copy of the header.
  const TObjectRecord header = ObjectBuffer;
  const int type = header.Type;
  // The track being recorded is the own ship's track, not one of the stored tracks that the
  // TRACK switch hides: it stays behind the ship whatever that switch says.
  if (type == kTrack && !TrackDisplayOn && id != RecordingTrackId) return;
  if (type == kLine && !LineDisplayOn) return;
  const int base = code % 100;
  const bool drawing = code < 100;
  const bool isRecording = type == kTrack && id == RecordingTrackId;
  const bool isSelectedTrack = type == kTrack && id == SelectedTrackId;
  const bool isSelectedLine = type == kLine && id == SelectedLineId;
  const bool isActiveRoute = type == kRoute && id == ActiveRouteId;
  const bool editedRoute = isActiveRoute && RouteEditState == 3;
  const bool editedLine = isSelectedLine && LineEditState == 3;

  // Later lines win: a track that is both selected and being recorded gets TrackColour.
  if (base == kRoute) DrawColour = 2;
  if (isSelectedTrack) DrawColour = SelectedTrackColour;
  if (isSelectedLine) DrawColour = SelectedLineColour;
  if (isRecording) DrawColour = TrackColour;

  std::unique_ptr<ui::Pen> pen;
  ui::GdiObject* oldPen = nullptr;
  if (code < 4 && dc != nullptr) {
    int width = 1;
    uint32_t colour = ColorIndexToPalette(DrawColour);
    if (type == kTrack) {
      if ((isRecording && OwnTrackThick) || (isSelectedTrack && StoredTrackThick)) width = 2;
    } else if (editedRoute || editedLine) {
      colour = chart::MapColour(4);
    } else if (isSelectedLine) {
      width = 2;
    }
    pen = std::make_unique<ui::Pen>(ui::PS_SOLID, width, colour);
    oldPen = dc->SelectObject(pen.get());
    dc->SetROP2(ui::R2_COPYPEN);
    dc->SetBkMode(ui::TRANSPARENT);
  }
  // Taken before any row is added, because RoutePointCount grows while the points are loaded.
  if (type == kRoute || type == kLine) PreviousRouteCount = RoutePointCount;

  // The active route's rows are loaded from its points while it is still pending.
  const bool loading = isActiveRoute && RouteEditState < 3 && RouteReloadPending;
  const bool hitCode = code > 200;
  // Legs of a route count as hits only for the active route or while a route is appended; other
  // routes are hit on their points alone.
  const bool legHitCode = code == 201 || code == 203 || code == 301 || code == 303 || code == 401 || code == 403 ||
                          ((code == 202 || code == 402) && (isActiveRoute || RouteAppended));
  const chart::Point cursor = CursorClient();

  DrawnPointCount = 0;
  ScreenPolylineCount = 0;
  bool filledArea = false, objectEnded = false, pickedHere = false, partialRead = false;
  chart::GeoPoint previous{};
  TPointRecord last{};
  std::vector<uint8_t> buffer(kBatchBufferSize);
  isam::BatchRequest request;
  // Only the first four key bytes have to match, which leaves the rest free to differ from point
  // to point.
  request.significantLength = 4;
  const TKey1 target = PointKey(id, 0);
  int batch = 0;
  int rc;
  for (rc = isam::BATSET(kPointKey, target.b, &request, buffer.data(), kBatchBufferSize, isam::kBatchFirst);
       rc == isam::kOk && !objectEnded;
       rc = isam::BATSET(kPointKey, target.b, &request, buffer.data(), kBatchBufferSize, isam::kBatchNext), ++batch) {
    const int n = static_cast<int>(request.returned < kBatchEntries ? request.returned : kBatchEntries);
    std::vector<TPointRecord> points(n);
    // The record starts four bytes into its entry, and entries lie 42 bytes apart, so it is copied
    // out rather than read in place.
    for (int i = 0; i < n; ++i) std::memcpy(&points[i], buffer.data() + i * kEntrySize + 4, sizeof(TPointRecord));
    if (batch == 0 && n > 0) filledArea = points[0].Style == kFilledAreaStyle;

    int spliceStart = -1, spliceEnd = -1;
    std::unique_ptr<NavDataLock> rowsLock;
    if (loading) {
      // The lock is held until this batch has been loaded and spliced, so no other holder of it
      // sees half-built rows.
      rowsLock = std::make_unique<NavDataLock>(NavDataMutex);
      if (PreviousRouteCount > 0 && n > 0) {
        // The nearest rows are looked up before loading; afterwards the new rows themselves would
        // be the nearest.
        spliceStart = NearestRouteWaypoint(StoreToChart(points.front().Lat, points.front().Lon));
        spliceEnd = NearestRouteWaypoint(StoreToChart(points.back().Lat, points.back().Lon));
      }
    }
    int rowsAdded = 0;

    for (int i = 0; i < n && !objectEnded; ++i) {
      const TPointRecord& pt = points[i];
      const chart::GeoPoint g = StoreToChart(pt.Lat, pt.Lon);
      // While a route is drawn or edited, a leg put in takes the lane of the point passed.
      if (RouteEditState > 1 && type == kRoute) NewLegIndexDistance = pt.Value1;
      ++DrawnPointCount;
      if (code < 200 && type < 4 && (header.Count == 0 || header.Length == 0) && DrawnPointCount > 1)
        DrawnLength += chart::IPC(previous, g);
      previous = g;
      last = pt;
      const chart::Point w = Win().ToWindow(g);
      const chart::Point c = Win().ToClient(w);
      // Track points far outside the window are left out and the line joins their neighbours.
      // Routes and lines keep all their points.
      const bool kept = type != kTrack || (w.x >= -1000 && w.x <= 2000 && w.y >= -1000 && w.y <= 1800);
      // The count is raised before storing, so one less than the array size fits and later points
      // are not stored.
      if (kept && ScreenPolylineCount + 1 < kScreenPolylineSize) {
        TScreenPoint& s = ScreenPolyline[++ScreenPolylineCount];
        s.x = c.x;
        s.y = c.y;
        // The place among the stored points, which differs from the slot once points are left out:
        // the 21st point of the second batch has index 520.
        s.index = batch * kBatchEntries + i;
        // Value4 counts tenths when Value5 is positive and hundredths otherwise: 123 reads as 12.3
        // or 1.23.
        s.value = pt.Value5 > 0 ? pt.Value4 * 0.1f : pt.Value4 * 0.01f;
      }

      if (hitCode && kept) {
        const int d = std::max(std::abs(c.x - cursor.x), std::abs(c.y - cursor.y));
        // Only a point strictly nearer than every earlier one of the walk is considered, so of two
        // equally near points the first wins.
        if (d < pickDistance) {
          pickDistance = d;
          if (code == 201) SelectedTrackColour = static_cast<uint8_t>(header.Colour);
          if (pickDistance <= HitRadius) {
            bool picked = true;
            // Routes and lines keep the index of the point hit, as a leg hit keeps its first one.
            if (code == 202 || code == 203) HitLegIndex = batch * kBatchEntries + i;
            if (!TakeObjectHit(code, id, header)) {
              switch (code) {
                case 401: case 402: case 403:
                  // In InfoMode reading goes on after a hit; a nearer point later in the same
                  // object does not replace the first pick.
                  if (pickedHere) break;
                  // A stored point that matches no row of the followed route is no pick, and the
                  // reading of this object ends.
                  if (code == 402 && !HitRouteWaypoint(cursor.x, cursor.y)) {
                    picked = false;
                    objectEnded = true;
                    break;
                  }
                  SelectedObject = header;
                  // On the followed route the hit row is the waypoint to show: a reversed route,
                  // the ship's position put in front or an appended route number their rows
                  // otherwise than the stored points.
                  if (code != 402) PickedPointIndex = batch * kBatchEntries + i;
                  ObjectPicked = 1;
                  pickedHere = true;
                  break;
                default: picked = false; break;
              }
            }
            if (picked) {
              PickDone = 1;
              if (!InfoMode) objectEnded = true;
            }
          }
        }
      }

      if (dc != nullptr && code == 1 && DrawnPointCount == 1 && TrackShowFlags)
        DrawSymbolBitmap(Win().SymbolStrip(), dc, c.x, c.y - 6, 15, DrawColour);

      if (dc != nullptr && code == 2 && !isActiveRoute) {
        if (ScreenPolylineCount >= 2) {
          const TScreenPoint& a = ScreenPolyline[ScreenPolylineCount - 1];
          Win().DrawLeg(*dc, {a.x, a.y}, c, 0, pt.Value1);
          // The route's pen is selected again after DrawLeg, ready for the point marks below.
          if (pen) dc->SelectObject(pen.get());
        }
        if (IsInsideView(c.x, c.y)) {
          ui::GdiObject* brush = dc->SelectObject(ui::GetStockObject(ui::NULL_BRUSH));
          // The last point of the batch gets a larger frame, which shows where the route ends.
          if (i == n - 1) dc->Rectangle(c.x - 7, c.y - 8, c.x + 7, c.y + 9);
          if (ChartBand < 3) {
            dc->Rectangle(c.x - 3, c.y - 3, c.x + 3, c.y + 3);
          } else {
            char number[12];
            std::snprintf(number, sizeof number, "%d", batch * kBatchEntries + i + 1);
            DrawObjectLabel(dc, c.x, c.y, 0, 1, 2, number, false);
          }
          dc->SelectObject(brush);
        }
      }

      if (dc != nullptr && code == 3 && DrawnPointCount == 1 && ChartBand > 0 && IsInsideView(c.x, c.y)) {
        const std::string name = isSelectedLine ? std::string("( ! ! )") : NameOf(header);
        DrawObjectLabel(dc, c.x, c.y, id, DrawColour, header.Time, name.c_str(), LineShowDateTime != 0);
      }

      if (loading) {
        // A reversed route is filled from the back: with 3 old rows and 4 points, the first point
        // goes to row 6 and the last to row 3.
        const int r = RouteForward ? RoutePointCount : PreviousRouteCount + n - i - 1;
        if (r >= 0 && r < kRouteRows - 1) {
          TWaypoint& row = RoutePoints[r];
          row.longitude = g.x;
          row.latitude = g.y;
          row.windowX = c.x;
          row.windowY = c.y;
          row.forward = RouteForward;
          // The leg to the next row keeps the index distance its later stored point carries;
          // the row of the last stored point has no leg of its own.
          const uint32_t lane = i + 1 < n ? points[i + 1].Value1 : 0;
          if (RouteForward) {
            row.indexDistance = lane;
          } else {
            if (i == 0) row.indexDistance = 0;
            // In reverse, the leg between points i and i + 1 starts at the row of point i + 1. Its
            // lane is written there now, and the next pass fills in the position without touching
            // it.
            if (i + 1 < n && r > 0) RoutePoints[r - 1].indexDistance = lane;
          }
          ++RoutePointCount;
          ++rowsAdded;
        }
      }
    }
    if (loading) SpliceRoute(spliceStart, spliceEnd, rowsAdded);
    // A route's pick drawing and its rows take its first 500 points only; the count of such a
    // partial read must not be taken for the route's own.
    if (type == kRoute) {
      if (request.available > 0) partialRead = true;
      break;
    }
  }

  // Leg hits, when no point was hit.
  if (legHitCode && !objectEnded && !(InfoMode && PickDone)) {
    for (int i = 1; i < ScreenPolylineCount && !objectEnded; ++i) {
      const TScreenPoint& p = ScreenPolyline[i];
      const TScreenPoint& q = ScreenPolyline[i + 1];
      const double L = std::hypot(q.x - p.x, q.y - p.y);
      const double D = std::hypot(cursor.x - p.x, cursor.y - p.y);
      if (L <= 0.0 || D <= 0.0) continue;
      const double a = std::atan2(q.y - p.y, q.x - p.x), b = std::atan2(cursor.y - p.y, cursor.x - p.x);
      // A hit lies close to the leg's line, nearer to p than the leg is long, and within 0.4
      // radians of its direction. For a leg from (0,0) to (100,0), cursor (50,4) has an angle of
      // 0.08 and can hit; (5,4) has 0.67 and cannot.
      if (std::trunc(std::fabs(D * std::sin(b - a))) > HitRadius || D >= L || AngleBetween(a, b) >= 0.4) continue;
      HitLegIndex = p.index;
      LegPicked = 1;
      if (!TakeObjectHit(code, id, header)) {  // the select codes
        SelectedObject = header;
        // A leg of the followed route is shown by the row it starts from in the route's
        // direction, found by its place on the screen (the rows need not follow the points).
        const TScreenPoint& start = RouteForward ? p : q;
        if (code != 402 || !HitRouteWaypoint(start.x, start.y))
          PickedPointIndex = p.index - (!RouteForward && type == kRoute && p.index > 0 ? 1 : 0);
        ObjectPicked = 1;
      }
      PickDone = 1;
      objectEnded = true;
    }
  }

  if (dc != nullptr && drawing) {
    if (filledArea && ScreenPolylineCount >= 3) {
      std::vector<ui::Point> polygon;
      polygon.reserve(ScreenPolylineCount);
      for (int i = 1; i <= ScreenPolylineCount; ++i) polygon.push_back({ScreenPolyline[i].x, ScreenPolyline[i].y});
      ui::Brush dots(std::array<uint8_t, 8>{0x88, 0x00, 0x22, 0x00, 0x88, 0x00, 0x22, 0x00});
      ui::GdiObject* oldBrush = dc->SelectObject(&dots);
      // Without a pen the mask operation touches only the inside; the outline is drawn later in
      // copy mode.
      ui::GdiObject* linePen = dc->SelectObject(ui::GetStockObject(ui::NULL_PEN));
      dc->SetTextColor(ui::RGB(255, 255, 255));
      dc->SetBkColor(ui::RGB(0, 0, 0));
      if (ColourScheme < 2) {
        dc->SetROP2(ui::R2_MASKPEN);
        dc->Polygon(polygon.data(), static_cast<int>(polygon.size()));
      } else {
        dc->SetROP2(ui::R2_NOTMASKPEN);
        dc->Polygon(polygon.data(), static_cast<int>(polygon.size()));
        // The second pass undoes the first under white: 0x30 becomes 0xCF and then 0x30 again.
        // Under black both passes give 0xFF, which leaves the light dots.
        dc->Polygon(polygon.data(), static_cast<int>(polygon.size()));
      }
      // Pen and brush are put back before the dot brush goes out of scope, so the DC never holds a
      // deleted object.
      dc->SelectObject(linePen);
      dc->SelectObject(oldBrush);
      dc->SetTextColor(chart::MapColour(0));
      dc->SetBkMode(ui::TRANSPARENT);
      dc->SetROP2(ui::R2_COPYPEN);
    }
    // The line being edited is not stroked here; the window takes over its point count instead.
    if (editedLine) {
      Win().SetPathPointCounter(ScreenPolylineCount);
    } else if (type != kRoute && ScreenPolylineCount > 0) {
      // Routes are left out, as their legs were drawn while the points were read.
      dc->MoveTo(ScreenPolyline[1].x, ScreenPolyline[1].y);
      for (int i = 2; i <= ScreenPolylineCount; ++i) dc->LineTo(ScreenPolyline[i].x, ScreenPolyline[i].y);
      if ((isRecording && OwnTrackPoints) || (isSelectedTrack && StoredTrackPoints))
        for (int i = 1; i <= ScreenPolylineCount; ++i)
          Win().DrawSoundingMark(*dc, {ScreenPolyline[i].x, ScreenPolyline[i].y}, ScreenPolyline[i].value, DrawColour);
    }
  }

  if (isSelectedLine) SelectedLinePointCount = ScreenPolylineCount;
  if (dc != nullptr && code == 1 && DrawnPointCount >= 2 && ScreenPolylineCount > 0) {
    // The end mark belongs at the last point kept on screen, and the track being recorded gets
    // none.
    const TScreenPoint& e = ScreenPolyline[ScreenPolylineCount];
    if (IsInsideView(e.x, e.y) && !isRecording) {
      if (e.y > 3) {
        ui::Brush dot(ColorIndexToPalette(DrawColour));
        ui::GdiObject* oldBrush = dc->SelectObject(&dot);
        dc->Ellipse(e.x - 3, e.y - 3, e.x + 3, e.y + 3);
        dc->SelectObject(oldBrush);
      }
      if (ChartBand > 0) {
        const std::string name = isSelectedTrack ? std::string("( ! ! )") : NameOf(header);
        DrawObjectLabel(dc, e.x, e.y, id, DrawColour, header.Time, name.c_str(), TrackShowDateTime != 0);
      }
      if (TrackShowFlags) DrawSymbolBitmap(Win().SymbolStrip(), dc, e.x, e.y - 6, 16, DrawColour);
    }
  }
  // Points that could not be read are not "no points": the repair must not take the count
  // for the object's own and delete it, and the rows of the active route are read again.
  const bool readFailed = rc != isam::kOk && rc != isam::kNotFound;
  if (loading && !readFailed) RouteReloadPending = 0;
  if (partialRead || readFailed) DrawnPointCount = -1;

  // The pen is destroyed when the routine returns, so the DC gets its old one back first.
  if (oldPen != nullptr) dc->SelectObject(oldPen);
  // The batch is closed before the deletion below works on the same object.
  isam::BATSET(kPointKey, nullptr, nullptr, nullptr, 0, isam::kBatchClose);
  if (isRecording && DrawnPointCount > 0) {
    // The ring carries on from the recorded track's last point.
    TrackRingLat[0] = last.Lat / kStoreUnitsPerDegree;
    TrackRingLon[0] = last.Lon / kStoreUnitsPerDegree;
  }
  if (TrackDeleteHit || LineDeleteHit) {
    // The deletion waits until reading and drawing are over; the mark goes where the cursor is, as
    // the hit may have been on a leg.
    DeleteObject(type, id);
    MarkDeleted(dc, cursor);
  }
}
