// The set-up dialog (11): a tab strip of six pages over one OK button. Every page's controls
// lie on the same place under the tab strip; the dialog shows one page at a time. Places and
// sizes in dialog units.
#include "platform/ui/DialogTemplate.h"

namespace resources {

// Builds one flat list of controls for all the pages and returns it as a single template. The
// template has no field for the page: a control's page shows only in its id, where the id divided
// by 100 gives 110 for the first page up to 115 for the last, with one exception on the "Data"
// page. Controls of different pages overlap, so they are usable only while the other pages are
// hidden. The order of the list carries meaning too, as it sets the radio groups and the partners
// of the up-down controls.
ui::DialogTemplate ToolDialogTemplate() {
  using K = ui::ControlKind;
  const uint32_t G = ui::CS_GROUP;
  // An up-down with these flags takes the control just before it in the list as partner and writes
  // its position there as an integer, so nothing may be put between the two. Up-downs pushed
  // without the flags, such as 11003 and 11018, are not tied to the edit beside them by the
  // template.
  const uint32_t buddy = ui::UDS_SETBUDDYINT | ui::UDS_AUTOBUDDY;
  // A drop-down list lets the user pick an entry but not type one.
  const uint32_t list = ui::CBS_DROPDOWNLIST;
  ui::DialogTemplate t{11, "", 10, 10, 312, 238, 0, {}};
  // A reference to the list itself, not to an element, so it stays valid while the list grows.
  auto& c = t.controls;
  // The strip first: the pages' controls are made after it and lie above it.
  c.push_back({K::Custom, 11000, "", 4, 4, 304, 212, 0, "SysTabControl32"});

  // ---- "2D / 3D" ----
  c.push_back({K::Static, 11011, "Fra", 12, 27, 18, 8});
  c.push_back({K::Edit, 11002, "", 32, 25, 28, 12});
  c.push_back({K::UpDown, 11003, "", 60, 25, 10, 12});
  c.push_back({K::Static, 11010, "Til", 12, 45, 18, 8});
  c.push_back({K::Edit, 11004, "", 32, 43, 28, 12});
  c.push_back({K::UpDown, 11005, "", 60, 43, 10, 12});
  c.push_back({K::GroupBox, 11038, "", 74, 22, 10, 34});
  c.push_back({K::Static, 11039, "", 77, 28, 4, 10});
  c.push_back({K::Static, 11040, "", 77, 42, 4, 10});
  c.push_back({K::Static, 11012, "3D dybde", 12, 63, 36, 8});
  c.push_back({K::Edit, 11006, "", 50, 61, 20, 12});
  c.push_back({K::UpDown, 11007, "", 70, 61, 10, 12, buddy});
  c.push_back({K::Static, 11041, "Koter", 12, 81, 30, 8});
  c.push_back({K::ComboBox, 11008, "", 44, 78, 50, 13, list});
  // This box has no text of its own; the edit field 11017 right beside it takes the place of a
  // label.
  c.push_back({K::AutoCheckBox, 11013, "", 12, 97, 10, 10});
  c.push_back({K::Edit, 11017, "", 26, 96, 28, 12});
  c.push_back({K::UpDown, 11018, "", 54, 96, 10, 12});
  c.push_back({K::AutoCheckBox, 11014, "2D relieff", 12, 115, 60, 10});
  c.push_back({K::ComboBox, 11009, "", 74, 113, 56, 13, list});
  c.push_back({K::AutoCheckBox, 11016, "Merke oppmålt", 12, 131, 80, 10});
  c.push_back({K::GroupBox, 11034, "tolke slaggrunnslinje", 12, 146, 118, 26});
  // G starts a new group, which runs until the next control with G. The radio buttons 5, 10 and 20
  // thus exclude each other, and G on 11029 below starts a separate choice; without it, picking
  // "Felt" would clear the choice made here.
  c.push_back({K::AutoRadioButton, 11035, "5", 20, 157, 26, 10, G});
  c.push_back({K::AutoRadioButton, 11036, "10", 52, 157, 26, 10});
  c.push_back({K::AutoRadioButton, 11037, "20", 86, 157, 26, 10});
  c.push_back({K::GroupBox, 11028, "Oppmåling ", 140, 22, 160, 46});
  c.push_back({K::AutoRadioButton, 11029, "Seilas", 148, 33, 44, 10, G});
  c.push_back({K::AutoRadioButton, 11030, "Felt", 198, 33, 40, 10});
  c.push_back({K::AutoRadioButton, 11031, "Detalj", 244, 33, 44, 10});
  // G here ends the group of the three radio buttons above.
  c.push_back({K::Button, 11032, "START", 148, 48, 66, 14, G});
  c.push_back({K::Button, 11033, "STOPP", 224, 48, 66, 14});
  c.push_back({K::Static, 11019, "Tidevann", 140, 80, 80, 8});
  // Read-only, unlike the two fields below it, so the user cannot type a tide value here.
  c.push_back({K::Edit, 11023, "", 222, 78, 28, 12, ui::ES_READONLY});
  c.push_back({K::Static, 11022, "NO REF.", 254, 80, 48, 8});
  c.push_back({K::Static, 11020, "Transducer dybde", 140, 98, 80, 8});
  c.push_back({K::Edit, 11024, "", 222, 96, 28, 12});
  c.push_back({K::UpDown, 11025, "", 250, 96, 10, 12});
  c.push_back({K::Static, 11021, "Korreksjon (metro etc.)", 140, 116, 80, 8});
  c.push_back({K::Edit, 11026, "", 222, 114, 28, 12});
  c.push_back({K::UpDown, 11027, "", 250, 114, 10, 12});

  // ---- "Kart" ----
  c.push_back({K::GroupBox, 11101, "Fyr / Lykter", 12, 22, 140, 50});
  c.push_back({K::AutoCheckBox, 11102, "Vises på dagslys-kart", 18, 33, 130, 10});
  // A three-state box, since the label names three choices. Code that reads it must handle the
  // third state as well as on and off.
  c.push_back({K::Auto3State, 11103, "Velg ledsektorer (av/dag/natt)", 18, 46, 130, 10});
  c.push_back({K::Auto3State, 11122, "Blinkende fyr (av/dag/natt)", 18, 59, 130, 10});
  c.push_back({K::GroupBox, 11104, "Dybder", 12, 76, 140, 56});
  c.push_back({K::AutoCheckBox, 11107, "Alle koter", 18, 87, 120, 10});
  c.push_back({K::AutoCheckBox, 11106, "Alle loddsiffer", 18, 100, 120, 10});
  c.push_back({K::Static, 11130, "max.", 18, 116, 22, 8});
  c.push_back({K::Edit, 11108, "", 42, 114, 28, 12});
  c.push_back({K::UpDown, 11110, "", 70, 114, 10, 12, buddy});
  const struct { int id; const char* text; } kartBoxes[] = {
      {11105, "Tekster"},         {11109, "Bunntype"},     {11111, "Ankerplasser"},
      {11112, "Kabler,rør,luftspenn"}, {11113, "Land info"}, {11114, "Småbåt info"},
      {11115, "Havnegrenser"},    {11116, "Gradnett"},     {11117, "Vis kart dekning"},
      {11118, "Tidevann-stasjoner"}, {11119, "Soner / Områder"},
  };
  // Eleven boxes in steps of 14: the last stands at 24 + 10 * 14 = 164 and ends at 174, inside the
  // tab strip, which ends at 216.
  int y = 24;
  for (const auto& b : kartBoxes) {
    c.push_back({K::AutoCheckBox, b.id, b.text, 162, y, 96, 10});
    y += 14;
  }
  // Placed beside the row with index 9, "Tidevann-stasjoner", at y = 24 + 126 = 150. The button is
  // 14 high and the box 10, so 2 units less (148) centres them on each other. The 9 is fixed: a
  // row added above that one moves the box but not the button.
  c.push_back({K::Button, 11121, "AUTO", 262, 24 + 9 * 14 - 2, 36, 14});

  // ---- "Båt" ----
  c.push_back({K::Static, 11223, "Båtsymbol offcenter", 12, 24, 130, 8});
  c.push_back({K::Static, 11201, "", 12, 34, 130, 18});
  c.push_back({K::Static, 11224, "Auto følsomhet", 12, 58, 130, 8});
  c.push_back({K::Static, 11202, "", 12, 68, 130, 18});
  c.push_back({K::Static, 11221, "Min.", 12, 88, 30, 8});
  // Right-aligned, so the text ends at 112 + 30 = 142, the right edge of field 11202 above (12 +
  // 130).
  c.push_back({K::Static, 11222, "Max.", 112, 88, 30, 8, ui::SS_RIGHT});
  c.push_back({K::Static, 11225, "Kursvektor:", 12, 106, 42, 8});
  c.push_back({K::Edit, 11205, "", 56, 104, 20, 12});
  c.push_back({K::UpDown, 11206, "", 76, 104, 10, 12, buddy});
  c.push_back({K::Static, 11226, "Minutter", 90, 106, 40, 8});
  c.push_back({K::GroupBox, 11207, "WP / Autopilot", 150, 22, 152, 124});
  c.push_back({K::Auto3State, 11230, "Indekslinjer (av/rute/leg)", 156, 34, 140, 10});
  c.push_back({K::Edit, 11208, "", 156, 50, 20, 12});
  c.push_back({K::UpDown, 11209, "", 176, 50, 10, 12, buddy});
  // The field holds whole hundredths of a nautical mile: 5 stands for 0.05 Nm. Field 11214 further
  // down uses the same unit.
  c.push_back({K::Static, 11227, "WP- radius x 0.01 Nm", 190, 52, 106, 8});
  c.push_back({K::Edit, 11210, "", 156, 66, 20, 12});
  c.push_back({K::UpDown, 11211, "", 176, 66, 10, 12, buddy});
  c.push_back({K::Static, 11228, "Mag.var. (W)", 190, 68, 106, 8});
  c.push_back({K::AutoCheckBox, 11212, "Gyro Autopilot", 156, 84, 120, 10});
  c.push_back({K::Static, 11231, "", 156, 99, 140, 2, ui::SS_ETCHEDHORZ});
  c.push_back({K::AutoCheckBox, 11213, "Lage rute fra track", 156, 106, 120, 10});
  c.push_back({K::Edit, 11214, "", 156, 122, 20, 12});
  c.push_back({K::UpDown, 11215, "", 176, 122, 10, 12, buddy});
  c.push_back({K::Static, 11229, "Tillatt avvik x 0.01 Nm", 190, 124, 106, 8});

  // ---- "Skjerm" ----
  c.push_back({K::GroupBox, 11301, "Monitor", 12, 22, 80, 54});
  c.push_back({K::AutoRadioButton, 11302, "15 \"", 20, 34, 60, 10, G});
  c.push_back({K::AutoRadioButton, 11303, "17 \"", 20, 47, 60, 10});
  c.push_back({K::AutoRadioButton, 11304, "21 \"", 20, 60, 60, 10});
  // G on the frame closes the monitor group, so the controls that follow are not part of it.
  c.push_back({K::GroupBox, 11305, "Infofelt", 102, 22, 150, 120, G});
  c.push_back({K::AutoCheckBox, 11306, "Posisjon", 110, 34, 136, 10});
  c.push_back({K::AutoCheckBox, 11317, "COG", 110, 47, 136, 10});
  c.push_back({K::AutoCheckBox, 11308, "HDT - og fart", 110, 60, 136, 10});
  c.push_back({K::AutoCheckBox, 11307, "Info i meter < 0.5 Nm.", 110, 73, 136, 10});
  c.push_back({K::AutoCheckBox, 11309, "Peiling til markør", 110, 86, 136, 10});
  c.push_back({K::AutoCheckBox, 11310, "Rute WP navigasjon", 110, 99, 136, 10});
  c.push_back({K::AutoCheckBox, 11311, "Rute og WP ETA ", 110, 112, 136, 10});
  c.push_back({K::AutoCheckBox, 11312, "Dato og tid", 110, 125, 136, 10});
  c.push_back({K::GroupBox, 11313, "Alarm", 12, 84, 80, 54});
  c.push_back({K::AutoCheckBox, 11314, "Manglende GPS", 20, 96, 68, 10});
  c.push_back({K::AutoCheckBox, 11315, "Nytt WP / CTS", 20, 109, 68, 10});
  c.push_back({K::AutoCheckBox, 11316, "Ruteavvik", 20, 122, 68, 10});

  // ---- "Data" ----
  c.push_back({K::GroupBox, 11401, "Data", 12, 22, 88, 52});
  c.push_back({K::AutoRadioButton, 11402, "Kopiere UT", 20, 33, 76, 10, G});
  c.push_back({K::AutoRadioButton, 11403, "Kopiere INN", 20, 46, 76, 10});
  // Third member of the group opened by 11402, despite its distant id: the place in the list
  // decides the group, not the number.
  c.push_back({K::AutoRadioButton, 11419, "Slette", 20, 59, 76, 10});
  c.push_back({K::GroupBox, 11414, "Til / Fra", 12, 78, 88, 52, G});
  c.push_back({K::AutoRadioButton, 11416, "Diskette", 20, 89, 76, 10, G});
  c.push_back({K::AutoRadioButton, 11417, "File", 20, 102, 76, 10});
  // G keeps this box out of the "Diskette" / "File" group.
  c.push_back({K::AutoCheckBox, 11422, "Passord", 20, 115, 76, 10, G});
  c.push_back({K::GroupBox, 11415, "Utvalg", 106, 22, 88, 52});
  c.push_back({K::AutoRadioButton, 11406, "Alle", 114, 33, 76, 10, G});
  c.push_back({K::AutoRadioButton, 11405, "Tid / farge", 114, 46, 76, 10});
  // The one page control outside the 110xx to 115xx ids. Code that shows or hides pages by id
  // range has to treat it separately, or it would be left out when the "Data" page changes.
  c.push_back({K::AutoRadioButton, 2102, "Område", 114, 59, 76, 10});
  c.push_back({K::GroupBox, 11404, "Objekter", 106, 78, 88, 94, G});
  c.push_back({K::AutoCheckBox, 11407, "Track", 114, 89, 76, 10});
  c.push_back({K::AutoCheckBox, 11408, "Ruter", 114, 102, 76, 10});
  c.push_back({K::AutoCheckBox, 11409, "Symboler", 114, 115, 76, 10});
  c.push_back({K::AutoCheckBox, 11410, "Linjer", 114, 128, 76, 10});
  c.push_back({K::Static, 11420, "", 112, 143, 76, 2, ui::SS_ETCHEDHORZ});
  c.push_back({K::AutoCheckBox, 11421, "3D dybder", 114, 152, 76, 10});
  c.push_back({K::Custom, 11411, "", 200, 24, 102, 150, 0, "RICHEDIT"});
  c.push_back({K::Button, 11412, "File info", 200, 178, 102, 14});
  c.push_back({K::Button, 11413, "Utfør kopiering/sletting", 12, 178, 182, 14});

  // ---- "Logg" ----
  c.push_back({K::AutoCheckBox, 11502, "Aktivere logg", 12, 26, 90, 10});
  c.push_back({K::GroupBox, 11501, "Intervall", 12, 42, 90, 54});
  c.push_back({K::AutoRadioButton, 11503, "20 min", 20, 54, 70, 10, G});
  c.push_back({K::AutoRadioButton, 11504, "1 time", 20, 67, 70, 10});
  c.push_back({K::AutoRadioButton, 11505, "4 time", 20, 80, 70, 10});
  // G on this frame ends the interval group of three.
  c.push_back({K::GroupBox, 11506, "Dato", 112, 22, 120, 74, G});
  c.push_back({K::ComboBox, 11507, "", 120, 34, 104, 13, list});
  c.push_back({K::Button, 11508, "TEKST", 120, 54, 48, 14});
  c.push_back({K::Button, 11509, "SLETTE", 176, 54, 48, 14});

  // Belongs to no page: it starts at y = 220, below the strip's end at 216, and is centred in the
  // width (126 + 30 = 156, half of 312). G separates it from the last page's controls.
  c.push_back({K::DefPushButton, 1, "OK", 126, 220, 60, 14, G});
  return t;
}

}  // namespace resources
