#pragma once
// The stored-object information dialog (template 4): the name, a facts text and the free-text
// note of the stored object in SelectedObject. Modal; the name and note edits are stored on
// OK, the note in the user database's note file.
#include <cstdint>
#include <string>

#include "dialogs/MapDialog.h"

extern uint8_t ChartInfoRequested;  // 404 pressed: open the chart object information here
extern uint8_t NoteMissing;         // the shown object had no note when the dialog opened
extern float LoadedRouteLength;     // Nm, the loaded route rows

// The facts text of SelectedObject (Windows-1252); reads the picked track point into
// PointBuffer and counts PickedPointIndex on by one for a track, as the dialog does.
std::string StoredObjectFacts();

class TDbInfoDialog : public TMapDialog {
 public:
  TDbInfoDialog(TMapWindow* mapWindow, int screenX, int screenY, int resourceId = 4);
  void SetupWindow() override;
  bool CanClose() override;
  void EvCommand(int id, int notifyCode) override;

  ui::Edit Name, Facts, Note;

 private:
  int clickX_, clickY_;
  std::string loadedName_, loadedNote_;  // UTF-8, as the edits were given them
};

// Runs the dialog at a screen point (the stored-object pick's hook).
void RunStoredObjectInfoDialog(int screenX, int screenY);
// Installs RunStoredObjectInfoDialog as StoredObjectInfoDialog.
void InstallStoredObjectInfoDialog();
