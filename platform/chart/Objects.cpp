/*
 * Gives access to the objects of a loaded cell: their attributes, geometry, components and
 * descriptive texts. An object is an index into the cell's shared arrays, and it keeps the cell
 * alive through a shared pointer. Attributes are decoded from packed bytes on first use and
 * components are built on first request, both then cached in the object. Geometry is worked out
 * anew for each call: the object is tested against the selection rectangle, cut to a margin around
 * it if large, and projected through the map into a reusable MapObject. An index outside the cell
 * makes an object behave as empty.
 */
#include "platform/chart/Objects.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/chart/CellData.h"
#include "platform/chart/Dictionary.h"
#include "platform/chart/Map.h"

namespace chart {

namespace {

// Abbreviations of the S-57 light characters (LITCHR 1..29) as charts print them.
const char* const kLightCharacters[] = {
    "",      "F",      "Fl",     "LFl",    "Q",     "VQ",   "UQ",     "Iso",  "Oc",    "IQ",
    "IVQ",   "IUQ",    "Mo",     "FFl",    "Fl+LFl", "Oc+Fl", "FLFl", "Al.Oc", "Al.LFl", "Al.Fl",
    "Al.Gr", "",       "",       "",       "",      "Q+LFl", "VQ+LFl", "UQ+LFl", "Al",   "Al.FFl"};

// Without a buffer the full length is returned, so a caller can ask for the size first. With one,
// the text is cut to fit and ended with a zero: 12 characters into a buffer of 10 copies 9 and
// returns 9.
int CopyText(const std::string& s, char* buffer, int size) {
  if (!buffer || size <= 0) return static_cast<int>(s.size());
  const int n = std::min(static_cast<int>(s.size()), size - 1);
  std::memcpy(buffer, s.data(), n);
  buffer[n] = '\0';
  return n;
}

// Reads a list of numbers into bytes with the count in front, stepping over characters that start
// no number: "3,11" becomes {2, 3, 11}. Values outside 0..255 are dropped, and the list stops at
// 255 codes so that the count fits its byte.
std::vector<uint8_t> ParseCodes(const std::string& text) {
  std::vector<uint8_t> out{0};
  const char* p = text.c_str();
  while (*p) {
    char* end;
    const long v = std::strtol(p, &end, 10);
    if (end == p) {
      ++p;
      continue;
    }
    if (v >= 0 && v <= 255 && out.size() < 256) out.push_back(static_cast<uint8_t>(v));
    p = end;
  }
  out[0] = static_cast<uint8_t>(out.size() - 1);
  return out;
}

float ParseNumber(const std::string& text) {
  if (text.empty()) return NAN;
  char* end;
  const double v = std::strtod(text.c_str(), &end);
  while (*end == ' ') ++end;
  // Trailing spaces are accepted but other trailing text is not: "12.5 " gives 12.5 and "12m"
  // gives NaN, which stands for no number.
  return (end == text.c_str() || *end) ? NAN : static_cast<float>(v);
}

// Decodes one stored attribute into the form the program reads.
GdbAttribute Decode(int code, const std::string& raw, const TGdbDictionary* dict) {
  const AttrRecord* rec = dict ? dict->attrRecord(code) : nullptr;
  // Without a dictionary, or for a code it does not know, the attribute is kept as plain text.
  const char type = rec ? static_cast<char>(rec->type) : 'A';
  switch (type) {
    case kAttrEnum:
    case kAttrList: {
      std::vector<uint8_t> codes = ParseCodes(raw);
      std::string text = raw;
      // The count is tested before codes[1] is read, since an empty list has no such byte. Codes
      // with a blank entry in the table keep their raw text.
      if (code == att::LITCHR && codes[0] > 0 && codes[1] < std::size(kLightCharacters) &&
          *kLightCharacters[codes[1]]) {
        text = kLightCharacters[codes[1]];
      }
      return GdbAttribute::Codes(code, type, std::move(codes), std::move(text));
    }
    case kAttrFloat:
    case kAttrInteger: {
      // Only the number is scaled, not the text: a depth of "12.3" is read as 123 and still prints
      // as 12.3. A NaN stays NaN.
      float v = ParseNumber(raw);
      // The program reads sounding depths in decimetres and signal periods in tenths of a
      // second; the cell gives metres and seconds.
      if (code == att::VALSOU || code == att::SIGPER) v *= 10.0f;
      return GdbAttribute::Number(code, type, v, raw);
    }
    default:
      return GdbAttribute::Text(code, raw);
  }
}

// Liang-Barsky: clips the segment to the rectangle; false when nothing of it is inside.
bool ClipSegment(double& x0, double& y0, double& x1, double& y1, double xmin, double ymin, double xmax,
                 double ymax) {
  // The part of the segment still inside runs from t0 to t1. For (-10, 5) to (10, 5) and a square
  // from 0 to 10, the left edge gives t = -10 / -20 = 0.5, so the segment becomes (0, 5) to (10,
  // 5).
  double t0 = 0, t1 = 1;
  const double dx = x1 - x0, dy = y1 - y0;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {x0 - xmin, xmax - x0, y0 - ymin, ymax - y0};
  for (int i = 0; i < 4; ++i) {
    // The segment runs parallel to this edge, so it is either outside for its whole length or not
    // limited by the edge at all. This also keeps the division below from a zero divisor.
    if (p[i] == 0) {
      if (q[i] < 0) return false;
    } else {
      const double t = q[i] / p[i];
      // A negative p means the segment enters across this edge and can only raise t0; a positive
      // one means it leaves and can only lower t1. Once they cross, nothing is left inside.
      if (p[i] < 0) {
        if (t > t1) return false;
        t0 = std::max(t0, t);
      } else {
        if (t < t0) return false;
        t1 = std::min(t1, t);
      }
    }
  }
  // Both ends are computed from the original start point before the references are overwritten.
  const double nx0 = x0 + t0 * dx, ny0 = y0 + t0 * dy, nx1 = x0 + t1 * dx, ny1 = y0 + t1 * dy;
  x0 = nx0;
  y0 = ny0;
  x1 = nx1;
  y1 = ny1;
  return true;
}

struct DPoint {
  double x, y;
};

// Sutherland-Hodgman against one edge of the rectangle.
void ClipRingEdge(const std::vector<DPoint>& in, std::vector<DPoint>& out, int edge, double v) {
  // The result is built from scratch, so in and out must be different vectors.
  out.clear();
  if (in.empty()) return;
  auto inside = [&](const DPoint& p) {
    switch (edge) {
      case 0: return p.x >= v;
      case 1: return p.x <= v;
      case 2: return p.y >= v;
      default: return p.y <= v;
    }
  };
  // Called only for two points on opposite sides of the edge, so the divisor is not 0. The clipped
  // ordinate is set to v itself, which leaves no rounding error for the next edge.
  auto cross = [&](const DPoint& a, const DPoint& b) {
    DPoint r;
    if (edge < 2) {
      const double t = (v - a.x) / (b.x - a.x);
      r = {v, a.y + t * (b.y - a.y)};
    } else {
      const double t = (v - a.y) / (b.y - a.y);
      r = {a.x + t * (b.x - a.x), v};
    }
    return r;
  };
  // Starting from the last vertex treats the ring as closed, whether or not its first point is
  // repeated at the end.
  DPoint prev = in.back();
  bool prevIn = inside(prev);
  for (const DPoint& cur : in) {
    const bool curIn = inside(cur);
    if (curIn) {
      if (!prevIn) out.push_back(cross(prev, cur));
      out.push_back(cur);
    } else if (prevIn) {
      out.push_back(cross(prev, cur));
    }
    prev = cur;
    prevIn = curIn;
  }
}

// A frame in which the rectangle does not wrap: x relative to the rectangle's centre.
struct Frame {
  int32_t cx;
  double xmin, xmax, ymin, ymax;
  explicit Frame(const GeoRect& r) {
    // Unsigned subtraction gives the width across 180 degrees as well. For 100 to 205 the width is
    // 105, the centre 152 and the limits -52 and 53, so the odd unit goes to the east side.
    const uint32_t width = static_cast<uint32_t>(r.xmax) - static_cast<uint32_t>(r.xmin);
    cx = static_cast<int32_t>(static_cast<uint32_t>(r.xmin) + width / 2);
    xmin = -static_cast<double>(width / 2);
    xmax = static_cast<double>(width) - width / 2;
    ymin = r.ymin;
    ymax = r.ymax;
  }
  DPoint to(const GeoPoint& g) const { return {static_cast<double>(LonDelta(cx, g.x)), static_cast<double>(g.y)}; }
  GeoPoint from(const DPoint& p) const {
    const int64_t dx = std::llround(p.x);
    // The sum is taken modulo 2^32, so a point east of 180 degrees comes out as a western
    // longitude.
    return {static_cast<int32_t>(static_cast<uint32_t>(cx) + static_cast<uint32_t>(dx)),
            static_cast<int32_t>(std::clamp<double>(std::llround(p.y), -kMaxLatitude, kMaxLatitude))};
  }
  bool inside(const DPoint& p) const { return p.x >= xmin && p.x <= xmax && p.y >= ymin && p.y <= ymax; }
};

}  // namespace

// ---- attributes ------------------------------------------------------------------------

GdbAttribute GdbAttribute::Number(int code, char type, float v, std::string text) {
  GdbAttribute a;
  a.code_ = code;
  a.type_ = type;
  a.number_ = v;
  a.text_ = std::move(text);
  return a;
}

GdbAttribute GdbAttribute::Codes(int code, char type, std::vector<uint8_t> values, std::string text) {
  GdbAttribute a;
  a.code_ = code;
  a.type_ = type;
  a.list_ = std::move(values);
  // The count byte is present even for an empty list, so readers can look at element 0 without a
  // test.
  if (a.list_.empty()) a.list_.push_back(0);
  // The first code also serves as the number, and an empty list gives NaN.
  a.number_ = a.list_[0] > 0 ? a.list_[1] : NAN;
  a.text_ = std::move(text);
  return a;
}

GdbAttribute GdbAttribute::Text(int code, std::string text) {
  GdbAttribute a;
  a.code_ = code;
  a.type_ = 'A';
  // Text that happens to be a number can be read as one too; other text gives NaN.
  a.number_ = ParseNumber(text);
  a.text_ = std::move(text);
  return a;
}

float GdbAttribute::asFloat() const { return number_; }

// Gives the first code of a list, or else the number with its fraction cut off: 12.9 becomes 12. A
// missing value gives 0, so a caller that must tell it from a real 0 has to use asFloat or the
// list.
int GdbAttribute::asInt() const {
  if (!list_.empty()) return list_[0] > 0 ? list_[1] : 0;
  return std::isfinite(number_) ? static_cast<int>(number_) : 0;
}

const uint8_t* GdbAttribute::asList() const { return list_.empty() ? nullptr : list_.data(); }

int GdbAttribute::text(char* buffer, int size, int /*style*/) const { return CopyText(text_, buffer, size); }

// The caller must know the type to read the result: counted bytes for a list, a float for a
// number, otherwise a zero-terminated string. The pointer leads into this attribute and is valid
// only as long as it is.
const void* GdbAttribute::value() const {
  if (!list_.empty()) return list_.data();
  if (type_ == 'F' || type_ == 'I') return &number_;
  return text_.c_str();
}

// ---- map objects -----------------------------------------------------------------------

void MapObject::clear() {
  // Empties the object for reuse. The point limit is not touched and stays in force for the next
  // geometry.
  type_ = kNone;
  points_.clear();
  parts_.clear();
  depths_.clear();
  bbox_ = {};
}

void MapObject::add(const Point& p, int32_t depth) {
  // Points past the limit are dropped without notice; a negative limit means none.
  if (maxPoints_ >= 0 && static_cast<int>(points_.size()) >= maxPoints_) return;
  points_.push_back(p);
  // Depths are stored only for multipoints, one for each point, so both vectors share an index.
  if (type_ == kMultiPoint) depths_.push_back(depth);
}

// Computes the bounding box and so must follow the last add. Top is the smallest y and bottom the
// largest.
void MapObject::finish() {
  if (points_.empty()) {
    bbox_ = {};
    return;
  }
  Rect b{points_[0].x, points_[0].y, points_[0].x, points_[0].y};
  for (const Point& p : points_) {
    b.left = std::min(b.left, p.x);
    b.top = std::min(b.top, p.y);
    b.right = std::max(b.right, p.x);
    b.bottom = std::max(b.bottom, p.y);
  }
  bbox_ = b;
}

// ---- objects ---------------------------------------------------------------------------

GdbObject::GdbObject(std::shared_ptr<const CellData> cell, uint32_t index, bool reachedThroughMaster)
    : cell_(std::move(cell)), index_(index), throughMaster_(reachedThroughMaster) {
  // The class code is copied here so that it can be read without going to the cell; a bad index
  // leaves it at its default.
  if (cell_ && index_ < cell_->objs.size()) classCode_ = cell_->objs[index_].cls;
}

GdbObject::~GdbObject() = default;

// A copy shares the cell but not the decoded attributes or components; it builds its own when
// asked.
GdbObject::GdbObject(const GdbObject& o)
    : cell_(o.cell_), index_(o.index_), classCode_(o.classCode_), throughMaster_(o.throughMaster_) {}

GdbObject& GdbObject::operator=(const GdbObject& o) {
  if (this != &o) {
    cell_ = o.cell_;
    index_ = o.index_;
    classCode_ = o.classCode_;
    throughMaster_ = o.throughMaster_;
    // The caches belong to the old record and are dropped. Attribute and component pointers handed
    // out earlier end here.
    decoded_ = false;
    attrs_.clear();
    attrCursor_ = 0;
    components_.clear();
    componentsBuilt_ = false;
    componentCursor_ = 0;
  }
  return *this;
}

void GdbObject::decode() const {
  if (decoded_) return;
  // Set before any check, so that an object without a valid record is not tried again on each
  // call.
  decoded_ = true;
  if (!cell_ || index_ >= cell_->objs.size()) return;
  const ObjRec& r = cell_->objs[index_];
  const uint8_t* p = cell_->attrs.data() + r.attrOff;
  const uint8_t* end = cell_->attrs.data() + cell_->attrs.size();
  attrs_.reserve(r.attrCount);
  // Each attribute is a code byte, a two-byte length with the low byte first, and that many bytes
  // of text. Length bytes 44 and 1 mean 44 + 256 = 300. A record that would run past the end of
  // the array stops the loop, and the attributes read so far are kept.
  for (uint32_t i = 0; i < r.attrCount && p + 3 <= end; ++i) {
    const int code = p[0];
    const size_t len = p[1] | (p[2] << 8);
    p += 3;
    if (p + len > end) break;
    attrs_.push_back(Decode(code, std::string(reinterpret_cast<const char*>(p), len), cell_->dict));
    p += len;
  }
}

const std::vector<GdbAttribute>& GdbObject::attributes() const {
  decode();
  return attrs_;
}

// Returns the first attribute with the code, or null when the object has none. The pointer leads
// into the cache and lasts until the object is assigned or destroyed.
const GdbAttribute* GdbObject::attribute(int code) const {
  for (const GdbAttribute& a : attributes()) {
    if (a.code() == code) return &a;
  }
  return nullptr;
}

// Restarts the walk that nextAttribute continues. The object has a single cursor, so two walks
// over it cannot be interleaved.
const GdbAttribute* GdbObject::firstAttribute() {
  attrCursor_ = 0;
  return nextAttribute();
}

const GdbAttribute* GdbObject::nextAttribute() {
  const auto& a = attributes();
  if (attrCursor_ >= static_cast<int>(a.size())) return nullptr;
  return &a[attrCursor_++];
}

int GdbObject::attributeCount() const { return static_cast<int>(attributes().size()); }

int GdbObject::geometryType() const {
  return cell_ && index_ < cell_->objs.size() ? static_cast<int>(cell_->objs[index_].geom) : static_cast<int>(MapObject::kNone);
}

GeoRect GdbObject::bounds() const { return cell_ && index_ < cell_->objs.size() ? cell_->objs[index_].bbox : GeoRect{}; }
bool GdbObject::fillOnly() const {
  return cell_ && index_ < cell_->objs.size() && (cell_->objs[index_].flags & ObjRec::kFillOnly);
}
int32_t GdbObject::scamin() const { return cell_ && index_ < cell_->objs.size() ? cell_->objs[index_].scamin : 0; }
int32_t GdbObject::scamax() const { return cell_ && index_ < cell_->objs.size() ? cell_->objs[index_].scamax : 0; }

int GdbObject::geoPoints(GeoPoint* buffer, int size) const {
  if (!cell_ || index_ >= cell_->objs.size()) return 0;
  const ObjRec& r = cell_->objs[index_];
  // A null buffer asks for the number of points, so the caller can size one.
  if (!buffer) return static_cast<int>(r.coordCount);
  const int n = std::min<int>(size, static_cast<int>(r.coordCount));
  if (n > 0) std::copy_n(cell_->coords.begin() + r.coordOff, n, buffer);
  return std::max(0, n);
}

// Works in stages: reject by bounding box, handle points and soundings directly, test whether a
// line or area really meets the rectangle, then cut and project it. Returns 1 only when out holds
// at least one point.
int GdbObject::geometry(const Map* map, const GeoRect& rect, MapObject* out) const {
  // Cleared before any test, so a return of 0 leaves no geometry of an earlier object behind.
  if (out) out->clear();
  if (!map || !out || !cell_ || index_ >= cell_->objs.size() || !IsValid(rect)) return 0;
  const ObjRec& r = cell_->objs[index_];
  if (r.coordCount == 0 || (rect & r.bbox).empty()) return 0;
  const GeoPoint* c = cell_->coords.data() + r.coordOff;
  const Frame f(rect);
  auto project = [&](const GeoPoint& g) {
    Point w;
    map->Geo2Win(g, &w);
    return w;
  };

  if (r.geom == MapObject::kPoint) {
    if (!Contains(rect, c[0])) return 0;
    out->begin(MapObject::kPoint);
    out->add(project(c[0]));
    out->finish();
    return 1;
  }
  if (r.geom == MapObject::kMultiPoint) {
    out->begin(MapObject::kMultiPoint);
    for (uint32_t i = 0; i < r.coordCount; ++i) {
      // For soundings partOff is the start of their depths, not of a part list, and the depths run
      // parallel to the coordinates.
      if (Contains(rect, c[i])) out->add(project(c[i]), cell_->depths[r.partOff + i]);
    }
    out->finish();
    // The bounding boxes can overlap although no single sounding lies in the rectangle.
    if (out->count() == 0) {
      out->clear();
      return 0;
    }
    return 1;
  }

  // Lines and areas: does any of it meet the rectangle?
  auto partRange = [&](uint32_t k, uint32_t& b, uint32_t& e) {
    // Part starts count from the object's first coordinate, and the last part ends at coordCount.
    // Starts 0 and 5 with 9 coordinates give the ranges 0..5 and 5..9, end excluded.
    b = cell_->parts[r.partOff + k];
    e = k + 1 < r.partCount ? cell_->parts[r.partOff + k + 1] : r.coordCount;
  };
  // An object whose bounding box lies in the rectangle meets it; only the others are
  // walked segment by segment.
  bool meets = LonDelta(r.bbox.xmin, r.bbox.xmax) >= 0 && f.to({r.bbox.xmin, 0}).x >= f.xmin &&
               f.to({r.bbox.xmax, 0}).x <= f.xmax && r.bbox.ymin >= f.ymin && r.bbox.ymax <= f.ymax;
  for (uint32_t k = 0; k < r.partCount && !meets; ++k) {
    uint32_t b, e;
    partRange(k, b, e);
    for (uint32_t i = b; i < e && !meets; ++i) {
      DPoint p = f.to(c[i]);
      if (f.inside(p)) {
        meets = true;
      } else if (i + 1 < e) {
        DPoint q = f.to(c[i + 1]);
        // Only the answer matters here: the clipped ends are local copies. This catches a segment
        // that crosses the rectangle with both ends outside.
        meets = ClipSegment(p.x, p.y, q.x, q.y, f.xmin, f.ymin, f.xmax, f.ymax);
      }
    }
  }
  if (!meets && r.geom == MapObject::kArea) {
    // The rectangle may lie wholly inside the area: test its centre (odd-even over rings).
    const DPoint t{(f.xmin + f.xmax) / 2, (f.ymin + f.ymax) / 2};
    bool in = false;
    for (uint32_t k = 0; k < r.partCount; ++k) {
      uint32_t b, e;
      partRange(k, b, e);
      // Pairing the first vertex with the last closes the ring. If the last repeats the first,
      // both have the same y and that pair counts as no crossing.
      for (uint32_t i = b, j = e - 1; i < e; j = i++) {
        const DPoint pi = f.to(c[i]), pj = f.to(c[j]);
        // Each edge crossed by a ray from the centre towards greater x flips the result, so a hole
        // inside an area turns it back to outside. The test on y also rules out a horizontal edge,
        // for which the division would fail.
        if ((pi.y > t.y) != (pj.y > t.y) && t.x < (pj.x - pi.x) * (t.y - pi.y) / (pj.y - pi.y) + pi.x) in = !in;
      }
    }
    meets = in;
  }
  if (!meets) return 0;

  // Objects much larger than the rectangle are cut to a margin around it, so that their
  // window coordinates stay far inside the int32 range.
  const double margin = std::max(f.xmax - f.xmin, f.ymax - f.ymin);
  // The margin is the longer side of the rectangle: one of 1000 by 600 units is widened to 3000 by
  // 2600. In longitude it stops at half a turn either way, the limit of the frame.
  const double mx0 = std::max(f.xmin - margin, -2147483648.0), mx1 = std::min(f.xmax + margin, 2147483647.0);
  const double my0 = f.ymin - margin, my1 = f.ymax + margin;
  const bool whole = mx1 - mx0 >= 4294967295.0 ||
                     (f.to({r.bbox.xmin, 0}).x >= mx0 && f.to({r.bbox.xmax, 0}).x <= mx1 && r.bbox.ymin >= my0 &&
                      r.bbox.ymax <= my1 && LonDelta(r.bbox.xmin, r.bbox.xmax) >= 0);

  out->begin(r.geom == MapObject::kArea ? MapObject::Type::kArea : MapObject::Type::kLine);
  // Parts are projected whole: one pass through the map and its view per part.
  thread_local std::vector<GeoPoint> geo;
  // Kept for each thread between calls, so drawing many objects does not allocate for every part.
  thread_local std::vector<Point> win;
  auto addProjected = [&](const GeoPoint* g, int n) {
    win.resize(static_cast<size_t>(n));
    if (map->Geo2Win(g, win.data(), n)) {
      for (const Point& w : win) out->add(w);
    } else {
      // When the map refuses the whole batch, the points are projected singly so that the part
      // keeps its number of points.
      for (int i = 0; i < n; ++i) out->add(project(g[i]));
    }
  };
  std::vector<DPoint> ring, tmp;
  for (uint32_t k = 0; k < r.partCount; ++k) {
    uint32_t b, e;
    partRange(k, b, e);
    if (whole) {
      out->startPart();
      addProjected(c + b, static_cast<int>(e - b));
      continue;
    }
    if (r.geom == MapObject::kArea) {
      ring.clear();
      for (uint32_t i = b; i < e; ++i) ring.push_back(f.to(c[i]));
      // The four passes swap the two vectors, so the even count leaves the result in ring.
      ClipRingEdge(ring, tmp, 0, mx0);
      ClipRingEdge(tmp, ring, 1, mx1);
      ClipRingEdge(ring, tmp, 2, my0);
      ClipRingEdge(tmp, ring, 3, my1);
      // Fewer than three vertices enclose nothing. The part is skipped before startPart, so no
      // empty part is recorded.
      if (ring.size() < 3) continue;
      out->startPart();
      geo.clear();
      for (const DPoint& p : ring) geo.push_back(f.from(p));
      // The clipper treats a ring as closed without repeating its first point, so the point is
      // added here to close the outline.
      geo.push_back(geo.front());
      addProjected(geo.data(), static_cast<int>(geo.size()));
    } else {
      // True while the last point added is the unclipped end of the previous segment, so that the
      // next one can continue from it.
      bool open = false;
      for (uint32_t i = b; i + 1 < e; ++i) {
        DPoint p = f.to(c[i]), q = f.to(c[i + 1]);
        const DPoint q0 = q;
        if (!ClipSegment(p.x, p.y, q.x, q.y, mx0, my0, mx1, my1)) {
          open = false;
          continue;
        }
        if (!open) {
          out->startPart();
          // The start is added only for a new piece; otherwise it is already there as the end of
          // the segment before. A line that leaves the margin and returns thus becomes two parts,
          // with no stroke joining them.
          out->add(project(f.from(p)));
          open = true;
        }
        out->add(project(f.from(q)));
        if (q.x != q0.x || q.y != q0.y) open = false;  // left the margin: the next piece starts anew
      }
    }
  }
  out->finish();
  if (out->count() == 0) {
    out->clear();
    return 0;
  }
  return 1;
}

GdbObject* GdbObject::firstComponent() {
  // Components are built once and owned by this object, so the pointers returned stay valid
  // through repeated walks, until it is assigned or destroyed. Each shares the cell.
  if (!componentsBuilt_) {
    componentsBuilt_ = true;
    if (cell_ && index_ < cell_->objs.size()) {
      const ObjRec& r = cell_->objs[index_];
      for (uint32_t i = 0; i < r.slaveCount; ++i) {
        components_.push_back(std::make_unique<GdbObject>(cell_, cell_->slaves[r.slaveOff + i], false));
      }
    }
  }
  componentCursor_ = 0;
  return nextComponent();
}

GdbObject* GdbObject::nextComponent() {
  if (componentCursor_ >= static_cast<int>(components_.size())) return nullptr;
  return components_[componentCursor_++].get();
}

int GdbObject::componentCount() const {
  // Read from the record, so counting does not build the components.
  return cell_ && index_ < cell_->objs.size() ? static_cast<int>(cell_->objs[index_].slaveCount) : 0;
}

std::string GdbObject::nameText() const {
  if (!cell_ || !cell_->dict) return {};
  std::string s = cell_->dict->className(classCode_);
  if (const GdbAttribute* name = attribute(att::OBJNAM); name && !name->text().empty()) {
    // The separator is added only after a class name, giving for example "Buoy: North Rock", or
    // just "North Rock" when the class has no name.
    s += s.empty() ? "" : ": ";
    s += name->text();
  }
  return s;
}

// Writes a heading line with the class name and its acronym in brackets, then one line for each
// attribute in stored order. Without a cell or its dictionary the text is empty.
std::string GdbObject::attrText() const {
  if (!cell_ || !cell_->dict) return {};
  const TGdbDictionary& d = *cell_->dict;
  std::string s = d.className(classCode_);
  s += " (";
  s += d.classAcronym(classCode_);
  s += ")\n";
  for (const GdbAttribute& a : attributes()) {
    s += d.attrName(a.code());
    s += ": ";
    if (const uint8_t* list = a.asList()) {
      for (int i = 0; i < list[0]; ++i) {
        if (i) s += ", ";
        std::string meaning = d.valueName(a.code(), list[1 + i]);
        // A code the dictionary has no meaning for is printed as its number, so no value of the
        // list goes missing.
        s += meaning.empty() ? std::to_string(list[1 + i]) : meaning;
      }
    } else {
      s += a.text();
    }
    s += '\n';
  }
  return s;
}

// The style is ignored. As with CopyText, a null buffer returns the length of the text without the
// closing zero.
int GdbObject::nameText(char* buffer, int size, int /*style*/) const { return CopyText(nameText(), buffer, size); }
int GdbObject::attrText(char* buffer, int size, int /*style*/) const { return CopyText(attrText(), buffer, size); }

std::string GdbObject::cellName() const { return cell_ ? cell_->info.name : std::string(); }

}  // namespace chart
