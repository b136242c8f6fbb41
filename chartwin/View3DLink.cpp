#include "chartwin/View3DLink.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "chartwin/AppBars.h"
#include "chartwin/ChartEngineAccess.h"
#include "chartwin/ChartObjectQuery.h"
#include "chartwin/TideAtShip.h"
#include "userdata/SetupRecord.h"
#include "chartwin/ChartWindowState.h"
#include "chartwin/MapWindow.h"
#include "chartwin/MapWindowChart.h"
#include "chartwin/MapWindowTimerState.h"
#include "navio/NavRecords.h"
#include "platform/chart/BandScales.h"
#include "platform/chart/Geodesy.h"
#include "platform/os/Process.h"
#include "platform/os/WindowRegistry.h"
#include "platform/ui/ControlBar.h"
#include "platform/ui/Cursor.h"
#include "shell/Globals.h"
#include "userdata/SeabedGrid.h"

namespace {

constexpr int kRecordWords = 124;
constexpr int kOwnShipWord = 16 / 4, kFlagWord = 64 / 4, kPickWord = 116 / 4;
constexpr int kFollowingFlag = 0x100;
constexpr int kStatusPictureReady = 0x100;  // B: the 3D side finished a seabed picture
// Switching the view on keeps only these bits of status A (0x200, "view off", among the rest).
constexpr int kStatusKeptOnSwitchOn = 0xDFF;

bool MailboxPresent() {
  return _tGetRec && _tPutRec && _tGetStatA && _tPutStatA && _tGetStatB && _tPutStatB && _tGetStatC && _tPutStatC;
}

// Every status change reads the word, changes its bits and writes it back.
void ChangeStatus(TGetStatFn get, TPutStatFn put, int set, int keep = ~0) { put((get() & keep) | set); }

// A chart-unit value that does not fit 32 bits saturates rather than wrap into nonsense.
int32_t SaturatingTrunc(double v) {
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(std::trunc(v));
}

int32_t AddLongitude(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

int32_t AddLatitude(int32_t a, int32_t b) {
  const int64_t s = int64_t{a} + b;
  return static_cast<int32_t>(s > chart::kMaxLatitude ? chart::kMaxLatitude : s < -chart::kMaxLatitude ? -chart::kMaxLatitude : s);
}

bool OwnShipInChartWindow() {
  const chart::Rect& r = ChartWindowRect;
  return std::abs(OwnWindowPoint.x) < (r.left + r.right + 1) / 2 && std::abs(OwnWindowPoint.y) < (r.top + r.bottom + 1) / 2;
}

void ShowView3DButtonUp() { SetToolBarButtonDown(kView3DCommand, false); }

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

bool Exchange3DAfterFix(TMapWindowChart& window) {
  if (!View3DAvailable || !View3DOn || !View3DReady || ChartBand < 3 || !MailboxPresent()) return false;
  if (_tGetStatC() & kStatusRecordHeld) return false;

  ChangeStatus(_tGetStatC, _tPutStatC, kStatusRecordBusy);
  _tGetRec(View3DRecord, kRecordWords);
  int32_t* r = View3DRecord;
  if (OwnShipInChartWindow()) {
    const TNavRecord nav = NavRecordSnapshot();
    const chart::GeoPoint ahead =
        chart::DPC(OwnPosition, nav.cog * 0.017453292519943295, CourseVectorMinutes * nav.sog * (1.0 / 60.0));
    r[kOwnShipWord] = VtkX(OwnPosition.x);
    r[kOwnShipWord + 1] = VtkY(OwnPosition.y);
    r[kOwnShipWord + 2] = VtkX(ahead.x);
    r[kOwnShipWord + 3] = VtkY(ahead.y);
    _tPutRec(r, 32);
    ChangeStatus(_tGetStatA, _tPutStatA, kStatusOwnShipWritten);
  } else if (r[kOwnShipWord] != -1) {
    for (int i = 0; i < 4; ++i) r[kOwnShipWord + i] = -1;
    _tPutRec(r, 32);
    ChangeStatus(_tGetStatA, _tPutStatA, kStatusOwnShipWritten);
  }

  bool picked = false;
  if (View3DOn && !(r[kFlagWord] & kFollowingFlag) && VtkLonScale != 0) {
    PickPoint3D = {AddLongitude(SaturatingTrunc(r[kPickWord] / static_cast<double>(VtkLonScale)), window.ViewGeoRect.xmin),
                   AddLatitude(r[kPickWord + 1], window.ViewGeoRect.ymin)};
    CursorPosition = PickPoint3D;
    CursorPositionKnown = 1;
    picked = true;
  } else {
    PickPoint3D.x = 0;
  }
  ChangeStatus(_tGetStatC, _tPutStatC, 0, 0xFFFE);
  return picked;
}

void Export3DForNewView(TMapWindowChart& window) {
  if (!View3DAvailable) return;
  // Soundings are stored against chart datum: the tide now at the ship, and the sounder's
  // own correction, come off every depth logged from this view on.
  char port[sizeof LightName];  // the light box's name stays its own
  const float tide = CurrentTideAtShip(port, sizeof port);
  DepthOffset.store(tide + View3DSettings[kView3DTransducerCorrection] * 0.01f);
  if ((ChartBackground2D || View3DOn || SurveyRecording.load()) && ChartBand >= 3) {
    TMapWindowClip3D clip(window);
    ExportClip3D(clip, window.ViewGeoRect);
  }
  if (View3DOn && !os::WindowTitleExists(kViewerWindowTitle)) {
    View3DOn = 0;
    ShowView3DButtonUp();
  }
}

bool Take3DPicture() {
  if (!View3DAvailable || !_tGetStatB || !_tPutStatB) return false;
  if (!(_tGetStatB() & kStatusPictureReady)) return false;
  ChangeStatus(_tGetStatB, _tPutStatB, 0, 0xFEFF);
  if (ChartBand < 3) return false;
  View3DReady = 1;
  if (!ChartBackground2D) return false;
  RedrawRequest = 1;
  return true;
}

}  // namespace chartwin

void TMapWindow::Cm3DView() { chartwin::Switch3DView(*this); }

void TMapWindow::View3DNewView() { chartwin::Export3DForNewView(*this); }
