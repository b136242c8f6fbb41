// The dialog templates of the tides dialog (14) and the sounding edit dialog (26). Places and
// sizes in dialog units.
#include "platform/ui/DialogTemplate.h"

namespace resources {

using K = ui::ControlKind;

// Describes two windows as literal lists of controls and returns them by value. In both, the order
// of the list matters: with the auto-buddy style an up-down control takes the control made just
// before it as its partner, so each one has to stand directly after its edit field. Captions have
// the id -1, and the value fields start empty.
ui::DialogTemplate TidesDialogTemplate() {
  // The first flag lets an up-down write its position into the partner's text, the second picks
  // that partner by order: 1405 drives 1402, 1406 drives 1403 and 1407 drives 1404.
  const uint32_t updown = ui::UDS_SETBUDDYINT | ui::UDS_AUTOBUDDY;
  return {14, "Tidevann prognose", 0, 0, 330, 196, ui::DS_CENTER,
          {{K::Custom, 1401, "", 6, 6, 318, 120, 0, "TGraphWindow"},
           {K::Static, 1410, "", 6, 132, 150, 8},
           {K::Static, 1411, "", 6, 142, 70, 8},
           {K::Static, 1412, "", 80, 142, 76, 8},
           {K::Static, -1, "Tidssone:", 6, 152, 40, 8},
           {K::Static, 1413, "", 48, 152, 20, 8},
           {K::Static, -1, "Høyvann:", 164, 132, 40, 8},
           {K::Static, 1415, "", 206, 132, 36, 8},
           {K::Static, 1420, "", 246, 132, 12, 8},
           {K::Static, -1, ":", 258, 132, 4, 8},
           {K::Static, 1421, "", 262, 132, 12, 8},
           {K::Static, -1, "Lavvann:", 164, 142, 40, 8},
           {K::Static, 1416, "", 206, 142, 36, 8},
           {K::Static, 1422, "", 246, 142, 12, 8},
           {K::Static, -1, ":", 258, 142, 4, 8},
           {K::Static, 1423, "", 262, 142, 12, 8},
           {K::Static, -1, "Tid:", 164, 152, 20, 8},
           {K::Static, 1418, "", 186, 152, 24, 8},
           {K::Static, -1, "Høyde:", 214, 152, 28, 8},
           {K::Static, 1419, "", 244, 152, 36, 8},
           {K::Edit, 1402, "", 6, 172, 16, 12, ui::ES_NUMBER},
           {K::UpDown, 1405, "", 22, 172, 10, 12, updown},
           {K::Edit, 1403, "", 36, 172, 16, 12, ui::ES_NUMBER},
           {K::UpDown, 1406, "", 52, 172, 10, 12, updown},
           {K::Edit, 1404, "", 66, 172, 26, 12, ui::ES_NUMBER},
           {K::UpDown, 1407, "", 92, 172, 10, 12, updown},
           {K::Button, 1408, "Ny kurve", 110, 172, 50, 14},
           {K::DefPushButton, 1, "OK", 274, 172, 50, 14}}};
}

ui::DialogTemplate DepthEditTemplate() {
  const uint32_t updown = ui::UDS_SETBUDDYINT | ui::UDS_AUTOBUDDY;
  // Edit 2602 goes without ES_NUMBER, which would refuse the decimal point; the three edits of the
  // tides dialog have it and take digits only.
  return {26, "", 0, 0, 60, 40, 0,
          {{K::Edit, 2602, "", 4, 4, 40, 12},  // read as a decimal number: "12.7" may be typed
           {K::UpDown, 2603, "", 44, 4, 10, 12, updown},
           {K::DefPushButton, 1, "OK", 4, 22, 24, 14},
           {K::Button, 2601, "DEL", 30, 22, 24, 14}}};
}

}  // namespace resources
