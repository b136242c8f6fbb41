// The dialog templates of the small dialogs: switch-off (1), waypoint calculator (2), go-to
// position (10), key help (12) and password (28). Places and sizes in dialog units.
#include "platform/ui/DialogTemplate.h"
#include "resources/Resources.h"

namespace resources {
namespace {

using ui::ControlKind;
using K = ui::ControlKind;

// The three upper buttons are 58 wide and 7 apart (6, 71, 136), so the last ends at 194, the same
// edge as the wide button below, and a margin of 6 is left in the 200-wide box.
ui::DialogTemplate SwitchOff() {
  // "Angre" is the default: an unattended answer never ends the program or the machine.
  return {1, "", 40, 40, 200, 48, 0,
          {{K::Button, 101, "Avslutt", 6, 6, 58, 14},
           {K::Button, 102, "Bakgrunn", 71, 6, 58, 14},
           {K::DefPushButton, 2, "Angre", 136, 6, 58, 14},
           {K::Button, 103, "SLÅ   av   maskin", 6, 26, 188, 16}}};
}

ui::DialogTemplate WaypointCalculator() {
  // By the usual Win32 meaning of these styles, an up-down takes the control just before it in the
  // list as its buddy and writes its number there. So 202, 204 and 206 must stand straight after
  // 201, 203 and 205; a control put between them would become the buddy.
  const uint32_t updown = ui::UDS_SETBUDDYINT | ui::UDS_AUTOBUDDY;
  return {2, "", 20, 20, 112, 104, 0,
          {{K::Static, -1, "Fra WP:", 6, 8, 36, 8},
           {K::Edit, 201, "", 44, 6, 24, 12, ui::ES_NUMBER},
           {K::UpDown, 202, "", 68, 6, 10, 12, updown},
           {K::Static, -1, "Til WP:", 6, 24, 36, 8},
           {K::Edit, 203, "", 44, 22, 24, 12, ui::ES_NUMBER},
           {K::UpDown, 204, "", 68, 22, 10, 12, updown},
           {K::Static, -1, "Fart:", 6, 40, 36, 8},
           {K::Edit, 205, "", 44, 38, 24, 12},  // read as a decimal number: ".5" may be typed
           {K::UpDown, 206, "", 68, 38, 10, 12, updown},
           {K::Static, 208, "", 6, 58, 100, 8},
           {K::Static, 207, "", 6, 70, 100, 8},
           {K::DefPushButton, 1, "OK", 6, 84, 100, 14}}};
}

ui::DialogTemplate GotoPosition() {
  // Goes on the whole-number fields only. 1003, 1004, 1007 and 1008 accept other characters too,
  // so code that reads those four cannot count on digits.
  const uint32_t digits = ui::ES_NUMBER;
  return {10, "Oppgi ønsket posisjon", 0, 0, 71, 68, ui::DS_CENTER,
          {{K::Edit, 1001, "", 4, 4, 12, 10, digits},
           {K::Edit, 1002, "", 24, 4, 12, 10, digits},
           {K::Static, -1, "*", 36, 9, 2, 8},
           {K::Edit, 1003, "", 38, 4, 14, 10},
           {K::Edit, 1004, "N", 60, 4, 10, 10},
           {K::Edit, 1005, "", 4, 20, 14, 10, digits},
           {K::Edit, 1006, "", 24, 20, 12, 10, digits},
           {K::Static, -1, "*", 36, 25, 2, 8},
           {K::Edit, 1007, "", 38, 20, 14, 10},
           {K::Edit, 1008, "E", 60, 20, 10, 10},
           {K::Static, -1, "TAB : neste felt", 4, 36, 64, 8},
           {K::Static, -1, "Shift-TAB : forrige felt", 4, 44, 64, 8},
           {K::DefPushButton, 1, "OK", 4, 56, 64, 10}}};
}

ui::DialogTemplate KeyHelp() {
  static const char* const kLines[] = {
      "F1 = Info om tastatur funksjoner",
      "F2 = Vise tilleggsinformasjon på kart",
      "F3 = Oppslag på stedsnavn (tillegg)",
      "F4 = Start / Stopp lagre track",
      "F5 = Lagre dybde i båtens posisjon",
      "F6 = Start/stopp flagg symbol",
      "F7 = Start/stopp flagg med track",
      "F8 = Lagre sist brukte symbol",
      "F12 = MOB (Mann overbord)",
      "Piltaster = Flytte kart",
      "PageUp = Zoom ut",
      "PageDown = Zoom inn",
      "W-A-B-C-D-E-F-G = Skifte kartnivå",
      "Home = Auto kart i båtens posisjon",
      "Ins = Markør til tastet posisjon",
      "Enter = Lagre objekt i markør posisjon",
  };
  ui::DialogTemplate t{12, "", 20, 20, 200, 208, 0, {}};
  t.controls.push_back({K::GroupBox, 1201, "Tastatur betjening", 6, 4, 188, 178});
  int y = 16;
  // The sixteen lines start at y = 16 and the last ends at 174, inside the frame that ends at 182.
  // A seventeenth would end at 184, so the frame, the button and the dialog height must grow with
  // the list.
  for (const char* line : kLines) {
    t.controls.push_back({K::Static, -1, line, 14, y, 172, 8});
    y += 10;
  }
  t.controls.push_back({K::DefPushButton, 1, "OK", 75, 188, 50, 14});
  return t;
}

ui::DialogTemplate Password() {
  // Typing in 2802 is masked and turned into capitals, so the text read back can differ from the
  // keys pressed.
  return {28, "Passord", 0, 0, 92, 44, ui::DS_CENTER,
          {{K::Edit, 2802, "", 6, 6, 80, 12, ui::ES_PASSWORD | ui::ES_UPPERCASE},
           {K::DefPushButton, 1, "OK", 6, 24, 80, 14}}};
}

}  // namespace

// These must stay outside the unnamed namespace: inside it they would name functions local to this
// file and would not link to their definitions.
ui::DialogTemplate TidesDialogTemplate();  // TideTemplates.cpp
ui::DialogTemplate DepthEditTemplate();
ui::DialogTemplate ToolDialogTemplate();  // ToolDialogTemplate.cpp

void RegisterDialogTemplates() {
  // The list holds functions, not finished templates, so each one is built just before it is
  // handed over. A new template function has no effect until it is listed here or registered by
  // one of the calls below.
  for (ui::DialogTemplate (*make)() :
       {SwitchOff, WaypointCalculator, GotoPosition, KeyHelp, Password, TidesDialogTemplate, DepthEditTemplate,
        ToolDialogTemplate})
    ui::RegisterDialogTemplate(make());
  RegisterInstrumentBarTemplates();
  RegisterTargetDialogTemplates();
  RegisterStoredObjectDialogTemplates();
}

}  // namespace resources
