#include "platform/chart/SymbolPainter.h"

#include <algorithm>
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
  if (dc_ && n >= 2) dc_->Polyline(pts, n);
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

void SymbolPainter::FillRings(const std::vector<ui::Point>& pts, const std::vector<int>& ringSizes) {
  if (!dc_ || pts.size() < 3) return;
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
