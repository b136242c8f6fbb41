/*
 * Edits one colour and time filter through the WorkFilter globals. RunSelectionFilter loads them
 * from the caller's filter, runs the dialog and copies them back. The constructor and SetupWindow
 * read the globals, so they must be filled before the dialog is made; CanClose is where the dialog
 * writes them. Until then a clicked colour lives in chosenColour_ and the typed times in the edit
 * fields.
 */
#include "dialogs/SelectionDialog.h"

#include <cstdlib>
#include <string>

#include "chartwin/MapWindow.h"
#include "platform/ui/Cursor.h"
#include "shell/ColourHelpers.h"
#include "shell/Globals.h"

uint8_t WorkFilterByColour;
uint8_t WorkFilterByTime;
uint8_t WorkFilterColour = 1;
time_t WorkFilterFrom;
time_t WorkFilterTo;
time_t WorkFilterAfter;

namespace {

// Control ids run in step with the arrays: swatches 804 to 809 stand for colours 1 to 6, and row
// 1, field 2 is edit 812 + 6 = 818 with arrows 830.
constexpr int kFirstSwatch = 804;
constexpr int kFirstEdit = 812, kFirstUpDown = 824;
// Up-down ranges of hour, day, month and year.
constexpr int kLower[4] = {0, 1, 1, 1990}, kUpper[4] = {23, 31, 12, 2050};

int WholeInt(const std::string& s) { return std::atoi(s.c_str()); }

std::tm Local(time_t t) {
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm;
}

}  // namespace

// mktime wants months from 0 and years from 1900, so July 2024 goes in as 6 and 124. It also
// carries values out of range over: 31 April becomes 1 May.
time_t SelectionRowTime(int hour, int day, int month, int year, int minute, bool standardTime) {
  std::tm tm{};
  tm.tm_sec = 1;
  tm.tm_min = minute;
  tm.tm_hour = hour;
  tm.tm_mday = day;
  tm.tm_mon = month - 1;
  tm.tm_year = year - 1900;
  tm.tm_isdst = standardTime ? 0 : -1;
  return std::mktime(&tm);
}

SelectionDlg::SelectionDlg(TMapWindow* mapWindow, int resourceId)
    : TMapDialog(mapWindow, resourceId),
      Bar(this, 803, ColorIndexToRgb(static_cast<unsigned>(WorkFilterColour))),
      ByColour(this, 802),
      ByTime(this, 811),
      chosenColour_(WorkFilterColour) {
  // Array index k holds colour k + 1; EvCommand relies on the same offset.
  for (int k = 0; k < 6; ++k)
    swatches_[k] = new TColorControl(this, kFirstSwatch + k, ColorIndexToRgb(static_cast<unsigned>(k + 1)));
  for (int i = 0; i < 12; ++i) {
    // Every fourth field is a year and gets room for four digits and the terminating zero; the
    // others get two digits and the zero.
    edits_[i] = new ui::Edit(this, kFirstEdit + i, i % 4 == 3 ? 5 : 3);
    updowns_[i] = new ui::UpDown(this, kFirstUpDown + i);
  }
}

// The dialog owns these controls through plain pointers, so each one made in the constructor must
// be deleted here.
SelectionDlg::~SelectionDlg() {
  for (TColorControl* s : swatches_) delete s;
  for (ui::Edit* e : edits_) delete e;
  for (ui::UpDown* u : updowns_) delete u;
}

void SelectionDlg::SetupWindow() {
  TMapDialog::SetupWindow();
  PlaceDialog(this, true);
  // The cursor is held in the dialog; the mouse mode stays as the kind dialog left it.
  if (IsWindow()) {
    ui::Rect own = GetWindowRect();
    ui::ClipCursor(&own);
  }
  if (ui::Control* ok = GetControl(1); ok && ok->IsWindow()) {
    const ui::Rect r = ok->GetWindowRect();
    ui::SetCursorPos(r.left + 300, r.top + 10);
  }
  const time_t times[3] = {WorkFilterFrom, WorkFilterTo, WorkFilterAfter};
  for (int row = 0; row < 3; ++row) {
    const std::tm tm = Local(times[row]);
    // Undoes the month and year offsets that SelectionRowTime applies when the fields are read
    // back.
    const int values[4] = {tm.tm_hour, tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900};
    for (int field = 0; field < 4; ++field) {
      ui::UpDown* u = Arrows(row, field);
      u->SetBuddy(Field(row, field));
      u->SetRange(kLower[field], kUpper[field]);
      u->SetPos(values[field]);
      // The stored value is shown as it is, also outside the arrows' range.
      Field(row, field)->SetText(std::to_string(values[field]));
    }
  }
  ByColour.SetCheck(WorkFilterByColour ? ui::BF_CHECKED : ui::BF_UNCHECKED);
  ByTime.SetCheck(WorkFilterByTime ? ui::BF_CHECKED : ui::BF_UNCHECKED);
}

bool SelectionDlg::CanClose() {
  WorkFilterByTime = ByTime.GetCheck() == ui::BF_CHECKED;
  WorkFilterByColour = ByColour.GetCheck() == ui::BF_CHECKED;
  time_t* targets[3] = {&WorkFilterFrom, &WorkFilterTo, &WorkFilterAfter};
  // The typed hour is filled out per row: 14 becomes 14:00:01 in the first and third rows, but
  // 14:59:01 in the second, so that the upper bound takes in nearly the whole hour.
  static const int kMinute[3] = {0, 59, 0};
  for (int row = 0; row < 3; ++row) {
    int v[4];
    // atoi reads an empty field as 0, and the arrows' ranges aren't applied to typed text here.
    for (int field = 0; field < 4; ++field) v[field] = WholeInt(Field(row, field)->GetText());
    *targets[row] = SelectionRowTime(v[0], v[1], v[2], v[3], kMinute[row], row == 0);
  }
  WorkFilterColour = static_cast<uint8_t>(chosenColour_);
  RedrawRequest = 1;
  return true;
}

void SelectionDlg::EvCommand(int id, int notifyCode) {
  // Swatch notifications end here, whether or not they are clicks. A click on 806 chooses colour
  // 806 - 803 = 3 and shows it in the bar from swatches_[2].
  if (id >= kFirstSwatch && id < kFirstSwatch + 6) {
    if (notifyCode == kSwatchClicked) {
      chosenColour_ = id - (kFirstSwatch - 1);
      Bar.SetColor(swatches_[id - kFirstSwatch]->GetColor());
    }
    return;
  }
  TMapDialog::EvCommand(id, notifyCode);
}

void RunSelectionFilter(TMapWindow* mapWindow, const SelectionFilterRef& filter, bool byTimeBox, bool byColourBox) {
  // The flags come from the kind dialog's boxes, not from filter.byTime and filter.byColour, which
  // are first written on the way back.
  WorkFilterByTime = byTimeBox;
  WorkFilterByColour = byColourBox;
  WorkFilterColour = static_cast<uint8_t>(filter.colour);
  WorkFilterFrom = filter.from;
  WorkFilterTo = filter.to;
  WorkFilterAfter = filter.after;
  {
    SelectionDlg dialog(mapWindow, 8);
    dialog.Execute();
  }
  // The filter is const, but its members are references, so these assignments reach the caller's
  // own variables.
  filter.byTime = WorkFilterByTime;
  filter.byColour = WorkFilterByColour;
  filter.colour = WorkFilterColour;
  filter.from = WorkFilterFrom;
  filter.to = WorkFilterTo;
  filter.after = WorkFilterAfter;
}
