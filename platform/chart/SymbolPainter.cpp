/*
 * Draws for the chart on a device context, keeping the pens, brushes and fonts it creates and
 * passing on a selection only when it changes. The constructor notes what was selected and the
 * destructor puts it back. Thin polylines and plainly filled rings take a direct route: points are
 * mapped to device pixels, clipped and written into the 32-bit surface by DeviceLine or
 * FillDeviceRings; other drawing goes through the DC's own calls. Both routes rely on the pen and
 * brush remembered here, so nobody else may change the DC's selection while a painter is in use.
 */
#include "platform/chart/SymbolPainter.h"

#include <QImage>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cmath>

namespace chart {

SymbolPainter::SymbolPainter(ui::DC* dc) : dc_(dc) {
  if (!dc_) return;
  oldPen_ = dc_->GetCurrentObject(ui::GdiObject::Kind::Pen);
  oldBrush_ = dc_->GetCurrentObject(ui::GdiObject::Kind::Brush);
  oldFont_ = dc_->GetCurrentObject(ui::GdiObject::Kind::Font);
  oldTextColour_ = dc_->GetTextColor();
  oldAlign_ = dc_->GetTextAlign();
  oldBkMode_ = dc_->GetBkMode();
}

SymbolPainter::~SymbolPainter() {
  if (!dc_) return;
  // The DC must not keep pointers to the objects this painter owns.
  if (oldPen_) dc_->SelectObject(oldPen_);
  if (oldBrush_) dc_->SelectObject(oldBrush_);
  if (oldFont_) dc_->SelectObject(oldFont_);
  // Only Text changes these attributes, and it sets the flag; the font is restored above in any
  // case, since measuring selects one too.
  if (textTouched_) {
    dc_->SetTextColor(oldTextColour_);
    dc_->SetTextAlign(oldAlign_);
    dc_->SetBkMode(oldBkMode_);
  }
}

void SymbolPainter::SetPen(uint32_t colour, int width, int style) {
  if (!dc_) return;
  // NoPen marks itself with -1 in penWidth_, so a negative width must not get through.
  if (width < 0) width = 0;
  // Noted even when the pen is already selected, because FastLines and FastPolyline work from
  // these values and not from the DC.
  penColour_ = colour, penWidth_ = width, penStyle_ = style;
  for (auto& [key, pen] : pens_)
    if (key.colour == colour && key.width == width && key.style == style) {
      if (currentPen_ != pen.get()) dc_->SelectObject(pen.get()), currentPen_ = pen.get();
      return;
    }
  pens_.emplace_back(PenKey{colour, width, style}, std::make_unique<ui::Pen>(style, width, colour));
  currentPen_ = pens_.back().second.get();
  dc_->SelectObject(currentPen_);
}

void SymbolPainter::NoPen() {
  if (!dc_) return;
  // Makes FastLines refuse, so polylines drawn now reach the DC and its null pen instead of being
  // set in the old colour.
  penWidth_ = -1;
  auto* p = static_cast<ui::Pen*>(ui::GetStockObject(ui::NULL_PEN));
  if (currentPen_ != p) dc_->SelectObject(p), currentPen_ = p;
}

void SymbolPainter::SetBrush(uint32_t colour) {
  if (!dc_) return;
  for (auto& [c, brush] : brushes_)
    if (c == colour) {
      if (currentBrush_ != brush.get()) dc_->SelectObject(brush.get()), currentBrush_ = brush.get();
      return;
    }
  brushes_.emplace_back(colour, std::make_unique<ui::Brush>(colour));
  currentBrush_ = brushes_.back().second.get();
  dc_->SelectObject(currentBrush_);
}

void SymbolPainter::NoBrush() {
  if (!dc_) return;
  ui::Brush* b = ui::Brush::Null();
  if (currentBrush_ != b) dc_->SelectObject(b), currentBrush_ = b;
}

void SymbolPainter::Line(int x0, int y0, int x1, int y1) {
  if (!dc_) return;
  ui::Point p[2] = {{x0, y0}, {x1, y1}};
  dc_->Polyline(p, 2);
}

void SymbolPainter::Polyline(const ui::Point* pts, int n) {
  if (!dc_ || n < 2) return;
  // Chart lines are one or two pixels wide and drawn by the thousand: they are set into the
  // surface here when the DC draws plainly; any other pen goes through the DC.
  if (FastLines() && (penStyle_ == ui::PS_SOLID || penStyle_ == ui::PS_DASH || penStyle_ == ui::PS_DOT) &&
      (penWidth_ <= 1 || penStyle_ == ui::PS_SOLID)) {
    // PS_DASH sets 6 pixels and skips 3, PS_DOT alternates, and 0 / 0 stands for an unbroken line.
    const int on = penStyle_ == ui::PS_DASH ? 6 : penStyle_ == ui::PS_DOT ? 1 : 0;
    const int off = penStyle_ == ui::PS_DASH ? 3 : penStyle_ == ui::PS_DOT ? 1 : 0;
    FastPolyline(pts, n, on, off);
    return;
  }
  dc_->Polyline(pts, n);
}

// Drops points within one pixel, on both axes, of the last point kept; the first and last stay. On
// a row, x = 0, 1, 2, 3 becomes 0, 2, 3. Measuring from the kept point lets slow drift add up
// until it counts. The input must not lie in out, which is cleared first.
void SymbolPainter::Thin(const ui::Point* in, int n, std::vector<ui::Point>& out) {
  out.clear();
  if (n <= 0) return;
  out.reserve(n);
  out.push_back(in[0]);
  for (int i = 1; i < n; ++i) {
    const ui::Point& last = out.back();
    if (i == n - 1 || std::abs(in[i].x - last.x) > 1 || std::abs(in[i].y - last.y) > 1) out.push_back(in[i]);
  }
}

void SymbolPainter::DashedPolyline(const ui::Point* pts, int n, int dash, int gap) {
  if (!dc_ || n < 2) return;
  if (dash <= 0 || gap <= 0) return Polyline(pts, n);
  if (FastLines() && penWidth_ <= 1 && penStyle_ == ui::PS_SOLID) {
    FastPolyline(pts, n, dash, gap);
    return;
  }
  // Slower route: walks the line in logical units and hands the DC one polyline per dash. With
  // dash 2, gap 2 and a first side of length 5, it covers 0 to 2 and 4 to 5, then enters the next
  // side with phase 1, so the open dash bends round the corner and ends 1 further on.
  const double period = dash + gap;
  double phase = 0;  // distance into the current period
  std::vector<ui::Point> piece;
  for (int i = 1; i < n; ++i) {
    double x0 = pts[i - 1].x, y0 = pts[i - 1].y;
    double dx = pts[i].x - x0, dy = pts[i].y - y0;
    double len = std::hypot(dx, dy);
    if (len <= 0) continue;
    double t = 0;
    while (t < len) {
      double step;
      if (phase < dash) {
        step = std::min(dash - phase, len - t);
        ui::Point a{static_cast<int32_t>(std::lround(x0 + dx * t / len)), static_cast<int32_t>(std::lround(y0 + dy * t / len))};
        ui::Point b{static_cast<int32_t>(std::lround(x0 + dx * (t + step) / len)),
                    static_cast<int32_t>(std::lround(y0 + dy * (t + step) / len))};
        if (piece.empty()) piece.push_back(a);
        piece.push_back(b);
        if (phase + step >= dash) {
          dc_->Polyline(piece.data(), static_cast<int>(piece.size()));
          piece.clear();
        }
      } else {
        step = std::min(period - phase, len - t);
      }
      t += step;
      phase += step;
      if (phase >= period) phase -= period;
    }
  }
  // A dash cut short by the end of the line is still drawn.
  if (piece.size() >= 2) dc_->Polyline(piece.data(), static_cast<int>(piece.size()));
}

void SymbolPainter::Polygon(const ui::Point* pts, int n) {
  if (dc_ && n >= 3) dc_->Polygon(pts, n);
}

namespace {

// A run of pixels of one colour, two at a time where the run is long.
inline void FillSpan(uint32_t* p, int n, uint32_t argb) {
  if (n <= 0) return;
  // One pixel may be needed to reach an 8-byte boundary. From such a start, 12 pixels go as 1
  // single, 4 pairs in the unrolled loop, 1 more pair and 1 single.
  if ((reinterpret_cast<uintptr_t>(p) & 7) && n > 0) *p++ = argb, --n;
  const uint64_t two = (static_cast<uint64_t>(argb) << 32) | argb;
  auto* q = reinterpret_cast<uint64_t*>(p);
  int pairs = n >> 1;
  for (; pairs >= 4; pairs -= 4, q += 4) q[0] = two, q[1] = two, q[2] = two, q[3] = two;
  for (; pairs > 0; --pairs) *q++ = two;
  if (n & 1) *reinterpret_cast<uint32_t*>(q) = argb;
}

// A one-pixel line from a to b (b excluded, as GDI draws lines) in device pixels, clipped to
// [cx0, cx1) x [cy0, cy1), with an optional dash pattern (on, off pixels; phase carried on).
void DeviceLine(uint8_t* bits, int bpl, ui::Point a, ui::Point b, uint32_t argb, int cx0, int cy0, int cx1, int cy1,
                int on, int off, int& phase) {
  // Held in 64 bits, because the difference of two 32-bit coordinates far off the surface can
  // overflow.
  const int64_t x0 = a.x, y0 = a.y, x1 = b.x, y1 = b.y;
  const int64_t dxAll = std::llabs(x1 - x0), dyAll = std::llabs(y1 - y0);
  const int64_t steps = std::max(dxAll, dyAll);
  if (steps == 0) return;
  const int base = phase;
  // Advanced by the full length even if the line is clipped away, so the dashes of later segments
  // do not depend on clipping; the remainder keeps the value within int.
  phase = static_cast<int>((phase + steps) % 1000000007LL);
  const int period = on + off;
  if (x0 >= cx0 && x0 < cx1 && y0 >= cy0 && y0 < cy1 && x1 >= cx0 && x1 < cx1 && y1 >= cy0 && y1 < cy1) {
    // Wholly inside, the common case: plain Bresenham.
    const int64_t sx = x1 > x0 ? 1 : -1, sy = y1 > y0 ? 1 : -1;
    // From (0, 0) to (4, 2) err starts at 2 and the pixels are (0, 0), (1, 0), (2, 1), (3, 1); the
    // end is left to the next segment. With both ends in the box, the pixels between are too, so
    // none is tested.
    int64_t err = dxAll - dyAll, x = x0, y = y0;
    int dash = period > 0 ? base % period : 0;
    for (int64_t i = 0; i < steps; ++i) {
      if (period == 0 || dash < on) reinterpret_cast<uint32_t*>(bits + y * bpl)[x] = argb;
      if (period > 0 && ++dash == period) dash = 0;
      const int64_t e2 = 2 * err;
      if (e2 > -dyAll) err -= dyAll, x += sx;
      if (e2 < dxAll) err += dxAll, y += sy;
    }
    return;
  }
  // The range of steps inside the clip box (one pixel of slack), by Liang-Barsky.
  double t0 = 0, t1 = 1;
  const double fx = double(x1 - x0), fy = double(y1 - y0);
  // Here p is the line's travel against one side of the box and q its distance from that side.
  // Negative p enters and can raise t0, positive p leaves and can lower t1; at zero the line runs
  // parallel and must lie on the inner side. False means nothing is visible.
  auto clipT = [&](double p, double q) {
    if (p == 0) return q >= 0;
    const double r = q / p;
    if (p < 0) {
      if (r > t1) return false;
      if (r > t0) t0 = r;
    } else {
      if (r < t0) return false;
      if (r < t1) t1 = r;
    }
    return true;
  };
  if (!clipT(-fx, double(x0 - (cx0 - 1))) || !clipT(fx, double(cx1 - x0)) || !clipT(-fy, double(y0 - (cy0 - 1))) ||
      !clipT(fy, double(cy1 - y0)))
    return;
  // Rounded outwards, so inexact fractions lose no visible pixel; the test in the loop removes the
  // surplus. Capping at steps keeps b excluded.
  const int64_t first = static_cast<int64_t>(std::floor(t0 * steps));
  const int64_t last = std::min<int64_t>(steps, static_cast<int64_t>(std::ceil(t1 * steps)) + 1);
  const int64_t sx = x1 > x0 ? 1 : -1, sy = y1 > y0 ? 1 : -1;
  const bool xMajor = dxAll >= dyAll;
  const int64_t major = xMajor ? dxAll : dyAll, minor = xMajor ? dyAll : dxAll;
  // Minor offset at the first step, then Bresenham's error term from there.
  int64_t m = (2 * first * minor + major) / (2 * major);
  // Here m is first * minor / major rounded to nearest, and rem is what that division left, from 0
  // to 2 * major - 1. With major 10, minor 4 and first 3, m is 1 and rem 14; the next step reaches
  // 22, so m becomes 2 and rem 2.
  int64_t rem = 2 * first * minor + major - m * 2 * major;
  // The pattern starts as if the skipped steps had been walked.
  int dash = period > 0 ? static_cast<int>((base + first) % period) : 0;
  for (int64_t i = first; i < last; ++i) {
    const int64_t x = xMajor ? x0 + sx * i : x0 + sx * m;
    const int64_t y = xMajor ? y0 + sy * m : y0 + sy * i;
    if (x >= cx0 && x < cx1 && y >= cy0 && y < cy1 && (period == 0 || dash < on))
      reinterpret_cast<uint32_t*>(bits + y * bpl)[x] = argb;
    rem += 2 * minor;
    if (rem >= 2 * major) rem -= 2 * major, ++m;
    if (period > 0 && ++dash == period) dash = 0;
  }
}

}  // namespace

namespace {

// The DC's logical-to-device mapping, applied inline (it is a scale and an offset).
struct DeviceMapping {
  double sx, sy, ox, oy;
  bool unit;
  int dx, dy;
  explicit DeviceMapping(const ui::DC& dc) {
    const ui::Size we = dc.GetWindowExt(), ve = dc.GetViewportExt();
    const ui::Point wo = dc.GetWindowOrg(), vo = dc.GetViewportOrg();
    sx = we.cx ? double(ve.cx) / we.cx : 1.0;
    sy = we.cy ? double(ve.cy) / we.cy : 1.0;
    ox = vo.x - wo.x * sx;
    oy = vo.y - wo.y * sy;
    // Scales of 1 or -1 with whole-number origins give whole-number results, so the mapping can
    // skip rounding. With sy = -1 and oy = 500, y = 20 becomes 480.
    unit = (sx == 1.0 || sx == -1.0) && (sy == 1.0 || sy == -1.0);
    dx = static_cast<int>(ox), dy = static_cast<int>(oy);
  }
  ui::Point operator()(const ui::Point& p) const {
    if (unit) {
      // Summed in 64 bits and clamped, so a point far outside stays on its own side instead of
      // wrapping round.
      const int64_t x = static_cast<int64_t>(sx) * p.x + dx, y = static_cast<int64_t>(sy) * p.y + dy;
      return {static_cast<int32_t>(std::clamp<int64_t>(x, INT32_MIN, INT32_MAX)),
              static_cast<int32_t>(std::clamp<int64_t>(y, INT32_MIN, INT32_MAX))};
    }
    return {static_cast<int32_t>(std::lround(p.x * sx + ox)), static_cast<int32_t>(std::lround(p.y * sy + oy))};
  }
};

}  // namespace

// The direct route overwrites 32-bit pixels, which matches the DC's drawing only under R2_COPYPEN.
// The width of -1 left by NoPen fails the test.
bool SymbolPainter::FastLines() const {
  QImage* surface = dc_ ? dc_->Surface() : nullptr;
  return surface && !surface->isNull() && surface->depth() == 32 && dc_->GetROP2() == ui::R2_COPYPEN &&
         penWidth_ >= 0 && penWidth_ <= 2;
}

// Gives the clip box in device pixels, cut to the surface, with the right and bottom bounds
// excluded. It needs a DC with a surface, which FastLines has established before FastPolyline
// runs.
void SymbolPainter::DeviceClip(int* cx0, int* cy0, int* cx1, int* cy1) const {
  QImage* surface = dc_->Surface();
  const ui::Rect clipL = dc_->GetClipBox();
  const ui::Point a = dc_->LPtoDP({clipL.left, clipL.top}), b = dc_->LPtoDP({clipL.right, clipL.bottom});
  *cx0 = std::max(0, std::min(a.x, b.x));
  *cy0 = std::max(0, std::min(a.y, b.y));
  *cx1 = std::min(surface->width(), std::max(a.x, b.x));
  *cy1 = std::min(surface->height(), std::max(a.y, b.y));
}

void SymbolPainter::FastPolyline(const ui::Point* pts, int n, int on, int off) {
  QImage* surface = dc_->Surface();
  int cx0, cy0, cx1, cy1;
  DeviceClip(&cx0, &cy0, &cx1, &cy1);
  uint8_t* bits = surface->bits();
  const int bpl = static_cast<int>(surface->bytesPerLine());
  const ui::COLORREF c = ui::ResolveColour(penColour_);
  const uint32_t argb = 0xFF000000u | (ui::GetRValue(c) << 16) | (ui::GetGValue(c) << 8) | ui::GetBValue(c);
  // Width 2 is three one-pixel lines, at the place itself, one pixel right and one pixel down in
  // device space, so it is two thick in either direction.
  const int passes = penWidth_ == 2 ? 3 : 1;
  static const ui::Point kShift[3] = {{0, 0}, {1, 0}, {0, 1}};
  const DeviceMapping map(*dc_);
  for (int pass = 0; pass < passes; ++pass) {
    // Runs on through the segments of a pass, so dashes do not restart at vertices.
    int phase = 0;
    ui::Point prev = map(pts[0]);
    prev.x += kShift[pass].x, prev.y += kShift[pass].y;
    for (int i = 1; i < n; ++i) {
      ui::Point d = map(pts[i]);
      d.x += kShift[pass].x, d.y += kShift[pass].y;
      DeviceLine(bits, bpl, prev, d, argb, cx0, cy0, cx1, cy1, on, off, phase);
      prev = d;
    }
  }
}

namespace {

// Even-odd scanline fill of rings given in device pixels, sampling pixel centres, into a
// 32-bit surface within a device clip rectangle. Each edge drops its crossings into the rows
// it spans (edges of chart areas are short, so this is linear in the outline), then every
// row's crossings are sorted and the spans between them filled.
void FillDeviceRings(QImage* surface, const std::vector<ui::Point>& pts, const std::vector<int>& ringSizes,
                     uint32_t argb, int cx0, int cy0, int cx1, int cy1, FillScratch& scratch) {
  const int rows = cy1 - cy0;
  if (rows <= 0 || cx1 <= cx0) return;
  uint8_t* bits = surface->bits();
  const int bpl = static_cast<int>(surface->bytesPerLine());
  // Rows share one array of crossings: those of row r lie from start[r] up to start[r + 1]. The
  // buffers belong to the caller, so repeated fills reuse their memory.
  std::vector<int>& start = scratch.rowStart;
  std::vector<float>& xs = scratch.crossings;
  std::vector<uint8_t>& leftParity = scratch.leftParity;
  start.assign(rows + 1, 0);
  leftParity.assign(rows, 0);
  // Edges wholly right of the clip box change nothing inside it; edges wholly left of it
  // only flip whether a row starts inside the area.
  enum Side { kInside, kLeft, kRight };
  // Used twice, first to count and then to store; both passes must see the same edges, or the
  // stored crossings would run into another row's part.
  auto forEachEdge = [&](auto&& fn) {
    size_t at = 0;
    for (int size : ringSizes) {
      if (size <= 0 || at + size > pts.size()) break;
      for (int i = 0; i < size; ++i) {
        const ui::Point& a = pts[at + i];
        const ui::Point& b = pts[at + (i + 1 == size ? 0 : i + 1)];
        if (a.y == b.y) continue;
        // The end with the smaller y is t. The row range excludes u.y, so a vertex shared by two
        // edges going the same way is counted once.
        const ui::Point& t = a.y < b.y ? a : b;
        const ui::Point& u = a.y < b.y ? b : a;
        // Rows whose centre lies in [t.y, u.y).
        const int r0 = std::max(cy0, t.y), r1 = std::min(cy1, u.y);
        if (r1 <= r0) continue;
        const Side side = (a.x >= cx1 && b.x >= cx1) ? kRight : (a.x < cx0 && b.x < cx0) ? kLeft : kInside;
        if (side != kRight) fn(t, u, r0, r1, side);
      }
      at += size;
    }
  };
  forEachEdge([&](const ui::Point&, const ui::Point&, int r0, int r1, Side side) {
    if (side == kLeft)
      for (int r = r0; r < r1; ++r) leftParity[r - cy0] ^= 1;
    else
      for (int r = r0; r < r1; ++r) ++start[r - cy0 + 1];
  });
  // Turns counts into offsets: rows with 2, 0 and 4 crossings give 0, 2, 2, 6.
  for (int r = 0; r < rows; ++r) start[r + 1] += start[r];
  const int total = start[rows];
  xs.resize(total);
  std::vector<int>& fillAt = scratch.rowFill;
  fillAt.assign(start.begin(), start.end() - 1);
  forEachEdge([&](const ui::Point& t, const ui::Point& u, int r0, int r1, Side side) {
    if (side == kLeft) return;
    const double slope = double(u.x - t.x) / double(u.y - t.y);
    // The crossing is taken at the row's centre: an edge from (10, 0) to (14, 4) meets row 0 at
    // 10.5.
    for (int r = r0; r < r1; ++r) xs[fillAt[r - cy0]++] = static_cast<float>(t.x + (r + 0.5 - t.y) * slope);
  });
  for (int r = 0; r < rows; ++r) {
    float* b = xs.data() + start[r];
    float* e = xs.data() + start[r + 1];
    const bool insideAtLeft = leftParity[r];
    if (e == b && !insideAtLeft) continue;
    std::sort(b, e);
    auto* line = reinterpret_cast<uint32_t*>(bits + static_cast<ptrdiff_t>(cy0 + r) * bpl);
    // Walk the crossings with the state at the clip box's left edge; past the last one the
    // state holds to the right edge.
    bool inside = insideAtLeft;
    int from = cx0;
    for (float* k = b; k != e; ++k) {
      // First pixel whose centre is at or past the crossing: 10.5 gives 10, 10.6 gives 11. A
      // neighbouring area with the same edge starts where this one stops, without gap or overlap.
      const int x = std::clamp(static_cast<int>(std::ceil(*k - 0.5f)), cx0, cx1);
      if (inside && x > from) FillSpan(line + from, x - from, argb);
      inside = !inside;
      from = x;
    }
    // Completes rows whose right boundary was left out because it lies beyond the box.
    if (inside && cx1 > from) FillSpan(line + from, cx1 - from, argb);
  }
}

}  // namespace

// Takes rings stored one after another in pts; an empty ringSizes means one ring of all points. On
// the direct route a ring inside another becomes a hole, and no outline is drawn, whatever pen is
// selected.
void SymbolPainter::FillRings(const std::vector<ui::Point>& pts, const std::vector<int>& ringSizes) {
  if (!dc_ || pts.size() < 3) return;
  QImage* surface = dc_->Surface();
  const bool plain = surface && !surface->isNull() && surface->depth() == 32 && currentBrush_ &&
                     !currentBrush_->IsNull() && !currentBrush_->IsPattern() && dc_->GetROP2() == ui::R2_COPYPEN;
  if (plain) {
    // Large depth and land areas are the bulk of a chart picture: they are filled here in
    // one pass over the surface, through the DC's mapping and clip box.
    std::vector<ui::Point>& device = fill_.device;
    device.resize(pts.size());
    const DeviceMapping map(*dc_);
    for (size_t i = 0; i < pts.size(); ++i) device[i] = map(pts[i]);
    const ui::Rect clipL = dc_->GetClipBox();
    const ui::Point a = dc_->LPtoDP({clipL.left, clipL.top}), b = dc_->LPtoDP({clipL.right, clipL.bottom});
    const int cx0 = std::max(0, std::min(a.x, b.x)), cy0 = std::max(0, std::min(a.y, b.y));
    const int cx1 = std::min(surface->width(), std::max(a.x, b.x));
    const int cy1 = std::min(surface->height(), std::max(a.y, b.y));
    const ui::COLORREF c = ui::ResolveColour(currentBrush_->Colour());
    const uint32_t argb = 0xFF000000u | (ui::GetRValue(c) << 16) | (ui::GetGValue(c) << 8) | ui::GetBValue(c);
    std::vector<int> sizes = ringSizes;
    if (sizes.empty()) sizes.push_back(static_cast<int>(pts.size()));
    FillDeviceRings(surface, device, sizes, argb, cx0, cy0, cx1, cy1, fill_);
    return;
  }
  if (ringSizes.size() <= 1) {
    dc_->Polygon(pts.data(), static_cast<int>(pts.size()));
    return;
  }
  // One polygon of all rings: each ring is closed and then joined back to the first point.
  // Under the alternate rule the joining edges are crossed twice and leave no trace.
  std::vector<ui::Point> joined;
  joined.reserve(pts.size() + 3 * ringSizes.size());
  size_t at = 0;
  const ui::Point anchor = pts[0];
  for (int size : ringSizes) {
    if (size <= 0 || at + size > pts.size()) break;
    for (int i = 0; i < size; ++i) joined.push_back(pts[at + i]);
    joined.push_back(pts[at]);
    joined.push_back(anchor);
    at += size;
  }
  dc_->Polygon(joined.data(), static_cast<int>(joined.size()));
}

void SymbolPainter::Circle(int cx, int cy, int r) {
  // In GDI the right and bottom bounds are excluded, hence the extra 1: radius 2 spans 5 pixels,
  // radius 0 a single one.
  if (dc_) dc_->Ellipse(cx - r, cy - r, cx + r + 1, cy + r + 1);
}

ui::Font* SymbolPainter::FontFor(int height, int weight) {
  int key = height * 10000 + weight;
  for (auto& [k, f] : fonts_)
    if (k == key) return f.get();
  fonts_.emplace_back(key, std::make_unique<ui::Font>("Arial", -height, weight));
  return fonts_.back().second.get();
}

void SymbolPainter::Text(int x, int y, const std::string& text, uint32_t colour, int height, int weight,
                         unsigned align) {
  if (!dc_ || text.empty()) return;
  // The first text sets the flag that makes the destructor restore colour, alignment and
  // background mode.
  if (!textTouched_) {
    textTouched_ = true;
    dc_->SetBkMode(ui::TRANSPARENT);
  }
  ui::Font* f = FontFor(height, weight);
  if (currentFont_ != f) dc_->SelectObject(f), currentFont_ = f;
  if (textColour_ != colour) dc_->SetTextColor(colour), textColour_ = colour;
  if (textAlign_ != align) dc_->SetTextAlign(align), textAlign_ = align;
  dc_->TextOut(x, y, text);
}

ui::Size SymbolPainter::TextExtent(const std::string& text, int height, int weight) {
  if (!dc_) return {};
  ui::Font* f = FontFor(height, weight);
  if (currentFont_ != f) dc_->SelectObject(f), currentFont_ = f;
  return dc_->GetTextExtent(text);
}

int SymbolPainter::DigitWidth(int height, int weight) {
  const int key = height * 10000 + weight;
  for (auto& [k, w] : digitWidths_)
    if (k == key) return w;
  // Mean width over the ten digits, rounded down: an extent of 67 gives 6. The floor of 1 keeps
  // callers from getting a zero width.
  const int w = std::max(1, TextExtent("0123456789", height, weight).cx / 10);
  digitWidths_.emplace_back(key, w);
  return w;
}

}  // namespace chart
