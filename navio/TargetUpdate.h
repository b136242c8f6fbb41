#pragma once
// Filing target reports into the target table.
#include <cstdint>

// Who may deliver radar targets when two radars are connected.
extern int32_t RadarSource;  // 0 none yet, -1/-2 chosen and waiting, 1/2 active
// RadarSourcePorts: shell/Globals.h

// kind 0 radar or link target (NavRecord's target block), 4 AIS position (AisPositionBuf),
// 5 AIS static data (AisStaticBuf). Returns 0, 2 (TargetIndex names the slot) or 3 (lost).
int UpdateTarget(int slot, int kind);

// The static message that filled AisStaticBuf: 5, or 24 for part A / 25 for part B.
// Kept apart from the buffer's IMO-or-part field, which a message 5 fills with an IMO number.
extern int32_t AisStaticMessage;
