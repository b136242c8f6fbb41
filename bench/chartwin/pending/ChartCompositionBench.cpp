// What the navigator feels of the chart window: a full composition of the main view over the
// NOAA cell at 1920 x 1080 (goal: within one 100 ms timer tick's share, 25 ms), and the
// copy-only paint that every later expose costs.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "chartwin/ChartEngineAccess.h"
#include "chartwin/ChartWindowState.h"
#include "chartwin/MapWindowCore.h"
#include "chartwin/RenderChartPass.h"
#include "platform/chart/ChartDb.h"
#include "platform/chart/Dictionary.h"
#include "platform/chart/PresLib.h"
#include "platform/ui/DC.h"
