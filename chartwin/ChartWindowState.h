#pragma once
// State of the chart window shared with the timer, the mouse, the overlays and the dialogs.
#include <cstdint>

#include "chartwin/ChartLabels.h"
#include "chartwin/DepthSymbols.h"
#include "chartwin/LightFlash.h"
#include "chartwin/MapWindowCore.h"
#include "chartwin/ViewLimits.h"
#include "platform/chart/GeoTypes.h"

namespace ui { class DC; class MemoryDC; class Bitmap; class Palette; }

// The two views of the run: the chart window and the orientation inset. Built before the
// program's entry runs and destroyed at exit.
extern TMapWindowCore MainView;
extern TMapWindowCore InsetView;

extern TChartLabelRecord ChartLabelRecords[chartwin::kChartLabelCapacity];
extern int ChartLabelCount;
extern TLightFlashRecord LightFlashTable[chartwin::kLightFlashCapacity];
extern int LightFlashCount;
extern uint8_t LightSelectOn[3];  // 0 picked with the left button, 1 with the right
extern double SymbolMaxDepth;
// Depth units and limits of the picture being drawn, read by the symbolisation procedures.
extern chartwin::DepthUnits SymbolDepthUnits;
extern chart::Point PlaceMarkPoint;

extern uint8_t NorthUp;
extern uint8_t CentreHasChartData;

// The window's kept device context and the composed picture with its work DC.
extern ui::DC* ChartDC;
extern ui::Palette* OldChartPalette;
extern ui::MemoryDC* ChartMemDC;
extern ui::Bitmap* ChartBitmap;
extern ui::MemoryDC* BackgroundMemDC;
extern ui::Bitmap* BackgroundBitmap;

extern TViewLimits ViewLimits;

// Rebuilds the static views and clears the label records (also at program start).
void InitChartWindowStatics();
