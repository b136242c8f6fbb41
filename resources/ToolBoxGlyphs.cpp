// The buttons of the floating tool boxes (bitmaps 50..99) and their tool tips, which stand
// in the string table under the command ids.
#include <string>

#include "platform/ui/Resources.h"
#include "resources/Resources.h"

namespace resources {

namespace {

std::string Svg(const std::string& body) {
  return "<svg xmlns='http://www.w3.org/2000/svg' width='20' height='20' viewBox='0 0 20 20'>" + body + "</svg>";
}

// A route of three legs with its waypoints, under the accent of each command.
const char* kRouteLegs =
    "<polyline points='2,16 7,8 13,12 18,4' fill='none' stroke='#202020' stroke-width='1.4'/>"
    "<g fill='white' stroke='#202020' stroke-width='1'><rect x='0.5' y='14.5' width='3' height='3'/>"
    "<rect x='5.5' y='6.5' width='3' height='3'/><rect x='11.5' y='10.5' width='3' height='3'/>"
    "<rect x='16.5' y='2.5' width='3' height='3'/></g>";

const struct {
  int id;
  std::string body;
} kGlyphs[] = {
    // 50: add to route: legs and a plus.
    {50, "<polyline points='2,16 7,9 12,12' fill='none' stroke='#202020' stroke-width='1.4'/>"
         "<g stroke='#0a7a0a' stroke-width='2.4'><line x1='15' y1='3' x2='15' y2='13'/><line x1='10' y1='8' x2='20' y2='8'/></g>"},
    // 51: delete: a red cross over the object.
    {51, std::string(kRouteLegs).append("<g stroke='#d01010' stroke-width='2.4' stroke-linecap='round'>"
                                        "<line x1='4' y1='4' x2='16' y2='16'/><line x1='16' y1='4' x2='4' y2='16'/></g>")},
    // 52: edit: legs and a pencil.
    {52, "<polyline points='2,16 7,8 12,12' fill='none' stroke='#202020' stroke-width='1.4'/>"
         "<path d='M11 17 L12 13 L18 3 L20 4.5 L14 14.5 Z' fill='#e0b020' stroke='#202020' stroke-width='0.8'/>"},
    // 53: new: legs and a star.
    {53, "<polyline points='2,17 7,10 12,14' fill='none' stroke='#202020' stroke-width='1.4'/>"
         "<path d='M15 1 L16.3 5 L20 5 L17 7.5 L18.2 11.5 L15 9 L11.8 11.5 L13 7.5 L10 5 L13.7 5 Z' fill='#e0b020' "
         "stroke='#202020' stroke-width='0.6'/>"},
    // 55: end: a check mark.
    {55, "<polyline points='3,10 8,15 17,4' fill='none' stroke='#0a7a0a' stroke-width='3' stroke-linecap='round'/>"},
    // 57: place symbols: a flag and a plus.
    {57, "<line x1='5' y1='2' x2='5' y2='18' stroke='#202020' stroke-width='1.4'/>"
         "<rect x='5.5' y='2.5' width='8' height='6' fill='#d01010'/>"
         "<g stroke='#0a7a0a' stroke-width='2.2'><line x1='15' y1='11' x2='15' y2='19'/><line x1='11' y1='15' x2='19' y2='15'/></g>"},
    // 86: circle zone.
    {86, "<circle cx='10' cy='10' r='7.5' fill='#c0d8f0' stroke='#202020' stroke-width='1.4'/>"
         "<line x1='10' y1='10' x2='17' y2='10' stroke='#202020' stroke-width='1'/><rect x='8.5' y='8.5' width='3' height='3' fill='#202020'/>"},
    // 87: rectangle area.
    {87, "<rect x='2.5' y='4.5' width='15' height='11' fill='#c0d8f0' stroke='#202020' stroke-width='1.4'/>"},
    // 88: filled area.
    {88, "<polygon points='2,16 5,4 14,2 18,11 11,18' fill='#a8c8a8' stroke='#202020' stroke-width='1.4'/>"
         "<g fill='#202020'><circle cx='7' cy='8' r='0.8'/><circle cx='11' cy='6' r='0.8'/><circle cx='9' cy='12' r='0.8'/>"
         "<circle cx='13' cy='10' r='0.8'/><circle cx='12' cy='15' r='0.8'/></g>"},
    // 89: line.
    {89, "<polyline points='2,15 7,6 12,13 18,4' fill='none' stroke='#202020' stroke-width='1.8'/>"},
    // 96: change a symbol: two arrows.
    {96, "<g fill='none' stroke='#202020' stroke-width='1.6'><path d='M3 8 A7 7 0 0 1 16 6'/><path d='M17 12 A7 7 0 0 1 4 14'/></g>"
         "<path d='M13 3 L18 5 L15 9 Z' fill='#202020'/><path d='M7 17 L2 15 L5 11 Z' fill='#202020'/>"},
    // 97: choose a route: legs and a pointer.
    {97, std::string(kRouteLegs).append("<path d='M9 9 L9 19 L11.5 16.5 L13.5 20 L15 19 L13 15.5 L16.5 15.5 Z' fill='white' "
                                        "stroke='#202020' stroke-width='0.9'/>")},
    // 98: waypoint list: a sheet with lines.
    {98, "<rect x='4.5' y='1.5' width='11' height='17' fill='white' stroke='#202020' stroke-width='1'/>"
         "<g stroke='#202020' stroke-width='1'><line x1='7' y1='5' x2='13' y2='5'/><line x1='7' y1='8' x2='13' y2='8'/>"
         "<line x1='7' y1='11' x2='13' y2='11'/><line x1='7' y1='14' x2='11' y2='14'/></g>"},
    // 99: waypoint calculator.
    {99, "<rect x='3.5' y='1.5' width='13' height='17' rx='1.5' fill='#d8d8d8' stroke='#202020' stroke-width='1'/>"
         "<rect x='5.5' y='3.5' width='9' height='4' fill='#a8d0a8' stroke='#202020' stroke-width='0.6'/>"
         "<g fill='#202020'><rect x='5.5' y='9.5' width='2' height='2'/><rect x='9' y='9.5' width='2' height='2'/>"
         "<rect x='12.5' y='9.5' width='2' height='2'/><rect x='5.5' y='13' width='2' height='2'/>"
         "<rect x='9' y='13' width='2' height='2'/><rect x='12.5' y='13' width='2' height='4'/></g>"},
};

// Colours 1..6 of lines and symbols: red, blue, green, yellow, violet, black.
const char* const kColours[6] = {"#ff0000", "#0000ff", "#00c000", "#ffff00", "#c000c0", "#000000"};

const struct {
  int id;
  const char* tip;
} kTips[] = {
    {98, "Utskrift av WP"},      {99, "WP kalkulator"},      {50, "Legg til rute"},
    {97, "VELGE ny rute"},       {51, "SLETTE valgt rute"},  {52, "ENDRE valgt rute"},
    {53, "Lage NY rute"},        {55, "AVSLUTTE"},           {82, "SLETTE linjer/felt"},
    {83, "ENDRE utvalgt linje"}, {84, "Lage NY linje/felt"}, {85, "AVSLUTTE"},
    {57, "Legge inn NYE symboler"}, {56, "SLETTE symboler"}, {96, "ENDRE symbol/farge (track farge)"},
    {58, "AVSLUTTE"},
};

}  // namespace

void RegisterToolBoxResources() {
  for (const auto& g : kGlyphs) ui::RegisterSvgBitmap(g.id, Svg(g.body), 20, 20);
  for (int s = 0; s <= 16; ++s) ui::RegisterSvgBitmap(59 + s, SymbolButtonSvg(s), 20, 20);
  for (int c = 0; c < 6; ++c)
    ui::RegisterSvgBitmap(76 + c,
                          Svg(std::string("<rect x='2.5' y='2.5' width='15' height='15' fill='") + kColours[c] +
                              "' stroke='#202020' stroke-width='1'/>"),
                          20, 20);
  // The part after the line break is the tool tip (the status-line hint before it is empty).
  for (const auto& t : kTips) ui::RegisterString(t.id, std::string("\n") + t.tip);
}

}  // namespace resources
