/*
 * Draws chart pictures into a QImage without a window and loads the colours for them. Compose
 * turns a picture spec into a map, a device context centred on the image and a query of the
 * visible area, then passes each object found to one map context. The spec's level settles both
 * the scale of the query and the contour depths, while the display scale shapes the map. Colours
 * come from the draw palette held by the ui layer, so a SchemeScope must be alive around Compose
 * for a scheme to take effect.
 */
#include "bench/chartdraw/ChartPicture.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/chart/BandScales.h"
#include "platform/chart/ChartDb.h"
#include "platform/chart/ColorsMap.h"
#include "platform/chart/GeoTypes.h"
#include "platform/chart/Map.h"
#include "platform/chart/MapContext.h"
#include "platform/chart/Query.h"
#include "platform/ui/DC.h"

namespace chartdraw {

// Each key line holds colour groups separated by bars, one for each scheme. With scheme 1,
// "7=1,2,3|4,5,6" sets entry 7 to RGB(4, 5, 6); a line with no such group leaves its entry as it
// was.
std::vector<ui::COLORREF> LoadSchemePalette(const std::string& path, int scheme) {
  std::ifstream in(path);
  if (!in) return {};
  std::vector<ui::COLORREF> out(chart::kPaletteIndexCount, 0);
  std::string line;
  bool section = false;
  while (std::getline(in, line)) {
    // A file with CR LF line ends leaves the CR on the line, and the section name below would then
    // not compare equal.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      section = line == "[VARUZARUE]";
      continue;
    }
    const auto eq = line.find('=');
    if (!section || eq == std::string::npos) continue;
    const int key = std::atoi(line.substr(0, eq).c_str());
    if (key < 0 || key > 255) continue;
    std::stringstream groups(line.substr(eq + 1));
    std::string g;
    for (int s = 0; std::getline(groups, g, '|'); ++s) {
      int r, gr, b;
      if (s == scheme && std::sscanf(g.c_str(), " %d , %d , %d", &r, &gr, &b) == 3) {
        // A key beyond the usual count makes the palette longer, with black in the gap, so callers
        // may get more than kPaletteIndexCount entries.
        if (key >= static_cast<int>(out.size())) out.resize(key + 1, 0);
        out[key] = ui::RGB(r, gr, b);
      }
    }
  }
  return out;
}

const double* ContourDepths(int level) {
  static const double table[8][4] = {{100, 200, 500, 1000}, {100, 200, 500, 1000}, {10, 20, 30, 50},
                                     {10, 20, 30, 50},      {5, 10, 20, 30},       {5, 10, 15, 20},
                                     {2, 5, 10, 15},        {2, 5, 10, 15}};
  // A level outside 0 to 7 gets the row of level 4: 5, 10, 20, 30. The table is static, so the
  // pointer stays valid.
  return table[level >= 0 && level < 8 ? level : 4];
}

int ChartPicture::Compose(const PictureSpec& spec, QImage* image) {
  if (image->width() != spec.width || image->height() != spec.height)
    *image = QImage(spec.width, spec.height, QImage::Format_RGB32);
  const int level = spec.level >= 0 ? spec.level : chart::LevelForScale(spec.displayScale);
  const double bandScale = chart::BandScaleTable[level];

  chart::Map::Win view;  // north up, the map plane is the window
  const chart::GeoPoint centre{chart::deg2nrm(spec.lonDeg), chart::deg2nrm(spec.latDeg)};
  // The map takes half sizes in whole millimetres: 1920 pixels at 3780 per metre are 507.9 mm, cut
  // to 507 and halved to 253.
  const double mmW = spec.width * 1000.0 / spec.pixelsPerMetre, mmH = spec.height * 1000.0 / spec.pixelsPerMetre;
  std::unique_ptr<chart::Map> map(chart::newMap(chart::PRJ_MERCATOR, static_cast<unsigned>(std::lround(spec.displayScale)),
                                                centre, static_cast<int>(mmW) >> 1, static_cast<int>(mmH) >> 1,
                                                spec.pixelsPerMetre, spec.pixelsPerMetre, &view));
  if (!map) return 0;

  ui::DC dc(image);
  // Halves are rounded up, so an odd width of 5 puts the origin at 3.
  const int cx = (spec.width + 1) >> 1, cy = (spec.height + 1) >> 1;
  dc.SetMapMode(ui::MM_ANISOTROPIC);
  dc.SetWindowExt(1, 1);
  dc.SetViewportExt(1, -1);
  dc.SetViewportOrg(cx, cy);
  // With y pointing up, top is the smaller value: 1920 x 1080 gives -960, -540, 960, 540.
  const chart::Rect windowRect{-cx, cy - spec.height, spec.width - cx, cy};

  // Background, as the painter lays it before the chart passes.
  ui::Brush background(chart::MapColour(chart::kCmBackground));
  dc.FillRect(ui::Rect{windowRect.left, windowRect.top, windowRect.right, windowRect.bottom}, &background);

  chart::GeoRect viewRect = chart::kWorldRect, drawRect = chart::kWorldRect;
  chart::Rect grown{windowRect.left - 10, windowRect.top - 10, windowRect.right + 10, windowRect.bottom + 10};
  map->Map2Geo(&windowRect, &viewRect, 1);
  map->Map2Geo(&grown, &drawRect, 1);

  chart::TGdbQueryBlock block;
  block.kindMask = 15;
  block.categoryMask = -1;
  block.order = 2;
  block.reserved4 = 1;
  block.useClassList = 1;  // as the chart window fills it: the word set, no list: every class
  chart::TGdbQuery query(db_);
  int drawn = 0;
  // If the query does not open, the picture is the bare background and the result is 0.
  if (query.open(viewRect, static_cast<unsigned long>(std::lround(bandScale)), &block)) {
    // Counts the whole doublings by which the view is enlarged over the band's scale: band 50000
    // shown at 20000 gives log2(2.5) = 1.3, so 1; shown at 200000 it gives -2.
    const int details = static_cast<int>(std::floor(std::log2(bandScale / spec.displayScale)));
    chart::TMapContext ctx(&dc, map.get(), drawRect, details, spec.eDetails, 0);
    ctx.setContours(ContourDepths(level));
    while (chart::GdbObject* o = query.next()) drawn += ctx.Draw(o);
    query.close();
  }
  dc.Flush();
  return drawn;
}

SchemeScope::SchemeScope(const std::string& iniPath, int scheme) : entries_(LoadSchemePalette(iniPath, scheme)) {
  // Saved before the early return, because the destructor puts it back even when no palette was
  // loaded.
  previous_ = ui::GetDrawPalette();
  if (entries_.empty()) return;
  palette_ = std::make_unique<ui::Palette>(entries_);
  ui::SetDrawPalette(palette_.get());
}

// The body runs before palette_ is destroyed, so ui lets go of the pointer first. Nested scopes
// must end in the reverse order of their creation.
SchemeScope::~SchemeScope() { ui::SetDrawPalette(previous_); }

}  // namespace chartdraw
