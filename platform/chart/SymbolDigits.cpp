/*
 * Renders the ten digits as one-byte-per-pixel masks and later stamps queued digits and bars into
 * the pixels of a device context's surface. A caller takes a mask table from Digits, hands it to
 * Add for each figure, queues bars with Bar and ends with Paint, which empties both queues. Queued
 * glyphs point into tables held by the cache in Digits; it drops no entry, so the pointers stay
 * valid until Paint.
 */
#include "platform/chart/SymbolDigits.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <map>
#include <memory>
#include <mutex>

#include "platform/ui/DC.h"
#include "platform/ui/Gdi.h"

namespace chart {
namespace {

std::mutex digitsMutex;

// Draws each digit in black on white and keeps pixels darker than mid-grey as ink. The ten masks
// share one width, height and ascent; only bits and advance differ.
std::unique_ptr<DigitMask[]> Render(int height, int weight) {
  auto masks = std::make_unique<DigitMask[]>(10);
  QFont font(QString::fromStdString(ui::Font::SubstituteFace("Arial")));
  font.setPixelSize(std::max(4, height));
  font.setWeight(static_cast<QFont::Weight>(weight));
  font.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::PreferMatch));
  font.setHintingPreference(QFont::PreferFullHinting);
  const QFontMetrics m(font);
  const int w = m.maxWidth() + 4, h = m.ascent() + m.descent() + 2;
  for (int d = 0; d < 10; ++d) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
      QPainter p(&img);
      p.setRenderHint(QPainter::TextAntialiasing, false);
      p.setFont(font);
      p.setPen(Qt::black);
      p.drawText(QPoint(1, m.ascent() + 1), QString(QChar('0' + d)));
    }
    DigitMask& mask = masks[d];
    mask.width = w;
    mask.height = h;
    mask.ascent = m.ascent() + 1;
    mask.advance = m.horizontalAdvance(QChar('0' + d));
    mask.bits.resize(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) mask.bits[static_cast<size_t>(y) * w + x] = qGray(img.pixel(x, y)) < 128;
  }
  return masks;
}

}  // namespace

const DigitMask* Digits(int height, int weight) {
  static std::map<int, std::unique_ptr<DigitMask[]>> cache;
  // Height 12 at weight 700 gives 120700; keys stay distinct while weights are within 0 to 9999.
  const int key = height * 10000 + weight;
  // Held through rendering, so two threads asking for the same new size do not both build it.
  std::lock_guard lock(digitsMutex);
  auto it = cache.find(key);
  if (it == cache.end()) it = cache.emplace(key, Render(height, weight)).first;
  return it->second.get();
}

void DigitRun::Add(const DigitMask* font, int x, int y, char d, uint32_t colour) {
  // Characters other than digits, and digits with a null font, queue nothing.
  if (!font || d < '0' || d > '9') return;
  glyphs_.push_back({&font[d - '0'], x, y, colour});
}

void DigitRun::Bar(int x0, int x1, int y, uint32_t colour) { bars_.push_back({x0, x1, y, colour}); }

void DigitRun::Paint(ui::DC* dc) {
  QImage* surface = dc ? dc->Surface() : nullptr;
  // Without a usable surface the run is still emptied, so old figures do not turn up in a later
  // Paint.
  if (!surface || surface->isNull() || empty()) {
    glyphs_.clear();
    bars_.clear();
    return;
  }
  dc->Flush();  // the DC's painter must not hold the surface while pixels are set
  const ui::Rect clipL = dc->GetClipBox();
  const ui::Point a = dc->LPtoDP({clipL.left, clipL.top}), b = dc->LPtoDP({clipL.right, clipL.bottom});
  // The mapping may flip an axis, so the corners are put in order before they are cut to the
  // surface. The box is half-open: cx1 and cy1 lie outside.
  const int cx0 = std::max(0, std::min(a.x, b.x)), cy0 = std::max(0, std::min(a.y, b.y));
  const int cx1 = std::min(surface->width(), std::max(a.x, b.x)), cy1 = std::min(surface->height(), std::max(a.y, b.y));
  auto rgb = [](uint32_t c) {
    const ui::COLORREF r = ui::ResolveColour(c);
    return 0xFF000000u | (ui::GetRValue(r) << 16) | (ui::GetGValue(r) << 8) | ui::GetBValue(r);
  };
  uint32_t lastColour = 0xFFFFFFFFu, lastRgb = 0;
  for (const Glyph& g : glyphs_) {
    if (g.colour != lastColour) lastColour = g.colour, lastRgb = rgb(g.colour);
    // The baseline point in device pixels; masks run downwards from their top row.
    const ui::Point o = dc->LPtoDP({g.x, g.y});
    // The one pixel taken off cancels the inset at which Render draws, so the pen start falls on
    // o.x.
    const int left = o.x - 1, top = o.y - g.mask->ascent;
    if (left >= cx1 || top >= cy1 || left + g.mask->width <= cx0 || top + g.mask->height <= cy0) continue;
    for (int y = 0; y < g.mask->height; ++y) {
      const int dy = top + y;
      if (dy < cy0 || dy >= cy1) continue;
      auto* line = reinterpret_cast<uint32_t*>(surface->scanLine(dy));
      const uint8_t* bits = g.mask->bits.data() + static_cast<size_t>(y) * g.mask->width;
      for (int x = 0; x < g.mask->width; ++x) {
        const int dx = left + x;
        if (bits[x] && dx >= cx0 && dx < cx1) line[dx] = lastRgb;
      }
    }
  }
  for (const BarItem& bar : bars_) {
    const ui::Point p0 = dc->LPtoDP({bar.x0, bar.y}), p1 = dc->LPtoDP({bar.x1, bar.y});
    if (p0.y < cy0 || p0.y >= cy1) continue;
    auto* line = reinterpret_cast<uint32_t*>(surface->scanLine(p0.y));
    const uint32_t c = rgb(bar.colour);
    // The right end is excluded: device ends 10 and 14 set pixels 10 to 13.
    for (int x = std::max(cx0, std::min(p0.x, p1.x)); x < std::min(cx1, std::max(p0.x, p1.x)); ++x) line[x] = c;
  }
  glyphs_.clear();
  bars_.clear();
}

}  // namespace chart
