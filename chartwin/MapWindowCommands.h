#pragma once
// State of the chart window's tool-bar commands that the overlays, the mouse and the dialogs
// share, and the seam through which the commands run the stored-object dialogs.
#include <cstdint>

class TMapWindow;

extern uint8_t HideObjectsRequest;   // the dialog's hide button was pressed; taken when it returns
extern uint8_t InfoCommandEnabled;   // the object-info command may be used (its enabler decides)

// The modal dialogs of the track, symbols and lines commands. The runner builds the dialog on
// its stack, runs it to its end and returns; the dialogs install it. While none is installed
// the three commands only end the pick modes and open nothing.
enum class ObjectDialog { Track, Symbols, Lines };
using ObjectDialogRunner = void (*)(TMapWindow& window, ObjectDialog which);
extern ObjectDialogRunner RunObjectDialogHook;

// Tool-box commands the chart-window commands hand over to (their handlers belong to the
// editing tool boxes).
enum : int { kCmEndSymbolMode = 58, kCmEndLineMode = 85 };
