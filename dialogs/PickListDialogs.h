#pragma once
// The two small modeless boxes of stored-object work: the pick list (template 13), a one-line
// drop-down list of the stored tracks, routes or lines from which the navigator takes one
// instead of clicking it on the chart, and the index-line box (template 17), which shows and
// steps the index distance given to new route legs. The chart window's timer creates and
// deletes both; the keyboard drives the pick list while it is open.
#include <string>
#include <utility>
#include <vector>

#include "dialogs/MapDialog.h"
#include "shell/Keyboard.h"

class TListDlg : public TMapDialog {
 public:
  TListDlg(TMapWindow* mapWindow, int resourceId = 13);
  ~TListDlg() override;
  void SetupWindow() override;
  void EvCommand(int id, int notifyCode) override;

  // Adds the text (sorted) with the object's id.
  void AddItem(const std::string& text, int id);
  // "OK" (also Enter and '6') and "Retur" (also Left and '4'): take the chosen object, the
  // route reversed with "Retur".
  void CmOk();
  void CmReturn();
  // The selected entry's id, 0 none.
  int SelectedId() const;

  ui::ComboBox List;  // 1301

 private:
  void TakeSelection();
  std::vector<std::pair<std::string, int>> items_;  // in list order
  bool reverse_ = false;
};

class TIndexDlg : public TMapDialog {
 public:
  TIndexDlg(TMapWindow* mapWindow, int resourceId = 17);
  ~TIndexDlg() override;
  void SetupWindow() override;
  bool CanClose() override;
  void EvCommand(int id, int notifyCode) override;
  // One press of an arrow: delta above 0 steps up, else down.
  void Step(int delta);

  ui::Static Value;     // 1701
  ui::UpDown Arrows;    // 1702
};

// The next index distance (0.01 Nm, 0..100) after one step up or down.
int StepIndexDistance(int value, bool up);

// Opens the pick list for PickListKind (set by the caller) on the chart window; the walk of
// the kind fills it. Nothing when one is open.
TListDlg* OpenPickList(TMapWindow& w);
// The timer's pass over the two boxes: the pick list opens for a track or line pick asked for
// with a keyboard present and closes once nothing is pending; the index box lives while a
// route is edited or the bearing mode is on.
void UpdatePickListAndIndexBox(TMapWindow& w);
// A key of the pick list's table while the list is open.
void PickListKeyDown(TMapWindow& w, KeyAction action);
