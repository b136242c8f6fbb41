#include "chartwin/View3DLink.h"

#include <cstdint>

#include "chartwin/ChartEngineAccess.h"
#include "chartwin/ChartWindowState.h"
#include "chartwin/MapWindow.h"
#include "chartwin/MapWindowChart.h"
#include "chartwin/MapWindowTimer.h"
#include "navio/NavRecords.h"
#include "platform/chart/BandScales.h"
#include "platform/os/Process.h"
#include "platform/os/WindowRegistry.h"
#include "platform/ui/ControlBar.h"
#include "platform/ui/Cursor.h"
#include "shell/Globals.h"
#include "shell/KavlonApp.h"
#include "userdata/SeabedGrid.h"

namespace {

constexpr int kRecordWords = 124;
// Switching the view on keeps only these bits of status A (0x200, "view off", among the rest).
constexpr int kStatusKeptOnSwitchOn = 0xDFF;

bool MailboxPresent() {
  return _tGetRec && _tPutRec && _tGetStatA && _tPutStatA && _tGetStatB && _tPutStatB && _tGetStatC && _tPutStatC;
}

// Every status change reads the word, changes its bits and writes it back.
void ChangeStatus(TGetStatFn get, TPutStatFn put, int set, int keep = ~0) { put((get() & keep) | set); }

void ShowView3DButtonUp() {
  if (KavlonApp* app = KavlonApp::Instance())
    if (ui::ButtonGadget* b = app->ToolBarButton(kView3DCommand)) b->SetButtonState(ui::ButtonGadget::Up);
}

}  // namespace

chart::Point TMapWindowClip3D::ToWindow(const chart::GeoPoint& p) const { return MainView.GeoToWindow(p); }
double TMapWindowClip3D::DisplayScale() const { return window_.DisplayScale; }
bool TMapWindowClip3D::HasMainMap() const { return MainView.map() != nullptr; }
const chart::Map* TMapWindowClip3D::MainMap() const { return MainView.map(); }
chart::GeoRect TMapWindowClip3D::ViewRect() const { return window_.ViewGeoRect; }
double TMapWindowClip3D::BandScale() const {
  const int level = ChartBand - 1;
  return level >= 0 && level < chart::kLevelCount ? chart::BandScaleTable[level] : window_.BandScale;
}
chart::TCm93Db* TMapWindowClip3D::ChartDatabase() { return chartwin::ChartDatabase(); }
void TMapWindowClip3D::ShowBusyCursor(bool on) { ui::Cursor().SetWaitCursor(on); }

namespace chartwin {

void Switch3DView(TMapWindowChart& window) {
  View3DOn = !View3DOn;
  // The command exists only with the mailbox library; without it there is nobody to tell.
  if (!MailboxPresent()) return;
  if (View3DOn) {
    ChangeStatus(_tGetStatA, _tPutStatA, 0, kStatusKeptOnSwitchOn);
    if (!ChartBackground2D && ChartBand >= 3) {
      TMapWindowClip3D clip(window);
      ExportClip3D(clip, window.ViewGeoRect);
    }
    // A second 3D program on the same mailbox would fight the first over the record, and
    // the first could no longer be ended at exit.
    if (!os::ProcessRunning(ViewerProcess)) os::StartProcess(kViewerProgram, ViewerProcess);
    const double cog = NavRecordSnapshot().cog;
    if (FollowShip && cog > 190 && cog < 300) RecentreRequest = 1;
  } else {
    _tGetRec(View3DRecord, kRecordWords);
    ChangeStatus(_tGetStatA, _tPutStatA, kStatusViewOff);
  }
}

void Export3DForNewView(TMapWindowChart& window) {
  if (!View3DAvailable) return;
  if ((ChartBackground2D || View3DOn || SurveyRecording.load()) && ChartBand >= 3) {
    TMapWindowClip3D clip(window);
    ExportClip3D(clip, window.ViewGeoRect);
  }
  if (View3DOn && !os::WindowTitleExists(kViewerWindowTitle)) {
    View3DOn = 0;
    ShowView3DButtonUp();
  }
}

}  // namespace chartwin

void TMapWindow::Cm3DView() { chartwin::Switch3DView(*this); }

void TMapWindow::View3DNewView() { chartwin::Export3DForNewView(*this); }
