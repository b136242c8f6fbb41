#include "platform/chart/SymbolPainter.h"

#include <QImage>

#include <algorithm>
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
  if (textTouched_) {
    dc_->SetTextColor(oldTextColour_);
    dc_->SetTextAlign(oldAlign_);
    dc_->SetBkMode(oldBkMode_);
  }
}

void SymbolPainter::SetPen(uint32_t colour, int width, int style) {
  if (!dc_) return;
  if (width < 0) width = 0;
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
  if (penWidth_ != 2 || penStyle_ != ui::PS_SOLID) {
    dc_->Polyline(pts, n);
    return;
  }
  // A two-pixel line as three one-pixel passes: the same look as a wide pen at a fraction
  // of its cost, which matters for the long coastlines of a chart.
  ui::Pen* wide = currentPen_;
  const uint32_t colour = penColour_;
  SetPen(colour, 1);
  std::vector<ui::Point> shifted(pts, pts + n);
  dc_->Polyline(shifted.data(), n);
  for (auto& q : shifted) q.x += 1;
  dc_->Polyline(shifted.data(), n);
  for (auto& q : shifted) q.x -= 1, q.y -= 1;
  dc_->Polyline(shifted.data(), n);
  SetPen(colour, 2);
  (void)wide;
}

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
  if (piece.size() >= 2) dc_->Polyline(piece.data(), static_cast<int>(piece.size()));
}

void SymbolPainter::Polygon(const ui::Point* pts, int n) {
  if (dc_ && n >= 3) dc_->Polygon(pts, n);
}

namespace {

// Even-odd scanline fill of rings given in device pixels, sampling pixel centres, into a
// 32-bit surface within a device clip rectangle.
void FillDeviceRings(QImage* surface, const std::vector<ui::Point>& pts, const std::vector<int>& ringSizes,
                     uint32_t argb, int cx0, int cy0, int cx1, int cy1) {
  struct Edge {
    double yTop, yBottom, x, slope;
  };
  std::vector<Edge> edges;
  edges.reserve(pts.size());
  double minY = 1e18, maxY = -1e18;
  size_t at = 0;
  for (int size : ringSizes) {
    if (size <= 0 || at + size > pts.size()) break;
    for (int i = 0; i < size; ++i) {
      const ui::Point& a = pts[at + i];
      const ui::Point& b = pts[at + (i + 1) % size];
      if (a.y == b.y) continue;
      const bool down = a.y < b.y;
      const ui::Point& t = down ? a : b;
      const ui::Point& u = down ? b : a;
      edges.push_back({double(t.y), double(u.y), double(t.x), double(u.x - t.x) / double(u.y - t.y)});
      minY = std::min(minY, double(t.y));
      maxY = std::max(maxY, double(u.y));
    }
    at += size;
  }
  if (edges.empty()) return;
  std::sort(edges.begin(), edges.end(), [](const Edge& l, const Edge& r) { return l.yTop < r.yTop; });
  const int yStart = std::max(cy0, static_cast<int>(std::floor(minY)));
  const int yEnd = std::min(cy1, static_cast<int>(std::ceil(maxY)) + 1);
  std::vector<const Edge*> active;
  std::vector<double> xs;
  size_t next = 0;
  for (int row = yStart; row < yEnd; ++row) {
    const double y = row + 0.5;
    while (next < edges.size() && edges[next].yTop <= y) active.push_back(&edges[next++]);
    xs.clear();
    size_t keep = 0;
    for (const Edge* e : active) {
      if (e->yBottom <= y) continue;  // finished
      active[keep++] = e;
      if (e->yTop <= y) xs.push_back(e->x + (y - e->yTop) * e->slope);
    }
    active.resize(keep);
    if (xs.size() < 2) continue;
    std::sort(xs.begin(), xs.end());
    auto* line = reinterpret_cast<uint32_t*>(surface->scanLine(row));
    for (size_t k = 0; k + 1 < xs.size(); k += 2) {
      const int x0 = std::max(cx0, static_cast<int>(std::ceil(xs[k] - 0.5)));
      const int x1 = std::min(cx1, static_cast<int>(std::ceil(xs[k + 1] - 0.5)));
      if (x1 > x0) std::fill(line + x0, line + x1, argb);
    }
  }
}

}  // namespace

void SymbolPainter::FillRings(const std::vector<ui::Point>& pts, const std::vector<int>& ringSizes) {
  if (!dc_ || pts.size() < 3) return;
  QImage* surface = dc_->Surface();
  const bool plain = surface && !surface->isNull() && surface->depth() == 32 && currentBrush_ &&
                     !currentBrush_->IsNull() && !currentBrush_->IsPattern() && dc_->GetROP2() == ui::R2_COPYPEN;
  if (plain) {
    // Large depth and land areas are the bulk of a chart picture: they are filled here in
    // one pass over the surface, through the DC's mapping and clip box.
    std::vector<ui::Point> device(pts.size());
    for (size_t i = 0; i < pts.size(); ++i) device[i] = dc_->LPtoDP(pts[i]);
    const ui::Rect clipL = dc_->GetClipBox();
    const ui::Point a = dc_->LPtoDP({clipL.left, clipL.top}), b = dc_->LPtoDP({clipL.right, clipL.bottom});
    const int cx0 = std::max(0, std::min(a.x, b.x)), cy0 = std::max(0, std::min(a.y, b.y));
    const int cx1 = std::min(surface->width(), std::max(a.x, b.x));
    const int cy1 = std::min(surface->height(), std::max(a.y, b.y));
    const ui::COLORREF c = ui::ResolveColour(currentBrush_->Colour());
    const uint32_t argb = 0xFF000000u | (ui::GetRValue(c) << 16) | (ui::GetGValue(c) << 8) | ui::GetBValue(c);
    std::vector<int> sizes = ringSizes;
    if (sizes.empty()) sizes.push_back(static_cast<int>(pts.size()));
    FillDeviceRings(surface, device, sizes, argb, cx0, cy0, cx1, cy1);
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
  const int w = std::max(1, TextExtent("0123456789", height, weight).cx / 10);
  digitWidths_.emplace_back(key, w);
  return w;
}

}  // namespace chart
