#pragma once
// The small dialog that edits or deletes one own sounding picked on the chart. It works on
// EditedDepth: the depth in whole display units on entry, the typed value or -1 ("DEL") on
// exit. It opens beside the mouse pointer inside the chart window and holds the pointer.
#include <cstdint>

#include "dialogs/MapDialog.h"

class TDepthEditDlg : public TMapDialog {
 public:
  static constexpr int kResource = 26;
  enum : int { kDelete = 2601, kDepth = 2602, kDepthSpin = 2603 };

  TDepthEditDlg(TMapWindow* mapWindow, int resourceId = kResource);

  void SetupWindow() override;
  bool CanClose() override;
  void EvCommand(int id, int notifyCode) override;

  // The pointer's screen position when the dialog was set up (0, 0 before).
  ui::Point SavedCursor() const { return saved_; }

 private:
  void CmDelete();

  ui::Edit depth_;
  ui::UpDown spin_;
  ui::Point saved_{0, 0};
};

// Runs the dialog modally on EditedDepth for the chart window (the seabed walk's edit step).
void RunDepthEditDialog(TMapWindow* mapWindow);
