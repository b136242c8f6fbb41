#pragma once
// The figures of soundings, as our own small bitmaps: the digits 0..9 in two sizes and two
// weights, rendered once from the chart's sans-serif face without smoothing. A chart shows
// thousands of soundings, so they are set straight into the device context's surface in
// one pass (through its mapping and clip box) instead of one text call each.
#include <cstdint>
#include <vector>

namespace ui { class DC; }

namespace chart {

struct DigitMask {
  int width = 0, height = 0;  // of the mask
  int advance = 0;            // pen advance
  int ascent = 0;             // rows above the baseline
  std::vector<uint8_t> bits;  // width x height, 1 = ink
};

// The digits of a face at a pixel height and weight (400 regular, 700 bold). Thread-safe.
const DigitMask* Digits(int height, int weight);

// Figures queued for one pass into a DC.
class DigitRun {
 public:
  // Queues digit d ('0'..'9') with its baseline start at the logical point (x, y).
  void Add(const DigitMask* font, int x, int y, char d, uint32_t colour);
  // A one-pixel bar from (x0, y) to (x1, y), logical.
  void Bar(int x0, int x1, int y, uint32_t colour);
  bool empty() const { return glyphs_.empty() && bars_.empty(); }
  // Sets everything into the DC's surface (palette colours resolved now) and clears the run.
  void Paint(ui::DC* dc);

 private:
  struct Glyph {
    const DigitMask* mask;
    int x, y;
    uint32_t colour;
  };
  struct BarItem {
    int x0, x1, y;
    uint32_t colour;
  };
  std::vector<Glyph> glyphs_;
  std::vector<BarItem> bars_;
};

}  // namespace chart
