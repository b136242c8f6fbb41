#pragma once
// Drawing helper of the symbolisation: keeps the pens, brushes and fonts a drawing needs,
// selects them into the device context only when they change, and gives the symbol code
// figures in window coordinates (y up). Every colour is a palette-index colour, so the
// current colour scheme applies. The device context's own objects and text settings are
// put back when the painter ends.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/DC.h"

namespace chart {

// Work space of the area fill, kept between areas.
struct FillScratch {
  std::vector<int> rowStart, rowFill;
  std::vector<float> crossings;
  std::vector<ui::Point> device;
  std::vector<uint8_t> leftParity;
};

class SymbolPainter {
 public:
  explicit SymbolPainter(ui::DC* dc);
  ~SymbolPainter();
  SymbolPainter(const SymbolPainter&) = delete;
  SymbolPainter& operator=(const SymbolPainter&) = delete;

  ui::DC* dc() const { return dc_; }

  // Pen for outlines and lines; width 0 or 1 is one pixel. Style: ui::PS_SOLID, PS_DASH, PS_DOT.
  void SetPen(uint32_t colour, int width = 0, int style = 0);
  void NoPen();
  void SetBrush(uint32_t colour);
  void NoBrush();

  void Line(int x0, int y0, int x1, int y1);
  // Points of a line closer than a pixel to the point before them add nothing to the
  // picture; they are left out (the last point is always kept).
  static void Thin(const ui::Point* in, int n, std::vector<ui::Point>& out);
  void Polyline(const ui::Point* pts, int n);
  // A dashed line drawn as short solid pieces, so that wide dashes and long patterns keep
  // their look at any pen width. dash and gap in pixels.
  void DashedPolyline(const ui::Point* pts, int n, int dash, int gap);
  void Polygon(const ui::Point* pts, int n);  // filled with the brush, outlined by the pen
  // Several rings filled together with the alternate rule (holes stay open); no outline.
  void FillRings(const std::vector<ui::Point>& pts, const std::vector<int>& ringSizes);
  void Circle(int cx, int cy, int r);

  // Text in an "Arial" face of the given pixel height; align as ui::TA_* (window y up,
  // TA_BOTTOM puts the text above the point).
  void Text(int x, int y, const std::string& text, uint32_t colour, int height, int weight = 400,
            unsigned align = ui::TA_CENTER | ui::TA_BASELINE);
  ui::Size TextExtent(const std::string& text, int height, int weight = 400);
  // Advance of a digit (all digits of the face are equally wide).
  int DigitWidth(int height, int weight = 400);

 private:
  ui::Font* FontFor(int height, int weight);
  bool FastLines() const;
  void DeviceClip(int* cx0, int* cy0, int* cx1, int* cy1) const;
  void FastPolyline(const ui::Point* pts, int n, int on, int off);

  ui::DC* dc_;
  struct PenKey { uint32_t colour; int width, style; };
  std::vector<std::pair<PenKey, std::unique_ptr<ui::Pen>>> pens_;
  std::vector<std::pair<uint32_t, std::unique_ptr<ui::Brush>>> brushes_;
  std::vector<std::pair<int, std::unique_ptr<ui::Font>>> fonts_;
  std::vector<std::pair<int, int>> digitWidths_;
  FillScratch fill_;
  ui::Pen* currentPen_ = nullptr;
  uint32_t penColour_ = 0;
  int penWidth_ = 0, penStyle_ = 0;
  ui::Brush* currentBrush_ = nullptr;
  ui::Font* currentFont_ = nullptr;
  uint32_t textColour_ = 0xFFFFFFFFu;
  unsigned textAlign_ = 0xFFFFFFFFu;
  // What the DC held before.
  ui::GdiObject* oldPen_ = nullptr;
  ui::GdiObject* oldBrush_ = nullptr;
  ui::GdiObject* oldFont_ = nullptr;
  uint32_t oldTextColour_ = 0;
  unsigned oldAlign_ = 0;
  int oldBkMode_ = 0;
  bool textTouched_ = false;
};

}  // namespace chart
