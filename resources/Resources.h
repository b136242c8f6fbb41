#pragma once
#include <string>
// The program's resources: the string table, the tool-bar glyphs (101..139, and their dark
// forms 141..179 for the evening and night schemes), the program icon 20001 and the cursors.
namespace resources {
// Registers every resource with the window layer; called once at start.
void RegisterAll();
// The dialog templates (part of RegisterAll).
void RegisterDialogTemplates();
// The instrument bars' templates (part of RegisterDialogTemplates).
void RegisterInstrumentBarTemplates();
// The target, AIS data box and stored-object information templates (part of RegisterDialogTemplates).
void RegisterTargetDialogTemplates();
// The track, symbols, lines, selection, pick-list and index-box templates (part of RegisterDialogTemplates).
void RegisterStoredObjectDialogTemplates();

// The symbol strip of stored symbols and event marks: 20 columns, a mask row and six colour
// rows of 17 x 17 cells (part of RegisterAll).
constexpr int kSymbolStripBitmap = 200;
void RegisterSymbolStrip();
// The glyph of symbol s (0..19) for the symbol tool box.
std::string SymbolButtonSvg(int s);
// The buttons and tool tips of the floating tool boxes.
void RegisterToolBoxResources();
}  // namespace resources
