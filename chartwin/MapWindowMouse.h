#pragma once
// The chart window's mouse: what a click or a move means in each mouse mode. The state the
// handlers hand to the editing modes, the timer and the painter is in MapWindowMouseState.h
// (the cursor's window point and the last hit test are shared with the stored-object walk in
// shell/Globals.h).
#include "chartwin/MapWindowMouseState.h"
