/*
 * Runs the key help and the switch-off dialog, whose three buttons quit, minimise or power off.
 * Both dialogs park the cursor on a button when they open, and their destructors clear MouseMode
 * and release the cursor.
 */
#include "dialogs/SmallDialogs.h"

#include <chrono>
#include <thread>

#include "platform/os/Quit.h"
#include "shell/GlobalServices.h"
#include "shell/Globals.h"
#include "userdata/Database.h"

namespace {
void SleepFor(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }
}  // namespace

// Called through a pointer so that the wait can be replaced; null skips it.
void (*SwitchOffPause)(int milliseconds) = &SleepFor;
int (*PowerOffMachine)() = nullptr;

// ---- Key help ----

TF1Dlg::~TF1Dlg() {
  MouseMode = 0;
  ReleaseDialogCursor();
}

void TF1Dlg::SetupWindow() {
  TMapDialog::SetupWindow();
  ParkCursorOnButton(*this, 1, 75, 8, true);
}

// ---- Switch-off ----

TOff95Dlg::TOff95Dlg(TMapWindow* mapWindow, int resourceId) : TMapDialog(mapWindow, resourceId) {
  OnCommand(101, [this] { CmQuit(); });
  OnCommand(102, [this] { CmBackground(); });
  OnCommand(103, [this] { CmPowerOff(); });
}

TOff95Dlg::~TOff95Dlg() {
  MouseMode = 0;
  ReleaseDialogCursor();
}

void TOff95Dlg::SetupWindow() {
  TMapDialog::SetupWindow();
  PlaceDialog(this, true);
  ParkCursorOnButton(*this, 2, 75, 15, true);
}

void TOff95Dlg::CmQuit() {
  ReleaseDialogCursor();
  if (View3DAvailable && _tGetStatA && _tPutStatA) {
    // Adds the stop bits to the state just read, leaving its other bits as they were. The pause
    // must come before the quit is posted, or the other side gets no time to see them.
    _tPutStatA(_tGetStatA() | 0x300);
    if (SwitchOffPause) SwitchOffPause(500);
  }
  EndDialog(2);
  os::PostQuit(0);
}

void TOff95Dlg::CmBackground() {
  ReleaseDialogCursor();
  if (TheDatabase) TheDatabase->SaveSetup();
  EndDialog(2);
  MinimizeMainWindow();
}

void TOff95Dlg::CmPowerOff() {
  ReleaseDialogCursor();
  // Saved before the power-off hook is called, since the machine may go down in that call.
  if (TheDatabase) TheDatabase->SaveSetup();
  EndDialog(2);
  if (PowerOffMachine) PowerOffMachine();
}

void RunSwitchOffDialog(TMapWindow* mapWindow) {
  if (PlaceNamesAvailable && _TGetActive) {
    int active = _TGetActive();
    if (active == 1 || active == 2) return;
  }
  // Cleared before the dialog is made and set again only after the inner scope has destroyed it.
  NoModalDialog = 0;
  {
    TOff95Dlg dialog(mapWindow, 1);
    dialog.Execute();
  }
  NoModalDialog = 1;
}
