#pragma once
// The waypoint calculator (template 2): the leg distances of the active route between two
// waypoint numbers and the time to cover them at a speed, refreshed twice a second.
#include "dialogs/MapDialog.h"

class TCalcDlg : public TMapDialog {
 public:
  TCalcDlg(TMapWindow* mapWindow, int resourceId = 2);
  ~TCalcDlg() override;
  void SetupWindow() override;
  void EvTimer(int id) override;
  // One refresh of the two results (what the timer does).
  void Recalculate();

  ui::Edit FromEdit, ToEdit, SpeedEdit;
  ui::UpDown FromUpDown, ToUpDown, SpeedUpDown;
  ui::Static DistanceText, TimeText;
};

// The sum of the leg distances from waypoint number `from` to number `to` (numbers count
// rows from 1), as 32-bit floats; 0 when `to` is not above `from`. Only legs between rows the
// route has count: numbers beyond its ends are taken at its ends.
float RouteLegSum(int from, int to);
