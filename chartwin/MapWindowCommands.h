#pragma once
// State of the chart window's tool-bar commands that the overlays, the mouse and the dialogs
// share.
#include <cstdint>

#include "chartwin/ChartDialogState.h"

class TMapWindow;

extern uint8_t InfoCommandEnabled;   // the object-info command may be used (its enabler decides)

// The modal dialogs of the track, symbols and lines commands.
enum class ObjectDialog { Track, Symbols, Lines };

// Tool-box commands the chart-window commands hand over to (their handlers belong to the
// editing tool boxes).
enum : int { kCmEndSymbolMode = 58, kCmEndLineMode = 85 };
