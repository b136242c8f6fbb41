#pragma once
// Composes chart pictures the way the chart window does: a Mercator map at a display scale,
// a query of the band's objects in drawing order, and one drawing context with the level's
// contour depths, into a 32-bit image mapped with the window origin at its centre, y up.
// Used by the chart drawing benchmark, the picture tool and the pixel tests.
#include <QImage>
#include <memory>
#include <string>
#include <vector>

#include "platform/chart/GeoTypes.h"
#include "platform/ui/Gdi.h"

namespace chart {
class TCm93Db;
}

namespace chartdraw {

// The chart palette of one colour scheme (0 day .. 3 night) from a VARUZARU.INI file;
// missing indexes are black. Empty when the file cannot be read.
std::vector<ui::COLORREF> LoadSchemePalette(const std::string& path, int scheme);

struct PictureSpec {
  double displayScale = 50000;
  double lonDeg = 0, latDeg = 0;
  int width = 1920, height = 1080;
  int level = -1;     // chart level to query; -1: the level nearest the display scale
  int eDetails = 0;
  int pixelsPerMetre = 3780;
};

// The contour depths the chart window gives a drawing context at a level.
const double* ContourDepths(int level);

class ChartPicture {
 public:
  explicit ChartPicture(chart::TCm93Db* db) : db_(db) {}
  // Composes into image (made or resized to the picture's size) with the current draw palette;
  // returns the number of objects drawn.
  int Compose(const PictureSpec& spec, QImage* image);

 private:
  chart::TCm93Db* db_;
};

// Sets ui's draw palette to the scheme's colours while it lives.
class SchemeScope {
 public:
  SchemeScope(const std::string& iniPath, int scheme);
  ~SchemeScope();
  bool ok() const { return !entries_.empty(); }

 private:
  std::vector<ui::COLORREF> entries_;
  std::unique_ptr<ui::Palette> palette_;
  ui::Palette* previous_ = nullptr;
};

}  // namespace chartdraw
