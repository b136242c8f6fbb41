#pragma once
// A drawing context: binds a device context, a map and a selection rectangle, and draws
// chart objects through the presentation library. The rectangle selects which objects are
// drawn; it does not clip what they draw (a light's sectors reach their full length from a
// small rectangle around the light).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/chart/GeoTypes.h"
#include "platform/chart/SymbolDigits.h"

namespace ui { class DC; }

namespace chart {

class GdbObject;
class Map;
class MapObject;
class SymbolPainter;
class TPresLib;

// How much of an object is drawn.
enum EDetails : int {
  kDetailsNormal = 0,    // lights as flares
  kDetailsSectors = 1,   // lights with their sectors and sector legs
  kDetailsHighlight = 2  // one object drawn over the chart to show it (information dialog)
};

// Presentation mode: 0 full; 1 the simplified drawing (plain contours, no labels).
enum EPresMode : int { kPresFull = 0, kPresSimplified = 1 };

inline constexpr int kModeSimplified = 0x8000;

class TMapContext {
 public:
  // details: floor(log2(band scale / display scale)); below -1 the display is more than four
  // times smaller than the data's scale and the engine draws in its simplified mode.
  TMapContext(ui::DC* dc, Map* map, const GeoRect& selectRect, int details, int eDetails, int presMode);
  ~TMapContext();
  TMapContext(const TMapContext&) = delete;
  TMapContext& operator=(const TMapContext&) = delete;

  // The four contour depths (metres, shallow to deep) that shade depth areas; the second is
  // the safety depth.
  void setContours(const double contours[4]);
  const double* contours() const { return contours_; }

  // Draws the object when it lies in the selection rectangle and its SCAMIN allows the
  // map's display scale; returns 1 when it was drawn.
  int Draw(GdbObject* object);

  int details() const { return details_; }
  int eDetails() const { return eDetails_; }
  int presMode() const { return presMode_; }
  // The mode word: kModeSimplified in the simplified drawing mode.
  int mode() const { return mode_; }

  ui::DC* dc() const { return dc_; }
  Map* map() const { return map_; }
  const GeoRect& selectRect() const { return selectRect_; }
  double displayScale() const;
  // Window pixels per metre on the ground at a position (0 when the map cannot say).
  double pixelsPerMetreAt(const GeoPoint& p) const;

  // Soundings are compared with the safety depth in the unit they are shown in; the program
  // shows metres unless it says otherwise (display units per metre).
  void setDepthUnit(double unitsPerMetre) { depthUnit_ = unitsPerMetre > 0 ? unitsPerMetre : 1.0; }
  double depthUnit() const { return depthUnit_; }

  SymbolPainter& painter();
  // Geographic point to window point through the map and its view.
  bool toWindow(const GeoPoint& g, Point* w) const;

  // The context whose Draw is running (the GD_ primitives draw into it).
  static TMapContext* active();

  // Names are written after everything else the context draws, so that no area drawn later
  // covers them.
  void deferText(int x, int y, const std::string& text, uint32_t colour, int height);
  // Sounding figures, set into the picture in one pass when the context ends.
  DigitRun& digits() { return digits_; }

  // The symbol font selected by GD_SelFont.
  int selectedFont() const { return font_; }
  void selectFont(int font) { font_ = font; }

 private:
  ui::DC* dc_;
  Map* map_;
  GeoRect selectRect_;
  int details_, eDetails_, presMode_, mode_;
  double contours_[4] = {5, 10, 20, 30};
  double depthUnit_ = 1.0;
  int font_ = 0;
  std::unique_ptr<SymbolPainter> painter_;
  MapObject* geometry_ = nullptr;  // reused for every object drawn
  struct LateText {
    int x, y;
    std::string text;
    uint32_t colour;
    int height;
  };
  std::vector<LateText> lateTexts_;
  DigitRun digits_;
  TMapContext* previous_ = nullptr;
};

}  // namespace chart
