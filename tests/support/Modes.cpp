/*
 * Zeroes the seven global editing-mode variables directly, so that a mode left set by one test
 * cannot carry into the next.
 */
#include "tests/support/Modes.h"

#include "navio/ParserLinks.h"
#include "routes/RouteFollowing.h"
#include "shell/Globals.h"

namespace testsupport {

void ResetEditingModes() {
  ObjectEditState = 0;
  StoredObjectMode = 0;
  SplitTrackMode = 0;
  RouteEditState = 0;
  LineEditState = 0;
  EditBusy = 0;
  EditObjectType = 0;
}

}  // namespace testsupport
