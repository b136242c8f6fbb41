/*
 * Sets up and tears down the chart window. The constructor fixes the level, its scales and the
 * centre; SetupWindow then does what needs a real window: the device context, the screen scale,
 * the main view, the pens and the 100 ms timer. TheMapWindow is set there and cleared by the
 * destructor, so code running before setup finds it null.
 */
#include "chartwin/MapWindow.h"

#include "chartwin/ChartViewRules.h"
#include "chartwin/ChartWindowState.h"
#include "chartwin/PaintRules.h"
#include "platform/chart/BandScales.h"
#include "platform/chart/ColorsMap.h"
#include "platform/os/MessageBox.h"
#include "platform/ui/DC.h"
#include "platform/ui/Gdi.h"
#include "shell/Globals.h"

TMapWindow* TheMapWindow = nullptr;

namespace {

// The level indexes the band and display scale tables, so a value outside their range falls back
// to the world level.
int ValidLevel(int level) { return level >= 0 && level < chart::kLevelCount ? level : chart::kWorldLevel; }

}  // namespace

TMapWindow::TMapWindow(ui::Window* parent, const char* title, int level, double lon, double lat)
    : ui::MDIChild(parent, title ? title : "") {
  MaxDepthSetting = -1.0;
  ViewGeoRect = chart::kWorldRect;
  Attr.Style |= ui::WS_MAXIMIZE;
  Level = ValidLevel(level);
  BandScale = chart::BandScaleTable[Level];
  DisplayScale = chart::DisplayScaleTable[Level];
  Centre = {chart::deg2nrm(lon), chart::deg2nrm(lat)};
  SetNoBackground();
}

void TMapWindow::SetupWindow() {
  ui::MDIChild::SetupWindow();
  ChartDC = new ui::ClientDC(*this);
  TheMapWindow = this;
  // The settings record read next may overwrite these display options.
  for (int i = 0; i < 18; ++i) DisplayOptions[i] = 1;

  const chartwin::ScreenSize mm =
      chartwin::ScreenMillimetresFor(MonitorInches, {ScreenMillimetres.cx, ScreenMillimetres.cy});
  ScreenMillimetres = {mm.w, mm.h};
  // Needs the millimetres settled just above. The horizontal figure serves both axes, so a
  // distance has the same length across and down.
  PixelsPerMetre.cx = PixelsPerMetre.cy = chartwin::PixelsPerMetreFrom(ScreenPixels.cx, ScreenMillimetres.cx);

  const ui::Rect client = GetClientRect();
  ChartWindowRect = {client.left, client.top, client.right, client.bottom};
  RebuildMainView();
  CreatePens();

  // Without its heartbeat the window would look alive but follow nothing.
  timerRunning_ = SetTimer(1, 100);
  if (!timerRunning_) FatalError("Out of Timers");
}

TMapWindow::~TMapWindow() {
  if (timerRunning_) KillTimer(1);
  DeletePens();
  DropMemoryDCs();
  delete ChartDC;
  ChartDC = nullptr;
  // Another window may have taken over the pointer since, and its entry must stay.
  if (TheMapWindow == this) TheMapWindow = nullptr;
}

void TMapWindow::CreatePens() {
  for (int i = 0; i < 12; ++i) {
    const chartwin::PenSpec& p = chartwin::kPenTable[i];
    Pens[i] = new ui::Pen(p.Style == 2 ? ui::PS_DOT : ui::PS_SOLID, p.Width,
                          ui::PALETTEINDEX(chart::_anSp57ColorsMap[p.ColourEntry]));
  }
}

// Nulling each entry makes a second call harmless, as deleting null does nothing.
void TMapWindow::DeletePens() {
  for (auto*& p : Pens) {
    delete p;
    p = nullptr;
  }
}
