/*
 * Draws GDI-style lines, shapes, text and block copies into a 32-bit QImage. Public calls take
 * logical coordinates, map them to device pixels through LPtoDP or ToDevice, then reach the image
 * either through a lazily opened QPainter (fills, wide pens, text) or by writing pixels directly
 * (thin lines, SetPixel, BitBlt). Selected objects, colours, raster operation and clip box live in
 * the DC, so its painter can be closed and reopened without losing them. Two DCs may share one
 * image, and g_painting records whose painter is open there. A memory DC gets its image from the
 * selected bitmap, and the two keep pointers to each other that must be cleared when either goes
 * away.
 */
#include "platform/ui/DC.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <cstring>

#include <mutex>
#include <unordered_map>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ui {
namespace {

// A COLORREF keeps red in its low byte while a Qt pixel keeps it in bits 16 to 23, so the channels
// are repacked: RGB(0x12, 0x34, 0x56) becomes 0xFF123456. ResolveColour has to run first, because
// the channel macros read plain colour bits.
inline uint32_t ToQRgb(COLORREF c) {
  c = ResolveColour(c);
  return 0xFF000000u | (static_cast<uint32_t>(GetRValue(c)) << 16) | (static_cast<uint32_t>(GetGValue(c)) << 8) |
         static_cast<uint32_t>(GetBValue(c));
}

// The alpha byte is forced back to opaque because the operations would spoil it: xor of two opaque
// pixels gives alpha 0xFF ^ 0xFF = 0. A code not listed here acts as a plain copy. The cases must
// match those of Rop2CopiesPen and CompositionFor.
inline uint32_t ApplyRop2(int rop, uint32_t pen, uint32_t dst) {
  switch (rop) {
    case R2_XORPEN: return (pen ^ dst) | 0xFF000000u;
    case R2_MASKPEN: return (pen & dst) | 0xFF000000u;
    case R2_NOTMASKPEN: return ~(pen & dst) | 0xFF000000u;
    case R2_NOT: return ~dst | 0xFF000000u;
    default: return pen;
  }
}

// True for the raster operations ApplyRop2 gives the pen unchanged for.
inline bool Rop2CopiesPen(int rop) {
  switch (rop) {
    case R2_XORPEN: case R2_MASKPEN: case R2_NOTMASKPEN: case R2_NOT: return false;
    default: return true;
  }
}

// The painter's counterpart of ApplyRop2, used for fills and wide pens, so that thin lines and
// painted shapes combine with the picture alike. R2_NOTMASKPEN maps to NotSourceOrNotDestination
// because ~(s & d) equals ~s | ~d.
QPainter::CompositionMode CompositionFor(int rop) {
  switch (rop) {
    case R2_XORPEN: return QPainter::RasterOp_SourceXorDestination;
    case R2_MASKPEN: return QPainter::RasterOp_SourceAndDestination;
    case R2_NOTMASKPEN: return QPainter::RasterOp_NotSourceOrNotDestination;
    case R2_NOT: return QPainter::RasterOp_NotDestination;
    default: return QPainter::CompositionMode_Source;
  }
}

// The height is multiplied by the vertical mapping scale before Qt sees it, so the resulting font
// is in device pixels. A negative height is the em size and is used directly; a weight of zero or
// less becomes 400.
QFont MakeQFont(const Font* f, double scale) {
  QFont q(QString::fromStdString(Font::SubstituteFace(f->Face())));
  q.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::PreferMatch));
  q.setHintingPreference(QFont::PreferFullHinting);
  q.setWeight(static_cast<QFont::Weight>(std::clamp(f->Weight() > 0 ? f->Weight() : 400, 100, 900)));
  q.setItalic(f->Italic());
  int h = static_cast<int>(std::lround(std::abs(f->Height()) * scale));
  // The default height is a fixed pixel size and ignores the scale.
  if (f->Height() == 0) h = 13;
  if (h < 1) h = 1;
  if (f->Height() > 0) {
    // A positive height is the cell height: shrink the em so that ascent + descent fit it.
    q.setPixelSize(h);
    QFontMetrics m(q);
    int cell = m.ascent() + m.descent();
    // For example, a wanted cell of 16 whose font measures 19 gets an em of 16 * 16 / 19 = 13.47,
    // rounded to 13. This is one proportional correction, without measuring again.
    if (cell > 0 && cell != h) q.setPixelSize(std::max(1, static_cast<int>(std::lround(double(h) * h / cell))));
  } else {
    q.setPixelSize(h);
  }
  return q;
}

// Dash pattern lengths of the styled cosmetic pens: on, off.
int DotOn(int style) { return style == PS_DASH ? 18 : 3; }
int DotOff(int style) { return style == PS_DASH ? 6 : 3; }

// The DC whose painter is open on each surface. A surface takes one painter at a time, but
// several DCs draw on one (the window's kept DC and its paint DC on the window surface):
// a DC that starts painting ends the other's painter first, which opens its own again at
// its next drawing with the state it keeps itself.
std::mutex g_paintingMutex;
std::unordered_map<const QImage*, const DC*> g_painting;

// Registers dc as the painter of the surface, first closing the painter of another DC that holds
// it. Must run before a QPainter is constructed on the image.
void TakeSurface(const QImage* surface, const DC* dc) {
  const DC* other = nullptr;
  {
    std::lock_guard lock(g_paintingMutex);
    auto it = g_painting.find(surface);
    if (it != g_painting.end() && it->second != dc) other = it->second;
  }
  // Flush ends in LeaveSurface, which takes the same mutex. The lock above is therefore released
  // first; holding it here would deadlock.
  if (other) other->Flush();
  std::lock_guard lock(g_paintingMutex);
  g_painting[surface] = dc;
}

// Erases the entry only if it still belongs to dc, so a DC that leaves late cannot drop another
// DC's registration.
void LeaveSurface(const QImage* surface, const DC* dc) {
  std::lock_guard lock(g_paintingMutex);
  auto it = g_painting.find(surface);
  if (it != g_painting.end() && it->second == dc) g_painting.erase(it);
}

}  // namespace

DC::DC(QImage* surface)
    : pen_(static_cast<Pen*>(GetStockObject(BLACK_PEN))),
      brush_(static_cast<Brush*>(GetStockObject(WHITE_BRUSH))),
      font_(static_cast<Font*>(GetStockObject(SYSTEM_FONT))) {
  SetSurface(surface);
}

DC::~DC() {
  if (painter_) LeaveSurface(surface_, this);
  painter_.reset();
  // Without this the bitmap would keep pointing to a destroyed DC: its destructor would call into
  // it, and SelectObject would refuse the bitmap everywhere else.
  if (bitmap_ && bitmap_->selectedInto_ == this) bitmap_->selectedInto_ = nullptr;
}

// Called while the bitmap's image still exists, so SetSurface can end the painter on it properly.
// A bitmap that is not the selected one is ignored.
void DC::BitmapGone(Bitmap* b) {
  if (bitmap_ != b) return;
  SetSurface(nullptr);
  bitmap_ = nullptr;
}

// The old painter is ended and unregistered before surface_ changes, since LeaveSurface finds the
// entry by the old image's address. The new surface gets its painter at the next drawing.
void DC::SetSurface(QImage* surface) {
  if (painter_) {
    painter_->end();
    LeaveSurface(surface_, this);
  }
  painter_.reset();
  surface_ = surface;
}

// Opens the painter on first use and returns null when there is no surface or an empty one. A
// fresh QPainter knows nothing of the DC's clip box, so it is applied here; pens, brushes and
// modes are set by the drawing methods themselves.
QPainter* DC::Painter() const {
  if (!surface_ || surface_->isNull()) return nullptr;
  if (!painter_) {
    TakeSurface(surface_, this);
    painter_ = std::make_unique<QPainter>(surface_);
    painter_->setRenderHint(QPainter::Antialiasing, false);
    painter_->setRenderHint(QPainter::TextAntialiasing, false);
    ApplyClip();
  }
  return painter_.get();
}

// Gives up the surface but keeps the DC's state, so the next Painter() call resumes as before.
// TakeSurface calls this on a DC whose surface another one needs.
void DC::Flush() const {
  if (painter_) {
    painter_->end();
    LeaveSurface(surface_, this);
  }
  painter_.reset();
}

int DC::DeviceWidth() const { return surface_ ? surface_->width() : 0; }
int DC::DeviceHeight() const { return surface_ ? surface_->height() : 0; }

// ---- Objects ----

GdiObject* DC::SelectObject(GdiObject* object) {
  // Returns the object that was selected before, for the caller to put back later, or null when
  // the selection is refused. The DC stores bare pointers and does not take ownership.
  if (!object) return nullptr;
  switch (object->GetKind()) {
    case GdiObject::Kind::Pen: { GdiObject* p = pen_; pen_ = static_cast<Pen*>(object); return p; }
    case GdiObject::Kind::Brush: { GdiObject* p = brush_; brush_ = static_cast<Brush*>(object); return p; }
    case GdiObject::Kind::Font: { GdiObject* p = font_; font_ = static_cast<Font*>(object); return p; }
    case GdiObject::Kind::Bitmap: {
      // A bitmap can be selected into a memory DC only, since selecting it replaces the surface.
      if (!memory_) return nullptr;
      Bitmap* p = bitmap_;
      Bitmap* b = static_cast<Bitmap*>(object);
      if (b->selectedInto_ && b->selectedInto_ != this) return nullptr;  // one DC at a time, as GDI
      // The old link is cleared before the new one is set. When the same bitmap is selected again,
      // p and b are equal, and the reverse order would leave it marked as free.
      if (p) p->selectedInto_ = nullptr;
      bitmap_ = b;
      b->selectedInto_ = this;
      SetSurface(&b->Image());
      return p;
    }
    case GdiObject::Kind::Palette: return SelectPalette(static_cast<Palette*>(object));
  }
  return nullptr;
}

GdiObject* DC::GetCurrentObject(GdiObject::Kind kind) const {
  switch (kind) {
    case GdiObject::Kind::Pen: return pen_;
    case GdiObject::Kind::Brush: return brush_;
    case GdiObject::Kind::Font: return font_;
    case GdiObject::Kind::Bitmap: return bitmap_;
    case GdiObject::Kind::Palette: return palette_;
  }
  return nullptr;
}

Palette* DC::SelectPalette(Palette* palette, bool) {
  // With no palette selected the stock default is returned, so the caller has something to select
  // back; GetCurrentObject returns null in that state.
  Palette* p = palette_ ? palette_ : static_cast<Palette*>(GetStockObject(DEFAULT_PALETTE));
  palette_ = palette;
  return p;
}

// The swap leaves the old value in the parameter, which is then returned. The four setters below
// work the same way.
COLORREF DC::SetTextColor(COLORREF c) { std::swap(c, textColour_); return c; }
COLORREF DC::SetBkColor(COLORREF c) { std::swap(c, bkColour_); return c; }
int DC::SetBkMode(int mode) { std::swap(mode, bkMode_); return mode; }
unsigned DC::SetTextAlign(unsigned align) { std::swap(align, textAlign_); return align; }
int DC::SetROP2(int rop) { std::swap(rop, rop2_); return rop; }

// ---- Mapping ----

int DC::SetMapMode(int mode) {
  int prev = mapMode_;
  // Modes other than MM_ANISOTROPIC are treated as MM_TEXT. That mode maps one unit to one pixel,
  // so both extents go back to 1; the origins are kept.
  mapMode_ = mode == MM_ANISOTROPIC ? MM_ANISOTROPIC : MM_TEXT;
  if (mapMode_ == MM_TEXT) { winExt_ = {1, 1}; vpExt_ = {1, 1}; }
  return prev;
}
Size DC::SetWindowExt(int cx, int cy) {
  Size p = winExt_;
  // Zero extents are ignored because LPtoDP divides by the window extent and DPtoLP by the
  // viewport extent. In MM_TEXT the call changes nothing and just returns the current extent.
  if (mapMode_ == MM_ANISOTROPIC && cx != 0 && cy != 0) winExt_ = {cx, cy};
  return p;
}
Size DC::SetViewportExt(int cx, int cy) {
  Size p = vpExt_;
  if (mapMode_ == MM_ANISOTROPIC && cx != 0 && cy != 0) vpExt_ = {cx, cy};
  return p;
}
Point DC::SetWindowOrg(int x, int y) { Point p = winOrg_; winOrg_ = {x, y}; return p; }
Point DC::SetViewportOrg(int x, int y) { Point p = vpOrg_; vpOrg_ = {x, y}; return p; }

// Rounds to the nearest integer, halves away from zero, and pins values outside the 32-bit range
// to its ends, where a plain conversion would overflow.
static int32_t Sat(double v) {
  if (v > 2147483647.0) return 2147483647;
  if (v < -2147483648.0) return static_cast<int32_t>(-2147483647 - 1);
  return static_cast<int32_t>(std::lround(v));
}

// Moves to the window origin, scales, then adds the viewport origin. With window origin 10 and
// extent 100, viewport origin 5 and extent 50, x = 30 gives (30 - 10) * 50 / 100 + 5 = 15. The
// sums are done in double so that large coordinates cannot overflow before Sat; equal extents need
// no scaling.
Point DC::LPtoDP(Point p) const {
  if (winExt_ == vpExt_) return {Sat(double(p.x) - winOrg_.x + vpOrg_.x), Sat(double(p.y) - winOrg_.y + vpOrg_.y)};
  return {Sat((double(p.x) - winOrg_.x) * vpExt_.cx / winExt_.cx + vpOrg_.x),
          Sat((double(p.y) - winOrg_.y) * vpExt_.cy / winExt_.cy + vpOrg_.y)};
}
// The inverse of LPtoDP: with the same numbers, 15 gives (15 - 5) * 100 / 50 + 10 = 30. Because of
// rounding, a round trip need not return the exact starting point when the scale is not 1.
Point DC::DPtoLP(Point p) const {
  return {Sat((double(p.x) - vpOrg_.x) * winExt_.cx / vpExt_.cx + winOrg_.x),
          Sat((double(p.y) - vpOrg_.y) * winExt_.cy / vpExt_.cy + winOrg_.y)};
}

// The corners are sorted because extents of opposite sign mirror an axis, and the fill and clip
// code expects left <= right and top <= bottom.
Rect DC::ToDevice(int l, int t, int r, int b) const {
  Point a = LPtoDP({l, t}), c = LPtoDP({r, b});
  return {std::min(a.x, c.x), std::min(a.y, c.y), std::max(a.x, c.x), std::max(a.y, c.y)};
}

// ---- Clipping ----

void DC::ApplyClip() const {
  // Without an open painter there is nothing to do: Painter() calls this again when it opens one.
  // The direct pixel writers test clip_ themselves.
  if (!painter_) return;
  if (clipSet_) painter_->setClipRect(QRect(clip_.left, clip_.top, clip_.Width(), clip_.Height()));
  else painter_->setClipping(false);
}

// The clip box is kept in device pixels, so a later change of mapping does not move it. The first
// call takes the rectangle as it is; later calls can only shrink it.
void DC::IntersectClipRect(const Rect& logical) {
  Rect d = ToDevice(logical.left, logical.top, logical.right, logical.bottom);
  if (clipSet_) {
    d = {std::max(d.left, clip_.left), std::max(d.top, clip_.top), std::min(d.right, clip_.right),
         std::min(d.bottom, clip_.bottom)};
    // Disjoint boxes collapse to an empty one instead of a negative size: 0..10 with 20..30 gives
    // left 20 and right 10, and right is raised to 20.
    if (d.right < d.left) d.right = d.left;
    if (d.bottom < d.top) d.bottom = d.top;
  }
  clip_ = d;
  clipSet_ = true;
  ApplyClip();
}

// Replaces the clip box instead of intersecting it, and takes device pixels, unlike
// IntersectClipRect. Null removes the clip.
void DC::SelectClipRect(const Rect* device) {
  clipSet_ = device != nullptr;
  if (device) clip_ = *device;
  ApplyClip();
}

// Answers in logical units, through the mapping in force now. Without a clip box the whole surface
// is returned.
Rect DC::GetClipBox() const {
  Rect d = clipSet_ ? clip_ : Rect{0, 0, DeviceWidth(), DeviceHeight()};
  Point a = DPtoLP({d.left, d.top}), b = DPtoLP({d.right, d.bottom});
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// ---- Pixels ----

// The image's row accessor checks and detaches the picture at every call, which costs more
// than the pixel itself on a long line.
struct DC::Pixels {
  // bits() may detach the image and give it new memory, so the pointers are fetched per drawing
  // operation and must not be kept beyond it. The code assumes four bytes per pixel.
  explicit Pixels(QImage& s) : bits(s.bits()), stride(s.bytesPerLine()), w(s.width()), h(s.height()) {}
  uint32_t* at(int x, int y) const {
    if (x < 0 || y < 0 || x >= w || y >= h) return nullptr;
    return reinterpret_cast<uint32_t*>(bits + y * stride) + x;
  }
  uchar* bits;
  qsizetype stride;
  int w, h;
};

// Takes device coordinates; points off the surface or outside the clip box are dropped silently,
// so callers need not clip.
void DC::PutPixel(const Pixels& pixels, int x, int y, uint32_t colour) {
  uint32_t* p = pixels.at(x, y);
  if (!p || (clipSet_ && !clip_.Contains({x, y}))) return;
  *p = ApplyRop2(rop2_, colour, *p | 0xFF000000u);
}

void DC::SetPixel(int x, int y, COLORREF c) {
  // The destructor runs AfterDraw on every way out, early returns included. The other shape and
  // line methods use the same guard.
  struct Shown { DC* d; ~Shown() { d->AfterDraw(); } } shown{this};
  Point d = LPtoDP({x, y});
  if (!surface_) return;
  Painter();  // keeps painter and raw writes in one order
  int rop = rop2_;
  // The raster operation is switched to a plain copy for this one pixel and restored after, since
  // PutPixel would otherwise apply the current one.
  rop2_ = R2_COPYPEN;
  PutPixel(Pixels(*surface_), d.x, d.y, ToQRgb(c));
  rop2_ = rop;
}

// Reads the image directly and does not consult the clip box; a point off the surface gives
// CLR_INVALID.
COLORREF DC::GetPixel(int x, int y) const {
  Point d = LPtoDP({x, y});
  if (!surface_ || d.x < 0 || d.y < 0 || d.x >= surface_->width() || d.y >= surface_->height()) return CLR_INVALID;
  uint32_t v = reinterpret_cast<const uint32_t*>(surface_->constScanLine(d.y))[d.x];
  return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
}

// ---- Lines ----

// One-pixel line from a to b, b excluded, in device pixels. Long lines are clipped to the
// surface first; the dot phase advances over the part cut away so that styles stay in step.
void DC::ThinLine(const Pixels& pixels, Point a, Point b, uint32_t colour, bool dotted, int& dotPhase) {
  // Device coordinates can sit at the ends of the 32-bit range after Sat, so their differences
  // need 64 bits.
  int64_t x0 = a.x, y0 = a.y, x1 = b.x, y1 = b.y;
  int64_t dx = std::llabs(x1 - x0), dy = std::llabs(y1 - y0);
  if (dx == 0 && dy == 0) return;
  const int64_t W = pixels.w, H = pixels.h;
  bool endDrawn = false;  // the end point is drawn only when it lies outside (clipped away)
  // The cut is made slightly outside the surface, so a cut end lies off the picture and drawing it
  // changes no visible pixel.
  int64_t minX = -2, minY = -2, maxX = W + 1, maxY = H + 1;
  auto inside = [&](int64_t x, int64_t y) { return x >= minX && x <= maxX && y >= minY && y <= maxY; };
  if (!inside(x0, y0) || !inside(x1, y1)) {
    double t0 = 0, t1 = 1;
    double fx = double(x1 - x0), fy = double(y1 - y0);
    // Narrows the visible stretch t0..t1 of the line against one edge: p < 0 is an entry and
    // raises t0, p > 0 is an exit and lowers t1, and p == 0 is parallel, kept if on the inner
    // side. A horizontal line from x = -102 to 98 on a surface 100 wide has p = -200 and q = -100
    // at the left edge, so t0 = 0.5 and drawing starts at x = -2.
    auto clipT = [&](double p, double q) {
      if (p == 0) return q >= 0;
      double r = q / p;
      if (p < 0) { if (r > t1) return false; if (r > t0) t0 = r; }
      else { if (r < t0) return false; if (r < t1) t1 = r; }
      return true;
    };
    if (!clipT(-fx, double(x0 - minX)) || !clipT(fx, double(maxX - x0)) || !clipT(-fy, double(y0 - minY)) ||
        !clipT(fy, double(maxY - y0)))
      return;
    // The walk takes one step per pixel of the longer axis, so this is the number of steps cut
    // off: 200 * 0.5 = 100 in the example above. The dot phase moves on by as many; the remainder
    // keeps it within an int.
    int64_t major = std::max(dx, dy);
    int64_t skip = static_cast<int64_t>(std::floor(t0 * major));
    dotPhase = static_cast<int>((dotPhase + skip) % 1000000007LL);
    // The new start goes into temporaries because the new end below is still computed from the
    // original x0 and y0.
    int64_t nx0 = x0 + std::llround(t0 * fx), ny0 = y0 + std::llround(t0 * fy);
    if (t1 < 1) {
      x1 = x0 + std::llround(t1 * fx);
      y1 = y0 + std::llround(t1 * fy);
      endDrawn = true;
    }
    x0 = nx0;
    y0 = ny0;
    dx = std::llabs(x1 - x0);
    dy = std::llabs(y1 - y0);
  }
  const int on = DotOn(pen_->Style()), period = on + DotOff(pen_->Style());
  const bool opaqueGaps = dotted && bkMode_ == OPAQUE;
  const uint32_t gap = opaqueGaps ? ToQRgb(bkColour_) : 0;
  int64_t sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  // Bresenham's error term, moving on either axis or both at each step. From (0,0) to (4,2), err
  // starts at 4 - 2 = 2 and the pixels are (0,0), (1,0), (2,1) and (3,1); the end (4,2) is left
  // out.
  int64_t err = dx - dy;
  int64_t x = x0, y = y0;
  auto walk = [&](auto&& put) {
    for (;;) {
      // An end that was not cut stops the walk before it is drawn; a cut end is drawn and then
      // stops it at the second test. The phase counts each pixel put, gaps included.
      if (x == x1 && y == y1 && !endDrawn) break;
      put();
      ++dotPhase;
      if (x == x1 && y == y1) break;
      int64_t e2 = 2 * err;
      if (e2 > -dy) { err -= dy; x += sx; }
      if (e2 < dx) { err += dx; y += sy; }
    }
  };
  // A solid line of the pen's own colour, without a clip box and with both ends on the
  // surface (so every pixel between): each pixel is simply the pen.
  if (!dotted && !clipSet_ && Rop2CopiesPen(rop2_) && std::min(x0, x1) >= 0 && std::max(x0, x1) < W &&
      std::min(y0, y1) >= 0 && std::max(y0, y1) < H) {
    // This write has no bounds, clip or raster check of its own and relies wholly on the condition
    // above. Whatever limits drawing in PutPixel must also be excluded there.
    walk([&] { reinterpret_cast<uint32_t*>(pixels.bits + y * pixels.stride)[x] = colour; });
    return;
  }
  walk([&] {
    // With three on and three off, phases 0 to 2 take the pen and 3 to 5 are the gap. A gap is
    // painted in the background colour when the background mode is opaque and left untouched
    // otherwise.
    if (!dotted || (dotPhase % period) < on) PutPixel(pixels, int(x), int(y), colour);
    else if (opaqueGaps) PutPixel(pixels, int(x), int(y), gap);
  });
}

// Takes device points. Pens up to one pixel wide and dotted or dashed pens are walked pixel by
// pixel in ThinLine; wider solid ones go through the painter with round caps and joins.
void DC::StrokePath(const std::vector<Point>& device, bool closed) {
  if (pen_->Style() == PS_NULL || device.size() < 2) return;
  QPainter* p = Painter();
  if (!p) return;
  const uint32_t colour = ToQRgb(pen_->Colour());
  const bool styled = pen_->Style() == PS_DOT || pen_->Style() == PS_DASH;
  if (pen_->Width() <= 1 || styled) {
    if (!surface_) return;
    const Pixels pixels(*surface_);
    // One phase runs through all segments, so the dash pattern continues round corners instead of
    // restarting.
    int phase = 0;
    // Each segment leaves out its end and the next one draws it as its start, so an xor pen does
    // not hit a shared corner twice and erase it. The last point of an open path stays undrawn.
    for (size_t i = 0; i + 1 < device.size(); ++i) ThinLine(pixels, device[i], device[i + 1], colour, styled, phase);
    if (closed) ThinLine(pixels, device.back(), device.front(), colour, styled, phase);
    return;
  }
  QPen qp{QColor::fromRgb(colour)};
  qp.setWidth(pen_->Width());
  qp.setCapStyle(Qt::RoundCap);
  qp.setJoinStyle(Qt::RoundJoin);
  p->setCompositionMode(CompositionFor(rop2_));
  p->setPen(qp);
  p->setBrush(Qt::NoBrush);
  QPolygonF poly;
  poly.reserve(int(device.size()));
  // Half a pixel moves the line onto pixel centres, where the painter measures coordinates from
  // pixel corners.
  for (const Point& d : device) poly << QPointF(d.x + 0.5, d.y + 0.5);
  if (closed) p->drawPolygon(poly);
  else p->drawPolyline(poly);
}

Point DC::MoveTo(int x, int y) {
  Point prev = pos_;
  pos_ = {x, y};
  return prev;
}

void DC::LineTo(int x, int y) {
  struct Shown { DC* d; ~Shown() { d->AfterDraw(); } } shown{this};
  std::vector<Point> d{LPtoDP(pos_), LPtoDP({x, y})};
  StrokePath(d, false);
  // The current position is kept in logical units and advances even if nothing was drawn. Polyline
  // leaves it alone.
  pos_ = {x, y};
}

void DC::Polyline(const Point* pts, int count) {
  struct Shown { DC* d; ~Shown() { d->AfterDraw(); } } shown{this};
  if (!pts || count < 2) return;
  std::vector<Point> d(count);
  for (int i = 0; i < count; ++i) d[i] = LPtoDP(pts[i]);
  StrokePath(d, false);
}

// ---- Fills ----

void DC::PreparePainterForFill() {
  QPainter* p = Painter();
  if (!p) return;
  p->setPen(Qt::NoPen);
  p->setCompositionMode(CompositionFor(rop2_));
}

static QBrush MakeQBrush(const Brush* b, COLORREF text, COLORREF bk) {
  if (b->IsPattern()) {
    QImage tile(8, 8, QImage::Format_RGB32);
    // A set bit takes the background colour and a clear bit the text colour, with the highest bit
    // at the left: a row of 0x80 is one background pixel followed by seven text pixels.
    const uint32_t fg = ToQRgb(text), bg = ToQRgb(bk);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) tile.setPixel(x, y, (b->Bits()[y] >> (7 - x)) & 1 ? bg : fg);
    return QBrush(tile);
  }
  return QBrush(QColor::fromRgb(ToQRgb(b->Colour())));
}

// Without applyRop the brush simply replaces the pixels, as FillRect and opaque text backgrounds
// need; Rectangle passes true to follow the current raster operation.
void DC::FillDeviceRect(const Rect& d, const Brush* brush, bool applyRop) {
  if (!brush || brush->IsNull() || d.IsEmpty()) return;
  QPainter* p = Painter();
  if (!p) return;
  p->setPen(Qt::NoPen);
  p->setCompositionMode(applyRop ? CompositionFor(rop2_) : QPainter::CompositionMode_Source);
  p->fillRect(QRect(d.left, d.top, d.Width(), d.Height()), MakeQBrush(brush, textColour_, bkColour_));
}

void DC::FillDevicePolygon(const std::vector<Point>& device, const Brush* brush, bool winding) {
  if (!brush || brush->IsNull() || device.size() < 3) return;
  QPainter* p = Painter();
  if (!p) return;
  PreparePainterForFill();
  p->setBrush(MakeQBrush(brush, textColour_, bkColour_));
  QPolygonF poly;
  poly.reserve(int(device.size()));
  for (const Point& d : device) poly << QPointF(d.x, d.y);
  p->drawPolygon(poly, winding ? Qt::WindingFill : Qt::OddEvenFill);
  p->setBrush(Qt::NoBrush);
}

// Two points are enough here: FillDevicePolygon ignores fewer than three, but the outline is still
// stroked. Overlapping parts are filled by the odd-even rule.
void DC::Polygon(const Point* pts, int count) {
  struct Shown { DC* d; ~Shown() { d->AfterDraw(); } } shown{this};
  if (!pts || count < 2) return;
  std::vector<Point> d(count);
  for (int i = 0; i < count; ++i) d[i] = LPtoDP(pts[i]);
  FillDevicePolygon(d, brush_, false);
  StrokePath(d, true);
}

void DC::Rectangle(int l, int t, int r, int b) {
  struct Shown { DC* d; ~Shown() { d->AfterDraw(); } } shown{this};
  Rect d = ToDevice(l, t, r, b);
  if (d.IsEmpty()) return;
  const bool outline = pen_->Style() != PS_NULL;
  // The brush stays off the outline's pixels, so a combining pen works on the picture and not on
  // fresh fill. A box 0,0 to 10,5 fills x 1..8 and y 1..3, with the outline on x 0..9 and y 0..4.
  Rect inner = outline ? Rect{d.left + 1, d.top + 1, d.right - 1, d.bottom - 1} : d;
  FillDeviceRect(inner, brush_, true);
  if (outline) {
    std::vector<Point> box{{d.left, d.top}, {d.right - 1, d.top}, {d.right - 1, d.bottom - 1}, {d.left, d.bottom - 1}};
    // A closed path round a one-pixel-thick box would run there and back over the same pixels, and
    // an xor pen would cancel itself. One line is drawn instead, its end moved one further because
    // ThinLine leaves the end out: for width 5 and height 1 it goes from x = 0 to 5 and draws
    // 0..4.
    if (d.Width() == 1 || d.Height() == 1) {
      int phase = 0;
      if (surface_)
        ThinLine(Pixels(*surface_), box[0], {box[2].x + (d.Height() == 1 ? 1 : 0), box[2].y + (d.Width() == 1 ? 1 : 0)},
                 ToQRgb(pen_->Colour()), false, phase);
    } else {
      StrokePath(box, true);
    }
  }
}

// Ellipses and rounded rectangles are flattened into polygons: the fill covers the pixels whose
// centres lie inside the box [l, r) x [t, b); the outline runs through the centres of the edge
// pixels, so both stay inside the box as GDI's do.
static std::vector<Point> OutlinePoints(const QPainterPath& path) {
  std::vector<Point> out;
  const QPolygonF poly = path.toFillPolygon();
  out.reserve(poly.size());
  for (const QPointF& q : poly) {
    Point pt{static_cast<int32_t>(std::lround(q.x())), static_cast<int32_t>(std::lround(q.y()))};
    // Neighbouring points that round to the same pixel are merged. The repeated closing point is
    // dropped further down because StrokePath closes the outline itself.
    if (out.empty() || !(out.back() == pt)) out.push_back(pt);
  }
  if (out.size() > 1 && out.front() == out.back()) out.pop_back();
  return out;
}

void DC::Ellipse(int l, int t, int r, int b) {
  struct Shown { DC* d; ~Shown() { d->AfterDraw(); } } shown{this};
  Rect d = ToDevice(l, t, r, b);
  if (d.IsEmpty()) return;
  if (brush_ && !brush_->IsNull()) {
    QPainter* p = Painter();
    if (!p) return;
    PreparePainterForFill();
    p->setBrush(MakeQBrush(brush_, textColour_, bkColour_));
    QPainterPath fill;
    fill.addEllipse(QRectF(d.left, d.top, d.Width(), d.Height()));
    p->drawPath(fill);
    p->setBrush(Qt::NoBrush);
  }
  if (pen_->Style() != PS_NULL) {
    QPainterPath edge;
    // The edge box is one smaller than the fill box because the right and bottom edges are
    // exclusive: a box 0..10 has its last pixel at 9.
    edge.addEllipse(QRectF(d.left, d.top, d.Width() - 1, d.Height() - 1));
    std::vector<Point> pts = OutlinePoints(edge);
    // A one-pixel box rounds to a single point, which StrokePath would ignore, so that pixel is
    // put directly.
    if (pts.size() >= 2) StrokePath(pts, true);
    else if (!pts.empty() && surface_) PutPixel(Pixels(*surface_), pts[0].x, pts[0].y, ToQRgb(pen_->Colour()));
  }
}

void DC::RoundRect(int l, int t, int r, int b, int cornerW, int cornerH) {
  struct Shown { DC* d; ~Shown() { d->AfterDraw(); } } shown{this};
  Rect d = ToDevice(l, t, r, b);
  if (d.IsEmpty()) return;
  double rx = std::abs(cornerW) / 2.0, ry = std::abs(cornerH) / 2.0;
  if (brush_ && !brush_->IsNull()) {
    QPainter* p = Painter();
    if (!p) return;
    PreparePainterForFill();
    p->setBrush(MakeQBrush(brush_, textColour_, bkColour_));
    QPainterPath fill;
    fill.addRoundedRect(QRectF(d.left, d.top, d.Width(), d.Height()), rx, ry);
    p->drawPath(fill);
    p->setBrush(Qt::NoBrush);
  }
  if (pen_->Style() != PS_NULL) {
    QPainterPath edge;
    // The outline's box is one pixel smaller than the fill's, so its radii shrink by half a pixel
    // to follow the same curve, but not below zero.
    edge.addRoundedRect(QRectF(d.left, d.top, d.Width() - 1, d.Height() - 1), std::max(0.0, rx - 0.5),
                        std::max(0.0, ry - 0.5));
    std::vector<Point> pts = OutlinePoints(edge);
    if (pts.size() >= 2) StrokePath(pts, true);
  }
}

// Uses the brush passed in, not the selected one, and ignores both the pen and the raster
// operation.
void DC::FillRect(const Rect& r, const Brush* brush) {
  FillDeviceRect(ToDevice(r.left, r.top, r.right, r.bottom), brush, false);
  AfterDraw();
}

// ---- Text ----

static double FontScale(Size win, Size vp) {
  return win.cy != 0 ? std::abs(double(vp.cy) / win.cy) : 1.0;
}

// Measures with the same scaled font DrawText uses, then divides by the scale to return logical
// units: at scale 2, an advance of 80 pixels is reported as 40. The text is read as UTF-8.
Size DC::GetTextExtent(const std::string& text) const {
  QFontMetrics m(MakeQFont(font_, FontScale(winExt_, vpExt_)));
  int w = m.horizontalAdvance(QString::fromUtf8(text.data(), int(text.size())));
  int h = m.height();
  double sx = winExt_.cx != 0 ? std::abs(double(vpExt_.cx) / winExt_.cx) : 1.0;
  double sy = FontScale(winExt_, vpExt_);
  return {static_cast<int32_t>(std::lround(w / sx)), static_cast<int32_t>(std::lround(h / sy))};
}

DC::TextMetrics DC::GetTextMetrics() const {
  QFont f = MakeQFont(font_, FontScale(winExt_, vpExt_));
  QFontMetrics m(f);
  // The fourth value is what the line height has beyond the em size, held at zero for fonts whose
  // height is smaller.
  return {m.height(), m.ascent(), m.descent(), std::max(0, m.height() - f.pixelSize()), m.averageCharWidth()};
}

// Does not call AfterDraw; TextOut and ExtTextOut do that once the text is complete.
void DC::DrawText(int x, int y, unsigned options, const Rect* rect, const std::string& text) {
  QPainter* p = Painter();
  if (!p) return;
  // Comes before the empty-text test, so a call with an empty string and ETO_OPAQUE still fills
  // the rectangle.
  if (rect && (options & ETO_OPAQUE)) {
    Rect d = ToDevice(rect->left, rect->top, rect->right, rect->bottom);
    Brush bk(bkColour_);
    FillDeviceRect(d, &bk, false);
  }
  if (text.empty()) return;
  const QString s = QString::fromUtf8(text.data(), int(text.size()));
  QFont f = MakeQFont(font_, FontScale(winExt_, vpExt_));
  QFontMetrics m(f);
  const int w = m.horizontalAdvance(s);
  Point d = LPtoDP({x, y});
  int left = d.x;
  // TA_CENTER contains the bit of TA_RIGHT, and TA_BASELINE that of TA_BOTTOM, so the wider value
  // has to be compared in full and tested first.
  if ((textAlign_ & TA_CENTER) == TA_CENTER) left = d.x - w / 2;
  else if (textAlign_ & TA_RIGHT) left = d.x - w;
  int baseline = d.y + m.ascent();
  if ((textAlign_ & TA_BASELINE) == TA_BASELINE) baseline = d.y;
  else if (textAlign_ & TA_BOTTOM) baseline = d.y - m.descent();
  // The painter stays open between calls and ApplyClip runs only when the clip changes, so the
  // narrower clip set here would stay in force for later drawing without the restore.
  p->save();
  if (rect && (options & ETO_CLIPPED)) {
    Rect c = ToDevice(rect->left, rect->top, rect->right, rect->bottom);
    p->setClipRect(QRect(c.left, c.top, c.Width(), c.Height()), clipSet_ ? Qt::IntersectClip : Qt::ReplaceClip);
  }
  // A preceding fill may have left a raster operation on the painter; text is drawn normally
  // whatever SetROP2 says.
  p->setCompositionMode(QPainter::CompositionMode_SourceOver);
  if (bkMode_ == OPAQUE)
    p->fillRect(QRect(left, baseline - m.ascent(), w, m.ascent() + m.descent()), QColor::fromRgb(ToQRgb(bkColour_)));
  p->setFont(f);
  p->setPen(QColor::fromRgb(ToQRgb(textColour_)));
  p->drawText(QPoint(left, baseline), s);
  p->restore();
}

void DC::TextOut(int x, int y, const std::string& text) {
  DrawText(x, y, 0, nullptr, text);
  AfterDraw();
}

void DC::ExtTextOut(int x, int y, unsigned options, const Rect* rect, const std::string& text) {
  DrawText(x, y, options, rect, text);
  AfterDraw();
}

// ---- Bit-block transfer ----

namespace {

// A row from another surface, made opaque on the way in the same pass, four pixels at a
// time: the moving layer copies the whole picture twice at every fix. A copy far larger than
// the caches (stream) stores past them, which spares reading each destination line in before
// it is overwritten.
void CopyOpaque(uint32_t* d, const uint32_t* s, int n, bool stream) {
  int k = 0;
#if defined(__SSE2__)
  if (stream) {
    // Streaming stores need a 16-byte aligned destination, so up to three pixels are copied singly
    // first. The source may have any alignment, hence the unaligned loads.
    for (; k < n && (reinterpret_cast<uintptr_t>(d + k) & 15); ++k) d[k] = s[k] | 0xFF000000u;
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    for (; k + 8 <= n; k += 8) {
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + k));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + k + 4));
      _mm_stream_si128(reinterpret_cast<__m128i*>(d + k), _mm_or_si128(a, opaque));
      _mm_stream_si128(reinterpret_cast<__m128i*>(d + k + 4), _mm_or_si128(b, opaque));
    }
  }
#else
  (void)stream;
#endif
  typedef uint32_t Quad __attribute__((vector_size(16)));
  const Quad opaque = {0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u};
  // Does the main work when not streaming; after a streamed run fewer than eight pixels remain and
  // the last loop takes them. Copying through memcpy avoids any alignment demand.
  for (; k + 8 <= n; k += 8) {
    Quad a, b;
    std::memcpy(&a, s + k, sizeof a);
    std::memcpy(&b, s + k + 4, sizeof b);
    a |= opaque;
    b |= opaque;
    std::memcpy(d + k, &a, sizeof a);
    std::memcpy(d + k + 4, &b, sizeof b);
  }
  for (; k < n; ++k) d[k] = s[k] | 0xFF000000u;
}

}  // namespace

// Copies without stretching. Returns false for a missing surface or an unsupported operation, and
// true when clipping leaves nothing to copy.
bool DC::BitBlt(int x, int y, int w, int h, DC& src, int sx, int sy, uint32_t rop) {
  if (!surface_ || !src.surface_) return false;
  if (rop != SRCCOPY && rop != SRCAND && rop != SRCPAINT) return false;
  Rect d = ToDevice(x, y, x + w, y + h);
  Rect s = src.ToDevice(sx, sy, sx + w, sy + h);
  // The mappings of the two DCs may give different sizes, so the smaller one is used on each axis.
  int cw = std::min(d.Width(), s.Width()), ch = std::min(d.Height(), s.Height());
  int dx = d.left, dy = d.top, ox = s.left, oy = s.top;
  // Clip to destination (surface and clip box), then to source, moving both in step.
  Rect bounds{0, 0, surface_->width(), surface_->height()};
  if (clipSet_)
    bounds = {std::max(bounds.left, clip_.left), std::max(bounds.top, clip_.top), std::min(bounds.right, clip_.right),
              std::min(bounds.bottom, clip_.bottom)};
  // Trims one axis of a and moves b along by the same amount: a = -3, b = 10, n = 8 with lo = 0
  // becomes a = 0, b = 13, n = 5. For the source clip the roles are exchanged.
  auto clip = [&](int& a, int& b, int& n, int lo, int hi) {
    if (a < lo) { n -= lo - a; b += lo - a; a = lo; }
    if (a + n > hi) n = hi - a;
  };
  clip(dx, ox, cw, bounds.left, bounds.right);
  clip(dy, oy, ch, bounds.top, bounds.bottom);
  clip(ox, dx, cw, 0, src.surface_->width());
  clip(oy, dy, ch, 0, src.surface_->height());
  if (cw <= 0 || ch <= 0) return true;
  // Opening painters on both surfaces closes those other DCs hold there, before the rows are
  // accessed directly.
  Painter();
  src.Painter();
  const bool same = src.surface_ == surface_;
  // When the destination lies lower on the same surface, rows are copied bottom first. Moving from
  // y = 3 to y = 5 top first would overwrite row 5 before it had been read as a source. Sideways
  // overlap within a plain copy is handled by memmove.
  const bool upward = same && dy > oy;
  // The rows are addressed from one look at each surface: a picture is a thousand rows.
  uchar* dbits = surface_->bits();
  const uchar* sbits = same ? dbits : src.surface_->constBits();
  const qsizetype dstride = surface_->bytesPerLine(), sstride = src.surface_->bytesPerLine();
  // The threshold is one mebibyte of pixels, reached exactly by 512 x 512. The product is taken in
  // 64 bits so that it cannot overflow.
  const bool stream = !same && rop == SRCCOPY && int64_t{cw} * ch * 4 >= (int64_t{1} << 20);
  for (int i = 0; i < ch; ++i) {
    int row = upward ? ch - 1 - i : i;
    const auto* sl = reinterpret_cast<const uint32_t*>(sbits + (oy + row) * sstride) + ox;
    auto* dl = reinterpret_cast<uint32_t*>(dbits + (dy + row) * dstride) + dx;
    if (rop == SRCCOPY) {
      if (same) std::memmove(dl, sl, size_t(cw) * 4);
      else CopyOpaque(dl, sl, cw, stream);
    } else if (rop == SRCAND) {
      for (int k = 0; k < cw; ++k) dl[k] = (dl[k] & sl[k]) | 0xFF000000u;
    } else {
      for (int k = 0; k < cw; ++k) dl[k] = (dl[k] | sl[k]) | 0xFF000000u;
    }
  }
#if defined(__SSE2__)
  if (stream) _mm_sfence();  // the streamed rows are in memory before anything else reads them
#endif
  AfterDraw();
  return true;
}

// ---- Memory DCs ----

Bitmap::~Bitmap() {
  // Runs before the image member is destroyed, so the DC can still end its painter on it.
  if (selectedInto_) selectedInto_->BitmapGone(this);
}

// Starts with a 1 x 1 bitmap, so drawing has a surface and the first SelectObject has a previous
// bitmap to return.
MemoryDC::MemoryDC() : DC(nullptr), initial_(std::make_unique<Bitmap>(1, 1)) {
  memory_ = true;
  bitmap_ = initial_.get();
  SetSurface(&bitmap_->Image());
}

MemoryDC::~MemoryDC() {
  // The painter is ended while the bitmaps still exist, because initial_ is destroyed before the
  // base destructor runs. If another bitmap is selected, BitmapGone does nothing and the base
  // destructor clears that bitmap's link.
  Flush();
  // The DC's own bitmap goes with it; the base must not look at it afterwards.
  BitmapGone(initial_.get());
}

// The caller owns the returned bitmap. The DC argument has no influence on it.
Bitmap* CreateCompatibleBitmap(const DC&, int width, int height) { return new Bitmap(width, height); }

}  // namespace ui
