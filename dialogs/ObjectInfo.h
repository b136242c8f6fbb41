#pragma once
// The stored-object information dialog (template 4): the name, a facts text and the free-text
// note of the stored object in SelectedObject. Modal; the name and note edits are stored on
// OK, the note in the user database's note file.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "chartwin/ChartObjectQuery.h"
#include "dialogs/MapDialog.h"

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

// The chart object information dialog (template 3): the objects at a point as an indented
// tree list on the left and the attribute text of the chosen one on the right. Modal; owns
// the tree.
class TObjectInfoDialog : public TMapDialog {
 public:
  TObjectInfoDialog(TMapWindow* mapWindow, ui::Point screenPoint, std::unique_ptr<TObjInfo> root, int resourceId = 3);
  void SetupWindow() override;
  void CleanupWindow() override;
  void EvCommand(int id, int notifyCode) override;

  ui::ListBox Tree;
  ui::Edit Value;
  const TObjInfo* Selected() const { return selected_; }
  // The tree rows, depth first (the text shown is indented by depth).
  const std::vector<const TObjInfo*>& Rows() const { return rows_; }

 private:
  void Fill(const TObjInfo* node, int depth);
  std::unique_ptr<TObjInfo> root_;
  const TObjInfo* selected_ = nullptr;
  ui::Point click_;
  std::vector<const TObjInfo*> rows_;
};

// Installs the dialog as the chart object query's presenter.
void InstallObjectInfoDialog();

// The light box (template 23): name and characteristic of the light the light query found,
// at the chart window's top right. Modeless; the chart window holds it in LightBox.
class TLightDlg : public TMapDialog {
 public:
  TLightDlg(TMapWindow* mapWindow, int resourceId = 23);
  ~TLightDlg() override;
  void SetupWindow() override;
  bool CanClose() override;

  ui::Static Name, Character;
};

// Deletes an open light box and opens one on the light texts (the middle button); the box
// counter starts again.
TLightDlg* OpenLightBox(TMapWindow* mapWindow);
// Deletes an open light box (the timer, after about ten seconds).
void CloseLightBox(TMapWindow* mapWindow);
