#pragma once
// The state the chart window and the dialogs it opens share: requests one side sets and the
// other carries out, and the placement the bars, the tool boxes and the inset agree on.
// GUI thread only.
#include <cstdint>

// ---- Placement shared by the bars, the floating tool boxes and the inset (pixels) ----
struct TInfoBarLayout {
  int TopBarsLeft = 0;     // left edge of the top-left column (31 while a tool box is open)
  int BottomBarsLeft = 0;  // left edge of the bottom-left column
  int PositionBarHeight = 0;
  int DateBarHeight = 0;
  int BearingBarHeight = 0;
  int CourseBarHeight = 0;
  int WaypointBarHeight = 0;
  int InsetField = 0;      // belongs to the inset
};
extern TInfoBarLayout InfoBarLayout;

// Re-stacking requests, carried out by the instrument bars' update.
extern uint8_t TopBarsReplace, BottomBarsReplace, WaypointBarReplace, EtaBarReplace;
// Set by the timer with the first wind or depth data; never cleared.
extern uint8_t WindBarOn, DepthBarOn;
// The cursor has moved over the chart while the position bar was open.
extern uint8_t CursorPositionShown;

// Set while the status line shows the tool-bar text because the pointer is over the tool
// bar; the dialog idiom clears it so the next timer pass shows the dialog's help line.
extern uint8_t ToolBarHintShown;
// The target dialog stands at the left edge.
extern uint8_t TargetDlgAtLeft;
// 404 pressed: open the chart object information where the navigator clicks next.
extern uint8_t ChartInfoRequested;
// The chart centre last asked for in the go-to-position dialog or by the panning keys;
// degrees, north and east positive.
extern double GotoLatitude;
extern double GotoLongitude;
// The track, symbols or lines dialog's hide button was pressed; the chart window's command
// takes it once the dialog has returned.
extern uint8_t HideObjectsRequest;
