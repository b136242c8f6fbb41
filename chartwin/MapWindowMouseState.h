#pragma once
// What the chart window's mouse handlers hand on to the editing modes, the timer and the
// painter, and the client-to-window conversion they all use. The editing modes include this,
// not the handlers.
#include <cstdint>

#include "platform/chart/GeoTypes.h"
#include "platform/ui/Gdi.h"

extern chart::Point RubberBandAnchor;    // client point the rubber band to a dragged point starts at
extern int32_t ChangeObjectId;           // symbol picked by the first click of the change mode, 0 none
extern int32_t SavedLegIndexDistance;    // the new-leg index distance while a picked symbol moves

namespace chartwin {

// Window coordinates of a client pixel of a client rectangle (origin at its centre, y up).
chart::Point ClientToWindowPoint(const ui::Rect& client, ui::Point p);

}  // namespace chartwin
