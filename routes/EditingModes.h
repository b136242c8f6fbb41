#pragma once
// Editing state of the tool boxes that the other editing state values (shell/Globals.h,
// navio/RoutePoints.h) do not already hold.
#include <cstdint>

extern uint8_t AreaFill;        // 1: a new line object is a filled area
extern int32_t SavedRouteId;    // the route set aside while another is picked to be appended
