#pragma once
// The NMEA 0183 output to the autopilot and the radar: $GPRMC with the own position, while
// a route is followed $GPRMB and $GPAPB with its steering data, and on request the coming
// waypoints as $GPWPL with a $GPRTE. Each sentence type has its own interval in output
// cycles; the whole composition goes to both writer threads through PublishNmeaOutput.
//
// Runs on the GUI thread (the chart timer). The navigation record and the fix parts are
// copied under NavDataMutex, the route rows likewise; nothing is formatted under the lock.
#include <cstdint>
#include <string>

// Output cycles since each sentence was last sent; -1 at start and while switched off.
extern int32_t RmcCounter, RmbCounter, ApbCounter;
// Half ticks (200 ms) since the last output pass; the timer counts them.
extern int32_t NmeaOutputCounter;

// One output cycle: composes the due sentences and, when there are any, hands them to the
// writers. An empty cycle clears the output text and wakes no writer.
void SendNmeaOutput();

// The composition of one cycle (counters advanced, route request taken) without handing it
// over. Numbers are written as in the C locale whatever the process locale.
std::string ComposeNmeaOutput();

// The timer's fix step: an output cycle when more than three half ticks (0.8 s) have passed
// since the last one. True when a cycle ran.
bool PaceNmeaOutput();

// Back to the start state: counters at -1, no half ticks counted.
void ResetNmeaOutput();
