#pragma once
// What the status bar's info gadgets show, read from the live navigation record, the track
// ring and the trip counters.
struct InfoValues;

// Reads the values now. Starts the trip clock again while the trip distance is 0.
InfoValues LiveInfoValues();
// Makes the info gadgets read LiveInfoValues.
void InstallLiveInfoValues();
