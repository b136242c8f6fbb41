// The templates of the instrument bars (15, 16, 18, 19, 20, 22, 24, 25, 27): caption-less
// strips placed by their own code. Places and sizes in dialog units.
#include "platform/ui/DialogTemplate.h"
#include "resources/Resources.h"

namespace resources {
namespace {

using K = ui::ControlKind;
// Right alignment keeps the unit at the end of a reading in place while the number of digits
// before it changes.
constexpr uint32_t kRight = ui::SS_RIGHT, kCentre = ui::SS_CENTER;

std::vector<ui::DialogTemplate> BarTemplates() {
  // Many texts start at y = -1 and are 8 high in a bar of 6, so they reach one unit past the top
  // and bottom edges and the bar can be lower than a text line. The degree sign is written as its
  // two UTF-8 bytes; the character after \xB0 must not be a hex digit, or it would be read as part
  // of the escape. In bar 24 the parts join without gaps: 0 to 2, 2 to 6, the line to 7, then the
  // text to 45.
  return {
      {15, "", 0, 0, 108, 6, 0,
       {{K::Static, -1, "T:", 2, -1, 8, 8},
        {K::Static, 1501, "000.0 \xC2\xB0", 8, -1, 26, 8, kRight},
        {K::Static, -1, "R:", 40, -1, 8, 8},
        {K::Static, 1502, "000.0 \xC2\xB0", 48, -1, 24, 8, kRight},
        {K::Static, 1503, "0.0 Nm", 72, -1, 34, 8, kRight}}},
      {16, "", 0, 0, 58, 6, 0,
       {{K::Static, 1602, "000.0 \xC2\xB0", 2, -1, 24, 8}, {K::Static, 1601, "0.0 kt", 28, -1, 28, 8, kRight}}},
      {18, "", 0, 0, 55, 6, 0, {{K::Static, 1801, "", 0, -1, 55, 8, kCentre}}},
      {19, "", 0, 0, 154, 14, 0,
       {{K::Static, 1901, "000.0 \xC2\xB0  ( 000.0 \xC2\xB0)  tur", 1, -1, 72, 8},
        {K::Static, 1902, "000.0 Nm", 72, -1, 37, 8, kCentre},
        {K::Static, 1903, "0.00 Nm stbd", 108, -1, 45, 8, kRight},
        {K::Static, 1905, "", 1, 8, 76, 5},
        {K::Static, 1904, "", 77, 8, 76, 5}}},
      {20, "", 0, 0, 65, 23, 0,
       {{K::Static, 2006, "", 1, -1, 16, 8},
        {K::Static, 2002, "ETA:", 24, -1, 20, 8},
        {K::Static, 2003, "00:00", 44, -1, 21, 8},
        {K::Static, 2007, "", 1, 6, 20, 8},
        {K::Static, 2004, "0.0", 24, 6, 20, 8},
        {K::Static, 2001, "mtr", 44, 6, 21, 8},
        {K::Static, -1, "", 1, 14, 63, 1},  // the frame line
        {K::Static, -1, "Wp", 1, 15, 14, 8},
        {K::Static, 2005, "", 12, 15, 53, 8}}},
      {22, "", 0, 0, 97, 13, 0,
       {{K::Static, 2201, "", 1, -1, 48, 8},
        {K::Static, 2202, "", 50, -1, 47, 8},
        {K::Static, 2204, "59 23.566 N", 1, 6, 48, 8},
        {K::Static, 2203, "10 56.543 E", 50, 6, 47, 8}}},
      {24, "", 0, 0, 45, 6, 0,
       {{K::Static, 2401, "", 7, -1, 38, 8, kCentre},
        {K::Custom, 2402, "", 0, 0, 2, 6, 0, "ColorControl"},
        {K::Custom, 2403, "", 2, 0, 4, 6, 0, "ColorControl"},
        {K::Static, -1, "", 6, 0, 1, 20}}},  // the frame line
      {25, "", 0, 0, 55, 6, 0, {{K::Static, 2501, "", 0, -1, 54, 8, kCentre}}},
      {27, "", 0, 0, 58, 17, 0,
       {{K::Static, 2701, "Alarm", 2, 0, 54, 8, kCentre}, {K::Static, 2702, "Manglende GPS", 2, 8, 54, 8, kCentre}}},
  };
}

}  // namespace

void RegisterInstrumentBarTemplates() {
  // The returned vector lives until the loop ends, and the non-const reference lets each template
  // be moved out of it instead of copied.
  for (ui::DialogTemplate& t : BarTemplates()) ui::RegisterDialogTemplate(std::move(t));
}

}  // namespace resources
