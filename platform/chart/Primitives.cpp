/*
 * Draws the basic marks of the chart: plain and labelled lines, sounding figures and single
 * characters. Line geometry is taken part by part, thinned, then stroked whole or in pieces that
 * leave room for labels along it. Numeric text goes to the context's digit run, other text and
 * strokes to its painter. Heights in these functions grow upward, so a baseline is found by
 * subtracting from the point's y. The two GD_ functions work on the thread's active context and
 * share a per-thread font number.
 */
#include "platform/chart/Primitives.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/chart/ColorsMap.h"
#include "platform/chart/SymbolDigits.h"
#include "platform/chart/MapContext.h"
#include "platform/chart/SymbolFont.h"
#include "platform/chart/SymbolPainter.h"
#include "platform/chart/SymbolRules.h"
#include "platform/chart/SymbolisationAccess.h"

namespace chart {

// Elements beyond kMaxElements are dropped silently, and the style is returned either way so that
// calls can be chained.
TStyledLine& TStyledLine::addLine(uint32_t colour, int spacing, int width, int style) {
  if (count >= kMaxElements) return *this;
  Element& e = element[count++];
  e = Element{};
  e.kind = kLine;
  e.colour = colour;
  e.spacing = spacing;
  e.width = width;
  e.style = style;
  return *this;
}

TStyledLine& TStyledLine::addText(int flags, uint32_t colour, const char* text) {
  if (count >= kMaxElements) return *this;
  Element& e = element[count++];
  e = Element{};
  e.kind = kText;
  e.flags = flags;
  e.colour = colour;
  if (text) {
    // strncpy writes no terminator when the text fills the space, hence the explicit zero on the
    // next line. Longer text is cut; a null text leaves the element empty, and prComplexLine
    // passes over empty texts.
    std::strncpy(e.text, text, sizeof e.text - 1);
    e.text[sizeof e.text - 1] = 0;
  }
  return *this;
}

namespace {

int PenStyle(int style) { return style == 1 ? ui::PS_DASH : style == 2 ? ui::PS_DOT : ui::PS_SOLID; }

// The parts of a geometry as window polylines; rings of an area are closed.
void ForEachPart(MapObject* g, const auto& fn) {
  const bool area = symb::Kind(g) == symb::kGeomArea;
  const int parts = symb::PartCount(g);
  // One buffer serves all parts, so fn must not keep a reference to the line after it returns.
  std::vector<ui::Point> line;
  for (int i = 0; i < parts; ++i) {
    int n = 0;
    const Point* p = symb::Part(g, i, &n);
    if (!p || n < 2) continue;
    // The cast relies on Point and ui::Point having the same layout.
    SymbolPainter::Thin(reinterpret_cast<const ui::Point*>(p), n, line);
    // Closure is tested on the original points, and the ring is closed with the thinned line's own
    // first point so that both ends meet exactly.
    if (area && !(p[0] == p[n - 1])) line.push_back(line.front());
    fn(line);
  }
}

// Styled pens work for lines one pixel wide, so wider styled lines are cut into dashes here.
// Callers pass style 0 when the pen already carries the pattern, otherwise it would be applied
// twice.
void Stroke(SymbolPainter& sp, const std::vector<ui::Point>& line, int width, int style) {
  if (style != 0 && width > 1) sp.DashedPolyline(line.data(), static_cast<int>(line.size()), style == 2 ? 2 : 8, 4);
  else sp.Polyline(line.data(), static_cast<int>(line.size()));
}

// Pieces of a polyline outside the given distance intervals (sorted, along the line).
std::vector<std::vector<ui::Point>> CutOut(const std::vector<ui::Point>& line,
                                           const std::vector<std::pair<double, double>>& gaps) {
  // With a line from (0,0) to (100,0) and a gap 40 to 60, the result is (0,0)-(40,0) and
  // (60,0)-(100,0). Pieces may hold fewer than two points, for instance when a gap covers an end,
  // so the caller has to check before stroking.
  std::vector<std::vector<ui::Point>> out(1);
  size_t gi = 0;
  double at = 0;
  // gi only moves forward, so distances must be asked for in rising order.
  auto inGap = [&](double d) {
    while (gi < gaps.size() && d > gaps[gi].second) ++gi;
    return gi < gaps.size() && d >= gaps[gi].first;
  };
  auto pointAt = [](ui::Point a, ui::Point b, double t) {
    return ui::Point{static_cast<int32_t>(std::lround(a.x + (b.x - a.x) * t)),
                     static_cast<int32_t>(std::lround(a.y + (b.y - a.y) * t))};
  };
  if (!inGap(0)) out.back().push_back(line[0]);
  for (size_t i = 1; i < line.size(); ++i) {
    const ui::Point a = line[i - 1], b = line[i];
    const double len = std::sqrt((double(b.x) - a.x) * (double(b.x) - a.x) + (double(b.y) - a.y) * (double(b.y) - a.y));
    // Gap edges within this segment.
    for (size_t k = gi; k < gaps.size() && len > 0; ++k) {
      for (double edge : {gaps[k].first, gaps[k].second}) {
        if (edge <= at || edge >= at + len) continue;
        const ui::Point e = pointAt(a, b, (edge - at) / len);
        // The start of a gap ends the current piece and opens an empty one; the end of the gap
        // gives that new piece its first point.
        if (edge == gaps[k].first) {
          out.back().push_back(e);
          out.emplace_back();
        } else {
          out.back().push_back(e);
        }
      }
      // The gaps are sorted, so once one starts beyond this segment the later ones do too.
      if (gaps[k].first >= at + len) break;
    }
    at += len;
    if (!inGap(at)) out.back().push_back(b);
  }
  return out;
}

}  // namespace

// Returns 1 when at least one part had two points or more to stroke, else 0.
int prSimpleLine(TMapContext* context, MapObject* geometry, uint32_t colour, int width, int style) {
  if (!context || !geometry) return 0;
  SymbolPainter& sp = context->painter();
  const bool styledThin = style != 0 && width <= 1;
  sp.SetPen(AsPaletteColour(colour), width, styledThin ? PenStyle(style) : ui::PS_SOLID);
  int drawn = 0;
  ForEachPart(geometry, [&](const std::vector<ui::Point>& line) {
    Stroke(sp, line, width, styledThin ? 0 : style);
    drawn = 1;
  });
  return drawn;
}

namespace {

// Contour labels are figures: they are set with the sounding digits when they are only
// digits, blanks and a minus sign.
bool FigureText(const char* t) {
  // A decimal point does not pass, so "2.5" is set as ordinary text while "-10" is set with
  // digits.
  for (; *t; ++t)
    if (!((*t >= '0' && *t <= '9') || *t == ' ' || *t == '-')) return false;
  return true;
}

constexpr int kLabelHeight = 11;

int FigureWidth(const DigitMask* d, const char* t) {
  int w = 0;
  // Blanks and minus signs take half a zero's advance plus one: with every advance 7, "-10" is 4 +
  // 7 + 7 = 18 wide. SetFigure must step by the same amounts or the label drifts off centre.
  for (; *t; ++t) w += (*t >= '0' && *t <= '9') ? d[*t - '0'].advance : d[0].advance / 2 + 1;
  return w;
}

void SetFigure(TMapContext* c, const DigitMask* d, int x, int y, const char* t, uint32_t colour) {
  // Centred on (x, y): the figure's middle on the point.
  int at = x - FigureWidth(d, t) / 2;
  // With an ascent of 9 and y = 100 the baseline is 100 - 4 + 1 = 97, which puts the middle of the
  // digits near the point.
  const int baseline = y - d[0].ascent / 2 + 1;
  for (; *t; ++t) {
    if (*t >= '0' && *t <= '9') {
      c->digits().Add(d, at, baseline, *t, colour);
      at += d[*t - '0'].advance;
    } else if (*t == '-') {
      c->digits().Bar(at, at + d[0].advance / 2, baseline + d[0].ascent / 3, colour);
      at += d[0].advance / 2 + 1;
    } else {
      at += d[0].advance / 2 + 1;
    }
  }
}

}  // namespace

int prComplexLine(TMapContext* context, MapObject* geometry, const TStyledLine* style) {
  if (!context || !geometry || !style) return 0;
  const TStyledLine::Element* lineEl = nullptr;
  const TStyledLine::Element* textEl = nullptr;
  // The first line element and the first non-empty text are used and later ones ignored. Without a
  // line element nothing is drawn, not even the text.
  for (int i = 0; i < std::min(style->count, TStyledLine::kMaxElements); ++i) {
    const auto& e = style->element[i];
    if (e.kind == TStyledLine::kLine && !lineEl) lineEl = &e;
    if (e.kind == TStyledLine::kText && !textEl && e.text[0]) textEl = &e;
  }
  if (!lineEl) return 0;
  SymbolPainter& sp = context->painter();
  const bool figures = textEl && FigureText(textEl->text);
  const DigitMask* digits = figures ? Digits(kLabelHeight, 400) : nullptr;
  int textWidth = 0;
  if (textEl) textWidth = figures ? FigureWidth(digits, textEl->text) : sp.TextExtent(textEl->text, kLabelHeight).cx;
  const bool styledThin = lineEl->style != 0 && lineEl->width <= 1;
  int drawn = 0;
  std::vector<float> lengths;
  ForEachPart(geometry, [&](const std::vector<ui::Point>& line) {
    // lengths[i] is the distance along the line from its start to vertex i; it serves below to
    // find the segment under each label.
    lengths.resize(line.size());
    double total = 0;
    lengths[0] = 0;
    for (size_t i = 1; i < line.size(); ++i) {
      const double dx = double(line[i].x) - line[i - 1].x, dy = double(line[i].y) - line[i - 1].y;
      total += std::sqrt(dx * dx + dy * dy);
      lengths[i] = static_cast<float>(total);
    }
    // Label positions: every spacing pixels, or once in the middle of a line long enough.
    std::vector<double> labels;
    // Lines no longer than three label widths stay unlabelled. With spacing 200, length 500 and
    // text width 30, labels fall at 100 and 300; 500 is past the limit of 470. A line of 150 gets
    // one at 75. Spacing 0 or less counts as the whole length, which also gives one label in the
    // middle.
    if (textEl && total > 3.0 * textWidth) {
      const double spacing = lineEl->spacing > 0 ? lineEl->spacing : total;
      if (total < spacing) labels.push_back(total / 2);
      else
        for (double d = spacing / 2; d < total - textWidth; d += spacing) labels.push_back(d);
    }
    std::vector<std::pair<double, double>> gaps;
    // Only text set along the line interrupts it, with one pixel spare on each side: a 30 pixel
    // label at 100 cuts 84 to 116. Other labels are drawn over the unbroken line.
    if (textEl && (textEl->flags & TStyledLine::kTextAlong))
      for (double d : labels) gaps.emplace_back(d - textWidth / 2.0 - 1, d + textWidth / 2.0 + 1);
    sp.SetPen(AsPaletteColour(lineEl->colour), lineEl->width, styledThin ? PenStyle(lineEl->style) : ui::PS_SOLID);
    if (gaps.empty()) {
      Stroke(sp, line, lineEl->width, styledThin ? 0 : lineEl->style);
    } else {
      for (const auto& piece : CutOut(line, gaps))
        if (piece.size() >= 2) Stroke(sp, piece, lineEl->width, styledThin ? 0 : lineEl->style);
    }
    drawn = 1;
    // The labels, centred on the line at their places.
    for (double d : labels) {
      // Finds the first vertex beyond d, so the label lies between vertices i - 1 and i. For
      // lengths 0, 60, 150 and d = 100, i is 2 and t is 40 / 90, about 0.44.
      const size_t i = std::upper_bound(lengths.begin(), lengths.end(), static_cast<float>(d)) - lengths.begin();
      if (i == 0 || i >= line.size()) continue;
      const double len = lengths[i] - lengths[i - 1];
      const double t = len > 0 ? (d - lengths[i - 1]) / len : 0;
      const int x = static_cast<int>(std::lround(line[i - 1].x + (line[i].x - line[i - 1].x) * t));
      const int y = static_cast<int>(std::lround(line[i - 1].y + (line[i].y - line[i - 1].y) * t));
      if (figures) SetFigure(context, digits, x, y, textEl->text, AsPaletteColour(textEl->colour));
      else
        sp.Text(x, y - kLabelHeight / 2 + 2, textEl->text, AsPaletteColour(textEl->colour), kLabelHeight, 400,
                ui::TA_CENTER | ui::TA_BASELINE);
    }
  });
  return drawn;
}

void _DrawSoundValue(TMapContext* context, int x, int y, double value, int quality, int technique, int status,
                     int flags, int reserved) {
  (void)technique;
  (void)reserved;
  // NaN and infinite values draw nothing.
  if (!context || !std::isfinite(value)) return;
  const SoundingFigure f = FormatSounding(value);
  if (!f.whole[0]) return;
  // The safety depth is multiplied by the context's depth unit because value is already in that
  // unit. A sounding exactly at the limit counts as shallow.
  const bool shallow = value <= SafetyDepth(context->contours()) * context->depthUnit();
  // Bit 0 of flags asks for a neutral figure: plain colour and normal weight, whatever the depth.
  const uint32_t colour = (flags & 1) ? MapColour(kCmPlain) : MapColour(shallow ? kCmShallowSounding : kCmDeepSounding);
  const int weight = shallow && !(flags & 1) ? 700 : 400;
  const DigitMask* big = Digits(12, weight);
  const DigitMask* small = f.tenth ? Digits(9, weight) : nullptr;
  int width = 0;
  for (const char* c = f.whole; *c; ++c) width += big[*c - '0'].advance;
  const int wholeWidth = width;
  // The smaller tenth counts towards the width, so the whole figure is centred on the point and
  // not just its integer part.
  if (small) width += small[f.tenth - '0'].advance;
  const int left = x - width / 2;
  const int baseline = y - big[0].ascent / 2 + 1;  // the figure's middle on the point
  DigitRun& run = context->digits();
  int at = left;
  for (const char* c = f.whole; *c; ++c) {
    run.Add(big, at, baseline, *c, colour);
    at += big[*c - '0'].advance;
  }
  // Three pixels below the baseline, so the tenth reads as a subscript.
  if (small) run.Add(small, at, baseline - 3, f.tenth, colour);
  // The bar that marks a drying height underlines the whole digits and stops before the tenth.
  if (f.drying) run.Bar(left, left + wholeWidth, baseline - 2, colour);
  // Doubtful, unreliable or not found: a small ring at the figure's upper left.
  if (quality == 3 || quality == 4 || quality == 5 || status == 18) {
    SymbolPainter& sp = context->painter();
    // The earlier pen and brush are not put back here, so whatever is drawn next has to set its
    // own.
    sp.SetPen(colour, 1);
    sp.NoBrush();
    sp.Circle(left - 2, baseline + big[0].ascent - 2, 1);
  }
}

namespace {
// Kept per thread and apart from any context, so a font chosen while no context is active still
// applies to later characters.
thread_local int selectedFont = 0;
}

// Returns the font selected before, so that the caller can restore it.
int GD_SelFont(int font) {
  const int previous = selectedFont;
  selectedFont = font;
  if (TMapContext* c = TMapContext::active()) c->selectFont(font);
  return previous;
}

int GD_CharXY(uint32_t colour, int x, int y, int ch) {
  TMapContext* c = TMapContext::active();
  if (!c) return 0;
  const uint32_t pc = AsPaletteColour(colour);
  SymbolPainter& sp = c->painter();
  const int font = selectedFont;
  // Symbol codes are handed on before the range check below, which applies to text characters
  // alone.
  if (font == kSymbolFont) return DrawSymbolGlyph(sp, ch, x, y, pc) ? 1 : 0;
  if (ch <= 0 || ch > 255) return 0;
  // Font numbers 6 to 34 serve directly as the text height and others give 12. Font 20 puts the
  // baseline at y - 8, font 0 at y - 4.
  const int height = font >= 6 && font <= 34 ? font : 12;
  const char text[2] = {static_cast<char>(ch), 0};
  sp.Text(x, y - height / 2 + 2, text, pc, height, 400, ui::TA_CENTER | ui::TA_BASELINE);
  return 1;
}

}  // namespace chart
