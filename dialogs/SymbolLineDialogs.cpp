/*
 * Shows and stores the display options for symbols and lines, and passes on what the navigator
 * asked for on closing. TKindDialog holds the controls common to both; each dialog fills them from
 * its own globals in SetupWindow and takes them back in CanClose. Buttons leave their request in a
 * flag or a global and then close the window. The Run functions read the dialog's flags before it
 * is destroyed and open the selection filter only afterwards, so the two dialogs aren't up
 * together.
 */
#include "dialogs/SymbolLineDialogs.h"

#include <cstdlib>
#include <string>

#include "chartwin/MapWindow.h"
#include "chartwin/MapWindowTimerState.h"
#include "dialogs/InstrumentBars.h"
#include "chartwin/ChartDialogState.h"
#include "dialogs/SelectionDialog.h"
#include "dialogs/TrackDialog.h"
#include "platform/ui/Cursor.h"
#include "routes/RouteFollowing.h"
#include "shell/ColourHelpers.h"
#include "shell/Globals.h"
#include "userdata/Backup.h"
#include "userdata/SetupRecord.h"

namespace {

enum : int {
  kSymbolToolBox = 609, kSymbolHide = 610,
  kLineToolBox = 701, kLinePick = 710, kLineHide = 711,
};
// The automatic depth-mark controls: group, edit, arrows and the two texts.
constexpr int kAutoMarkControls[] = {612, 613, 614, 615, 616};


}  // namespace

// ---- Shared ----

TKindDialog::TKindDialog(TMapWindow* mapWindow, int resourceId, const Ids& ids, int filterColour)
    : TMapDialog(mapWindow, resourceId),
      ShowDateTime(this, ids.showDate), ByColour(this, ids.byColour), ByTime(this, ids.byTime),
      Bar(this, ids.bar, ColorIndexToRgb(static_cast<unsigned>(filterColour))),
      FromText(this, ids.from), ToText(this, ids.to), AfterText(this, ids.after), ids_(ids) {}

// The three times are shown as text only. TakeOptions reads back just the check boxes, so times
// change through the selection dialog alone.
void TKindDialog::ShowOptions(uint8_t showDate, uint8_t byColour, uint8_t byTime, time_t from, time_t to,
                              time_t after) {
  ShowDateTime.SetCheck(Checked(showDate));
  ByColour.SetCheck(Checked(byColour));
  ByTime.SetCheck(Checked(byTime));
  FromText.SetText(FilterFromText(from));
  ToText.SetText(FilterToText(to));
  AfterText.SetText(FilterAfterText(after));
}

void TKindDialog::TakeOptions(uint8_t& showDate, uint8_t& byColour, uint8_t& byTime) const {
  showDate = IsChecked(ShowDateTime);
  byColour = IsChecked(ByColour);
  byTime = IsChecked(ByTime);
}

// Notes the boxes as they stand at the click; the Run function passes these on to the selection
// filter in place of the stored flags.
void TKindDialog::AskSelection() {
  selectionAsked_ = true;
  selectionByTime_ = IsChecked(ByTime);
  selectionByColour_ = IsChecked(ByColour);
}

// ---- Symbols ----

TSymbDlg::TSymbDlg(TMapWindow* mapWindow, int resourceId)
    : TKindDialog(mapWindow, resourceId, {611, 602, 603, 607, 604, 605, 606, 608}, SymbolFilterColour),
      IntervalEdit(this, 613, 4),
      IntervalArrows(this, 614) {}

TSymbDlg::~TSymbDlg() { ReleaseDialogCursor(); }

void TSymbDlg::SetupWindow() {
  TKindDialog::SetupWindow();
  PlaceDialog(this, true);
  ShowOptions(SymbolShowDateTime, SymbolFilterByColour, SymbolFilterByTime, SymbolFilterFrom, SymbolFilterTo,
              SymbolFilterAfter);
  IntervalArrows.SetBuddy(&IntervalEdit);
  IntervalArrows.SetRange(0, 100);
  // The stored interval goes to both arrows and edit, but CanClose reads the edit alone.
  IntervalArrows.SetPos(AutoMarkInterval);
  IntervalEdit.SetText(std::to_string(AutoMarkInterval));
  // Without depth data there is nothing to mark.
  if (!DepthBarOn)
    for (int id : kAutoMarkControls)
      if (ui::Control* c = GetControl(id)) c->EnableWindow(false);
  // Opening the dialog ends a symbol mode still in progress; TLineDlg does the same for mode 3.
  // Other modes are left running.
  if (StoredObjectMode == 5) {
    StoredObjectMode = 0;
    CursorShapeRequest = 1;
  }
  ChangeSymbolMode = 0;
  ParkCursorOnButton(*this, 1, 100, 15, true);
}

bool TSymbDlg::CanClose() {
  TakeOptions(SymbolShowDateTime, SymbolFilterByColour, SymbolFilterByTime);
  // An empty field or one without leading digits gives 0, and a typed number isn't held to the
  // arrows' 0 to 100 here.
  AutoMarkInterval = std::atoi(IntervalEdit.GetText().c_str());
  TMapWindow* w = MapWindow();
  // An open symbol tool box still needs the mouse mode, so it is reset only when there is none.
  if (!(w && w->SymbolToolBox)) MouseMode = 0;
  ReleaseDialogCursor();
  return true;
}

void TSymbDlg::EvCommand(int id, int notifyCode) {
  // Only clicks on the three buttons that close with a request are handled here; all else, such as
  // other buttons and edit notifications, goes to the base class.
  if (notifyCode != ui::BN_CLICKED || (id != kSymbolToolBox && id != kSymbolHide && id != ids_.fresh)) {
    TKindDialog::EvCommand(id, notifyCode);
    return;
  }
  TMapWindow* w = MapWindow();
  if (id == kSymbolToolBox) {
    // With the route tool box open no symbol box appears, but the dialog still closes below.
    if (w && !w->RouteToolBox) w->OpenSymbolToolBox();
  } else if (id == kSymbolHide) {
    HideObjectsRequest = 1;
  } else {
    AskSelection();
  }
  CloseWindow(2);
}

// ---- Lines ----

TLineDlg::TLineDlg(TMapWindow* mapWindow, int resourceId)
    : TKindDialog(mapWindow, resourceId, {712, 703, 704, 708, 705, 706, 707, 709}, LineFilterColour) {}

TLineDlg::~TLineDlg() { ReleaseDialogCursor(); }

void TLineDlg::SetupWindow() {
  TKindDialog::SetupWindow();
  PlaceDialog(this, true);
  ShowOptions(LineShowDateTime, LineFilterByColour, LineFilterByTime, LineFilterFrom, LineFilterTo, LineFilterAfter);
  if (StoredObjectMode == 3) {
    StoredObjectMode = 0;
    CursorShapeRequest = 1;
  }
  ParkCursorOnButton(*this, 1, 100, 15, true);
}

bool TLineDlg::CanClose() {
  TakeOptions(LineShowDateTime, LineFilterByColour, LineFilterByTime);
  // A pending line pick keeps the mouse in mode 10 after the dialog has gone; otherwise the mode
  // is cleared.
  MouseMode = PickAllLines ? 10 : 0;
  ReleaseDialogCursor();
  return true;
}

void TLineDlg::EvCommand(int id, int notifyCode) {
  if (notifyCode != ui::BN_CLICKED ||
      (id != kLineToolBox && id != kLinePick && id != kLineHide && id != ids_.fresh)) {
    TKindDialog::EvCommand(id, notifyCode);
    return;
  }
  switch (id) {
    // Only noted here, because RunLineDialog opens the tool box after the dialog is destroyed.
    case kLineToolBox: toolBoxAsked_ = true; break;
    case kLineHide:
      HideObjectsRequest = 1;
      // Hiding the lines also drops the selected one, so no selection is left on a hidden line.
      SelectedLineId = 0;
      break;
    case kLinePick:
      SelectedLineId = 0;
      // The chart timer's pass, UpdatePickListAndIndexBox, sees this flag and opens the pick list
      // for lines if NewObjectInfoOn is set. The old selection is cleared first, so that no
      // earlier line stands in for the new pick.
      PickAllLines = 1;
      break;
    default: AskSelection(); break;
  }
  CloseWindow(2);
}

// ---- Running them ----

void RunSymbolDialog(TMapWindow* mapWindow) {
  SelectionAsk ask;
  {
    TSymbDlg dialog(mapWindow, 6);
    dialog.Execute();
    // Copied out while the dialog still exists; the filter call below needs the answer after it is
    // gone.
    ask = SelectionAsk::Of(dialog);
  }
  RunSelectionFilterIfAsked(mapWindow,
                            {SymbolFilterByTime, SymbolFilterByColour, SymbolFilterColour, SymbolFilterFrom,
                             SymbolFilterTo, SymbolFilterAfter},
                            ask);
}

void RunLineDialog(TMapWindow* mapWindow) {
  SelectionAsk ask;
  // Set from the dialog in the inner scope, so it outlives it and can be tested below.
  bool toolBox;
  {
    TLineDlg dialog(mapWindow, 7);
    dialog.Execute();
    ask = SelectionAsk::Of(dialog);
    toolBox = dialog.ToolBoxAsked();
  }
  // The line box opens once the dialog has gone, and not beside the route box.
  if (toolBox && mapWindow && !mapWindow->RouteToolBox) mapWindow->OpenLineToolBox();
  // Runs last and does nothing unless the selection was asked for. The braces bind references to
  // the line globals, so the edited filter lands straight in them.
  RunSelectionFilterIfAsked(mapWindow,
                            {LineFilterByTime, LineFilterByColour, LineFilterColour, LineFilterFrom, LineFilterTo,
                             LineFilterAfter},
                            ask);
}
