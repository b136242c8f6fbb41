#pragma once
// The base of every dialog the chart window opens, and the idioms the dialogs share: placing
// a dialog over the chart (or beside the 3D view), parking the mouse pointer on one of its
// buttons and holding it inside a modal dialog, and releasing it again.
#include <cstddef>
#include <cstdint>

#include "chartwin/ChartDialogState.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialog.h"

class TMapWindow;


// A two-state option byte as a check box state, and back.
inline int Checked(bool on) { return on ? ui::BF_CHECKED : ui::BF_UNCHECKED; }
inline bool IsChecked(const ui::CheckBox& b) { return b.GetCheck() == ui::BF_CHECKED; }

class TMapDialog : public ui::Dialog {
 public:
  // The dialog's parent is the chart window's parent (the MDI client); a dialog without a
  // chart window has none.
  TMapDialog(TMapWindow* mapWindow, int resourceId);
  // Null once the chart window is gone: a modeless dialog can outlive it.
  TMapWindow* MapWindow() const { return mapWindow_.get(); }

 private:
  ui::WindowRef<TMapWindow> mapWindow_;
};

// Centres the dialog over its parent's client area; with centreOnly clear and the 3D view on
// the same screen, moves it beside the 3D window or, without room, switches the 3D view off.
void PlaceDialog(ui::Dialog* dialog, bool centreOnly);

// Puts the pointer at (left + dx, top + dy) of the button's screen rectangle, clears
// ToolBarHintShown, sets MouseMode 8 when dialogMode is set, and confines the pointer to the
// dialog when confine is set.
void ParkCursorOnButton(ui::Dialog& dialog, int buttonId, int dx, int dy, bool confine, bool dialogMode = true);
// Releases the pointer confinement.
void ReleaseDialogCursor();

// The time to cover distanceNm at speedKnots as text ("1 t. 00 m.", "30 m. 00 s.",
// "1d. 24t. 30m."); fourteen dots and a blank when the speed is not above 0 or the time is
// beyond any voyage (not a number, or more hours than an int holds). Never writes more than
// outSize bytes, NUL included.
void FormatDuration(float distanceNm, float speedKnots, char* out, size_t outSize);
