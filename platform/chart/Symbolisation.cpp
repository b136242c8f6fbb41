/*
 * Draws chart objects according to their class. A table gives each class a procedure code per
 * geometry kind with its colours, width and dash, and EngineProcedure turns such a code into a
 * function. That function reads the object's attributes, mostly looks its own table row up again,
 * and draws through the context's painter or the line primitives. Attributes are read by the codes
 * held in one shared set, so ResolveAttrs has to run before a drawing starts.
 */
#include "platform/chart/Symbolisation.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/chart/ColorsMap.h"
#include "platform/chart/MapContext.h"
#include "platform/chart/Primitives.h"
#include "platform/chart/SymbolFont.h"
#include "platform/chart/SymbolPainter.h"
#include "platform/chart/SymbolRules.h"
#include "platform/chart/SymbolisationAccess.h"

namespace chart {
namespace {

// Attribute codes of the dictionary last given to ResolveAttrs. The procedures below read them
// directly, other code through Attrs().
SymbAttrs attrs;

// Fills the procedure slot of a geometry for which a class draws nothing; EngineProcedure has no
// case for it and returns null. In the fill and stroke columns -1 plays the same part, which is
// why the procedures test them with >= 0.
constexpr int16_t N = kSymbNone;

// Class rules: point, line and area procedures, fill, stroke, width, dash.
const SymbClassRule kRules[] = {
    // Land and the shore
    {"LNDARE", kSymbPointMark, kSymbCoastline, kSymbAreaFill, kCmLand, -1, 0, 0},
    {"BUAARE", kSymbPointMark, N, kSymbAreaFill, kCmBuiltUp, -1, 0, 0},
    {"WEDKLP", N, N, N, -1, -1, 0, 0},
    {"COALNE", N, kSymbCoastline, N, -1, kCmCoastline, 2, 0},
    {"LAKSHR", kSymbPointMark, kSymbCoastline, N, -1, kCmCoastline, 1, 0},
    {"SLCONS", kSymbPointMark, kSymbCoastline, kSymbAreaFill, kCmLand, kCmCoastline, 2, 0},
    {"PONTON", N, kSymbCoastline, kSymbAreaFill, kCmGrey, kCmCoastline, 1, 0},
    {"HULKES", kSymbPointMark, N, kSymbAreaFill, kCmGrey, kCmCoastline, 1, 0},
    {"FLODOC", N, kSymbCoastline, kSymbAreaFill, kCmGrey, kCmCoastline, 1, 0},
    {"DYKCON", N, kSymbCoastline, kSymbAreaFill, kCmLand, kCmCoastline, 1, 0},
    {"CAUSWY", N, kSymbCoastline, kSymbAreaFill, kCmLand, kCmCoastline, 1, 0},
    {"LAKARE", N, N, kSymbAreaFill, kCmVeryShallow, kCmCoastline, 1, 0},
    {"RIVERS", N, kSymbStyledLine, kSymbAreaFill, kCmVeryShallow, kCmCoastline, 1, 0},
    {"CANALS", N, kSymbStyledLine, kSymbAreaFill, kCmVeryShallow, kCmCoastline, 1, 0},
    {"DOCARE", N, N, kSymbAreaFill, kCmVeryShallow, kCmCoastline, 1, 0},
    {"AIRARE", kSymbPointMark, N, kSymbAreaFill, kCmBuiltUp, -1, 0, 0},
    {"RUNWAY", N, kSymbPlainLine, kSymbAreaFill, kCmBuiltUp, kCmPlain, 1, 0},
    {"BUISGL", kSymbPointMark, N, kSymbAreaFill, kCmBuiltUp, kCmPlain, 1, 0},
    {"LNDELV", kSymbPointMark, kSymbStyledLine, N, -1, kCmBuiltUp, 1, 0},
    {"UNSARE", N, N, kSymbAreaFill, kCmBackground, kCmGrey, 1, 6},
    // Depths
    {"DEPARE", N, N, kSymbDepthArea, -1, -1, 0, 0},
    {"DRGARE", N, N, kSymbDepthArea, -1, kCmGrey, 1, 6},
    {"DEPCNT", N, kSymbDepthContour, N, -1, kCmContour, 1, 0},
    {"SOUNDG", kSymbSoundings, N, N, -1, -1, 0, 0},
    // Dangers
    {"WRECKS", kSymbWreck, N, kSymbObstruction, -1, kCmPlain, 1, 3},
    {"UWTROC", kSymbRock, N, N, -1, kCmPlain, 1, 0},
    {"OBSTRN", kSymbObstruction, kSymbObstruction, kSymbObstruction, -1, kCmPlain, 1, 3},
    // Aids to navigation
    {"LIGHTS", kSymbLight, N, N, -1, -1, 0, 0},
    {"BOYLAT", kSymbBuoy, N, N, -1, -1, 0, 0},
    {"BOYCAR", kSymbBuoy, N, N, -1, -1, 0, 0},
    {"BOYISD", kSymbBuoy, N, N, -1, -1, 0, 0},
    {"BOYSAW", kSymbBuoy, N, N, -1, -1, 0, 0},
    {"BOYSPP", kSymbBuoy, N, N, -1, -1, 0, 0},
    {"BOYINB", kSymbBuoy, N, N, -1, -1, 0, 0},
    {"BCNLAT", kSymbBeacon, N, N, -1, -1, 0, 0},
    {"BCNCAR", kSymbBeacon, N, N, -1, -1, 0, 0},
    {"BCNISD", kSymbBeacon, N, N, -1, -1, 0, 0},
    {"BCNSAW", kSymbBeacon, N, N, -1, -1, 0, 0},
    {"BCNSPP", kSymbBeacon, N, N, -1, -1, 0, 0},
    {"TOPMAR", kSymbTopmark, N, N, -1, -1, 0, 0},
    {"DAYMAR", kSymbTopmark, N, N, -1, -1, 0, 0},
    {"LITFLT", kSymbBuoy, N, N, -1, -1, 0, 0},
    {"LITVES", kSymbBuoy, N, N, -1, -1, 0, 0},
    {"FOGSIG", kSymbPointMark, N, N, -1, -1, 0, 0},
    {"RTPBCN", kSymbPointMark, N, N, -1, -1, 0, 0},
    {"RDOSTA", kSymbPointMark, N, N, -1, -1, 0, 0},
    {"RADSTA", kSymbPointMark, N, N, -1, -1, 0, 0},
    {"LNDMRK", kSymbPointMark, kSymbPlainLine, kSymbAreaFill, -1, kCmPlain, 1, 0},
    {"PILPNT", kSymbPointMark, N, N, -1, -1, 0, 0},
    {"MORFAC", kSymbPointMark, kSymbPlainLine, kSymbAreaFill, kCmGrey, kCmPlain, 1, 0},
    {"SILTNK", kSymbPointMark, N, kSymbAreaFill, kCmBuiltUp, kCmPlain, 1, 0},
    {"OFSPLF", kSymbPointMark, N, kSymbAreaFill, kCmGrey, kCmPlain, 1, 0},
    {"CGUSTA", kSymbPointMark, N, N, -1, -1, 0, 0},
    {"PILBOP", kSymbPointMark, N, N, -1, -1, 0, 0},
    // Routes, leading lines and areas of regulation
    {"NAVLNE", N, kSymbStyledLine, N, -1, kCmPlain, 1, 8},
    {"RECTRC", N, kSymbStyledLine, N, -1, kCmPlain, 1, 0},
    {"DWRTCL", N, kSymbStyledLine, N, -1, kCmTraffic, 1, 10},
    {"FAIRWY", N, N, kSymbBoundary, -1, kCmGrey, 1, 10},
    {"RESARE", N, N, kSymbBoundary, -1, kCmTraffic, 1, 6},
    {"CTNARE", kSymbPointMark, N, kSymbBoundary, -1, kCmTraffic, 1, 6},
    {"MIPARE", N, N, kSymbBoundary, -1, kCmTraffic, 1, 6},
    {"ACHARE", kSymbPointMark, N, kSymbBoundary, -1, kCmTraffic, 1, 6},
    {"ACHBRT", kSymbPointMark, N, kSymbBoundary, -1, kCmTraffic, 1, 6},
    {"CBLARE", N, N, kSymbBoundary, -1, kCmTraffic, 1, 8},
    {"PIPARE", N, N, kSymbBoundary, -1, kCmTraffic, 1, 8},
    {"DMPGRD", N, N, kSymbBoundary, -1, kCmGrey, 1, 6},
    {"SPLARE", N, N, kSymbBoundary, -1, kCmTraffic, 1, 6},
    {"PRCARE", kSymbPointMark, N, kSymbBoundary, -1, kCmTraffic, 1, 6},
    {"ISTZNE", N, N, kSymbBoundary, -1, kCmTraffic, 1, 6},
    {"TSSLPT", N, N, kSymbBoundary, -1, kCmTraffic, 1, 10},
    {"TSEZNE", N, N, kSymbAreaFill, kCmTraffic, -1, 0, 0},
    {"MARCUL", N, N, kSymbBoundary, -1, kCmGrey, 1, 6},
    {"FSHFAC", kSymbPointMark, kSymbPlainLine, kSymbBoundary, -1, kCmGrey, 1, 6},
    {"HRBARE", N, N, kSymbBoundary, -1, kCmGrey, 1, 10},
    {"CBLSUB", N, kSymbStyledLine, N, -1, kCmTraffic, 1, 6},
    {"CBLOHD", N, kSymbStyledLine, N, -1, kCmGrey, 1, 8},
    {"PIPSOL", N, kSymbStyledLine, N, -1, kCmTraffic, 2, 10},
    {"PIPOHD", N, kSymbStyledLine, N, -1, kCmGrey, 1, 10},
    {"FNCLNE", N, kSymbPlainLine, N, -1, kCmPlain, 1, 0},
    {"BRIDGE", N, kSymbPlainLine, kSymbAreaFill, kCmGrey, kCmPlain, 1, 0},
    {"TUNNEL", N, kSymbPlainLine, N, -1, kCmPlain, 1, 0},
    {"RAILWY", N, kSymbPlainLine, N, -1, kCmPlain, 1, 0},
    {"ROADWY", N, kSymbPlainLine, kSymbAreaFill, kCmBuiltUp, kCmPlain, 1, 0},
    {"GATCON", N, kSymbPlainLine, N, -1, kCmPlain, 1, 0},
    {"DAMCON", N, kSymbCoastline, kSymbAreaFill, kCmLand, kCmCoastline, 1, 0},
    {"CONVYR", N, kSymbPlainLine, N, -1, kCmPlain, 1, 0},
    // Names
    {"SEAARE", kSymbNameText, N, kSymbNameText, -1, kCmPlain, 0, 0},
    {"LNDRGN", kSymbNameText, N, kSymbNameText, -1, kCmPlain, 0, 0},
    // Meta and cartographic objects carry nothing to draw.
    {"M_COVR", N, N, N, -1, -1, 0, 0},
    {"M_QUAL", N, N, N, -1, -1, 0, 0},
    {"M_NPUB", N, N, N, -1, -1, 0, 0},
    {"M_NSYS", N, N, N, -1, -1, 0, 0},
    {"M_ACCY", N, N, N, -1, -1, 0, 0},
    {"M_CSCL", N, N, N, -1, -1, 0, 0},
    {"M_HOPA", N, N, N, -1, -1, 0, 0},
    {"M_SDAT", N, N, N, -1, -1, 0, 0},
    {"M_SREL", N, N, N, -1, -1, 0, 0},
    {"M_VDAT", N, N, N, -1, -1, 0, 0},
    {"MAGVAR", N, N, N, -1, -1, 0, 0},
    {"SBDARE", N, N, N, -1, -1, 0, 0},
};

// Looks the colour up at each call, so the table can hold colour-map entries instead of fixed
// colours.
uint32_t C(int entry) { return MapColour(entry); }

SymbolPainter& P(TMapContext* c) { return c->painter(); }

// Strokes every part of the geometry with one pen. The pen itself stays solid: a dash above 0 is
// cut into pieces by DashedPolyline. Pass closed for areas, so that the edge from the last point
// back to the first is drawn too.
void StrokeParts(TMapContext* ctx, MapObject* g, uint32_t colour, int width, int dash, bool closed) {
  SymbolPainter& p = P(ctx);
  p.SetPen(colour, width);
  const int parts = symb::PartCount(g);
  // Kept between calls to reuse its memory, one per thread so that threads do not share the
  // buffer.
  thread_local std::vector<ui::Point> ring;
  for (int i = 0; i < parts; ++i) {
    int n = 0;
    const Point* pts = symb::Part(g, i, &n);
    if (!pts || n < 2) continue;
    // The cast relies on Point and ui::Point having the same layout; a change to either type must
    // keep them alike.
    SymbolPainter::Thin(reinterpret_cast<const ui::Point*>(pts), n, ring);
    // Thin keeps the last point, so the ends of the source tell whether the ring already closes.
    // Adding the first point again without this test would give a zero-length edge at the join.
    if (closed && !(pts[0] == pts[n - 1])) ring.push_back(ring.front());
    // The gap is half the dash but at least 3 pixels: dash 10 gives a gap of 5, dash 3 would give
    // 1 and gets 3.
    if (dash > 0) p.DashedPolyline(ring.data(), static_cast<int>(ring.size()), dash, std::max(3, dash / 2));
    else p.Polyline(ring.data(), static_cast<int>(ring.size()));
  }
}

// Gathers all rings of the geometry and fills them in one call, because the alternate rule can
// leave holes open only when it sees outer and inner rings together. No outline is drawn; callers
// that want one call StrokeParts afterwards, so that the line lies on top of the fill.
void FillParts(TMapContext* ctx, MapObject* g, uint32_t colour) {
  thread_local std::vector<ui::Point> pts, ring;
  thread_local std::vector<int> sizes;
  pts.clear();
  sizes.clear();
  const int parts = symb::PartCount(g);
  for (int i = 0; i < parts; ++i) {
    int n = 0;
    const Point* q = symb::Part(g, i, &n);
    if (!q || n < 3) continue;
    // Only repeated points are dropped: areas that meet along a common edge (land pieces of
    // neighbouring coastline bins, adjoining depth areas) must keep every vertex of it, or
    // the two fills part and leave a seam of background between them.
    ring.clear();
    // Only neighbours in the sequence are compared, so a closing point equal to the first one
    // stays in the ring.
    for (int k = 0; k < n; ++k)
      if (ring.empty() || !(ring.back() == reinterpret_cast<const ui::Point*>(q)[k]))
        ring.push_back(reinterpret_cast<const ui::Point*>(q)[k]);
    // The count is tested again because repeats may have used it up: A, A, B, B passes the first
    // test with four points and leaves two, which enclose nothing.
    if (ring.size() < 3) continue;
    pts.insert(pts.end(), ring.begin(), ring.end());
    // Each size belongs to the run of points just appended; the sizes must add up to pts.size(),
    // or FillRings would cut the rings in the wrong places.
    sizes.push_back(static_cast<int>(ring.size()));
  }
  if (pts.empty()) return;
  SymbolPainter& p = P(ctx);
  p.NoPen();
  p.SetBrush(colour);
  p.FillRings(pts, sizes);
}

// Gives the place for a symbol: the point itself, or the middle of the bounding box for other
// kinds. For a concave area that middle can lie outside the shape. It can fail only for a point
// geometry.
bool AnchorPoint(MapObject* g, Point* at) {
  if (symb::Kind(g) == symb::kGeomPoint) return symb::PointOf(g, at);
  // The box edges are added in 64 bits below: two edges at 2,000,000,000 sum to 4,000,000,000,
  // which does not fit in 32 bits although their middle does.
  Rect b = symb::Box(g);
  *at = {static_cast<int32_t>((int64_t(b.left) + b.right) / 2), static_cast<int32_t>((int64_t(b.top) + b.bottom) / 2)};
  return true;
}

// The caller chooses what a missing attribute means; SymbDepthArea passes NaN, which
// DepthAreaEntry takes as an unknown limit.
double Num(GdbObject* o, int attr, double otherwise) {
  double v;
  return symb::Number(o, attr, &v) ? v : otherwise;
}

// Depths of soundings and dangers are stored in decimetres.
bool DepthMetres(GdbObject* o, double* metres) {
  double v;
  // Leaves metres unset when there is no depth, so callers must test the result first. A stored 57
  // becomes 5.7.
  if (!symb::Number(o, attrs.VALSOU, &v)) return false;
  *metres = v / 10.0;
  return true;
}

// Takes at most four colours in their stored order, and only the first pattern; without a pattern
// the default of MarkColours stays.
MarkColours ColoursOf(GdbObject* o) {
  MarkColours c;
  c.count = symb::List(o, attrs.COLOUR, c.colour, 4);
  uint8_t pat[2] = {};
  if (symb::List(o, attrs.COLPAT, pat, 2) > 0) c.pattern = pat[0];
  return c;
}

// Tries the attribute as a list first and then as a number, cut to an integer. The result 0 stands
// for a missing value as well as a stored 0, so callers treat 0 as "not given".
int FirstOf(GdbObject* o, int attr) {
  uint8_t v[4] = {};
  if (symb::List(o, attr, v, 4) > 0) return v[0];
  double d;
  return symb::Number(o, attr, &d) ? static_cast<int>(d) : 0;
}

// May be null for a class without a row; the procedures check for that and mostly fall back to a
// default colour and width.
const SymbClassRule* RuleOf(GdbObject* o) { return RuleForClass(symb::ClassOf(o)); }

// Rings the object when the context is in highlight mode and does nothing otherwise. Procedures
// call it last, so the ring lies over the finished symbol.
void DrawHighlight(TMapContext* ctx, MapObject* g) {
  if (ctx->eDetails() != kDetailsHighlight) return;
  Point at;
  if (!AnchorPoint(g, &at)) return;
  SymbolPainter& p = P(ctx);
  // Circle also fills with the current brush, and a filled circle would cover the symbol being
  // marked.
  p.NoBrush();
  p.SetPen(C(kCmHighlight), 3);
  p.Circle(at.x, at.y, 14);
}

// ---- Areas and lines ----

void SymbAreaFill(TMapContext* ctx, GdbObject* o, MapObject* g) {
  const SymbClassRule* r = RuleOf(o);
  if (symb::Kind(g) != symb::kGeomArea) return;
  if (r && r->fill >= 0) FillParts(ctx, g, C(r->fill));
  // A fill-only object ends here and gets no border, whatever stroke its row has.
  if (symb::FillOnly(o)) return;
  if (r && r->stroke >= 0 && r->width > 0) StrokeParts(ctx, g, C(r->stroke), r->width, r->dash, true);
}

// The shade comes from the depth range and the context's contours, not from the row, whose fill is
// -1 for both depth classes. The row only adds a border: dredged areas have a dashed one, depth
// areas none.
void SymbDepthArea(TMapContext* ctx, GdbObject* o, MapObject* g) {
  if (symb::Kind(g) != symb::kGeomArea) return;
  double d1 = Num(o, attrs.DRVAL1, std::nan("")), d2 = Num(o, attrs.DRVAL2, std::nan(""));
  FillParts(ctx, g, C(DepthAreaEntry(d1, d2, ctx->contours())));
  const SymbClassRule* r = RuleOf(o);
  if (r && r->stroke >= 0) StrokeParts(ctx, g, C(r->stroke), r->width, r->dash, true);
}

// Serves lines and areas alike; an area is filled first so that the shoreline stays visible on
// top. The stroke is drawn even if the row has none: LNDARE, with stroke -1 and width 0, gets the
// coastline colour at width 1. Lines are solid here, as the row's dash is not used.
void SymbCoastline(TMapContext* ctx, GdbObject* o, MapObject* g) {
  const SymbClassRule* r = RuleOf(o);
  const int kind = symb::Kind(g);
  if (kind == symb::kGeomArea && r && r->fill >= 0) FillParts(ctx, g, C(r->fill));
  if (kind == symb::kGeomArea && symb::FillOnly(o)) return;
  StrokeParts(ctx, g, C(r && r->stroke >= 0 ? r->stroke : int(kCmCoastline)), r ? std::max<int>(1, r->width) : 2, 0,
              kind == symb::kGeomArea);
}

// Takes colour, width and dash from the row, with a plain solid line of width 1 when there is no
// row. NAVLNE, for instance, has dash 8 and so a gap of 4.
void SymbStyledLine(TMapContext* ctx, GdbObject* o, MapObject* g) {
  const SymbClassRule* r = RuleOf(o);
  StrokeParts(ctx, g, C(r && r->stroke >= 0 ? r->stroke : int(kCmPlain)), r ? std::max<int>(1, r->width) : 1,
              r ? r->dash : 0, symb::Kind(g) == symb::kGeomArea);
}

// Draws the outline of a regulated area and, for some classes, a mark at its middle. The outline
// is always closed, which fits because the table uses this procedure only for areas.
void SymbBoundary(TMapContext* ctx, GdbObject* o, MapObject* g) {
  const SymbClassRule* r = RuleOf(o);
  const uint32_t colour = C(r && r->stroke >= 0 ? r->stroke : int(kCmTraffic));
  StrokeParts(ctx, g, colour, r ? std::max<int>(1, r->width) : 1, r ? r->dash : 6, true);
  if (ctx->mode() & kModeSimplified) return;
  Rect b = symb::Box(g);
  // An area under 40 units in either direction keeps its outline but gets no mark, which would
  // crowd it. The differences are taken in 64 bits because far-apart edges can overflow 32.
  if (std::abs(int64_t(b.right) - b.left) < 40 || std::abs(int64_t(b.bottom) - b.top) < 40) return;
  Point at;
  AnchorPoint(g, &at);
  // Classes not named in this chain, such as CBLARE or FAIRWY, end with the outline alone.
  if (r && (!std::strcmp(r->acronym, "ACHARE") || !std::strcmp(r->acronym, "ACHBRT"))) {
    DrawAnchor(P(ctx), at.x, at.y, colour);
  } else if (r && !std::strcmp(r->acronym, "CTNARE")) {
    P(ctx).Text(at.x, at.y, "!", colour, 14, 700);
  } else if (r && (!std::strcmp(r->acronym, "RESARE") || !std::strcmp(r->acronym, "MIPARE"))) {
    // The restriction mark: a bar over a ring.
    SymbolPainter& p = P(ctx);
    p.SetPen(colour, 1);
    p.NoBrush();
    p.Circle(at.x, at.y, 5);
    // With y up, the bar lies 7 above the centre, 2 clear of the ring of radius 5.
    p.Line(at.x - 7, at.y + 7, at.x + 7, at.y + 7);
  }
}

void SymbNameText(TMapContext* ctx, GdbObject* o, MapObject* g) {
  if (ctx->mode() & kModeSimplified) return;
  std::string name = symb::Text(o, attrs.OBJNAM);
  if (name.empty()) return;
  Point at;
  if (!AnchorPoint(g, &at)) return;
  // The name goes to the context's deferred text; nothing is painted here.
  ctx->deferText(at.x, at.y, name, C(kCmPlain), 12);
}

// ---- Depths ----

void EngineDepthContour(TMapContext* ctx, GdbObject* o, MapObject* g) {
  double v;
  // A contour without a value is not drawn at all, not even as a bare line.
  if (!symb::Number(o, attrs.VALDCO, &v)) return;
  const double safety = SafetyDepth(ctx->contours());
  // The safety contour is drawn twice as wide as the others. The small tolerance lets two doubles
  // count as equal despite rounding.
  const int width = std::fabs(v - safety) < 1e-6 ? 2 : 1;
  Rect b = symb::Box(g);
  // Only a contour that is short in both directions loses its label; one of 200 by 10 still has
  // room for it along its length.
  const bool small = std::abs(int64_t(b.right) - b.left) <= 30 && std::abs(int64_t(b.bottom) - b.top) <= 30;
  if (small || (ctx->mode() & kModeSimplified)) {
    prSimpleLine(ctx, g, _anSp57ColorsMap[kCmContour], width, 0);
    return;
  }
  TStyledLine s;
  char label[32];
  if (ContourLabel(v, label, sizeof label)) s.addText(TStyledLine::kTextAlong, _anSp57ColorsMap[kCmContourLabel], label);
  s.addLine(_anSp57ColorsMap[kCmContour], 400, width);
  prComplexLine(ctx, g, &s);
}

// Up to 12000 the stored figure is plain decimetres, enough for 1200 m. Above that it is whole
// metres plus 12000: 13500 gives 1500 * 10 = 15000 decimetres, or 1500 m.
double DecodedDecimetres(int raw) { return raw > 12000 ? (raw - 12000) * 10.0 : raw; }

// Draws either a group of soundings, whose depths sit in the geometry, or a single one, whose
// depth is the VALSOU attribute. Nothing is drawn when the detail level is below -1.
void EngineSoundings(TMapContext* ctx, GdbObject* o, MapObject* g) {
  if (ctx->details() < -1) return;
  // These attributes belong to the object, so one reading serves every sounding of the group.
  const int q = FirstOf(o, attrs.QUASOU), t = FirstOf(o, attrs.TECSOU), st = FirstOf(o, attrs.STATUS);
  const double unit = ctx->depthUnit();
  if (symb::Kind(g) == symb::kGeomMultiPoint) {
    const int n = symb::MultiCount(g);
    for (int i = 0; i < n; ++i) {
      Point p = symb::MultiPoint(g, i);
      // The steps run from stored figure to decimetres, metres and then the display unit: 123 is
      // 12.3 m before it is multiplied by unit.
      _DrawSoundValue(ctx, p.x, p.y, DecodedDecimetres(symb::MultiDepth(g, i)) / 10.0 * unit, q, t, st, 0, 0);
    }
    return;
  }
  Point p;
  double m;
  if (symb::PointOf(g, &p) && DepthMetres(o, &m)) _DrawSoundValue(ctx, p.x, p.y, m * unit, q, t, st, 0, 0);
}

// Depth figure and glyph are independent: a wreck may show either, both or neither. All of it,
// highlight included, is left out when the detail level is below -1.
void EngineWreck(TMapContext* ctx, GdbObject* o, MapObject* g) {
  if (ctx->details() < -1) return;
  Point p;
  if (symb::Kind(g) != symb::kGeomPoint || !symb::PointOf(g, &p)) return;
  const int category = FirstOf(o, attrs.CATWRK);
  double m;
  if (DepthMetres(o, &m)) {
    const int q = FirstOf(o, attrs.QUASOU), t = FirstOf(o, attrs.TECSOU), st = FirstOf(o, attrs.STATUS);
    // With a category the figure moves 10 to the right, to leave the position itself to the glyph.
    _DrawSoundValue(ctx, p.x + (category > 0 ? 10 : 0), p.y, m * ctx->depthUnit(), q, t, st, 0, 0);
  }
  const int glyph = WreckGlyph(category);
  if (glyph) {
    // The glyph numbers have their meaning only in this font, so it must be selected before the
    // character is drawn.
    GD_SelFont(kSymbolFont);
    GD_CharXY(_anSp57ColorsMap[kCmPlain], p.x, p.y, glyph);
  }
  DrawHighlight(ctx, g);
}

// Ignores the class row and always draws a plain solid line of width 1. The grey dashed stroke of
// FSHFAC therefore shows on its areas and not on its lines.
void EnginePlainLine(TMapContext* ctx, GdbObject*, MapObject* g) {
  prSimpleLine(ctx, g, _anSp57ColorsMap[kCmPlain], 1, 0);
}

// ---- Dangers ----

void SymbRock(TMapContext* ctx, GdbObject* o, MapObject* g) {
  Point p;
  if (!symb::PointOf(g, &p)) return;
  SymbolPainter& sp = P(ctx);
  DrawRock(sp, p.x, p.y, FirstOf(o, attrs.WATLEV));
  double m;
  if (DepthMetres(o, &m)) {
    // Both sides are in metres, so the test comes before any conversion to the display unit. With
    // a safety depth of 10, a rock at 4.5 is ringed and one at 12 is not.
    if (m <= SafetyDepth(ctx->contours())) DrawDangerRing(sp, p.x, p.y, 9);
    // Only the figure depends on the detail level; the rock and its ring stay. It is set to the
    // right so that it does not cover the rock.
    if (ctx->details() >= -1) _DrawSoundValue(ctx, p.x + 12, p.y - 4, m * ctx->depthUnit(), 0, 0, 0, 0, 0);
  }
  DrawHighlight(ctx, g);
}

void SymbObstruction(TMapContext* ctx, GdbObject* o, MapObject* g) {
  const int kind = symb::Kind(g);
  if (kind == symb::kGeomLine || kind == symb::kGeomArea) {
    // Lines and areas get fixed values here, the same as the WRECKS and OBSTRN rows hold; a change
    // to those rows does not reach this call.
    StrokeParts(ctx, g, C(kCmPlain), 1, 3, kind == symb::kGeomArea);
    return;
  }
  Point p;
  if (!symb::PointOf(g, &p)) return;
  SymbolPainter& sp = P(ctx);
  if (FirstOf(o, attrs.WATLEV) == 2) {  // always dry: a small rock above water
    sp.SetPen(C(kCmPlain), 1);
    sp.SetBrush(C(kCmLand));
    sp.Circle(p.x, p.y, 4);
    return;
  }
  double m;
  if (DepthMetres(o, &m)) {
    // Unlike a rock, an obstruction of known depth is ringed whether or not it is deeper than the
    // safety depth.
    DrawDangerRing(sp, p.x, p.y, 8);
    if (ctx->details() >= -1) _DrawSoundValue(ctx, p.x, p.y - 4, m * ctx->depthUnit(), 0, 0, 0, 0, 0);
  } else {
    // Without a depth a short bar inside a slightly smaller ring takes the place of the figure.
    DrawDangerRing(sp, p.x, p.y, 7);
    sp.SetPen(C(kCmPlain), 1);
    sp.Line(p.x - 3, p.y, p.x + 3, p.y);
  }
  DrawHighlight(ctx, g);
}

// ---- Aids to navigation ----

void SymbBuoy(TMapContext* ctx, GdbObject* o, MapObject* g) {
  // Also draws light floats and light vessels, whose rows name this procedure. A missing shape
  // reaches DrawBuoy as 0.
  Point p;
  if (!symb::PointOf(g, &p)) return;
  DrawBuoy(P(ctx), p.x, p.y, FirstOf(o, attrs.BOYSHP), ColoursOf(o));
  DrawHighlight(ctx, g);
}

void SymbBeacon(TMapContext* ctx, GdbObject* o, MapObject* g) {
  Point p;
  if (!symb::PointOf(g, &p)) return;
  DrawBeacon(P(ctx), p.x, p.y, FirstOf(o, attrs.BCNSHP), ColoursOf(o));
  DrawHighlight(ctx, g);
}

void SymbTopmark(TMapContext* ctx, GdbObject* o, MapObject* g) {
  Point p;
  if (!symb::PointOf(g, &p)) return;
  const SymbClassRule* r = RuleOf(o);
  // The class is all that separates the two; shape and colours come from the same attributes.
  const bool daymark = r && !std::strcmp(r->acronym, "DAYMAR");
  // Topmarks and daymarks share the position of their buoy or beacon: they sit on top of it.
  DrawTopmark(P(ctx), p.x, p.y, daymark ? 19 : 21, FirstOf(o, attrs.TOPSHP), ColoursOf(o));
}


// Picks the point symbol by class acronym. A class can be given this procedure in the table
// without a branch here: HULKES, SLCONS and AIRARE, for example, get the general mark of the last
// branch.
void SymbPointMark(TMapContext* ctx, GdbObject* o, MapObject* g) {
  Point p;
  if (!AnchorPoint(g, &p)) return;
  const SymbClassRule* r = RuleOf(o);
  const char* a = r ? r->acronym : "";
  SymbolPainter& sp = P(ctx);
  if (!std::strcmp(a, "LNDMRK")) {
    DrawLandmark(sp, p.x, p.y, FirstOf(o, attrs.CATLMK), FirstOf(o, attrs.CONVIS) == 1);
  } else if (!std::strcmp(a, "FOGSIG")) {
    DrawFogSignal(sp, p.x, p.y);
  } else if (!std::strcmp(a, "RTPBCN") || !std::strcmp(a, "RDOSTA") || !std::strcmp(a, "RADSTA")) {
    DrawRadarStation(sp, p.x, p.y);
  } else if (!std::strcmp(a, "PILPNT")) {
    sp.SetPen(C(kCmPlain), 1);
    sp.SetBrush(C(kCmPlain));
    sp.Circle(p.x, p.y, 1);
  } else if (!std::strcmp(a, "MORFAC")) {
    // A mooring facility that has a buoy shape is drawn as that buoy, any other as a grey square
    // with sides of 6.
    const int shape = FirstOf(o, attrs.BOYSHP);
    if (shape) DrawBuoy(sp, p.x, p.y, shape, ColoursOf(o));
    else {
      sp.SetPen(C(kCmPlain), 1);
      sp.SetBrush(C(kCmGrey));
      ui::Point sq[] = {{p.x - 3, p.y - 3}, {p.x + 3, p.y - 3}, {p.x + 3, p.y + 3}, {p.x - 3, p.y + 3}};
      sp.Polygon(sq, 4);
    }
  } else if (!std::strcmp(a, "CTNARE")) {
    // Text stands on its baseline with y up, so starting 6 lower brings the 14-pixel character
    // roughly to the middle of the point.
    sp.Text(p.x, p.y - 6, "!", C(kCmTraffic), 14, 700);
  } else if (!std::strcmp(a, "BUISGL") || !std::strcmp(a, "OFSPLF") || !std::strcmp(a, "SILTNK") ||
             !std::strcmp(a, "BUAARE")) {
    sp.SetPen(C(kCmPlain), 1);
    sp.SetBrush(C(kCmBuiltUp));
    // A tank is round and the others square, both 8 across, so they differ in form but not in
    // weight.
    if (!std::strcmp(a, "SILTNK")) sp.Circle(p.x, p.y, 4);
    else {
      ui::Point sq[] = {{p.x - 4, p.y - 4}, {p.x + 4, p.y - 4}, {p.x + 4, p.y + 4}, {p.x - 4, p.y + 4}};
      sp.Polygon(sq, 4);
    }
  } else if (!std::strcmp(a, "ACHARE") || !std::strcmp(a, "ACHBRT")) {
    DrawAnchor(sp, p.x, p.y, C(kCmTraffic));
  } else if (!std::strcmp(a, "LNDARE") || !std::strcmp(a, "LNDELV")) {
    sp.SetPen(C(kCmCoastline), 1);
    sp.SetBrush(C(kCmCoastline));
    sp.Circle(p.x, p.y, 1);
  } else if (!std::strcmp(a, "CGUSTA") || !std::strcmp(a, "FSHFAC") || !std::strcmp(a, "PILBOP")) {
    DrawPositionMark(sp, p.x, p.y, C(kCmPlain), 3);
  } else {
    // The violet colour sets this fallback apart from the classes that are given the same mark in
    // the plain colour just above.
    DrawPositionMark(sp, p.x, p.y, C(kCmViolet), 3);
  }
  DrawHighlight(ctx, g);
}

}  // namespace

// Declared after the unnamed namespace has closed: inside it, this would name a separate function
// local to this file, and the link would fail.
void SymbLight(TMapContext* ctx, GdbObject* o, MapObject* g);  // SymbolisationLights.cpp

// Returns the live set, so a kept reference shows the new codes after a later ResolveAttrs.
const SymbAttrs& Attrs() { return attrs; }

// Looks up the code of every attribute the drawing uses. Run it again when the dictionary changes,
// as the stored codes come from the one given here.
void ResolveAttrs(const TGdbDictionary* d) {
  SymbAttrs a;
// Uses one name both as the member and, through #name, as the acronym to look up, so the two
// cannot drift apart. A new attribute needs its line here as well as its member.
#define RESOLVE(name) a.name = symb::AttrCode(d, #name)
  RESOLVE(DRVAL1); RESOLVE(DRVAL2); RESOLVE(VALDCO); RESOLVE(VALSOU); RESOLVE(COLOUR); RESOLVE(COLPAT);
  RESOLVE(BOYSHP); RESOLVE(BCNSHP); RESOLVE(TOPSHP); RESOLVE(CATLMK); RESOLVE(CONVIS); RESOLVE(WATLEV);
  RESOLVE(CATWRK); RESOLVE(LITCHR); RESOLVE(SIGGRP); RESOLVE(SIGPER); RESOLVE(SECTR1); RESOLVE(SECTR2);
  RESOLVE(VALNMR); RESOLVE(ORIENT); RESOLVE(OBJNAM); RESOLVE(SCAMIN); RESOLVE(QUASOU); RESOLVE(TECSOU);
  RESOLVE(STATUS); RESOLVE(CATLIT);
#undef RESOLVE
  // The set is replaced as a whole, so no code of an earlier dictionary survives.
  attrs = a;
}

// Goes through the table from the top with a case-sensitive comparison; of two rows with the same
// acronym the first would win. An unknown class gives null.
const SymbClassRule* FindClassRule(const char* acronym) {
  for (const auto& r : kRules)
    if (!std::strcmp(r.acronym, acronym)) return &r;
  return nullptr;
}

// Hands out the table itself, not a copy; it is static, so pointers to its rows stay valid while
// the program runs.
const SymbClassRule* ClassRules(int* count) {
  *count = static_cast<int>(sizeof kRules / sizeof kRules[0]);
  return kRules;
}

// Connects the codes of the table to the functions. A new code needs a case here, or its classes
// draw nothing. The result is null for kSymbNone and unknown codes, so it must be tested before
// the call.
SymbProcedure EngineProcedure(int code) {
  switch (code) {
    case kSymbAreaFill: return SymbAreaFill;
    case kSymbDepthArea: return SymbDepthArea;
    case kSymbCoastline: return SymbCoastline;
    case kSymbBoundary: return SymbBoundary;
    case kSymbStyledLine: return SymbStyledLine;
    case kSymbLight: return SymbLight;
    case kSymbBuoy: return SymbBuoy;
    case kSymbBeacon: return SymbBeacon;
    case kSymbTopmark: return SymbTopmark;
    case kSymbRock: return SymbRock;
    case kSymbObstruction: return SymbObstruction;
    case kSymbPointMark: return SymbPointMark;
    case kSymbNameText: return SymbNameText;
    case kSymbDepthContour: return EngineDepthContour;
    case kSymbPlainLine: return EnginePlainLine;
    case kSymbSoundings: return EngineSoundings;
    case kSymbWreck: return EngineWreck;
    default: return nullptr;
  }
}

}  // namespace chart
