/*
 * Loads the chart colours for four schemes and keeps one logical palette in step with the current
 * scheme. LoadPaletteFile runs first: it sizes and fills ColourTable, from the file or from the
 * built-in day colours, then creates ChartPalette. SetPaletteScheme later switches ColourScheme
 * and rewrites the entries of that same palette object. Both go through FillPaletteEntries, which
 * reads the table for whatever ColourScheme holds at that moment.
 */
#include "shell/Palette.h"

#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

#include "platform/chart/ColorsMap.h"
#include "platform/os/Profile.h"
#include "platform/ui/Screen.h"
#include "shell/Globals.h"

std::vector<std::array<ui::COLORREF, 4>> ColourTable;
int FileColourCount = -1;
int PaletteEntryCount = 256 - ui::kReservedPaletteColours;
ui::Palette* ChartPalette = nullptr;

namespace {

constexpr const char* kSection = "VARUZARUE";

// The chart's day colours, for a station whose palette file is missing: a chart drawn all in
// black would hide the sea from the land. The schemes then stay at day.
constexpr ui::COLORREF kBuiltInDayColours[] = {
    ui::RGB(0, 0, 0), ui::RGB(255, 255, 255), ui::RGB(218, 34, 34),
    ui::RGB(0, 150, 64), ui::RGB(250, 215, 0), ui::RGB(196, 160, 0),
    ui::RGB(180, 30, 170), ui::RGB(20, 70, 210), ui::RGB(120, 128, 134),
    ui::RGB(194, 212, 226), ui::RGB(232, 212, 152), ui::RGB(204, 176, 116),
    ui::RGB(72, 72, 72), ui::RGB(246, 250, 252), ui::RGB(212, 232, 246),
    ui::RGB(170, 206, 238), ui::RGB(126, 176, 228), ui::RGB(150, 190, 142),
    ui::RGB(96, 118, 132), ui::RGB(255, 246, 196), ui::RGB(240, 190, 30),
    ui::RGB(240, 130, 20)};
// While true, SetPaletteScheme refuses every change, because the built-in table fills the day
// column and leaves the other three black.
bool builtInPalette = false;

// A key name that is a whole decimal number 0..255, else -1.
int PaletteIndexOf(const char* name) {
  if (!*name) return -1;
  int v = 0;
  for (const char* p = name; *p; ++p) {
    if (*p < '0' || *p > '9') return -1;
    v = v * 10 + (*p - '0');
    // Tested after each digit, so a long run of digits is rejected before the int can overflow:
    // "2560" fails at 256.
    if (v > 255) return -1;
  }
  return v;
}

// The file colour of a palette index in the current scheme; an index the file does not give
// is black rather than a read beyond the table.
ui::COLORREF FileColour(int index) {
  if (index < 0 || index >= FileColourCount || index >= static_cast<int>(ColourTable.size())) return 0;
  // The mask keeps the column within 0..3 whatever ColourScheme holds.
  return ColourTable[index][ColourScheme & 3];
}

}  // namespace

void LoadPaletteFile(const char* folder) {
  if (!ColourTable.empty()) return;
  std::string path = std::string(folder ? folder : "") + "\\VARUZARU.INI";
  char names[388];
  // With a null key the call returns the section's key names, each ended by a zero byte, which the
  // loop below steps through.
  int n = os::GetPrivateProfileString(kSection, nullptr, "", names, sizeof names, path.c_str());
  FileColourCount = -1;
  int highest = -1;
  for (int i = 0; i < n && names[i];) {
    const char* name = names + i;
    int len = static_cast<int>(std::strlen(name));
    int index = PaletteIndexOf(name);
    // The highest index sizes the table, not the number of keys: keys 0, 1 and 5 give six rows,
    // and rows 2 to 4 stay black.
    if (index > highest) highest = index;
    i += len + 1;
  }
  builtInPalette = highest < 0;
  if (builtInPalette) {
    FileColourCount = static_cast<int>(std::size(kBuiltInDayColours));
    ColourTable.assign(FileColourCount, {0, 0, 0, 0});
    for (int index = 0; index < FileColourCount; ++index) ColourTable[index][0] = kBuiltInDayColours[index];
  } else {
    FileColourCount = highest + 1;
    ColourTable.assign(FileColourCount, {0, 0, 0, 0});
  }
  // Must be settled before the entries are allocated, since FillPaletteEntries writes this many.
  PaletteEntryCount = 256 - ui::GetScreenInfo().reservedColours;
  for (int index = 0; index < FileColourCount && !builtInPalette; ++index) {
    char key[16], value[388];
    std::snprintf(key, sizeof key, "%d", index);
    if (os::GetPrivateProfileString(kSection, key, "", value, sizeof value, path.c_str()) <= 0) continue;
    const char* group = value;
    // Groups are split at '|' in scheme order. "200,0,0|100,0,0" sets day and dusk and leaves
    // evening and night black; a group without three numbers stays black too, but the ones after
    // it are still read.
    for (int scheme = 0; scheme < 4 && group; ++scheme) {
      const char* bar = std::strchr(group, '|');
      std::string text = bar ? std::string(group, bar) : std::string(group);
      int r, g, b;
      if (std::sscanf(text.c_str(), " %d , %d , %d ", &r, &g, &b) == 3) ColourTable[index][scheme] = ui::RGB(r, g, b);
      group = bar ? bar + 1 : nullptr;
    }
  }
  std::vector<ui::COLORREF> entries(PaletteEntryCount);
  FillPaletteEntries(entries.data());
  ChartPalette = new ui::Palette(entries);  // kept for the whole run
  ui::SetDrawPalette(ChartPalette);
}

void FillPaletteEntries(ui::COLORREF* entries) {
  const int count = PaletteEntryCount;
  for (int i = 0; i < count; ++i) entries[i] = 0;
  // A file with more colours than the palette has entries gives only those that fit.
  for (int i = 0; i < FileColourCount && i < count; ++i) entries[i] = FileColour(i);
  // The fills come after the file colours and overwrite them. With 236 entries half is 118, so the
  // bands cover 22..53, 54..85, 86..117 and 118..235, and file colours keep just indices 0..21.
  const int half = count / 2;
  auto fill = [&](int from, int to, int mapPosition) {
    ui::COLORREF c = FileColour(chart::_anSp57ColorsMap[mapPosition]);
    // The lower bound is clamped because half - 96 is negative when the palette has fewer than 192
    // entries.
    for (int i = from < 0 ? 0 : from; i <= to && i < count; ++i) entries[i] = c;
  };
  fill(half - 96, half - 65, 2);
  fill(half - 64, half - 33, 4);
  fill(half - 32, half - 1, 11);
  fill(half, count - 1, 0);
}

bool PaletteIsBuiltIn() { return builtInPalette; }

int SetPaletteScheme(int scheme) {
  if (ColourTable.empty() || builtInPalette || scheme < 0 || scheme > 3) return -1;
  if (scheme == ColourScheme) return 0;
  // Has to precede the fill, which picks its column by ColourScheme.
  ColourScheme = scheme;
  std::vector<ui::COLORREF> entries(PaletteEntryCount);
  FillPaletteEntries(entries.data());
  // Changing entries in place keeps the palette object that was handed to SetDrawPalette.
  if (ChartPalette) ChartPalette->Animate(0, PaletteEntryCount, entries.data());
  return 0;
}

void ResetChartPaletteForTesting() {
  // Detached before deletion, or the drawing side would keep a pointer to freed memory.
  if (ui::GetDrawPalette() == ChartPalette) ui::SetDrawPalette(nullptr);
  delete ChartPalette;
  ChartPalette = nullptr;
  ColourTable.clear();
  FileColourCount = -1;
  builtInPalette = false;
  PaletteEntryCount = 256 - ui::kReservedPaletteColours;
  ColourScheme = 0;
}
