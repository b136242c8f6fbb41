/*
 * Turns short SVG drawings into the tool-bar bitmaps and hands them to the window layer together
 * with the program icon. A drawing starts as a body with colour marks, from the glyph table or
 * made by BandBody for the band letters; Svg puts in the light or dark colours and wraps it as a
 * whole document. Both forms are registered, the dark one 40 above the light one. RegisterAll
 * drives this and also calls the registration of strings, dialog templates, symbol strip and tool
 * boxes. The tables are constant and nothing is kept between calls.
 */
#include <string>

#include "platform/ui/Resources.h"
#include "resources/Resources.h"

namespace resources {

// Resources.h does not declare this one. The declaration has to stand before the unnamed namespace
// opens, or the call in RegisterAll would look for a function local to this file.
void RegisterStrings();

namespace {

// Each glyph is drawn on a 20 x 20 grid with two colours: F (lines and figures) and A
// (the accent). The dark forms use the same drawing in colours that stay dim at night.
struct Glyph { int id; const char* body; };

// Ids 110 to 116 are left out because RegisterAll makes them from letters. Colours must be written
// exactly as ='F', ='A' or ='white', with single quotes and no spaces, since Svg finds them by
// plain text search; any other spelling keeps its value in both forms. Later shapes are painted
// over earlier ones, so the order inside a body matters: in 101 the white rectangle covers the top
// of the ring before the accent line is drawn in the gap.
const Glyph kGlyphs[] = {
    {101, "<circle cx='10' cy='11' r='6.5' fill='none' stroke='F' stroke-width='2'/>"
          "<rect x='8' y='1' width='4' height='8' fill='white' stroke='none'/>"
          "<line x1='10' y1='2' x2='10' y2='10' stroke='A' stroke-width='2.4' stroke-linecap='round'/>"},
    {102, "<circle cx='10' cy='10' r='4.2' fill='A' stroke='F' stroke-width='1'/>"
          "<g stroke='F' stroke-width='1.6' stroke-linecap='round'><line x1='10' y1='1' x2='10' y2='3.5'/>"
          "<line x1='10' y1='16.5' x2='10' y2='19'/><line x1='1' y1='10' x2='3.5' y2='10'/>"
          "<line x1='16.5' y1='10' x2='19' y2='10'/><line x1='3.6' y1='3.6' x2='5.4' y2='5.4'/>"
          "<line x1='14.6' y1='14.6' x2='16.4' y2='16.4'/><line x1='3.6' y1='16.4' x2='5.4' y2='14.6'/>"
          "<line x1='14.6' y1='5.4' x2='16.4' y2='3.6'/></g>"},
    {103, "<path d='M3 14 A7 7 0 0 1 17 14 Z' fill='A' stroke='F' stroke-width='1'/>"
          "<line x1='1' y1='14.5' x2='19' y2='14.5' stroke='F' stroke-width='1.6'/>"
          "<g stroke='F' stroke-width='1.4' stroke-linecap='round'><line x1='10' y1='2' x2='10' y2='4.5'/>"
          "<line x1='3' y1='6' x2='4.6' y2='7.6'/><line x1='17' y1='6' x2='15.4' y2='7.6'/></g>"
          "<line x1='4' y1='17.5' x2='16' y2='17.5' stroke='F' stroke-width='1'/>"},
    {104, "<path d='M12 3 A7.5 7.5 0 1 0 17 15 A6 6 0 0 1 12 3 Z' fill='A' stroke='F' stroke-width='1'/>"
          "<line x1='1' y1='17.5' x2='19' y2='17.5' stroke='F' stroke-width='1.4'/>"},
    {105, "<path d='M12 2 A8 8 0 1 0 18 14 A6.5 6.5 0 0 1 12 2 Z' fill='A' stroke='F' stroke-width='1'/>"
          "<path d='M4.5 3 l0.8 1.8 1.8 0.4 -1.4 1.2 0.4 1.9 -1.6 -1 -1.6 1 0.4 -1.9 -1.4 -1.2 1.8 -0.4 Z' fill='F'/>"},
    {106, "<rect x='1.5' y='1.5' width='17' height='17' fill='none' stroke='F' stroke-width='1.2'/>"
          "<rect x='10' y='10' width='7.5' height='7.5' fill='A' stroke='F' stroke-width='1'/>"
          "<path d='M13.75 11 l1.5 3 -1.5 -0.8 -1.5 0.8 Z' fill='F'/>"
          "<path d='M3 8 Q6 4 9 7 T15 5' fill='none' stroke='F' stroke-width='1'/>"},
    {107, "<rect x='1.5' y='1.5' width='17' height='17' fill='none' stroke='F' stroke-width='1.2'/>"
          "<g stroke='F' stroke-width='0.8'><line x1='7' y1='2' x2='7' y2='18'/><line x1='13' y1='2' x2='13' y2='18'/>"
          "<line x1='2' y1='7' x2='18' y2='7'/><line x1='2' y1='13' x2='18' y2='13'/></g>"
          "<path d='M4 16 L9 10 L15 12 L17 4' fill='none' stroke='A' stroke-width='1.8'/>"},
    {108, "<circle cx='8' cy='8' r='5.5' fill='white' stroke='F' stroke-width='1.8'/>"
          "<line x1='12' y1='12' x2='18' y2='18' stroke='F' stroke-width='3' stroke-linecap='round'/>"
          "<g stroke='A' stroke-width='2'><line x1='5' y1='8' x2='11' y2='8'/><line x1='8' y1='5' x2='8' y2='11'/></g>"},
    {109, "<circle cx='8' cy='8' r='5.5' fill='white' stroke='F' stroke-width='1.8'/>"
          "<line x1='12' y1='12' x2='18' y2='18' stroke='F' stroke-width='3' stroke-linecap='round'/>"
          "<line x1='5' y1='8' x2='11' y2='8' stroke='A' stroke-width='2'/>"},
    {117, "<circle cx='10' cy='10' r='8' fill='A' stroke='F' stroke-width='1.2'/>"
          "<ellipse cx='10' cy='10' rx='3.5' ry='8' fill='none' stroke='F' stroke-width='1'/>"
          "<g stroke='F' stroke-width='1'><line x1='2' y1='10' x2='18' y2='10'/>"
          "<path d='M3.5 5.5 Q10 8 16.5 5.5' fill='none'/><path d='M3.5 14.5 Q10 12 16.5 14.5' fill='none'/></g>"},
    {118, "<circle cx='10' cy='10' r='8' fill='A' stroke='F' stroke-width='1.2'/>"
          "<circle cx='10' cy='5.8' r='1.4' fill='white'/><rect x='8.8' y='8.5' width='2.4' height='7' fill='white'/>"},
    {119, "<rect x='0.5' y='4' width='19' height='12' rx='2' fill='A' stroke='F' stroke-width='1'/>"
          "<text transform='scale(0.72 1)' x='13.9' y='13.5' font-family='DejaVu Sans' font-weight='bold' font-size='7.5' text-anchor='middle' fill='white'>AUTO</text>"},
    {120, "<path d='M10 1.5 L14 8 L11.5 8 L11.5 13 L8.5 13 L8.5 8 L6 8 Z' fill='A' stroke='F' stroke-width='0.8'/>"
          "<path d='M7 14 L10 19 L13 14 Z' fill='F'/>"},
    {121, "<circle cx='10' cy='10' r='8' fill='none' stroke='F' stroke-width='1.2'/>"
          "<circle cx='10' cy='10' r='4.5' fill='none' stroke='F' stroke-width='0.8'/>"
          "<path d='M10 10 L10 2 A8 8 0 0 1 17 6 Z' fill='A'/><circle cx='10' cy='10' r='1.2' fill='F'/>"},
    {122, "<circle cx='4' cy='16' r='2.2' fill='A' stroke='F' stroke-width='1'/>"
          "<line x1='5.5' y1='14.5' x2='18' y2='2' stroke='F' stroke-width='1.6' stroke-dasharray='3,1.5'/>"
          "<path d='M4 9 A7 7 0 0 1 11 16' fill='none' stroke='F' stroke-width='1'/>"},
    {123, "<circle cx='10' cy='10' r='7.5' fill='none' stroke='A' stroke-width='2'/>"
          "<line x1='10' y1='10' x2='16' y2='5.5' stroke='F' stroke-width='1.2'/><circle cx='10' cy='10' r='1.5' fill='F'/>"},
    {124, "<path d='M3 17 L8 9 L13 12 L17 3' fill='none' stroke='A' stroke-width='1.8'/>"
          "<g fill='white' stroke='F' stroke-width='1.2'><circle cx='3' cy='17' r='1.8'/><circle cx='8' cy='9' r='1.8'/>"
          "<circle cx='13' cy='12' r='1.8'/><circle cx='17' cy='3' r='1.8'/></g>"},
    {125, "<g fill='A'><circle cx='3' cy='16' r='1.3'/><circle cx='6' cy='13' r='1.3'/><circle cx='9' cy='11' r='1.3'/>"
          "<circle cx='12' cy='10' r='1.3'/><circle cx='15' cy='8' r='1.3'/></g>"
          "<path d='M17.5 3 L19 7.5 L15 6.5 Z' fill='F'/>"},
    {126, "<circle cx='8' cy='10' r='5.5' fill='none' stroke='F' stroke-width='1.4'/>"
          "<line x1='8' y1='10' x2='16' y2='4' stroke='A' stroke-width='1.6'/>"
          "<text x='16' y='18.5' font-family='DejaVu Sans' font-weight='bold' font-size='8' text-anchor='middle' fill='F'>1</text>"},
    {127, "<circle cx='8' cy='10' r='5.5' fill='none' stroke='F' stroke-width='1.4'/>"
          "<line x1='8' y1='10' x2='16' y2='4' stroke='A' stroke-width='1.6'/>"
          "<text x='16' y='18.5' font-family='DejaVu Sans' font-weight='bold' font-size='8' text-anchor='middle' fill='F'>2</text>"},
    {128, "<rect x='3' y='3' width='14' height='14' fill='none' stroke='F' stroke-width='1.2'/>"},
    {129, "<path d='M3 18 L3 3 L10 5 L3 8' fill='A' stroke='F' stroke-width='1'/>"
          "<circle cx='14' cy='13' r='3.5' fill='none' stroke='F' stroke-width='1.4'/>"
          "<path d='M12 4 l1.5 -2.5 l1.5 2.5 Z' fill='F'/>"},
    {130, "<path d='M2 16 L7 4 L17 7 L14 17 Z' fill='A' fill-opacity='0.45' stroke='F' stroke-width='1.4'/>"
          "<line x1='2' y1='19' x2='18' y2='19' stroke='F' stroke-width='1.2'/>"},
    {131, "<circle cx='10' cy='10' r='7.5' fill='none' stroke='A' stroke-width='3.5'/>"
          "<circle cx='10' cy='10' r='7.5' fill='none' stroke='F' stroke-width='0.8' stroke-dasharray='2.5,3.4'/>"
          "<text x='10' y='12.5' font-family='DejaVu Sans' font-weight='bold' font-size='6' text-anchor='middle' fill='F'>MOB</text>"},
    {132, "<line x1='10' y1='2' x2='10' y2='18' stroke='F' stroke-width='1'/><line x1='2' y1='10' x2='18' y2='10' stroke='F' stroke-width='1'/>"
          "<circle cx='10' cy='10' r='4' fill='none' stroke='A' stroke-width='1.6'/>"},
    {133, "<rect x='1.5' y='3' width='17' height='14' fill='A' stroke='F' stroke-width='1'/>"
          "<text x='10' y='13.5' font-family='DejaVu Sans' font-weight='bold' font-size='8' text-anchor='middle' fill='F'>2D</text>"},
    {134, "<path d='M10 2 L17 6 L17 14 L10 18 L3 14 L3 6 Z' fill='A' stroke='F' stroke-width='1'/>"
          "<path d='M3 6 L10 10 L17 6 M10 10 L10 18' fill='none' stroke='F' stroke-width='1'/>"},
    {135, "<rect x='1' y='4' width='8' height='7' fill='none' stroke='F' stroke-width='1.2'/>"
          "<rect x='11' y='9' width='8' height='7' fill='A' stroke='F' stroke-width='1.2'/>"
          "<path d='M6 14 Q6 17 10 17 M14 6 Q14 3 10 3' fill='none' stroke='F' stroke-width='1.2'/>"},
    {136, "<path d='M14.5 2.5 a4 4 0 0 0 -4.5 5.3 L2.5 15.3 a1.6 1.6 0 0 0 2.2 2.2 L12.2 10 a4 4 0 0 0 5.3 -4.5 "
          "l-2.3 2.3 -2.2 -0.6 -0.6 -2.2 Z' fill='A' stroke='F' stroke-width='1'/>"},
    {137, "<path d='M2 4 Q6 2.5 10 4.5 Q14 2.5 18 4 L18 17 Q14 15.5 10 17 Q6 15.5 2 17 Z' fill='white' stroke='F' stroke-width='1.2'/>"
          "<line x1='10' y1='4.5' x2='10' y2='17' stroke='F' stroke-width='1'/>"
          "<text x='14' y='13' font-family='DejaVu Sans' font-weight='bold' font-size='7' text-anchor='middle' fill='A'>?</text>"},
    {138, "<rect x='5' y='2' width='10' height='6' fill='white' stroke='F' stroke-width='1'/>"
          "<rect x='1.5' y='8' width='17' height='7' rx='1' fill='A' stroke='F' stroke-width='1'/>"
          "<rect x='5' y='12' width='10' height='6' fill='white' stroke='F' stroke-width='1'/>"
          "<line x1='7' y1='15' x2='13' y2='15' stroke='F' stroke-width='0.8'/>"},
    {139, "<path d='M10 2 L15.5 17 L10 14 L4.5 17 Z' fill='A' stroke='F' stroke-width='1.2'/>"
          "<text x='10' y='12' font-family='DejaVu Sans' font-weight='bold' font-size='4.2' text-anchor='middle' fill='F'>AIS</text>"},
};

// Works on its own copy of s, so the caller's string is unchanged, and returns it as it came when
// nothing matches. The search text must not be empty: an empty one matches at every position and
// the loop would not end.
std::string Replace(std::string s, const std::string& from, const std::string& to) {
  // The search goes on behind the inserted text, so a replacement is never searched again, even if
  // it contains the search text. Putting ='#101010' for ='F' at position p continues at p + 10.
  for (size_t p = 0; (p = s.find(from, p)) != std::string::npos; p += to.size()) s.replace(p, from.size(), to);
  return s;
}

// The body is copied, so one drawing can be used for both forms. The colour passes cannot disturb
// each other, because none of the inserted values is itself a mark that a later pass looks for.
std::string Svg(const std::string& body, bool dark) {
  std::string b = body;
  // Colour names stand in for the two colours; the dark form also dims the white fills.
  b = Replace(b, "='F'", dark ? "='#9a9a9a'" : "='#101010'");
  // The equals sign and quotes are part of the search so that only whole attribute values match.
  // The arc command in "M3 14 A7 7" and the letters of a label such as AUTO or AIS stay as they
  // are.
  b = Replace(b, "='A'", dark ? "='#7a6a20'" : "='#1f5fbf'");
  // In the light form white is already a valid SVG colour and needs no replacement; left as it is
  // in the dark form, it would be the brightest part of the picture at night.
  if (dark) b = Replace(b, "='white'", "='#3a3a3a'");
  // The view box equals the pixel size, so one grid unit is one pixel, and 20 x 20 is also the
  // size given at registration. The namespace attribute is what marks the text as SVG when it is
  // parsed as a document of its own.
  return "<svg xmlns='http://www.w3.org/2000/svg' width='20' height='20' viewBox='0 0 20 20'>" + b + "</svg>";
}

// The chart-band buttons: the band letter on a chart sheet.
std::string BandBody(char letter) {
  // The sheet is filled at 0.35 opacity so that the letter stands out against the accent colour.
  // The text element is left open here; the letter and the closing tag follow.
  std::string s = "<rect x='2' y='2' width='16' height='16' fill='A' fill-opacity='0.35' stroke='F' stroke-width='1.2'/>"
                  "<text x='10' y='15' font-family='DejaVu Sans' font-weight='bold' font-size='12' text-anchor='middle' fill='F'>";
  // Goes into the markup without escaping. That is fine for A to G, but a character such as < or &
  // would make the SVG invalid.
  s += letter;
  return s + "</text>";
}

// Does not pass through Svg, so it carries its own 32 x 32 frame and real colours; the marks F and
// A would mean nothing here. It has no dark form.
const char* kIcon =
    "<svg xmlns='http://www.w3.org/2000/svg' width='32' height='32' viewBox='0 0 32 32'>"
    "<circle cx='16' cy='16' r='15' fill='#1f5fbf'/>"
    "<path d='M16 4 L19 16 L16 28 L13 16 Z' fill='white'/><path d='M4 16 L16 13 L28 16 L16 19 Z' fill='#c8d8f0'/>"
    "<circle cx='16' cy='16' r='2.5' fill='#101010'/></svg>";

}  // namespace

void RegisterAll() {
  RegisterStrings();
  RegisterDialogTemplates();
  for (const Glyph& g : kGlyphs) {
    ui::RegisterSvgBitmap(g.id, Svg(g.body, false), 20, 20);
    // The offset of 40 keeps the two ranges apart: 101 becomes 141 and 139 becomes 179. A glyph
    // numbered 141 or higher would run into the dark forms.
    ui::RegisterSvgBitmap(g.id + 40, Svg(g.body, true), 20, 20);
  }
  // Fills the gap in the glyph table. Id 110 gives 'A' + 0 = A and id 116 gives 'A' + 6 = G; their
  // dark forms are 150 to 156. The cast is needed because adding an int to a char gives an int.
  for (int id = 110; id <= 116; ++id) {
    std::string body = BandBody(static_cast<char>('A' + (id - 110)));
    ui::RegisterSvgBitmap(id, Svg(body, false), 20, 20);
    ui::RegisterSvgBitmap(id + 40, Svg(body, true), 20, 20);
  }
  ui::RegisterSvgIcon(20001, kIcon);
  RegisterSymbolStrip();
  RegisterToolBoxResources();
}

}  // namespace resources
