#pragma once
// What the navigation inputs read from, and hand to, the rest of the program: settings and
// editing states kept elsewhere, and the services the parser calls out to. Every entry has
// a safe default so that the inputs run on their own (tests, tools).
#include <atomic>
#include <cstdint>
#include <ctime>

#include "platform/chart/GeoTypes.h"

// Settings and states the parser reads (MagneticVariation and the transducer depth come
// with the settings record).
extern std::atomic<int32_t> RouteEditState;         // 0 while no route is being edited
extern std::atomic<uint8_t> RadarMode;              // the chart follows the radar picture
bool RadarModeOn();
// Requests the parser raises for the chart timer.
extern std::atomic<uint8_t> RadarRangePending;

// The seabed grid's depth entry: stores the depth and returns 4 when a new seabed block must
// be loaded, else 0. Without one the depth only goes into NavRecord.
using HandleDepthFn = int (*)(float depthMetres);
extern std::atomic<HandleDepthFn> HandleDepthHook;

// The main chart view's transform from chart units to window pixels; false when it fails.
using MainViewTransformFn = bool (*)(chart::GeoPoint position, chart::Point* window);
extern std::atomic<MainViewTransformFn> MainViewTransformHook;

// Monotonic milliseconds, replaceable in tests (ZDA freshness, the hourly clock limit).
using SteadyMsFn = int64_t (*)();
extern std::atomic<SteadyMsFn> SteadyClockHook;
int64_t SteadyNowMs();
