/*
 * Answers the chart window's requests for dialogs, boxes and bars by passing them to the dialog
 * code. InstallChartWindowDialogs registers one object through SetChartDialogs, and the chart
 * window reaches the dialogs through that interface. Modal dialogs live on the stack for the
 * length of Execute, while bars and boxes stay open and are held by pointers in the TMapWindow,
 * where null means not open.
 */
#include "dialogs/ChartWindowDialogs.h"

#include "chartwin/ChartDialogs.h"
#include "chartwin/MapWindow.h"
#include "dialogs/CalcDialog.h"
#include "dialogs/DepthEditDialog.h"
#include "dialogs/InstrumentBars.h"
#include "dialogs/ObjectInfo.h"
#include "dialogs/PickListDialogs.h"
#include "dialogs/PositionDialog.h"
#include "dialogs/SmallDialogs.h"
#include "dialogs/SymbolLineDialogs.h"
#include "dialogs/TargetDialogs.h"
#include "dialogs/TidesDialog.h"
#include "dialogs/ToolDialog.h"
#include "dialogs/TrackDialog.h"
#include "platform/os/MessageBox.h"

namespace {

// The bars are of different classes, hence a template; a request for a bar that is not open does
// nothing.
template <class Bar>
void RefreshIfOpen(Bar* bar) {
  if (bar) bar->Refresh();
}

class ChartWindowDialogs final : public TChartDialogs {
 public:
  // The leading :: picks the free function. The bare name would find this method instead, and
  // where both take a reference, as in RefreshShipBars, it would call itself without end.
  void RunSwitchOffDialog(TMapWindow& w) override { ::RunSwitchOffDialog(&w); }
  void RunToolDialog(TMapWindow& w) override { ::RunToolDialog(&w); }
  void RunKeyHelp(TMapWindow& w) override {
    TF1Dlg dialog(&w, 12);
    dialog.Execute();
  }
  void RunTrackDialog(TMapWindow& w) override { ::RunTrackDialog(&w); }
  void RunSymbolDialog(TMapWindow& w) override { ::RunSymbolDialog(&w); }
  void RunLineDialog(TMapWindow& w) override { ::RunLineDialog(&w); }
  void RunWaypointCalculator(TMapWindow& w) override {
    TCalcDlg calculator(&w);
    calculator.Execute();
  }
  void RunDepthEditDialog(TMapWindow& w) override { ::RunDepthEditDialog(&w); }
  bool RunPositionDialog(TMapWindow& w) override {
    TPositionDlg dialog(&w, 10);
    // The window can reach the dialog only while Execute runs. The pointer is cleared before the
    // return, since the dialog on the stack is destroyed there.
    w.PositionDialog = &dialog;
    const int result = dialog.Execute();
    w.PositionDialog = nullptr;
    return result == os::IDOK;
  }

  ui::Window* OpenTideCurve(TMapWindow& w, int latMinutes, int lonMinutes, int date) override {
    auto* shown = new TTideDialog(&w, latMinutes, lonMinutes, date, 0.06f);
    // On success the caller gets the open window; one that could not be created is deleted here
    // and null returned.
    if (shown->Create()) return shown;
    delete shown;
    return nullptr;
  }
  void OpenLightBox(TMapWindow& w) override { ::OpenLightBox(&w); }
  void CloseLightBox(TMapWindow& w) override { ::CloseLightBox(&w); }
  void OpenTargetDialog(TMapWindow& w, int slot) override { ::OpenTargetDialog(&w, slot); }
  void RefreshTargetDialog(TMapWindow& w) override { ::RefreshTargetDialog(&w); }
  void CloseTargetDialog(TMapWindow& w) override { ::CloseTargetDialog(&w); }
  void OpenPickList(TMapWindow& w) override { ::OpenPickList(w); }
  void UpdatePickListAndIndexBox(TMapWindow& w) override { ::UpdatePickListAndIndexBox(w); }

  void UpdateInstrumentBars(TMapWindow& w) override { ::UpdateInstrumentBars(w); }
  void RefreshShipBars(TMapWindow& w) override { ::RefreshShipBars(w); }
  void RefreshRouteBars() override { ::RefreshRouteBars(); }
  void CloseRouteBars(TMapWindow& w) override {
    delete w.NextWaypointBar;
    // RunBarRules creates a bar only where the pointer is null, so each must be cleared with its
    // delete.
    w.NextWaypointBar = nullptr;
    delete w.WaypointEtaBar;
    w.WaypointEtaBar = nullptr;
  }
  void RefreshBar(TMapWindow& w, ChartBar bar) override {
    switch (bar) {
      case ChartBar::Date: RefreshIfOpen(w.DateBar); break;
      case ChartBar::Depth: RefreshIfOpen(w.DepthBar); break;
      case ChartBar::Wind: RefreshIfOpen(w.WindBar); break;
      case ChartBar::Alarm: RefreshIfOpen(w.AlarmBox); break;
      case ChartBar::Bearing: RefreshIfOpen(w.BearingBar); break;
      case ChartBar::Position: RefreshIfOpen(w.PositionBar); break;
      case ChartBar::CourseSpeed: RefreshIfOpen(w.CourseSpeedBar); break;
    }
  }

  void DeleteChartWindowDialogs(TMapWindow& w) override {
    delete w.IndexBox;  // the boxes forget themselves
    delete w.PickList;
    DeleteInstrumentBars(w);
  }
};

}  // namespace

void InstallChartWindowDialogs() {
  // Static, because SetChartDialogs is given its address and the object must outlive this call.
  static ChartWindowDialogs dialogs;
  SetChartDialogs(&dialogs);
}
