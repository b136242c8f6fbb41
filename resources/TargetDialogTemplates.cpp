// The dialog templates of the target dialog (9), the AIS data box under it (950), the
// chart object information (3), the stored-object information dialog (4) and the light box (23). Places
// and sizes in dialog units.
#include "platform/ui/DialogTemplate.h"
#include "resources/Resources.h"

namespace resources {
namespace {

using K = ui::ControlKind;

// Builds five fixed window layouts as plain values and hands them to the ui layer in one
// registration call. Each builder returns a template with its own number, and the builders share
// no data, so one can change without the others. Fields that are filled later carry an id and
// start empty or with dashes, while plain captions have -1 and cannot be addressed one by one.
ui::DialogTemplate TargetDialog() {
  ui::DialogTemplate t{9, "ARPA target", 0, 0, 168, 80, 0, {}};
  auto add = [&t](ui::ControlTemplate c) { t.controls.push_back(std::move(c)); };
  add({K::Edit, 901, "", 8, 1, 152, 12});
  add({K::Static, -1, "Peiling:", 8, 16, 32, 8});
  add({K::Static, -1, "Avstand:", 8, 26, 32, 8});
  add({K::Static, -1, "Kurs:", 8, 36, 32, 8});
  add({K::Static, -1, "Fart:", 8, 46, 32, 8});
  add({K::Static, 902, "", 40, 16, 32, 8});
  add({K::Static, 903, "", 40, 26, 32, 8});
  add({K::Static, 904, "", 40, 36, 32, 8});
  add({K::Static, 905, "", 40, 46, 32, 8});
  add({K::Static, -1, "Id:", 82, 16, 24, 8});
  add({K::Static, 906, "", 108, 16, 16, 8});
  add({K::Static, -1, "Pos.:", 82, 26, 24, 8});
  add({K::Static, 907, "", 108, 26, 40, 8});
  add({K::Static, 908, "", 108, 34, 40, 8});
  add({K::AutoCheckBox, 910, "CPA", 82, 42, 24, 12});
  add({K::Static, 909, "", 108, 44, 58, 8});
  add({K::Static, -1, "Track:", 8, 56, 24, 8});
  // Of the three radio buttons only 911 has the group flag: it opens the group, and 912 and 913
  // must follow without the flag to stay exclusive with it.
  add({K::AutoRadioButton, 911, "", 32, 57, 8, 8, ui::CS_GROUP});
  add({K::AutoRadioButton, 912, "", 57, 57, 8, 8});
  // A strip one unit high that starts where radio button 912 ends (57 + 8 = 65); 916 does the same
  // after 913, two units high.
  add({K::Custom, 923, "", 65, 60, 14, 1, 0, "ColorControl"});
  add({K::AutoRadioButton, 913, "", 80, 57, 8, 8});
  add({K::Custom, 916, "", 88, 60, 14, 2, 0, "ColorControl"});
  // Ids 917 to 922 at x 108 to 148. A seventh field here would take 923, which the strip above
  // already uses.
  for (int k = 0; k < 6; ++k) add({K::Custom, 917 + k, "", 108 + 8 * k, 55, 8, 8, 0, "ColorControl"});
  add({K::DefPushButton, 1, "OK", 8, 66, 96, 10});
  add({K::Button, 914, "LAGRE", 104, 66, 28, 10});
  add({K::Button, 915, "SLETTE", 132, 66, 28, 10});
  return t;
}

ui::DialogTemplate AisBox() {
  ui::DialogTemplate t{950, "", 0, 0, 168, 85, 0, {}};
  static const struct { const char* label; int id; const char* start; } kRows[] = {
      {"HDG:", 951, "- - -"},         {"CALL:", 952, "- - -"},     {"MMSI:", 953, "- - -"},
      {"Type:", 954, "- - -"},        {"Status:", 955, "- - -"},   {"Destination:", 956, "- - -"},
      {"ETA:", 957, "- - -"},         {"Hzd.cargo:", 958, "- - -"}, {"Ship Size:", 959, "- - -"},
      {"ROT:", 960, "- - -"},         {"IMO:", 961, "- - -"},
  };
  // The rows are stacked from y = 1 in steps of 7: after eleven rows y is 78, where the last line
  // goes, and 78 + 7 gives the template's height of 85. One more row needs 7 more units there.
  int y = 1;
  for (const auto& r : kRows) {
    t.controls.push_back({K::Static, -1, r.label, 4, y, 44, 7});
    t.controls.push_back({K::Static, r.id, r.start, 50, y, 114, 7});
    y += 7;
  }
  t.controls.push_back({K::Static, -1, "Sec. / Ch.", 4, y, 44, 7});
  t.controls.push_back({K::Static, 962, "- -", 50, y, 16, 7});
  t.controls.push_back({K::Static, 963, "-", 70, y, 10, 7});
  return t;
}

ui::DialogTemplate ChartObjectInfo() {
  return {3, "Kart objekt informasjon", 0, 0, 274, 117, 0,
          {{K::ListBox, 301, "", 0, 0, 127, 101},
           {K::Edit, 302, "", 127, 0, 146, 101, ui::ES_READONLY | ui::ES_MULTILINE},
           {K::DefPushButton, 1, "OK", 2, 102, 270, 14}}};
}

ui::DialogTemplate LightBox() {
  return {23, "", 0, 0, 142, 31, 0,
          {{K::Static, 2301, "", 1, 1, 140, 18},
           {K::Static, 2302, "", 1, 20, 140, 10}}};
}

// Only 401 is read-only; 403 and 402 accept typing.
ui::DialogTemplate StoredObjectInfo() {
  return {4, "Ferolund objekt informasjon", 0, 0, 275, 117, 0,
          {{K::Edit, 403, "", 0, 0, 136, 12},
           {K::Edit, 401, "", 0, 13, 136, 88, ui::ES_READONLY | ui::ES_MULTILINE},
           {K::Edit, 402, "", 136, 0, 138, 100, ui::ES_MULTILINE},
           {K::DefPushButton, 1, "OK", 2, 102, 135, 14},
           {K::Button, 404, "Kart objekt informasjon", 137, 102, 135, 14}}};
}

}  // namespace

void RegisterTargetDialogTemplates() {
  ui::RegisterDialogTemplate(ChartObjectInfo());
  ui::RegisterDialogTemplate(StoredObjectInfo());
  ui::RegisterDialogTemplate(LightBox());
  ui::RegisterDialogTemplate(TargetDialog());
  ui::RegisterDialogTemplate(AisBox());
}

}  // namespace resources
