#pragma once
// What the editing modes and the stored-object walk need of the window they edit on: its held
// points, pens, point counter and the last mouse point, the screen position of a client point
// and the bearing bar that shows the leg being measured. The chart window is such a view; the
// editing code knows it only as this. GUI thread.
#include <cstdint>

#include "platform/chart/GeoTypes.h"
#include "platform/ui/Gdi.h"

class TEditView {
 public:
  TEditView() = default;
  virtual ~TEditView() = default;
  TEditView(const TEditView&) = delete;
  TEditView& operator=(const TEditView&) = delete;

  // Screen pixel of a client pixel (the information dialog opens at the new point).
  virtual ui::Point ClientToScreen(ui::Point p) const = 0;
  // The leg measured last is shown (a view without a bearing bar shows nothing).
  virtual void RefreshBearingBar() = 0;

  int32_t PathPointCounter = 0;
  ui::Pen* Pens[12] = {};
  chart::Point OverlayPoints[8] = {};
  chart::Point LastMousePoint{};
};

// The view being edited on: the chart window while it is set up, null otherwise.
extern TEditView* TheEditView;
