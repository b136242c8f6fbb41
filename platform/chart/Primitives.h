#pragma once
// Drawing primitives of the engine, for the symbolisation procedures (the engine's and the
// program's): plain and styled lines along an object's geometry, sounding figures, and
// characters of a selected font at a window point. Colours may be given as palette
// indexes (the values of _anSp57ColorsMap) or as palette-index colours.
#include <cstdint>

namespace chart {

class MapObject;
class TMapContext;

// A line style made of elements: line pieces and texts repeated along the line.
struct TStyledLine {
  enum Kind : int { kLine = 1, kSymbol = 2, kText = 3 };
  enum Flags : int {
    kTextAlong = 0x40,  // text centred on the line at each repetition, the line broken under it
  };
  struct Element {
    int kind = kLine;
    int flags = 0;
    uint32_t colour = 0;
    int spacing = 0;    // line: distance in pixels between repetitions of the texts (0: one)
    int width = 1;      // line: pen width
    int style = 0;      // line: 0 solid, 1 dashed, 2 dotted
    char text[32] = {}; // text: as written
  };
  static constexpr int kMaxElements = 8;
  int count = 0;
  Element element[kMaxElements];

  TStyledLine& addLine(uint32_t colour, int spacing, int width = 1, int style = 0);
  TStyledLine& addText(int flags, uint32_t colour, const char* text);
};

// Draws the geometry's lines (or an area's outline) with a pen of the colour, width and style
// (0 solid, 1 dashed, 2 dotted). Returns 1 when something was drawn.
int prSimpleLine(TMapContext* context, MapObject* geometry, uint32_t colour, int width, int style);
// Draws the geometry with a styled line: the line elements along it, the texts repeated at
// the line element's spacing where the line is long enough to carry them.
int prComplexLine(TMapContext* context, MapObject* geometry, const TStyledLine* style);

// A sounding figure centred at the window point (x, y); value is in the unit shown. Depths
// at or above the context's safety depth stand out (black, bold); deeper ones are grey.
// quality, technique and status are the sounding's display codes (S-57 QUASOU, TECSOU,
// STATUS); a doubtful or unreliable sounding is marked. flags: 1 no colour choice (plain).
void _DrawSoundValue(TMapContext* context, int x, int y, double value, int quality, int technique, int status,
                     int flags, int reserved);

// Selects the font for GD_CharXY: 35 is the symbol font (glyphs 74..77 the wreck kinds),
// 1..34 a text font of that pixel height. Returns the previous font.
int GD_SelFont(int font);
// Draws character ch of the selected font centred at the window point, in the colour.
// Returns 1 when something was drawn. Draws into the context whose Draw is running.
int GD_CharXY(uint32_t colour, int x, int y, int ch);

}  // namespace chart
