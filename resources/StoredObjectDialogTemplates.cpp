// The dialog templates of the stored-object dialogs: tracks (5), symbols (6), lines and areas
// (7), the selection filter (8), the pick list (13) and the index-line box (17). Places and
// sizes in dialog units.
#include "platform/ui/DialogTemplate.h"
#include "resources/Resources.h"

namespace resources {
namespace {

using K = ui::ControlKind;

// The class name in the last field tells which custom control to make. The height serves as line
// thickness where a swatch stands for a track: 1 for a thin line, 3 for a thick one.
ui::ControlTemplate Swatch(int id, int x, int y, int w, int h) { return {K::Custom, id, "", x, y, w, h, 0, "ColorControl"}; }

ui::DialogTemplate TrackDialog() {
  ui::DialogTemplate t{5, "Track", 0, 0, 302, 214, 0, {}};
  // Takes the control by value and moves it into the list. It holds a reference to t, so it is of
  // use only inside this function.
  auto add = [&t](ui::ControlTemplate c) { t.controls.push_back(std::move(c)); };
  // The own track.
  add({K::GroupBox, 501, "Track", 6, 4, 142, 72});
  // CS_GROUP marks the first button of a set. 502 to 505 form one choice, 520 to 522 the next and
  // 545 to 547 the last; without the flag on 520 its buttons would join the set before.
  add({K::AutoRadioButton, 502, "AV", 12, 15, 30, 10, ui::CS_GROUP});
  add({K::AutoRadioButton, 503, "", 12, 27, 10, 10});
  add(Swatch(923, 26, 32, 40, 1));
  add({K::AutoRadioButton, 504, "", 12, 39, 10, 10});
  add(Swatch(803, 26, 44, 40, 1));
  add(Swatch(509, 44, 42, 5, 5));
  add({K::AutoRadioButton, 505, "", 12, 51, 10, 10});
  add(Swatch(506, 26, 55, 40, 3));
  // Six colour swatches, 510 to 515, 9 wide with 2 between them. The last runs from 131 to 140,
  // inside the frame that ends at 148. Id 516 is taken by a button, so a seventh cannot simply be
  // added.
  for (int k = 0; k < 6; ++k) add(Swatch(510 + k, 76 + 11 * k, 31, 9, 9));
  add({K::GroupBox, 519, "Intervall", 6, 80, 142, 24});
  add({K::AutoRadioButton, 520, "Tett", 12, 90, 36, 10, ui::CS_GROUP});
  add({K::AutoRadioButton, 521, "Fast", 52, 90, 36, 10});
  add({K::AutoRadioButton, 522, "Dynamisk", 92, 90, 50, 10});
  add({K::GroupBox, 523, "Kjølvannslinje", 6, 108, 142, 28});
  add({K::Button, 516, "LAGRE", 12, 119, 62, 12});
  add({K::Button, 517, "SLETTE", 80, 119, 62, 12});
  add({K::GroupBox, 518, "Lagre nytt track", 6, 140, 142, 28});
  add({K::Button, 524, "START", 12, 151, 62, 12});
  add({K::Button, 525, "STOPP", 80, 151, 62, 12});
  add({K::GroupBox, 540, "Lagre arpatrack", 6, 172, 142, 28});
  add({K::Button, 541, "LAGRE ALLE", 12, 183, 62, 12});
  add({K::AutoCheckBox, 542, "? lost target", 80, 184, 64, 10});
  // The stored tracks.
  add({K::GroupBox, 526, "Lagrede track", 154, 4, 142, 176});
  add({K::AutoCheckBox, 527, "Vis flagg", 160, 15, 60, 10});
  add({K::AutoCheckBox, 528, "Vis dato/tid", 222, 15, 70, 10});
  add({K::GroupBox, 529, "Utvalg", 160, 28, 130, 66});
  add({K::AutoCheckBox, 530, "Farge", 166, 38, 40, 10});
  add(Swatch(538, 208, 41, 40, 5));
  add({K::AutoCheckBox, 531, "Tid fra - til", 166, 50, 70, 10});
  add({K::Button, 535, "Nytt", 250, 48, 34, 12});
  add({K::Static, 532, "", 166, 62, 120, 8});
  add({K::Static, 533, "", 166, 71, 120, 8});
  add({K::Static, 534, "", 166, 80, 120, 8});
  add({K::Static, 548, "", 160, 98, 130, 8});
  add({K::Button, 536, "VELG", 160, 110, 40, 12});
  add({K::Button, 537, "SLETTE", 204, 110, 40, 12});
  add({K::Button, 544, "DELE", 248, 110, 40, 12});
  // The labels are empty because the line samples beside the buttons are separate texts. They are
  // drawn with characters outside ASCII, so the file's encoding has to be kept.
  add({K::AutoRadioButton, 545, "", 160, 130, 10, 10, ui::CS_GROUP});
  add({K::Static, -1, "────────", 174, 131, 56, 8});
  add({K::AutoRadioButton, 546, "", 160, 144, 10, 10});
  add({K::Static, -1, "────●────", 174, 145, 56, 8});
  add({K::AutoRadioButton, 547, "", 160, 158, 10, 10});
  add({K::Static, -1, "━━━━━━━━", 174, 159, 56, 8});
  add({K::Button, 539, "AV", 248, 144, 40, 12});
  add({K::DefPushButton, 1, "OK", 154, 186, 142, 14});
  return t;
}

// The kind dialogs' selection part: the "Utvalg" group with its colour and time boxes, the
// swatch bar, the three filter times and "Nytt".
void AddSelectionGroup(ui::DialogTemplate& t, int group, int colour, int time, int swatch, int from, int to,
                       int after, int fresh) {
  // Fills y = 18 to 80 in whichever dialog it is called for; both callers leave that space free
  // and go on at 84. The ids are eight plain ints, so two in the wrong order still compile and put
  // an id on the wrong control.
  t.controls.push_back({K::GroupBox, group, "Utvalg", 6, 18, 148, 62});
  t.controls.push_back({K::AutoCheckBox, colour, "Farge", 12, 28, 40, 10});
  t.controls.push_back(Swatch(swatch, 56, 31, 40, 5));
  t.controls.push_back({K::AutoCheckBox, time, "Tid", 12, 40, 40, 10});
  t.controls.push_back({K::Button, fresh, "Nytt", 110, 38, 38, 12});
  t.controls.push_back({K::Static, from, "", 12, 52, 136, 8});
  t.controls.push_back({K::Static, to, "", 12, 61, 136, 8});
  t.controls.push_back({K::Static, after, "", 12, 70, 136, 8});
}

ui::DialogTemplate SymbolDialog() {
  ui::DialogTemplate t{6, "Symboler", 0, 0, 160, 150, 0, {}};
  t.controls.push_back({K::AutoCheckBox, 611, "Vis dato/tid", 6, 4, 80, 10});
  // The ids do not run in argument order: the swatch is 607, ahead of the three times 604 to 606,
  // and "Nytt" is 608.
  AddSelectionGroup(t, 601, 602, 603, 607, 604, 605, 606, 608);
  t.controls.push_back({K::Button, 609, "NY / ENDRE", 6, 84, 72, 14});
  t.controls.push_back({K::Button, 610, "AV", 82, 84, 72, 14});
  t.controls.push_back({K::GroupBox, 612, "Auto dybde lagring", 6, 102, 148, 26});
  t.controls.push_back({K::Static, 615, "hver", 12, 114, 20, 8});
  t.controls.push_back({K::Edit, 613, "", 34, 112, 20, 12, ui::ES_NUMBER});
  // Follows the edit 613 directly, because the auto-buddy style ties it to the control before it.
  t.controls.push_back({K::UpDown, 614, "", 54, 112, 8, 12, ui::UDS_SETBUDDYINT | ui::UDS_AUTOBUDDY});
  // The number counts tenths of a nautical mile by this label: 5 means every 0.5 Nm, and 0
  // switches the storing off.
  t.controls.push_back({K::Static, 616, "x 0.1 Nm (0 = Av)", 66, 114, 84, 8});
  t.controls.push_back({K::DefPushButton, 1, "OK", 6, 132, 148, 14});
  return t;
}

ui::DialogTemplate LineDialog() {
  ui::DialogTemplate t{7, "Linjer / Område", 0, 0, 160, 122, 0, {}};
  t.controls.push_back({K::AutoCheckBox, 712, "Vis dato/tid", 6, 4, 80, 10});
  // The ids lie one higher within their hundred than in the symbol dialog, because 701 is the "NY
  // / ENDRE" button.
  AddSelectionGroup(t, 702, 703, 704, 708, 705, 706, 707, 709);
  t.controls.push_back({K::Button, 701, "NY / ENDRE", 6, 84, 48, 14});
  t.controls.push_back({K::Button, 710, "VELG", 56, 84, 48, 14});
  t.controls.push_back({K::Button, 711, "AV", 106, 84, 48, 14});
  t.controls.push_back({K::DefPushButton, 1, "OK", 6, 104, 148, 14});
  return t;
}

ui::DialogTemplate SelectionDialog() {
  ui::DialogTemplate t{8, "Utvalg", 0, 0, 220, 146, 0, {}};
  auto add = [&t](ui::ControlTemplate c) { t.controls.push_back(std::move(c)); };
  add({K::GroupBox, 801, "Farge", 6, 4, 208, 40});
  add({K::AutoCheckBox, 802, "Utvalg etter farge", 12, 14, 100, 10});
  for (int k = 0; k < 6; ++k) add(Swatch(804 + k, 12 + 14 * k, 28, 12, 10));
  // The same id is used for a swatch in the track dialog, so it identifies a control only together
  // with its dialog.
  add(Swatch(803, 104, 31, 104, 5));
  add({K::GroupBox, 810, "Tid", 6, 48, 208, 74});
  add({K::AutoCheckBox, 811, "Utvalg etter time/dato", 12, 58, 120, 10});
  add({K::Static, -1, "Time", 44, 70, 24, 8});
  add({K::Static, -1, "Dag", 76, 70, 24, 8});
  add({K::Static, -1, "Mnd", 108, 70, 24, 8});
  add({K::Static, -1, "År", 140, 70, 24, 8});
  const uint32_t updown = ui::UDS_SETBUDDYINT | ui::UDS_AUTOBUDDY;
  static const char* const kRows[3] = {"Fra:", "Til:", "Etter:"};
  // Edits are numbered 812 to 823 and their up-downs 824 to 835, row by row, so an up-down is its
  // edit plus 12. The second field of the "Etter" row (row 2, field 1) is edit 821 with up-down
  // 833, at x = 76, y = 106. Code that reads the fields can use the same sums.
  for (int row = 0; row < 3; ++row) {
    const int y = 80 + 13 * row;
    add({K::Static, -1, kRows[row], 12, y + 2, 30, 8});
    for (int field = 0; field < 4; ++field) {
      const int x = 44 + 32 * field;
      // The year is wider than the other three fields, to take four digits.
      const int w = field == 3 ? 28 : 20;
      add({K::Edit, 812 + 4 * row + field, "", x, y, w, 12, ui::ES_NUMBER});
      add({K::UpDown, 824 + 4 * row + field, "", x + w, y, 8, 12, updown});
    }
  }
  add({K::DefPushButton, 1, "OK", 6, 128, 208, 14});
  return t;
}

ui::DialogTemplate PickList() {
  // The drop-down list allows choosing but not typing. The OK button has the id 1302, not the 1
  // used for OK in the other dialogs here, so its click has to be handled by that number.
  return {13, "", 110, 2, 230, 13, 0,
          {{K::ComboBox, 1301, "", 0, 0, 170, 13, ui::CBS_DROPDOWNLIST},
           {K::Button, 1302, "OK", 171, 0, 29, 13},
           {K::Button, 1303, "Retur", 201, 0, 29, 13}}};
}

ui::DialogTemplate IndexBox() {
  // The up-down has no buddy style, unlike those in the other dialogs, so it does not write into
  // 1701 by itself; the text has to be set by code.
  return {17, "", 0, 0, 17, 15, 0,
          {{K::Static, 1701, "", 0, 0, 17, 7, ui::SS_CENTER},
           {K::UpDown, 1702, "", 0, 7, 17, 8}}};
}

}  // namespace

void RegisterStoredObjectDialogTemplates() {
  // Only the functions in this list are registered. Swatch and AddSelectionGroup are helpers and
  // do not belong in it.
  for (ui::DialogTemplate (*make)() : {TrackDialog, SymbolDialog, LineDialog, SelectionDialog, PickList, IndexBox})
    ui::RegisterDialogTemplate(make());
}

}  // namespace resources
