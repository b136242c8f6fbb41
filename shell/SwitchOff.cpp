#include "shell/SwitchOff.h"

#include "platform/os/MessageBox.h"
#include "platform/os/Quit.h"
#include "platform/os/Shutdown.h"
#include "platform/os/Signals.h"
#include "shell/Globals.h"
#include "shell/StartupSettings.h"
#include "userdata/Database.h"
#include "userdata/SeabedGrid.h"

namespace {

// What must be on disk before the machine or the program goes: the seabed block in memory
// and the settings record.
void SaveUserData() {
  if (TheDatabase && TheDatabase->Usable()) {
    SaveDirtySeabedTile();
    TheDatabase->SaveSetup();
  }
}

}  // namespace

int ShutdownWindows() {
  SaveUserData();
  CloseSerialPorts();
  if (os::CurrentShutdownService().PowerOff()) return 1;
  os::MessageBox("Maskinen ble ikke slått av", WindowTitle, os::MB_TASKMODAL | os::MB_ICONEXCLAMATION | os::MB_OK);
  ReopenSerialPorts();
  return 0;
}

void EndProgramInOrder() {
  SaveUserData();
  os::PostQuit(0);
}

void InstallTerminationHandling() {
  os::InstallTerminationHandler([](int) { os::PostToGuiThread(EndProgramInOrder); });
}
