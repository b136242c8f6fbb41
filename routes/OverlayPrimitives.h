#pragma once
// The small drawing pieces every overlay shares: the screen test and the coordinate guards
// that keep far-off points from overflowing the drawing layer, the sounding mark of track
// points, the flashing-light state, the place-name cross and the north arrow with the
// depth-unit badge.
#include "platform/chart/GeoTypes.h"

namespace ui { class DC; class Pen; }
class TMapWindowCore;

// 0 < x < screen width and 0 < y < screen height (ScreenPixels, not the window).
bool IsInsideView(int x, int y);
// Each coordinate limited to -15000..15000.
chart::Point ClampWindowPoint(int x, int y);
// A line (move, then line-to); its ends are clamped first unless the system is NT-based.
void DrawClampedLine(ui::DC& dc, int x1, int y1, int x2, int y2);

// A small square at a track point (client pixels) and, at least 50 pixels from the last
// labelled one, its depth in the display unit. depth in metres; colour 1..6.
void DrawSoundingMark(ui::DC& dc, int x, int y, float depth, int colour);
// Forgets the last labelled sounding (the next one is labelled).
void ResetSoundingLabels();

// Light i of LightFlashTable lit (a coloured ring) or dark (the chart picture copied back
// from chartMem). Nothing outside the clip rectangle (edges included).
void DrawLightFlash(ui::DC& dc, ui::Pen* const* pens, ui::DC* chartMem, bool lit, int i, int clipLeft, int clipTop,
                    int clipRight, int clipBottom);

// The place-name cross at a client point, while the main window is visible.
void DrawCrossMark(ui::DC& dc, ui::Pen* const* pens, int x, int y);

// The north arrow near the top-left corner, turned with the view, and the depth-unit badge
// at the top right when depths are not shown in metres.
void DrawDepthUnitBadge(ui::DC& dc, TMapWindowCore& view);
