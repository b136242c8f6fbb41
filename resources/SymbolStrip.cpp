// The symbol strip (bitmap 200): 20 columns of 17 x 17 cells. Row 0 is the mask of every
// symbol (black where it is drawn, white elsewhere), rows 1 to 6 the symbol in the user
// colours red, blue, green, yellow, violet and black on black. The chart draws a symbol by
// AND-ing the mask and OR-ing a colour row, so the cells must be exact pixels: the picture is
// made of whole-pixel runs only.
#include <cstdlib>
#include <string>

#include "platform/ui/Resources.h"
#include "resources/Resources.h"

namespace resources {

namespace {

constexpr int kCell = 17;

// Whether pixel (x, y) of symbol s belongs to the symbol; (8, 8) is the cell's centre, y down.
bool SymbolPixel(int s, int x, int y) {
  const int dx = x - 8, dy = y - 8, ax = std::abs(dx), ay = std::abs(dy);
  const int r2 = dx * dx + dy * dy, m = ax > ay ? ax : ay;
  switch (s) {
    case 0: return r2 <= 9;                                             // depth mark: dot
    case 1: return r2 >= 25 && r2 <= 42;                                // ring
    case 2: return m <= 4;                                              // square
    case 3: return dy >= -5 && dy <= 5 && 2 * ax <= dy + 5;             // triangle up
    case 4: return ax + ay >= 5 && ax + ay <= 6;                        // diamond outline
    case 5: return (ax <= 1 && ay <= 6) || (ay <= 1 && ax <= 6);        // plus
    case 6: return m <= 6 && (std::abs(dx - dy) <= 1 || std::abs(dx + dy) <= 1);   // cross
    case 7: return m >= 5 && m <= 6;                                    // square outline
    case 8: return ax + ay <= 5;                                        // diamond
    case 9: return m <= 6 && (dx == 0 || dy == 0 || ax == ay);          // star
    case 10: return (r2 >= 36 && r2 <= 56) || (r2 <= 20 && (dx == 0 || dy == 0));   // man over board
    case 11: return dy >= -5 && dy <= 5 && 2 * ax <= 5 - dy;            // triangle down
    case 12: return (r2 >= 9 && r2 <= 16) || (r2 >= 36 && r2 <= 49);    // double ring
    case 13: return (r2 >= 25 && r2 <= 42) || r2 <= 2;                  // ring with centre
    case 14: return m == 5 || (m <= 5 && ax == ay);                     // boxed cross
    case 15: return (x == 3 && y >= 1 && y <= 15) || (x >= 4 && x <= 13 && y >= 1 && y <= 7);   // start flag
    case 16: return (x == 3 && y >= 1 && y <= 15) ||
                    (x >= 4 && x <= 13 && y >= 1 && y <= 7 && ((x - 4) / 2 + (y - 1) / 2) % 2 == 0);   // stop flag
    case 17: return (ax <= 0 && dy >= -4 && dy <= 6) || (dy >= -6 && dy <= -2 && ax <= dy + 6);   // arrow
    case 18: return r2 <= 2;                                            // small dot
    case 19: return m <= 7 && (std::abs(dx - dy) <= 1 || std::abs(dx + dy) <= 1);   // deleted here
    default: return false;
  }
}

const char* const kRowColour[7] = {"#000000", "#ff0000", "#0000ff", "#00ff00", "#ffff00", "#ff00ff", "#000000"};

std::string StripSvg() {
  std::string svg =
      "<svg xmlns='http://www.w3.org/2000/svg' width='340' height='119' viewBox='0 0 340 119' "
      "shape-rendering='crispEdges'>"
      "<rect x='0' y='0' width='340' height='17' fill='#ffffff'/>"
      "<rect x='0' y='17' width='340' height='102' fill='#000000'/>";
  for (int row = 0; row < 7; ++row) {
    svg += "<path fill='";
    svg += kRowColour[row];
    svg += "' d='";
    for (int s = 0; s < 20; ++s)
      for (int y = 0; y < kCell; ++y)
        for (int x = 0; x < kCell;) {
          if (!SymbolPixel(s, x, y)) {
            ++x;
            continue;
          }
          int end = x;
          while (end < kCell && SymbolPixel(s, end, y)) ++end;
          svg += "M" + std::to_string(s * kCell + x) + " " + std::to_string(row * kCell + y) + "h" +
                 std::to_string(end - x) + "v1h-" + std::to_string(end - x) + "z";
          x = end;
        }
    svg += "'/>";
  }
  return svg + "</svg>";
}

}  // namespace

void RegisterSymbolStrip() {
  ui::RegisterSvgBitmap(kSymbolStripBitmap, StripSvg(), 340, 119);
  ui::RegisterBitmapName("SYMBOLS_BG", kSymbolStripBitmap);
}

std::string SymbolButtonSvg(int s) {
  // The symbol's 17 x 17 cell in black, centred on the 20 x 20 button glyph.
  std::string svg =
      "<svg xmlns='http://www.w3.org/2000/svg' width='20' height='20' viewBox='0 0 20 20' shape-rendering='crispEdges'>"
      "<path fill='#000000' d='";
  for (int y = 0; y < kCell; ++y)
    for (int x = 0; x < kCell; ++x)
      if (SymbolPixel(s, x, y))
        svg += "M" + std::to_string(x + 1) + " " + std::to_string(y + 1) + "h1v1h-1z";
  return svg + "'/></svg>";
}

}  // namespace resources
