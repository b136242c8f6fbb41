/*
 * Builds up and tears down the chart window and supplies its drawing passes with settings, pens
 * and a label target. The constructor fixes only the level, scales and centre; SetupWindow then
 * makes the device context, loads the settings, derives the screen scale, builds and publishes the
 * main view and starts the timer. The destructor saves before it closes the files, and unhooks the
 * global pointers last. Much of the state is global and shared with the reader threads, so target
 * and navigation data are touched under NavDataMutex.
 */
#include "chartwin/MapWindow.h"

#include "chartwin/ChartDialogs.h"
#include "chartwin/ChartViewRules.h"
#include "chartwin/ChartWindowState.h"
#include "chartwin/InsetWindow.h"
#include "chartwin/PaintRules.h"
#include "navio/NavRecords.h"
#include "navio/NmeaParser.h"
#include "platform/chart/BandScales.h"
#include "platform/chart/ColorsMap.h"
#include "platform/isam/Isam.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/DC.h"
#include "platform/ui/Gdi.h"
#include "platform/ui/Resources.h"
#include "routes/FloatingToolBox.h"
#include "routes/RouteFollowing.h"
#include "shell/GlobalServices.h"
#include "shell/Globals.h"
#include "shell/Palette.h"
#include "userdata/Database.h"
#include "userdata/NavLogs.h"
#include "userdata/SeabedGrid.h"
#include "userdata/SetupRecord.h"

// Set in SetupWindow, not in the constructor, so it stays null until the window has its device
// context; the destructor clears it only if it still points to that window.
TMapWindow* TheMapWindow = nullptr;

namespace {

constexpr int kSymbolStripBitmap = 200;
constexpr int kChartTimer = 1;
constexpr int kChartTimerPeriodMs = 100;

// The level indexes the band and display scale tables, so a value outside them, such as -1,
// becomes the world level.
int ValidLevel(int level) { return level >= 0 && level < chart::kLevelCount ? level : chart::kWorldLevel; }

}  // namespace

TMapWindow::TMapWindow(ui::MDIClient& parent, const char* title, int level, double lon, double lat)
    : ui::MDIChild(parent, title ? title : "") {
  MaxDepthSetting = -1.0;
  ViewGeoRect = chart::kWorldRect;
  SymbolStrip = ui::LoadBitmap(kSymbolStripBitmap);
  Attr.Style |= ui::WS_MAXIMIZE;
  Level = ValidLevel(level);
  BandScale = chart::BandScaleTable[Level];
  DisplayScale = chart::DisplayScaleTable[Level];
  // Longitude goes into x and latitude into y, both converted from degrees; nrm2deg converts them
  // back.
  Centre = {chart::deg2nrm(lon), chart::deg2nrm(lat)};
  // The composed picture covers the whole client area: the window is never erased.
  SetNoBackground();
  SetupCommandTable();
}

void TMapWindow::SetupWindow() {
  ui::MDIChild::SetupWindow();
  ChartDC = new ui::ClientDC(*this);
  // The previous palette is kept because the destructor must select it back before the device
  // context goes.
  OldChartPalette = ChartDC->SelectPalette(ChartPalette);
  ChartDC->RealizePalette();
  TheMapWindow = this;
  TheEditView = this;
  InstallMapWindowObjects(this);
  RouteBarsRefreshHook = [] { ChartDialogs().RefreshRouteBars(); };

  // The settings record read next may overwrite these display options.
  for (int i = 0; i < 18; ++i) DisplayOptions[i] = 1;
  Database = new DbaseWin(&MaxDepthSetting);
  Database->SetupWindow();
  if (TheDatabase && TheDatabase->Usable()) TheDatabase->LoadSetup();
  AlignLogTime();

  // ScreenMillimetres is both input and result here, and PixelsPerMetre needs the corrected width,
  // so the three statements must stay in this order.
  const chartwin::ScreenSize mm =
      chartwin::ScreenMillimetresFor(MonitorInches, {ScreenMillimetres.cx, ScreenMillimetres.cy});
  ScreenMillimetres = {mm.w, mm.h};
  PixelsPerMetre.cx = PixelsPerMetre.cy = chartwin::PixelsPerMetreFrom(ScreenPixels.cx, ScreenMillimetres.cx);

  const ui::Rect client = GetClientRect();
  ChartWindowRect = {client.left, client.top, client.right, client.bottom};
  // The view is built from the current client area before it is published, and the reader threads
  // are switched to it last, so they start with a finished view.
  RebuildMainView();
  PublishMainView();
  InstallMainViewForReaders(true);
  CreatePens();
  ChartDC->SelectObject(ui::GetStockObject(ui::NULL_BRUSH));

  // Without its heartbeat the window would look alive but follow nothing.
  timerRunning_ = SetTimer(kChartTimer, kChartTimerPeriodMs);
  if (!timerRunning_) FatalError("Out of Timers");

  ResetNavRecords();
  {
    // Reader threads work on the targets too, so the trails are reset under the lock, which is
    // held for this loop only.
    NavDataLock lock(NavDataMutex);
    for (auto& t : TargetTable) t.trailCount = 0;
  }
  PathPointCounter = 0;
  PlacingSymbols = 0;
  LookAheadMargin = ShipOffCentre;
  if (ShowTideStations && TideState != 0) TideState = 2;
  OwnPosition.y = 0;
  RadarRotation = 'H';

  if (View3DAvailable) {
    if (View3DSettings[kView3DDepthFactor] == 0) View3DSettings[kView3DDepthFactor] = 5;
    // Relief colouring is switched on for both views only when both have it off; if either is
    // already on, both settings stay as they are.
    if (Relief2D == 0 && View3DSettings[kView3DReliefColour] == 0) {
      Relief2D = 1;
      View3DSettings[kView3DReliefColour] = 1;
    }
    for (int word = 4; word < 8; ++word) View3DRecord[word] = -1;  // no own ship, no look-ahead point
    const chartwin::Window3DRect r = chartwin::View3DWindowRect(
        DualMonitor != 0, {ScreenPixels.cx, ScreenPixels.cy}, {SecondMonitorSize.cx, SecondMonitorSize.cy}, AsWindow != 0);
    View3DRecord[20] = r.w;
    View3DRecord[21] = r.h;
    View3DRecord[22] = r.x;
    View3DRecord[23] = r.y;
    // The 3D link is optional: without the function pointer the record is filled but not sent.
    if (_tPutRec) _tPutRec(View3DRecord, sizeof View3DRecord);
  }
}

// Also copes with a window that was never set up: the device context, timer and global hooks are
// touched only if SetupWindow got that far.
TMapWindow::~TMapWindow() {
  CloseTideStationDialog();
  // The seabed block and the settings record with the unsaved track points go to the store
  // first; then the files are closed, so that nothing written this run is left open.
  SaveDirtySeabedTile();
  if (TheDatabase && TheDatabase->Usable()) TheDatabase->SaveSetup();
  delete Database;
  Database = nullptr;
  isam::CloseAllFiles();

  delete SymbolStrip;
  SymbolStrip = nullptr;
  DeletePens();
  if (timerRunning_) KillTimer(kChartTimer);
  delete Inset;
  Inset = nullptr;
  for (TFloatingToolBox** box : {&RouteToolBox, &LineToolBox, &SymbolToolBox}) {
    delete *box;
    *box = nullptr;
  }
  DropMemoryDCs();
  // GDI wants the original palette back in the device context before ours can be let go.
  if (ChartDC) ChartDC->SelectPalette(OldChartPalette);
  delete ChartDC;
  ChartDC = nullptr;
  OldChartPalette = nullptr;
  ChartDialogs().DeleteChartWindowDialogs(*this);
  // Nothing may reach a chart window that is gone (the shut-down paths run after it).
  if (TheMapWindow == this) {
    TheMapWindow = nullptr;
    TheEditView = nullptr;
    InstallMapWindowObjects(nullptr);
    RouteBarsRefreshHook = nullptr;
    InstallMainViewForReaders(false);
  }
}

// Overwrites the pen slots without freeing them, so pens already there must go through DeletePens
// first. The colours are palette indexes and come out right only on a device context with the
// chart palette selected.
void TMapWindow::CreatePens() {
  for (int i = 0; i < 12; ++i) {
    const chartwin::PenSpec& p = chartwin::kPenTable[i];
    Pens[i] = new ui::Pen(p.Style == 2 ? ui::PS_DOT : ui::PS_SOLID, p.Width,
                          ui::PALETTEINDEX(chart::_anSp57ColorsMap[p.ColourEntry]));
  }
}

// Nulling each slot makes a second call harmless.
void TMapWindow::DeletePens() {
  for (auto*& p : Pens) {
    delete p;
    p = nullptr;
  }
}

// The labels belong to the composed picture: on the window alone the next copy of the picture
// (the own ship's, every fix) would wipe them, so they go there whatever DC the caller has.
void TMapWindow::DrawChartLabel(ui::DC*, int x, int y, const char* text, int colourIndex) {
  // Without the user database, or before the memory picture exists, the label is dropped.
  if (Database && ChartMemDC) Database->DrawObjectLabel(ChartMemDC, x, y, 0, colourIndex, 47, text, false);
}

// Copies the global display state into one value, so a pass works with the same settings from
// start to end even if a command changes a switch later.
chartwin::ChartPassSettings TMapWindow::PassSettings() const {
  chartwin::ChartPassSettings s;
  s.ChartBand = ChartBand;
  s.DepthNotMetric = DepthNotMetric != 0;
  s.DepthFactor = DepthFactor;
  s.AllContours = AllContours != 0;
  s.AllSoundings = AllSoundings != 0;
  s.PlottingScreen = PlottingScreen != 0;
  // Only the first 16 of the 18 display options set up in SetupWindow are passed on as category
  // switches.
  for (int i = 0; i < 16; ++i) s.CategorySwitches[i] = DisplayOptions[i];
  s.ZoomFactor = ZoomFactor;
  s.DrawingMainView = DrawingMainView != 0;
  s.NorthUp = NorthUp != 0;
  s.FollowShip = FollowShip != 0;
  s.ChartBackground2D = ChartBackground2D != 0;
  s.View3DReady = View3DReady != 0;
  s.MainWindowVisible = MainWindowVisible != 0;
  s.FlashingLightsMode = FlashingLightsMode;
  s.ColourScheme = ColourScheme;
  s.ClientRect = ChartWindowRect;
  return s;
}

// NoModalDialog is 0 while a modal dialog runs, and then nothing happens. Otherwise the null
// rectangle lifts any cursor confinement before the chart takes the focus.
void TMapWindow::ReleaseFocusAndCursor() {
  if (!NoModalDialog) return;
  ui::ClipCursor(nullptr);
  SetFocus();
}
