#pragma once
// Stored symbols: placing one at the cursor (by hand from the symbol tool box, or as an event
// mark at the own ship from the keys and the timer) and drawing one symbol of the strip.
// GUI thread.
class TEditView;
namespace ui { class DC; class Bitmap; }

// Event keys of AddSymbolMark besides the tool box's symbol codes 0..16.
enum : int {
  kDepthMarkKey = 81,      // 'Q': depth mark in the current symbol colour
  kDepthMarkF5 = 116,      // depth mark in black
  kStartFlagKey = 117,     // F6
  kStopFlagKey = 118,      // F7
  kEventMarkF9 = 120,
  kEventMarkF10 = 121,
  kEventMarkF11 = 122,
  kManOverboardKey = 123,  // F12
};

constexpr int kSymbolCount = 20;   // columns of the strip
constexpr int kSymbolCell = 17;

// Draws symbol 0..19 in colour 1..6 centred at the point (x, y) of the DC: the cell's mask
// clears the symbol's pixels, then its colour row is ORed in. The strip is the chart window's;
// any other colour is drawn as 1, a symbol outside the strip is not drawn.
void DrawSymbolBitmap(const ui::Bitmap* strip, ui::DC* dc, int x, int y, int symbol, int colour);

// Stores a symbol at CursorPosition: `key` is a symbol code with the colour given, or one of
// the event keys above. A symbol that cannot be stored (one already at that very position) is
// dropped without a word. The window is the chart window (may be null).
void AddSymbolMark(TEditView* window, int key, int colour);
// The same with the depth (metres) given instead of the live one.
void AddSymbolMark(TEditView* window, int key, int colour, double depth);
