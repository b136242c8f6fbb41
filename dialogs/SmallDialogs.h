#pragma once
// The key help (template 12) and the switch-off dialog (template 1), both modal.
#include "dialogs/MapDialog.h"

class TF1Dlg : public TMapDialog {
 public:
  TF1Dlg(TMapWindow* mapWindow, int resourceId = 12) : TMapDialog(mapWindow, resourceId) {}
  ~TF1Dlg() override;
  void SetupWindow() override;
};

class TOff95Dlg : public TMapDialog {
 public:
  TOff95Dlg(TMapWindow* mapWindow, int resourceId = 1);
  ~TOff95Dlg() override;
  void SetupWindow() override;
  bool CanClose() override { return true; }

  void CmQuit();        // 101 "Avslutt"
  void CmBackground();  // 102 "Bakgrunn"
  void CmPowerOff();    // 103 "SLÅ   av   maskin"
};

// How "Avslutt" waits for the 3D side to take its stop bits (tests replace it).
extern void (*SwitchOffPause)(int milliseconds);
// The machine's power-off behind "SLÅ   av   maskin", with the user data saved and the serial
// ports closed first; non-zero when the machine goes off. The application installs its own
// when it is made; without one the button only saves the settings.
extern int (*PowerOffMachine)();

// Runs the switch-off dialog for the chart window as its command does: nothing while the
// place-name program is active; NoModalDialog is clear while the dialog runs.
void RunSwitchOffDialog(TMapWindow* mapWindow);
