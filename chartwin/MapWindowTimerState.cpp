/*
 * Defines the variables that carry the chart window's heartbeat from one tick to the next, grouped
 * by the rate of the steps that use them. They start at zero apart from three, where zero would
 * break the range or already be a real level or wind value.
 */
#include "chartwin/MapWindowTimerState.h"

// ---- State of the every-tick steps ----
uint8_t LastLinkFixCounter = 0;
uint8_t LastLinkTargetCounter = 0;
int32_t GpsWatchdog = 0;
int32_t AutoMarkInterval = 0;
chart::GeoPoint LastAutoMarkPosition{};
double LastTrackCog = 0.0;
float FixStepDistance = 0.0f;
chart::Point LastTrackWindowPoint{};
chart::Point InsetOwnPoint{};
int32_t LookAheadTolerance = 1;
int32_t RadarLevelRequest = -1;
chart::GeoPoint PickPoint3D{};
uint8_t GpsLostAlarm = 0;
uint8_t BlinkPhase = 0;
char AppliedRadarRotation = 0;
int RecentreRequest = 0;

// ---- State of the half-tick steps ----
int32_t AlarmCycle = 0;
float LastDepthShown = 0.0f;
float LastWindShown = -1.0f;
int32_t RouteResendCounter = 0;
int32_t SounderResetCounter = 0;
int32_t LightBoxCounter = 0;
chart::Point LastPlaceMark{};
uint8_t PickAllTracks = 0, PickAllLines = 0;
uint8_t PhaseCounters[8] = {};
int32_t CursorIdleCount = 0;
int32_t CurrentCursorShape = 0;
uint8_t InfoCursorCancel = 0;
