#include "shell/ProgramEntry.h"

#include "platform/os/MessageBox.h"
#include "shell/Globals.h"

// Start-up settings come with the profile layer.
bool LoadStartupSettings() {
  os::MessageBox("ERROR", "ferolv.ini", os::MB_TASKMODAL | os::MB_ICONEXCLAMATION | os::MB_OK);
  return false;
}

int OwlMain(int, char**) {
  if (!LoadStartupSettings()) return -1;
  return 0;
}
