#pragma once
// Dialog templates: the caption, place and style of a dialog and its controls in dialog units,
// in creation (and tab) order. The program's resources register them by id at start; a dialog
// object is made on an id and instantiates its template when it is created.
#include <cstdint>
#include <string>
#include <vector>

namespace ui {

enum class ControlKind {
  Static, Edit, Button, DefPushButton, CheckBox, AutoCheckBox, Auto3State, RadioButton, AutoRadioButton,
  GroupBox, ListBox, ComboBox, ScrollBar, UpDown, Custom,
};

// Control style bits the layer honours (values as the program's templates state them).
enum ControlStyle : uint32_t {
  ES_MULTILINE = 0x0004, ES_UPPERCASE = 0x0008, ES_PASSWORD = 0x0020, ES_READONLY = 0x0800, ES_NUMBER = 0x2000,
  SS_CENTER = 0x0001, SS_RIGHT = 0x0002, SS_ETCHEDHORZ = 0x0010,
  SBS_VERT = 0x0001,
  UDS_SETBUDDYINT = 0x0002, UDS_AUTOBUDDY = 0x0010,
  CBS_DROPDOWNLIST = 0x0003,
  CS_DISABLED = 0x08000000,  // WS_DISABLED
  CS_GROUP = 0x00020000,     // WS_GROUP: starts a group of radio buttons
  CS_HIDDEN = 0x40000000,    // the control starts hidden
};

enum DialogStyle : uint32_t {
  DS_CENTER = 0x0800,  // centred on the screen's work area
};

struct ControlTemplate {
  ControlKind kind;
  int id;  // -1 for statics nobody addresses
  std::string text;
  int x, y, w, h;  // dialog units
  uint32_t style = 0;
  std::string className{};  // custom controls
};

struct DialogTemplate {
  int id;
  std::string caption;
  int x, y, w, h;  // dialog units; x and y from the owner's client origin
  uint32_t style = 0;
  std::vector<ControlTemplate> controls;
};

// One dialog unit in pixels, for the fixed dialog font (layouts are in physical pixels).
inline constexpr int kDialogBaseX = 6, kDialogBaseY = 13;
inline int DialogUnitsToPixelsX(int du) { return du * kDialogBaseX / 4; }
inline int DialogUnitsToPixelsY(int du) { return du * kDialogBaseY / 8; }

// Registers a template (a later one with the same id replaces it).
void RegisterDialogTemplate(DialogTemplate t);
// The template with the id, or null.
const DialogTemplate* FindDialogTemplate(int id);

}  // namespace ui
