#pragma once
// The moving layers of the chart window: at every fix, mouse move or editing step the composed
// chart is copied into the work picture, the flashing lights, the own ship with its vectors,
// the own-track tail, the targets and the editing marks are drawn onto the copy, and the copy
// goes to the window in one transfer, so the screen never shows a half-drawn pass.
#include <cstdint>

#include "platform/chart/GeoTypes.h"

namespace ui { class DC; class Pen; }

// The parts of the pass that belong to the bearing line, the editing tools and the bars.
// Their owners install them; a missing one is skipped.
struct TMovingLayerHooks {
  // The VRM command has the range ring follow the bearing line.
  bool (*VrmOn)() = nullptr;
  // The bearing line and VRM ring, drawn into the work picture before the targets; ship is
  // the own ship's client point. False ends the pass here (nothing is copied to the window).
  bool (*BearingLayer)(ui::DC& work, chart::Point ship, bool newFix) = nullptr;
  // Rubber bands of routes, lines and shapes, and the pick label, after the targets.
  void (*EditingLayer)(ui::DC& work) = nullptr;
  // After the copy to the window: bearing measurements and the bars' refresh.
  void (*AfterCopy)(chart::Point ship, bool newFix) = nullptr;
};
extern TMovingLayerHooks MovingLayerHooks;

// One pass. (x, y) is a window point: the own ship's at a new fix (newFix), else the moving
// point. pens are the chart window's twelve; overlayPoints its eight client points, of which
// [0] and [1] (the own ship where it was last drawn) are kept here.
void DrawOwnShipAndCursor(ui::DC& target, ui::Pen* const* pens, chart::Point* overlayPoints, int x, int y,
                          bool newFix);
