#pragma once
// The chart palette: colours of every palette index for the four colour schemes, read once
// from VARUZARU.INI, and the logical palette whose entries a scheme change replaces in place.
#include <array>
#include <vector>

#include "platform/ui/Gdi.h"

// Per palette index 0 .. FileColourCount-1: day, dusk, evening, night.
extern std::vector<std::array<ui::COLORREF, 4>> ColourTable;
extern int FileColourCount;    // highest index in the file + 1; -1 when it gave none
extern int PaletteEntryCount;  // 256 minus the colours the display keeps for itself
extern ui::Palette* ChartPalette;

// Reads folder + "\VARUZARU.INI" and creates ChartPalette; nothing when the table exists.
void LoadPaletteFile(const char* folder);
// The palette file gave no colours: the chart is drawn in built-in day colours.
bool PaletteIsBuiltIn();
// Fills PaletteEntryCount entries for ColourScheme.
void FillPaletteEntries(ui::COLORREF* entries);
// 0 done (or already current), -1 refused: no colour table or a scheme outside 0..3.
int SetPaletteScheme(int scheme);

// Tests start again from no table and no palette.
void ResetChartPaletteForTesting();
