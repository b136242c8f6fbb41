#pragma once
// Radar (ARPA) and AIS targets over the chart: each target with its speed vector, symbol and
// name, its trail, and for the target shown in the target dialog the own and target vectors
// carried on to the closest point of approach. Slots are read under NavDataMutex and drawn
// from a copy, so a reader thread is never held up by the drawing.
#include <cstdint>

#include "platform/chart/GeoTypes.h"

namespace ui { class DC; class Pen; }

extern int32_t SelectedTarget;  // the slot the target dialog shows
extern uint8_t CpaVectorsOn;    // the CPA vectors of SelectedTarget are drawn

// Radar targets (kind 2 or below) need ShowRadarTargets, AIS targets ShowAisTargets.
bool IsTargetShown(uint8_t kind);

// The target of a slot in client pixels; refreshes the slot's vector end.
void DrawTarget(ui::DC& dc, ui::Pen* const* pens, int slot);
// The slot's trail: the whole of it in window coordinates (newestOnly false, a DC mapping
// window coordinates), or only its newest segment in client pixels.
void DrawTargetTrail(ui::DC& dc, int slot, bool newestOnly);
// For SelectedTarget: both vectors extended to the closest point of approach, with a ring
// at the own ship's place and a square at the target's. ownShipScreenPoint is where the own
// ship was drawn (client pixels); its course vector starts there.
void DrawCpaVectors(ui::DC& dc, ui::Pen* const* pens, chart::Point ownShipScreenPoint);
