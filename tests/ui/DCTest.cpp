// The device-context layer on its own: GDI's edge rules, raster operations, pattern brushes,
// palette-index colours and the y-up window mapping, drawn offscreen into 32-bit images.
#include <QFontInfo>
#include <QImage>

#include "platform/ui/DC.h"
#include "tests/support/GuiEnvironment.h"

using namespace ui;

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

// A memory DC over a w x h bitmap filled with one colour.
struct Canvas {
  MemoryDC dc;
  std::unique_ptr<Bitmap> bmp;
  Canvas(int w, int h, COLORREF fill = kWhite) : bmp(CreateCompatibleBitmap(dc, w, h)) {
    dc.SelectObject(bmp.get());
    Brush b(fill);
    dc.FillRect({0, 0, w, h}, &b);
  }
  // Device pixel, whatever mapping the DC has.
  COLORREF At(int x, int y) const {
    dc.Flush();
    QRgb v = bmp->Image().pixel(x, y);
    return RGB(qRed(v), qGreen(v), qBlue(v));
  }
  // Bounding box of the pixels that differ from `bg`.
  Rect Painted(COLORREF bg = kWhite) const {
    Rect r{1 << 30, 1 << 30, -1, -1};
    for (int y = 0; y < bmp->Height(); ++y)
      for (int x = 0; x < bmp->Width(); ++x)
        if (At(x, y) != bg) {
          r.left = std::min(r.left, x); r.top = std::min(r.top, y);
          r.right = std::max(r.right, x + 1); r.bottom = std::max(r.bottom, y + 1);
        }
    return r;
  }
  int Count(COLORREF c) const {
    int n = 0;
    for (int y = 0; y < bmp->Height(); ++y)
      for (int x = 0; x < bmp->Width(); ++x) n += At(x, y) == c;
    return n;
  }
};

}  // namespace

TEST(DC, SelectObjectReturnsPreviousAndSelectionPersists) {
  Canvas c(20, 20);
  Pen red(PS_SOLID, 0, kRed), blue(PS_SOLID, 0, kBlue);
  GdiObject* stock = c.dc.SelectObject(&red);
  EXPECT_EQ(stock, GetStockObject(BLACK_PEN));
  EXPECT_EQ(c.dc.SelectObject(&blue), &red);
  // The selection stays across drawing calls until changed.
  c.dc.MoveTo(0, 1); c.dc.LineTo(10, 1);
  c.dc.MoveTo(0, 2); c.dc.LineTo(10, 2);
  EXPECT_EQ(c.At(5, 1), kBlue);
  EXPECT_EQ(c.At(5, 2), kBlue);
  EXPECT_EQ(c.dc.SelectObject(stock), &blue);
  EXPECT_EQ(c.dc.GetCurrentObject(GdiObject::Kind::Pen), stock);
  Brush* hollow = static_cast<Brush*>(GetStockObject(NULL_BRUSH));
  EXPECT_TRUE(hollow->IsNull());
  EXPECT_EQ(c.dc.SelectObject(hollow), GetStockObject(WHITE_BRUSH));
}

TEST(DC, LineExcludesItsEndPointAndMovesTheCurrentPosition) {
  Canvas c(20, 20);
  EXPECT_EQ(c.dc.MoveTo(2, 5), (Point{0, 0}));
  c.dc.LineTo(12, 5);
  EXPECT_EQ(c.dc.GetCurrentPosition(), (Point{12, 5}));
  EXPECT_EQ(c.Painted(), (Rect{2, 5, 12, 6}));
  c.dc.LineTo(12, 15);  // continues from (12, 5): the corner pixel is the second line's start
  EXPECT_EQ(c.At(12, 5), kBlack);
  EXPECT_EQ(c.At(12, 15), kWhite);
  EXPECT_EQ(c.At(12, 14), kBlack);
}

TEST(DC, PolylineUnderXorDrawsEachJointOnce) {
  Canvas c(20, 20);
  c.dc.SetROP2(R2_XORPEN);
  Pen white(PS_SOLID, 0, kWhite);
  c.dc.SelectObject(&white);
  Point pts[] = {{2, 2}, {10, 2}, {10, 10}, {2, 10}, {2, 2}};
  c.dc.Polyline(pts, 5);
  // White xor white is black; a pixel drawn twice would be white again.
  for (Point p : {Point{2, 2}, Point{10, 2}, Point{10, 10}, Point{2, 10}, Point{6, 2}, Point{10, 6}})
    EXPECT_EQ(c.At(p.x, p.y), kBlack) << p.x << "," << p.y;
  EXPECT_EQ(c.Count(kBlack), 32);
}

TEST(DC, RectangleExcludesRightAndBottomEdges) {
  struct Case { const char* name; bool nullPen; Rect painted; };
  for (Case k : {Case{"pen", false, {2, 3, 8, 7}}, Case{"null pen", true, {2, 3, 8, 7}}}) {
    Canvas c(12, 12);
    Brush blue(kBlue);
    c.dc.SelectObject(&blue);
    if (k.nullPen) c.dc.SelectObject(GetStockObject(NULL_PEN));
    c.dc.Rectangle(2, 3, 8, 7);
    EXPECT_EQ(c.Painted(), k.painted) << k.name;
    EXPECT_EQ(c.At(4, 5), kBlue) << k.name;
    EXPECT_EQ(c.At(2, 3), k.nullPen ? kBlue : kBlack) << k.name;
    EXPECT_EQ(c.At(7, 6), k.nullPen ? kBlue : kBlack) << k.name;
  }
}

TEST(DC, EllipseAndRoundRectStayInsideTheirEndExclusiveBox) {
  for (int fig = 0; fig < 2; ++fig) {
    Canvas c(40, 40);
    Brush blue(kBlue);
    c.dc.SelectObject(&blue);
    if (fig == 0) c.dc.Ellipse(5, 8, 25, 30);
    else c.dc.RoundRect(5, 8, 25, 30, 8, 8);
    EXPECT_EQ(c.Painted(), (Rect{5, 8, 25, 30})) << fig;
    EXPECT_EQ(c.At(15, 19), kBlue) << fig;
    EXPECT_EQ(c.At(5, 8), kWhite) << "corner is cut " << fig;
    // The outline reaches the box's last column and row.
    EXPECT_EQ(c.At(24, 19), kBlack) << fig;
    EXPECT_EQ(c.At(15, 29), kBlack) << fig;
  }
}

TEST(DC, PolygonUsesAlternateFill) {
  Canvas c(60, 60);
  Brush blue(kBlue);
  c.dc.SelectObject(&blue);
  c.dc.SelectObject(GetStockObject(NULL_PEN));
  // A square drawn around twice in one direction: winding would fill the inner one, alternate
  // leaves it empty (two crossings).
  Point star[] = {{30, 2}, {41, 56}, {2, 20}, {58, 20}, {19, 56}};
  c.dc.Polygon(star, 5);
  EXPECT_EQ(c.At(30, 32), kWhite) << "centre of the pentagram is outside under alternate fill";
  EXPECT_EQ(c.At(30, 10), kBlue);
  // A plain square with a null pen fills [l, r) x [t, b).
  Canvas s(20, 20);
  s.dc.SelectObject(&blue);
  s.dc.SelectObject(GetStockObject(NULL_PEN));
  Point sq[] = {{3, 3}, {13, 3}, {13, 13}, {3, 13}};
  s.dc.Polygon(sq, 4);
  EXPECT_EQ(s.Painted(), (Rect{3, 3, 13, 13}));
}

TEST(DC, Rop2OperationsCombinePenAndDestination) {
  const COLORREF dst = RGB(0x0F, 0xF0, 0x55);
  const COLORREF pen = RGB(0x33, 0x3C, 0xFF);
  struct Case { int rop; COLORREF expect; };
  const Case cases[] = {
      {R2_COPYPEN, pen},
      {R2_XORPEN, RGB(0x0F ^ 0x33, 0xF0 ^ 0x3C, 0x55 ^ 0xFF)},
      {R2_MASKPEN, RGB(0x0F & 0x33, 0xF0 & 0x3C, 0x55 & 0xFF)},
      {R2_NOTMASKPEN, RGB(~(0x0F & 0x33), ~(0xF0 & 0x3C), ~(0x55 & 0xFF))},
      {R2_NOT, RGB(~0x0F, ~0xF0, ~0x55)},
  };
  for (const Case& k : cases) {
    for (int width : {0, 5}) {  // thin lines and wide strokes
      Canvas c(20, 20, dst);
      Pen p(PS_SOLID, width, pen);
      c.dc.SelectObject(&p);
      EXPECT_EQ(c.dc.SetROP2(k.rop), R2_COPYPEN);
      c.dc.MoveTo(2, 10);
      c.dc.LineTo(18, 10);
      EXPECT_EQ(c.At(10, 10), k.expect) << "rop " << k.rop << " width " << width;
    }
    // Brush fills take the same operation.
    Canvas f(10, 10, dst);
    Brush b(pen);
    f.dc.SelectObject(&b);
    f.dc.SelectObject(GetStockObject(NULL_PEN));
    f.dc.SetROP2(k.rop);
    f.dc.Rectangle(0, 0, 10, 10);
    EXPECT_EQ(f.At(5, 5), k.expect) << "fill rop " << k.rop;
  }
  // Xor twice restores the picture.
  Canvas c(20, 20, dst);
  c.dc.SetROP2(R2_XORPEN);
  Pen p(PS_SOLID, 0, pen);
  c.dc.SelectObject(&p);
  for (int i = 0; i < 2; ++i) { c.dc.MoveTo(0, 3); c.dc.LineTo(20, 17); }
  EXPECT_EQ(c.Count(dst), 400);
}

TEST(DC, BitBltOperations) {
  const COLORREF s = RGB(0xF0, 0x0F, 0x3C), d = RGB(0x5A, 0x5A, 0xFF);
  struct Case { uint32_t rop; COLORREF expect; };
  for (Case k : {Case{SRCCOPY, s}, Case{SRCAND, RGB(0xF0 & 0x5A, 0x0F & 0x5A, 0x3C)},
                 Case{SRCPAINT, RGB(0xF0 | 0x5A, 0x0F | 0x5A, 0xFF)}}) {
    Canvas src(8, 8, s), dst(16, 16, d);
    ASSERT_TRUE(dst.dc.BitBlt(4, 4, 8, 8, src.dc, 0, 0, k.rop));
    EXPECT_EQ(dst.At(4, 4), k.expect);
    EXPECT_EQ(dst.At(11, 11), k.expect);
    EXPECT_EQ(dst.At(12, 12), d) << "end-exclusive";
    EXPECT_EQ(dst.At(3, 3), d);
  }
  // Transfers that run off either surface are clipped, not wrapped.
  Canvas src(8, 8, s), dst(16, 16, d);
  EXPECT_TRUE(dst.dc.BitBlt(12, -2, 8, 8, src.dc, 0, 0, SRCCOPY));
  EXPECT_EQ(dst.Painted(d), (Rect{12, 0, 16, 6}));
}

// A copy from another surface is made opaque pixel by pixel, whatever the width of the run
// and wherever it starts: the copy takes several pixels at a time and the rest one by one.
TEST(DC, CopyFromAnotherSurfaceIsExactAndOpaqueForEveryRunLength) {
  constexpr int kW = 40, kH = 3;
  Canvas src(kW, kH);
  QImage& in = src.bmp->Image();
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)  // alpha bytes other than 0xFF, as raw raster operations leave them
      reinterpret_cast<uint32_t*>(in.scanLine(y))[x] = 0x01020304u * static_cast<uint32_t>(x + 7 * y + 1);
  for (int width = 1; width <= 21; ++width) {
    for (int from : {0, 1, 3, 5}) {
      Canvas dst(kW, kH, kBlue);
      const uint32_t blue = reinterpret_cast<const uint32_t*>(dst.bmp->Image().constScanLine(1))[0];
      ASSERT_TRUE(dst.dc.BitBlt(from + 2, 1, width, 1, src.dc, from, 1, SRCCOPY));
      dst.dc.Flush();
      const auto* in1 = reinterpret_cast<const uint32_t*>(in.constScanLine(1));
      const auto* out = reinterpret_cast<const uint32_t*>(dst.bmp->Image().constScanLine(1));
      for (int x = 0; x < kW; ++x) {
        const bool copied = x >= from + 2 && x < from + 2 + width;
        EXPECT_EQ(out[x], copied ? (in1[x - 2] | 0xFF000000u) : blue) << "width " << width << " from " << from << " x " << x;
      }
    }
  }
  // A whole picture (a megabyte and more) takes the other path; placed off the rows' alignment.
  constexpr int kBigW = 700, kBigH = 400;
  Canvas big(kBigW, kBigH), dst(kBigW + 8, kBigH, kBlue);
  QImage& pic = big.bmp->Image();
  for (int y = 0; y < kBigH; ++y)
    for (int x = 0; x < kBigW; ++x)
      reinterpret_cast<uint32_t*>(pic.scanLine(y))[x] = 0x00010203u * static_cast<uint32_t>(x + 3 * y + 1);
  ASSERT_TRUE(dst.dc.BitBlt(3, 0, kBigW, kBigH, big.dc, 0, 0, SRCCOPY));
  dst.dc.Flush();
  int wrong = 0;
  for (int y = 0; y < kBigH; ++y) {
    const auto* in = reinterpret_cast<const uint32_t*>(pic.constScanLine(y));
    const auto* out = reinterpret_cast<const uint32_t*>(dst.bmp->Image().constScanLine(y));
    for (int x = 0; x < kBigW; ++x) wrong += out[x + 3] != (in[x] | 0xFF000000u);
  }
  EXPECT_EQ(wrong, 0);
}

TEST(DC, WidthZeroIsACosmeticOnePixelPenAndWidePensAreWider) {
  auto thickness = [](int width) {
    Canvas c(30, 30);
    Pen p(PS_SOLID, width, kBlack);
    c.dc.SelectObject(&p);
    c.dc.MoveTo(5, 15);
    c.dc.LineTo(25, 15);
    int n = 0;
    for (int y = 0; y < 30; ++y) n += c.At(15, y) == kBlack;
    return n;
  };
  EXPECT_EQ(thickness(0), 1);
  EXPECT_EQ(thickness(1), 1);
  EXPECT_GE(thickness(4), 4);
}

TEST(DC, DottedPenAlternatesAndOpaqueModeFillsTheGaps) {
  for (int mode : {TRANSPARENT, OPAQUE}) {
    Canvas c(40, 5);
    Pen dot(PS_DOT, 1, kBlack);
    c.dc.SelectObject(&dot);
    c.dc.SetBkMode(mode);
    c.dc.SetBkColor(kRed);
    c.dc.MoveTo(0, 2);
    c.dc.LineTo(36, 2);
    int on = 0, gaps = 0;
    for (int x = 0; x < 36; ++x) { on += c.At(x, 2) == kBlack; gaps += c.At(x, 2) == kRed; }
    EXPECT_GT(on, 10);
    EXPECT_LT(on, 26);
    EXPECT_EQ(gaps, mode == OPAQUE ? 36 - on : 0);
  }
}

TEST(DC, PatternBrushTakesTextAndBackgroundColoursThroughThePalette) {
  // Palette entries 1 and 2 are the two colours; day and night schemes swap their values.
  std::vector<COLORREF> day(256, 0), night(256, 0);
  day[1] = RGB(200, 10, 10); day[2] = RGB(250, 250, 250);
  night[1] = RGB(60, 0, 0); night[2] = RGB(10, 10, 10);
  Palette pal(day);
  SetDrawPalette(&pal);
  Brush pattern(std::array<uint8_t, 8>{0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55});
  for (int scheme = 0; scheme < 2; ++scheme) {
    if (scheme == 1) pal.Animate(0, 256, night.data());
    const auto& e = scheme == 0 ? day : night;
    Canvas c(16, 16);
    c.dc.SelectObject(&pattern);
    c.dc.SetTextColor(PALETTEINDEX(1));
    c.dc.SetBkColor(PALETTEINDEX(2));
    c.dc.FillRect({0, 0, 16, 16}, &pattern);
    // Row 0 is 10101010: x 0 is a 1 bit (background), x 1 a 0 bit (text colour).
    EXPECT_EQ(c.At(0, 0), e[2]) << scheme;
    EXPECT_EQ(c.At(1, 0), e[1]) << scheme;
    EXPECT_EQ(c.At(0, 1), e[1]) << scheme;
    EXPECT_EQ(c.At(8, 0), e[2]) << "pattern repeats every 8 pixels " << scheme;
    EXPECT_EQ(c.Count(e[1]), 128) << scheme;
  }
  SetDrawPalette(nullptr);
}

namespace {
int hookCalls = 0;
void CountHook() { ++hookCalls; }
}  // namespace

TEST(DC, PaletteIndexColoursResolveAtDrawTime) {
  std::vector<COLORREF> entries(236, RGB(1, 2, 3));
  entries[5] = RGB(10, 200, 30);
  Palette pal(entries);
  SetPaletteChangedHook(&CountHook);
  SetDrawPalette(&pal);
  hookCalls = 0;
  Pen pen(PS_SOLID, 0, PALETTEINDEX(5));  // made once, as the chart window makes its pens
  Canvas c(10, 10);
  c.dc.SelectObject(&pen);
  c.dc.MoveTo(0, 1); c.dc.LineTo(10, 1);
  EXPECT_EQ(c.At(4, 1), RGB(10, 200, 30));
  COLORREF night = RGB(40, 0, 0);
  pal.Animate(5, 1, &night);
  EXPECT_EQ(hookCalls, 1) << "a scheme change repaints";
  pal.Animate(5, 1, &night);
  EXPECT_EQ(hookCalls, 1) << "no change, no repaint";
  c.dc.MoveTo(0, 2); c.dc.LineTo(10, 2);
  EXPECT_EQ(c.At(4, 1), RGB(10, 200, 30)) << "pixels already drawn keep their colour";
  EXPECT_EQ(c.At(4, 2), night);
  EXPECT_EQ(ResolveColour(PALETTEINDEX(300)), kBlack) << "beyond the palette";
  EXPECT_EQ(ResolveColour(RGB(7, 8, 9)), RGB(7, 8, 9));
  SetDrawPalette(nullptr);
  SetPaletteChangedHook(nullptr);
  EXPECT_EQ(ResolveColour(PALETTEINDEX(5)), kBlack);
}

// The chart's window coordinates: origin at the centre, y up; text stays upright.
TEST(DC, AnisotropicYUpMappingKeepsTextUpright) {
  const int W = 120, H = 80, cx = W / 2, cy = H / 2;
  Font font("Arial", -20, FW_BOLD);
  auto drawF = [&](bool yUp) {
    auto c = std::make_unique<Canvas>(W, H);
    c->dc.SelectObject(&font);
    c->dc.SetBkMode(TRANSPARENT);
    if (yUp) {
      c->dc.SetMapMode(MM_ANISOTROPIC);
      c->dc.SetWindowExt(1, 1);
      c->dc.SetViewportExt(1, -1);
      c->dc.SetViewportOrg(cx, cy);
      c->dc.SetWindowOrg(0, 0);
      c->dc.TextOut(-20, 10, "F");  // device (40, 30)
    } else {
      c->dc.TextOut(40, 30, "F");
    }
    return c;
  };
  auto up = drawF(true), plain = drawF(false);
  int differ = 0, black = 0;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      differ += up->At(x, y) != plain->At(x, y);
      black += plain->At(x, y) == kBlack;
    }
  EXPECT_GT(black, 20);
  EXPECT_EQ(differ, 0) << "text in the y-up mapping is the same upright glyph";

  // Coordinates follow the mapping: a line to (10, 10) goes right and up from the centre.
  Canvas c(W, H);
  c.dc.SetMapMode(MM_ANISOTROPIC);
  c.dc.SetWindowExt(1, 1);
  c.dc.SetViewportExt(1, -1);
  c.dc.SetViewportOrg(cx, cy);
  EXPECT_EQ(c.dc.LPtoDP({10, 10}), (Point{cx + 10, cy - 10}));
  EXPECT_EQ(c.dc.DPtoLP({cx + 10, cy - 10}), (Point{10, 10}));
  c.dc.MoveTo(0, 0);
  c.dc.LineTo(10, 10);
  EXPECT_EQ(c.At(cx, cy), kBlack);
  EXPECT_EQ(c.At(cx + 5, cy - 5), kBlack);
  EXPECT_EQ(c.Painted(), (Rect{cx, cy - 9, cx + 10, cy + 1}));
  // A rectangle given bottom-up still covers its box.
  Brush blue(kBlue);
  c.dc.SelectObject(&blue);
  c.dc.SelectObject(GetStockObject(NULL_PEN));
  c.dc.Rectangle(-30, -10, -20, -20);  // device x 30..40, y 50..60
  EXPECT_EQ(c.At(30, 50), kBlue);
  EXPECT_EQ(c.At(39, 59), kBlue);
  EXPECT_EQ(c.At(40, 55), kWhite);
}

TEST(DC, TextAlignmentColoursAndOpaqueClippedExtTextOut) {
  Font font("Arial", -16);
  Canvas c(200, 60);
  c.dc.SelectObject(&font);
  Size ext = c.dc.GetTextExtent("Zoom inn");
  EXPECT_GT(ext.cx, 30);
  EXPECT_GE(ext.cy, 16);
  // Centre and bottom alignment: the text lies centred on x and above y.
  EXPECT_EQ(c.dc.SetTextAlign(TA_CENTER | TA_BOTTOM), unsigned(TA_LEFT | TA_TOP));
  c.dc.SetBkMode(TRANSPARENT);
  c.dc.SetTextColor(kRed);
  c.dc.TextOut(100, 40, "Zoom inn");
  Rect r = c.Painted();
  EXPECT_LE(r.bottom, 40);
  EXPECT_NEAR((r.left + r.right) / 2.0, 100.0, 3.0);
  EXPECT_GT(c.Count(kRed), 20);
  EXPECT_EQ(c.Count(kRed) + c.Count(kWhite), 200 * 60) << "one colour, no smoothing";

  // Opaque, clipped: the rectangle takes the background colour and nothing lands outside it.
  Canvas o(200, 60);
  o.dc.SelectObject(&font);
  o.dc.SetBkColor(kBlue);
  o.dc.SetTextColor(kWhite);
  Rect box{10, 10, 40, 30};
  o.dc.ExtTextOut(12, 12, ETO_OPAQUE | ETO_CLIPPED, &box, "Overseiling");
  EXPECT_EQ(o.Painted(), box);
  EXPECT_GT(o.Count(kBlue), 100);
}

TEST(DC, WindowsFacesDrawWithMetricSubstitutes) {
  EXPECT_EQ(Font::SubstituteFace("Arial"), "Liberation Sans");
  EXPECT_EQ(Font::SubstituteFace("MS Sans Serif"), "DejaVu Sans");
  EXPECT_EQ(Font::SubstituteFace("Times New Roman"), "Liberation Serif");
  QFont q(QString::fromStdString(Font::SubstituteFace("ARIAL")));
  EXPECT_EQ(QFontInfo(q).family().toStdString(), "Liberation Sans") << "the substitute is installed";
}

TEST(DC, MemoryDcDrawsIntoTheSelectedBitmapOnly) {
  MemoryDC dc;
  std::unique_ptr<Bitmap> a(CreateCompatibleBitmap(dc, 10, 10)), b(CreateCompatibleBitmap(dc, 10, 10));
  EXPECT_EQ(a->Image().pixel(3, 3) & 0xFFFFFF, 0u) << "a new compatible bitmap is black";
  GdiObject* initial = dc.SelectObject(a.get());
  ASSERT_NE(initial, nullptr);
  Pen white(PS_SOLID, 0, kWhite);
  dc.SelectObject(&white);
  dc.MoveTo(0, 3); dc.LineTo(10, 3);
  EXPECT_EQ(dc.SelectObject(b.get()), a.get());
  dc.MoveTo(0, 6); dc.LineTo(10, 6);
  dc.SelectObject(initial);
  EXPECT_EQ(a->Image().pixel(5, 3) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(a->Image().pixel(5, 6) & 0xFFFFFF, 0u);
  EXPECT_EQ(b->Image().pixel(5, 6) & 0xFFFFFF, 0xFFFFFFu);
  // A plain DC cannot take a bitmap.
  QImage img(4, 4, QImage::Format_RGB32);
  DC plain(&img);
  EXPECT_EQ(plain.SelectObject(a.get()), nullptr);
}

TEST(DC, LongLinesAreClippedWithoutWalkingEveryPixel) {
  Canvas c(50, 50);
  c.dc.MoveTo(-2000000000, 25);
  c.dc.LineTo(2000000000, 25);
  EXPECT_EQ(c.Painted(), (Rect{0, 25, 50, 26}));
  c.dc.MoveTo(-1000000, -1000000);
  c.dc.LineTo(1000000, 1000000);
  EXPECT_EQ(c.At(10, 10), kBlack);
}
