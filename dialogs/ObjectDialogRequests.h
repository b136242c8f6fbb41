#pragma once
// What the track, symbols and lines dialogs hand back to the chart window when they close.
// The dialogs own it; the chart window's commands take it once the dialog has returned.
#include <cstdint>

extern uint8_t HideObjectsRequest;   // the dialog's hide button was pressed; taken when it returns
