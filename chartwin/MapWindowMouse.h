#pragma once
// The chart window's mouse: what a click or a move means in each mouse mode, and the state
// the handlers hand to the timer and the painter.
#include <cstdint>

#include "platform/chart/GeoTypes.h"
#include "platform/ui/Gdi.h"

extern chart::Point CursorWindowPoint;   // the cursor in window coordinates (centre origin, y up)
extern chart::GeoPoint BearingAnchor;    // where the cursor bearing line starts once anchored
extern uint8_t CursorLocked;             // the bearing line no longer follows the mouse
extern chart::Point RubberBandAnchor;    // client point the rubber band to a dragged point starts at
extern int32_t HitLegIndex;              // point index of the last route or line hit, -1 none
extern uint8_t LegPicked;                // that hit found a leg rather than a point
extern int32_t ChangeObjectId;           // symbol picked by the first click of the change mode, 0 none
extern int32_t SavedLegIndexDistance;    // the new-leg index distance while a picked symbol moves
extern uint8_t SplitTrackMode;           // the next left click picks the track to split
extern int32_t CursorIdleCount;          // half ticks since the last mouse move
extern int32_t CurrentCursorShape;       // the cursor shape the timer served last

namespace chartwin {

// The status line's help for a mouse mode; null for a value no command sets.
const char* MouseModeHelpText(int mouseMode, bool infoMode);

// Window coordinates of a client pixel of a client rectangle (origin at its centre, y up).
chart::Point ClientToWindowPoint(const ui::Rect& client, ui::Point p);

}  // namespace chartwin
