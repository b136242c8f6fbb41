// The symbol font and the point symbols, drawn into a device context mapped as the chart
// window maps it (origin at the centre, y up).
#include <gtest/gtest.h>

#include <QImage>
#include <set>

#include "platform/chart/ColorsMap.h"
#include "platform/chart/SymbolDigits.h"
#include "platform/chart/SymbolFont.h"
#include "platform/ui/DC.h"
#include "platform/ui/Gdi.h"
#include "tests/support/GuiEnvironment.h"

using namespace chart;

namespace {

struct Surface {
  QImage image{64, 64, QImage::Format_RGB32};
  ui::DC dc{&image};
  std::vector<ui::COLORREF> entries;
  std::unique_ptr<ui::Palette> palette;
  Surface() {
    image.fill(0xFFFFFFFF);
    entries.assign(kPaletteIndexCount, ui::RGB(255, 255, 255));
    entries[kPalBlack] = ui::RGB(0, 0, 0);
    entries[kPalRed] = ui::RGB(255, 0, 0);
    entries[kPalGreen] = ui::RGB(0, 255, 0);
    entries[kPalYellowDay] = ui::RGB(255, 255, 0);
    entries[kPalLightFlare] = ui::RGB(255, 160, 0);
    palette = std::make_unique<ui::Palette>(entries);
    ui::SetDrawPalette(palette.get());
    dc.SetMapMode(ui::MM_ANISOTROPIC);
    dc.SetWindowExt(1, 1);
    dc.SetViewportExt(1, -1);
    dc.SetViewportOrg(32, 32);
  }
  ~Surface() { ui::SetDrawPalette(nullptr); }
  int Count(QRgb c) const {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) n += (image.pixel(x, y) & 0xFFFFFF) == (c & 0xFFFFFF);
    return n;
  }
  // Bounding rows of pixels of a colour, in client pixels.
  std::pair<int, int> Rows(QRgb c) const {
    int top = 1000, bottom = -1;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if ((image.pixel(x, y) & 0xFFFFFF) == (c & 0xFFFFFF)) top = std::min(top, y), bottom = std::max(bottom, y);
    return {top, bottom};
  }
};

TEST(SymbolFont, WreckGlyphsAreDistinctAndInTheirColour) {
  std::set<QImage::DataPtr> seen;
  std::vector<QImage> pictures;
  for (int ch : {74, 75, 76, 77}) {
    Surface s;
    {
      SymbolPainter p(&s.dc);
      EXPECT_TRUE(DrawSymbolGlyph(p, ch, 0, 0, MapColour(kCmRed)));
    }
    s.dc.Flush();
    EXPECT_GT(s.Count(qRgb(255, 0, 0)), 10) << ch;
    EXPECT_EQ(s.Count(qRgb(255, 255, 255)) + s.Count(qRgb(255, 0, 0)), 64 * 64) << "only the glyph colour " << ch;
    for (const QImage& other : pictures) EXPECT_NE(other, s.image) << ch;
    pictures.push_back(s.image);
  }
  Surface s;
  SymbolPainter p(&s.dc);
  EXPECT_FALSE(DrawSymbolGlyph(p, 73, 0, 0, MapColour(kCmRed)));
  EXPECT_FALSE(DrawSymbolGlyph(p, 78, 0, 0, MapColour(kCmRed)));
}

TEST(SymbolFont, MastsStandUpInTheWindowMapping) {
  // y is up in window coordinates: the masts of glyph 74 rise above the hull line.
  Surface s;
  {
    SymbolPainter p(&s.dc);
    DrawSymbolGlyph(p, 74, 0, 0, MapColour(kCmPlain));
  }
  s.dc.Flush();
  auto [top, bottom] = s.Rows(qRgb(0, 0, 0));
  EXPECT_LE(top, 32 - 7);
  EXPECT_GE(bottom, 32);
  EXPECT_LE(bottom, 33);
}

TEST(SymbolFont, BuoyPaintedInItsColoursByBands) {
  // A red over green over red buoy with horizontal bands: red on top and bottom, green between.
  Surface s;
  MarkColours c;
  c.colour[0] = 3, c.colour[1] = 4, c.colour[2] = 3;
  c.count = 3;
  c.pattern = 1;
  {
    SymbolPainter p(&s.dc);
    DrawBuoy(p, 0, 0, 2, c);  // can
  }
  s.dc.Flush();
  auto red = s.Rows(qRgb(255, 0, 0));
  auto green = s.Rows(qRgb(0, 255, 0));
  ASSERT_GT(s.Count(qRgb(0, 255, 0)), 5);
  EXPECT_LT(red.first, green.first);
  EXPECT_GT(red.second, green.second);
  // The symbol stands on its position: nothing is painted below the foot circle.
  EXPECT_LE(s.Rows(qRgb(0, 0, 0)).second, 32 + 3);
}

TEST(SymbolFont, PainterPutsTheDeviceContextBack) {
  Surface s;
  ui::GdiObject* pen = s.dc.GetCurrentObject(ui::GdiObject::Kind::Pen);
  ui::GdiObject* brush = s.dc.GetCurrentObject(ui::GdiObject::Kind::Brush);
  unsigned align = s.dc.GetTextAlign();
  {
    SymbolPainter p(&s.dc);
    DrawLightFlare(p, 0, 0, 135, MapColour(kCmLightFlare));
    p.Text(0, 0, "12", MapColour(kCmPlain), 11);
  }
  EXPECT_EQ(s.dc.GetCurrentObject(ui::GdiObject::Kind::Pen), pen);
  EXPECT_EQ(s.dc.GetCurrentObject(ui::GdiObject::Kind::Brush), brush);
  EXPECT_EQ(s.dc.GetTextAlign(), align);
}

TEST(SymbolFont, FlarePointsTheWayItIsTurned) {
  // 135 degrees clockwise from up is towards the lower right of the picture.
  Surface s;
  {
    SymbolPainter p(&s.dc);
    DrawLightFlare(p, 0, 0, 135, MapColour(kCmLightFlare));
  }
  s.dc.Flush();
  int right = 0, left = 0;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x)
      if ((s.image.pixel(x, y) & 0xFFFFFF) == 0xFFA000) (x > 32 && y > 32 ? right : left)++;
  EXPECT_GT(right, 10);
  EXPECT_EQ(left, 0);
}

}  // namespace

namespace {

TEST(SoundingDigits, SetInTheirColourUprightAndClipped) {
  Surface s;
  const chart::DigitMask* d = chart::Digits(12, 400);
  ASSERT_NE(d, nullptr);
  for (int i = 0; i < 10; ++i) {
    EXPECT_GT(d[i].advance, 3) << i;
    int ink = 0;
    for (uint8_t b : d[i].bits) ink += b;
    EXPECT_GT(ink, 8) << i;
  }
  chart::DigitRun run;
  run.Add(d, -20, 0, '7', MapColour(kCmRed));
  run.Add(d, 10, 0, '1', MapColour(kCmGreen));
  run.Bar(10, 20, -3, MapColour(kCmGreen));
  s.dc.IntersectClipRect(ui::Rect{-40, -40, 0, 40});  // the left half only
  run.Paint(&s.dc);
  EXPECT_TRUE(run.empty());
  EXPECT_GT(s.Count(qRgb(255, 0, 0)), 8);
  EXPECT_EQ(s.Count(qRgb(0, 255, 0)), 0) << "outside the clip box";
  // Upright: the bar of the 7 is its top row, above the baseline (client y 32).
  auto [top, bottom] = s.Rows(qRgb(255, 0, 0));
  EXPECT_LT(top, 32 - 6);
  EXPECT_LE(bottom, 32);
  int topRow = 0;
  for (int x = 0; x < 64; ++x) topRow += (s.image.pixel(x, top) & 0xFFFFFF) == 0xFF0000;
  EXPECT_GE(topRow, 4);
}

}  // namespace
