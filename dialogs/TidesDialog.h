#pragma once
// Tide predictions as the navigator sees them: the predicted height at the nearest station
// now, and the tides dialog with one station's day curve, high and low water and a date to
// choose.
#include <memory>

#include "chartwin/TideAtShip.h"
#include "dialogs/TideCurve.h"
#include "platform/ui/Dialog.h"

class TideWave;


class TTideDialog : public ui::Dialog {
 public:
  static constexpr int kResource = 14;
  enum : int {
    kGraph = 1401, kDay = 1402, kMonth = 1403, kYear = 1404, kDaySpin = 1405, kMonthSpin = 1406,
    kYearSpin = 1407, kNewCurve = 1408, kName = 1410, kLatitude = 1411, kLongitude = 1412, kZone = 1413,
    kHigh = 1415, kLow = 1416, kHighHour = 1420, kHighMinute = 1421, kLowHour = 1422, kLowMinute = 1423,
  };

  // date packs day | month << 8 | year << 16; step is the curve's step in hours.
  TTideDialog(ui::Window* parent, int latMinutes, int lonMinutes, int date, float step);
  ~TTideDialog() override;

  void SetupWindow() override;
  void EvCommand(int id, int notifyCode) override;
  // Reads the date edits and computes and shows that day ("Ny kurve").
  void Recalculate();

  TGraphWindow& Graph() { return graph_; }
  TideWave* Wave() const { return wave_.get(); }

 private:
  void CmOkPressed();

  std::unique_ptr<TideWave> wave_;
  float step_;
  TGraphWindow graph_;
  ui::Edit day_, month_, year_;
  ui::UpDown daySpin_, monthSpin_, yearSpin_;
};
