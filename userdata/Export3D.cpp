/*
 * Writes the seabed of a chart clip as a VTK point file and passes view settings and positions to
 * the 3D viewer through a shared record. ExportClip3D opens the file and sets the origin,
 * longitude scale and point count; then the navigator's soundings, the chart objects and the depth
 * marks add their lines through WriteLine. The finished count is written over the header before
 * Send3DView updates the record. File, count, origin and scale are shared globals, so one export
 * must end before another begins. Origin and scale outlive the export, because Send3DView converts
 * its positions with them.
 */
#include "userdata/Export3D.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "navio/NavRecords.h"
#include "platform/chart/Geodesy.h"
#include "platform/chart/Objects.h"
#include "platform/chart/Query.h"
#include "platform/isam/Isam.h"
#include "shell/Globals.h"
#include "userdata/Database.h"
#include "userdata/SeabedGrid.h"
#include "userdata/SetupRecord.h"

chart::GeoPoint ClipOrigin;
float VtkLonScale = 1.0f;
int32_t VtkPointCount;

namespace {

std::FILE* vtkFile = nullptr;

constexpr const char* kClipFileName = "Clip3D.vtk";

// The chart engine's numbering of the classes and attributes the export reads.
constexpr int kCoastline = 35, kLandArea = 78, kShallowLine = 193;
constexpr int kContourValue = 113, kSoundingValue = 116, kInformation = 129;

// Lines of the point file: numbers in the C locale, whatever the user's locale.
void AppendNumber(std::string& s, long v) {
  char b[24];
  auto r = std::to_chars(b, b + sizeof b, v);
  s.append(b, r.ptr);
}

void AppendFixed1(std::string& s, double v) {
  char b[64];
  auto r = std::to_chars(b, b + sizeof b, v, std::chars_format::fixed, 1);
  s.append(b, r.ptr);
}

bool WriteLine(long x, long y, double z) {
  // Outside an export the file is null, and at kVtkMaxPoints further points are refused. Only
  // lines written are counted, which keeps the header's count equal to the lines that follow it.
  if (!vtkFile || VtkPointCount >= kVtkMaxPoints) return false;
  std::string line;
  AppendNumber(line, x);
  line += ' ';
  AppendNumber(line, y);
  line += ' ';
  AppendFixed1(line, z);
  line += '\n';
  std::fputs(line.c_str(), vtkFile);
  ++VtkPointCount;
  return true;
}

// The count is padded to six places so that the header can be rewritten in place: 0 and 12345 take
// the same room. A count of more than six digits would lengthen it and overwrite the start of the
// first point.
void WriteHeader(int32_t count) {
  char header[128];
  std::snprintf(header, sizeof header,
                "# vtk DataFile Version 2.0\nFerolund Output\nASCII\nDATASET POLYDATA\nPOINTS %6ld double\n",
                static_cast<long>(count));
  std::fputs(header, vtkFile);
}

int GetStatus(TGetStatFn get) { return get ? get() : 0; }

void ChangeStatus(TGetStatFn get, TPutStatFn put, int set, int clear) {
  if (!get || !put) return;
  // Clearing comes last, so a bit given in both masks ends up cleared.
  put((get() | set) & ~clear);
}

bool OccupancyFree(const chart::Point& w) {
  const chart::Rect& r = ChartWindowRect;
  // Window points count from the middle of the chart window with y upwards, while grid cells are
  // 10 pixels wide and count from a corner with y downwards. For a window from 0 to 799, x = 25
  // gives (400 + 25) / 10 = column 42. Points beyond the grid are clamped into its edge cells,
  // which keeps the indexes within 160 by 120.
  const int gx = std::clamp(((r.left + r.right + 1) / 2 + w.x) / 10, 0, 159);
  const int gy = std::clamp(((r.top + r.bottom + 1) / 2 - w.y) / 10, 0, 119);
  return OccupancyGrid[gx][gy] == 0;
}

// A chart point goes into the file only where no own sounding lies near it.
void WriteChartPoint(Clip3DWindow& window, const chart::GeoPoint& p, double z) {
  if (OccupancyFree(window.ToWindow(p))) WriteLine(VtkX(p.x), VtkY(p.y), z);
}

std::string AttributeText(const chart::GdbObject& o, int code) {
  const chart::GdbAttribute* a = o.attribute(code);
  return a ? a->text() : std::string();
}

void ExportChartObjects(Clip3DWindow& window, const chart::GeoRect& rect, double shallowDepth) {
  chart::TCm93Db* db = window.ChartDatabase();
  if (!db) return;
  chart::TGdbQuery query(db);
  if (!query.open(rect, static_cast<unsigned long>(std::lround(window.BandScale())))) return;
  std::vector<chart::GeoPoint> points;
  chart::MapObject projected;
  while (chart::GdbObject* o = query.next()) {
    const int n = o->geoPoints(nullptr, 0);
    // The first call with a null buffer only asks for the number of points; the second fills the
    // buffer, and its answer trims the vector to what was delivered.
    if (n <= 0) continue;
    points.resize(n);
    points.resize(o->geoPoints(points.data(), n));
    const int cls = o->classCode();
    const chart::GdbAttribute* contour = o->attribute(kContourValue);
    switch (o->geometryType()) {
      case chart::MapObject::kPoint: {
        const chart::GdbAttribute* sounding = o->attribute(kSoundingValue);
        // A point without a sounding counts as 0 and is raised to 1, so it goes out at
        // -DepthFactor and not at the surface.
        const double depth = std::max(1.0, sounding ? static_cast<double>(sounding->asFloat()) : 0.0);
        for (const chart::GeoPoint& p : points)
          if (chart::Contains(rect, p)) WriteChartPoint(window, p, -DepthFactor * depth);
        break;
      }
      case chart::MapObject::kLine: {
        double depth = cls == kCoastline ? 0.0 : 0.1;
        if (cls == kShallowLine) {
          // This leaves the switch, so the whole line is skipped and not merely its depth.
          if (ChartBand <= 4 || AttributeText(*o, kInformation) != "IK1") break;
          depth = shallowDepth;
        }
        // A contour value replaces whichever depth was chosen above, that of the shallow line
        // included.
        if (contour) depth = contour->asFloat() * DepthFactor * 10.0;
        // first and last follow the coastline's vertices inside the rectangle even where the
        // occupancy test keeps them out of the file. A single vertex inside leaves both equal, so
        // no closing point is added.
        bool haveFirst = false;
        chart::GeoPoint first, last;
        for (const chart::GeoPoint& p : points) {
          if (!chart::Contains(rect, p)) continue;
          if (cls == kCoastline) {
            if (!haveFirst) first = p;
            haveFirst = true;
            last = p;
          }
          WriteChartPoint(window, p, -depth);
        }
        // The coastline is closed back to where it entered the rectangle.
        if (haveFirst && !(last == first)) WriteLine(VtkX(first.x), VtkY(first.y), 0.0);
        break;
      }
      case chart::MapObject::kArea:
        for (const chart::GeoPoint& p : points)
          if (chart::Contains(rect, p)) WriteChartPoint(window, p, cls == kLandArea ? -0.5 : -0.1);
        break;
      case chart::MapObject::kMultiPoint: {
        // The depths come with the projected geometry, one per point inside the rectangle.
        if (!o->geometry(window.MainMap(), rect, &projected)) break;
        const std::vector<int32_t>& depths = projected.depths();
        size_t k = 0;
        for (const chart::GeoPoint& p : points) {
          if (!chart::Contains(rect, p)) continue;
          if (k >= depths.size()) break;
          // k advances only for points inside the rectangle, which keeps each depth paired with
          // its point.
          double z = depths[k++];
          // Above 12000 the excess counts in tens: 12345 becomes 3450, while 12000 itself stays as
          // it is.
          if (z > 12000) z = (z - 12000) * 10.0;
          WriteChartPoint(window, p, -DepthFactor * std::max(1.0, z));
        }
        break;
      }
      default:
        break;
    }
  }
  query.close();
}

// The navigator's depth marks: symbols named "@" (depth in the record) or "/<metres>".
void ExportDepthMarks(const chart::GeoRect& rect) {
  TObjectRecord s;
  // The smallest possible id puts the start before every stored symbol; the walk ends at the first
  // record of another type.
  TKey1 from = ObjectKey(kSymbol, INT32_MIN);
  for (int rc = isam::GTEREC(kIdKeyTypeId, from.b, &s); rc == isam::kOk && s.Type == kSymbol;
       rc = isam::NXTREC(kIdKeyTypeId, &s)) {
    if (s.Name[0] != '@' && s.Name[0] != '/') continue;
    // Store units become degrees and then chart units: 32400000 / 600000 is 54 degrees.
    const chart::GeoPoint p{chart::deg2nrm(s.Lon / 600000.0), chart::deg2nrm(s.Lat / 600000.0)};
    if (!chart::Contains(rect, p)) continue;
    double depth = 0.0;
    if (s.Name[0] == '@') {
      // A mark whose second latitude repeats the first counts its depth in centimetres.
      const double unit = (s.Lat2 == s.Lat && s.Lat != 0) ? 0.01 : 0.1;
      depth = DepthNotMetric ? s.Length * unit * DepthFactor * 10.0 : s.Length * unit;
    } else {
      // A stored name may fill all 30 bytes without a NUL, so it is copied into a zeroed buffer
      // one byte longer.
      char name[sizeof s.Name + 1] = {};
      std::memcpy(name, s.Name, sizeof s.Name);
      const char* c = name + 1;
      while (*c == ' ' || *c == '\t') ++c;
      float v = 0.0f;
      // from_chars skips no blanks and ignores the locale: "/ 12.5" gives 12.5 and "/12,5" gives
      // 12. Text without a number leaves the depth at 0, and the mark is dropped below.
      if (std::from_chars(c, name + std::strlen(name), v).ec == std::errc()) depth = v;
    }
    if (depth > 0.0) WriteLine(VtkX(p.x), VtkY(p.y), -depth);
  }
}

}  // namespace

int32_t VtkX(int32_t longitude) {
  // The difference is taken in double, where it cannot overflow 32 bits. With origin 1000 and
  // scale 0.5, longitude 4000 gives 1500.
  return static_cast<int32_t>(std::trunc((static_cast<double>(longitude) - ClipOrigin.x) * VtkLonScale));
}

int32_t VtkY(int32_t latitude) { return static_cast<int32_t>(static_cast<int64_t>(latitude) - ClipOrigin.y); }

bool WriteVtkPoint(const chart::GeoPoint& position, double z) { return WriteLine(VtkX(position.x), VtkY(position.y), z); }

void ExportClip3D(Clip3DWindow& window, const chart::GeoRect& rect) {
  if (!window.HasMainMap() || window.DisplayScale() == 0) return;
  std::FILE* f = std::fopen(kClipFileName, "w");
  if (!f) return;
  window.ShowBusyCursor(true);
  vtkFile = f;
  VtkPointCount = 0;
  ClipOrigin = {rect.xmin, rect.ymin};
  // The first factor is 180 / 2^31, degrees per chart unit, and the second turns degrees into
  // radians. The cosine at the south edge shortens longitudes to match latitudes: at 60 degrees,
  // 1000 units east become 500.
  VtkLonScale = static_cast<float>(std::cos(rect.ymin * 8.381903171539305e-8 * 0.017453292519943295));
  const double shallowDepth = ShallowLine10 ? 10.0 : ShallowLine20 ? 20.0 : 5.0;

  // This header only reserves the space; the true count is known after the three sources have run.
  WriteHeader(0);
  ForEachSeabedCell(&window, nullptr, window.ViewRect(), kSeabedVtkPoints);
  ExportChartObjects(window, rect, shallowDepth);
  if (TheDatabase) ExportDepthMarks(rect);

  std::fseek(f, 0, SEEK_SET);
  WriteHeader(VtkPointCount);
  vtkFile = nullptr;
  std::fclose(f);

  // The record and the status bits change only after the file is closed, so its buffered lines
  // have been handed over by then.
  Send3DView(&window, true, false);
  ChangeStatus(_tGetStatA, _tPutStatA, kStatusClipWritten, 0);
  ChangeStatus(_tGetStatB, _tPutStatB, 0, kStatusPickPoint);
  window.ShowBusyCursor(false);
}

void Send3DView(Clip3DWindow* window, bool view, bool clear) {
  if (!View3DAvailable || !_tGetRec || !_tPutRec) return;
  // While the record is held the update is dropped, not queued. Otherwise the busy bit covers the
  // whole read, change and write.
  if (GetStatus(_tGetStatC) & kStatusRecordHeld) return;
  ChangeStatus(_tGetStatC, _tPutStatC, kStatusRecordBusy, 0);
  int32_t* r = View3DRecord;
  // The record is read first so that fields not set below go back unchanged.
  _tGetRec(r, 124);
  r[72 / 4] = 1;
  if (view && window) {
    const chart::Rect& w = ChartWindowRect;
    r[0] = w.right - w.left;
    r[1] = w.bottom - w.top;
    const chart::GeoRect v = window->ViewRect();
    r[2] = VtkX(v.xmax);
    r[3] = VtkY(v.ymax);
  }
  if (clear)
    for (int offset = 96; offset <= 112; offset += 4) r[offset / 4] = 0;
  if (View3DOn && GpsAlive.load(std::memory_order_acquire)) {
    const TNavRecord nav = NavRecordSnapshot();
    // Course is turned into radians and speed into the distance run: 12 over 6 minutes gives 1.2.
    // The record then holds the ship and the end of its course vector.
    const chart::GeoPoint ahead =
        chart::DPC(OwnPosition, nav.cog * 0.017453292519943295, nav.sog * CourseVectorMinutes / 60.0);
    r[4] = VtkX(OwnPosition.x);
    r[5] = VtkY(OwnPosition.y);
    r[6] = VtkX(ahead.x);
    r[7] = VtkY(ahead.y);
  } else {
    r[4] = r[5] = r[6] = r[7] = -1;
  }
  static constexpr int32_t kColourCodes[6] = {0, 16, 8, 6, 4, 3};
  const int colour = View3DSettings[kView3DColour].load();
  // Depths go out as negative heights in hundredths: a setting of 20 becomes -2000.
  r[36 / 4] = View3DSettings[kView3DMinDepth].load() * -100;
  r[40 / 4] = View3DSettings[kView3DMaxDepth].load() * -100;
  r[44 / 4] = View3DSettings[kView3DDepthFactor].load() * 150;
  r[48 / 4] = ContourLinesOn ? View3DSettings[kView3DContourInterval].load() * 100 : 0;
  // Two settings share one number: scheme 2 with relief colour 1 gives 9.
  r[52 / 4] = ColourScheme * 4 + View3DSettings[kView3DReliefColour].load();
  r[56 / 4] = colour >= 0 && colour < 6 ? kColourCodes[colour] : 0;
  r[60 / 4] = Relief2D ? 1 : 0;
  // Bit 0x100 follows FollowShip both ways, 0x40 and 0x80 are set at each call, and the other bits
  // keep the value read.
  r[64 / 4] = (r[64 / 4] | 0x40 | 0x80 | (FollowShip ? 0x100 : 0)) & ~(FollowShip ? 0 : 0x100);
  _tPutRec(r, 124);
  ChangeStatus(_tGetStatC, _tPutStatC, 0, kStatusRecordBusy);
}
