/*
 * Holds the mouse state at zero until a handler sets it, and measures client pixels from the
 * client's centre.
 */
#include "chartwin/MapWindowMouseState.h"

#include "chartwin/ViewRotation.h"

chart::Point RubberBandAnchor{};
int32_t ChangeObjectId = 0;
int32_t SavedLegIndexDistance = 0;

namespace chartwin {

chart::Point ClientToWindowPoint(const ui::Rect& client, ui::Point p) {
  return ClientToWindow({p.x, p.y}, CentreOf({client.left, client.top, client.right, client.bottom}));
}

}  // namespace chartwin
