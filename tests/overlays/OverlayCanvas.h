#pragma once
// Offscreen canvases for the overlay tests: a memory DC over a small bitmap, a palette whose
// entries are all different colours, twelve numbered pens of distinct plain colours (so a
// pixel tells which pen drew it) and a chart view of known scale and centre.
#include <QImage>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "chartwin/MapWindowCore.h"
#include "platform/chart/ColorsMap.h"
#include "platform/ui/DC.h"
#include "tests/support/GuiEnvironment.h"

namespace overlaytest {

constexpr ui::COLORREF kWhite = ui::RGB(255, 255, 255);

// Palette entry i: a colour no other entry has, never white.
inline ui::COLORREF PaletteEntry(int i) { return ui::RGB(i * 9 % 250, 40 + i * 5 % 200, 200 - i * 3 % 190); }

class TestPalette {
 public:
  TestPalette() {
    std::vector<ui::COLORREF> e(256);
    for (int i = 0; i < 256; ++i) e[i] = PaletteEntry(i);
    palette_ = std::make_unique<ui::Palette>(e);
    ui::SetDrawPalette(palette_.get());
  }
  ~TestPalette() { ui::SetDrawPalette(nullptr); }

 private:
  std::unique_ptr<ui::Palette> palette_;
};

// The plain colour of a colour-map entry under the test palette.
inline ui::COLORREF MapRgb(int entry) { return PaletteEntry(chart::_anSp57ColorsMap[entry]); }

// Pen n is solid, of the chart window's width for that number, in colour PenRgb(n).
inline ui::COLORREF PenRgb(int n) { return ui::RGB(10 + n * 20, 250 - n * 20, n % 2 ? 30 : 220); }
struct TestPens {
  std::unique_ptr<ui::Pen> owned[12];
  ui::Pen* pens[12];
  TestPens() {
    static constexpr int kWidths[12] = {0, 2, 4, 6, 0, 2, 4, 0, 1, 3, 6, 6};
    for (int i = 0; i < 12; ++i) {
      owned[i] = std::make_unique<ui::Pen>(ui::PS_SOLID, kWidths[i], PenRgb(i));
      pens[i] = owned[i].get();
    }
  }
};

struct Canvas {
  ui::MemoryDC dc;
  std::unique_ptr<ui::Bitmap> bmp;
  Canvas(int w, int h, ui::COLORREF fill = kWhite) : bmp(ui::CreateCompatibleBitmap(dc, w, h)) {
    dc.SelectObject(bmp.get());
    ui::Brush b(fill);
    dc.FillRect({0, 0, w, h}, &b);
    dc.SelectObject(ui::GetStockObject(ui::NULL_BRUSH));
  }
  int Width() const { return bmp->Width(); }
  int Height() const { return bmp->Height(); }
  ui::COLORREF At(int x, int y) const {
    dc.Flush();
    if (x < 0 || y < 0 || x >= Width() || y >= Height()) return ui::DC::CLR_INVALID;
    const QRgb v = bmp->Image().pixel(x, y);
    return ui::RGB(qRed(v), qGreen(v), qBlue(v));
  }
  int Count(ui::COLORREF c) const {
    int n = 0;
    for (int y = 0; y < Height(); ++y)
      for (int x = 0; x < Width(); ++x) n += At(x, y) == c;
    return n;
  }
  // Bounding box of the pixels of colour c (empty rect when none).
  ui::Rect BoxOf(ui::COLORREF c) const {
    ui::Rect r{1 << 30, 1 << 30, -1, -1};
    for (int y = 0; y < Height(); ++y)
      for (int x = 0; x < Width(); ++x)
        if (At(x, y) == c) {
          r.left = std::min(r.left, x);
          r.top = std::min(r.top, y);
          r.right = std::max(r.right, x + 1);
          r.bottom = std::max(r.bottom, y + 1);
        }
    if (r.right < 0) return {};
    return r;
  }
  bool Blank() const { return Count(kWhite) == Width() * Height(); }
  // With FEROLUND_OVERLAY_PICTURES set to a folder, the picture is saved there for a look.
  void Save(const std::string& name) const {
    const char* folder = std::getenv("FEROLUND_OVERLAY_PICTURES");
    if (!folder || !*folder) return;
    dc.Flush();
    bmp->Image().save(QString::fromStdString(std::string(folder) + "/" + name + ".png"));
  }
};

// A Mercator view of the given scale centred on (lon, lat) for a w x h pixel window at
// 4000 pixels per metre.
inline void BuildView(TMapWindowCore& view, double scale, double lonDeg, double latDeg, int w, int h,
                      float azimuthRad = 0) {
  view.setAzimuth(azimuthRad, 1);
  const int ppm = 4000;
  view.Rebuild(scale, {chart::deg2nrm(lonDeg), chart::deg2nrm(latDeg)}, w * 1000 / ppm / 2, h * 1000 / ppm / 2,
               ppm, ppm);
}

}  // namespace overlaytest
