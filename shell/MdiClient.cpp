/*
 * Carries out the chart-band and colour-scheme commands and owns the chart window object. A band
 * command creates the chart window if there is none, otherwise it changes the level and scale of
 * the existing one. Bands wanted elsewhere, such as by the keyboard, arrive through LevelRequest
 * and are picked up when the framework asks for the state of command 110. A scheme command changes
 * system colours, palette, pens and the 3D view together, then has everything redrawn.
 */
#include "shell/MdiClient.h"

#include "chartwin/AppBars.h"
#include "chartwin/MapWindow.h"
#include "navio/ParserLinks.h"
#include "platform/chart/BandScales.h"
#include "platform/ui/SysColors.h"
#include "shell/GlobalServices.h"
#include "shell/Globals.h"
#include "shell/Palette.h"
#include "userdata/SetupRecord.h"

using ui::RGB;

// Position i here belongs to column i of every row in kSchemeColours, so the two tables must be
// reordered together. Position 0, the tool-tip background, is also addressed by itself in the
// constructor and destructor.
const int kSchemeElements[10] = {ui::COLOR_INFOBK,    ui::COLOR_WINDOW,     ui::COLOR_WINDOWTEXT,
                                 ui::COLOR_CAPTIONTEXT, ui::COLOR_BTNTEXT,  ui::COLOR_BTNSHADOW,
                                 ui::COLOR_3DLIGHT,   ui::COLOR_BTNHIGHLIGHT, ui::COLOR_BTNSHADOW,
                                 ui::COLOR_BTNFACE};
const ui::COLORREF kSchemeColours[4][10] = {
    {RGB(255, 255, 0), RGB(255, 255, 255), RGB(0, 0, 0), RGB(255, 255, 255), RGB(0, 0, 0), RGB(128, 128, 128),
     RGB(192, 192, 192), RGB(255, 255, 255), RGB(128, 128, 128), RGB(192, 192, 192)},
    {RGB(191, 191, 0), RGB(88, 88, 88), RGB(208, 208, 208), RGB(255, 255, 255), RGB(255, 255, 255), RGB(80, 80, 80),
     RGB(128, 128, 128), RGB(160, 160, 160), RGB(96, 96, 96), RGB(112, 112, 112)},
    {RGB(127, 127, 0), RGB(64, 64, 64), RGB(0, 144, 144), RGB(208, 208, 208), RGB(144, 144, 144), RGB(32, 32, 32),
     RGB(88, 88, 88), RGB(120, 120, 120), RGB(64, 64, 64), RGB(72, 72, 72)},
    {RGB(127, 127, 0), RGB(0, 0, 0), RGB(0, 144, 0), RGB(144, 144, 144), RGB(144, 144, 144), RGB(0, 0, 0),
     RGB(64, 64, 64), RGB(96, 96, 96), RGB(32, 32, 32), RGB(48, 48, 48)},
};

namespace {
ui::COLORREF DaySystemColours[10];

// The 3D side learns the scheme through the colour word of the view record, written only
// while it is not using the record itself.
void TellView3DScheme(int scheme) {
  // The exchange needs all six links; if one is absent, nothing is sent.
  if (!_tGetStatA || !_tPutStatA || !_tGetStatC || !_tPutStatC || !_tGetRec || !_tPutRec) return;
  constexpr int kRecordLength = 56;  // up to and including the colour word
  if (!(_tGetStatC() & 0x2)) {
    // Bit 0x1 stays set across the read, the change and the write back, marking the record as in
    // use by this side.
    _tPutStatC(_tGetStatC() | 0x1);
    _tGetRec(View3DRecord, kRecordLength);
    // The scheme sits above the relief setting in one word: scheme 2 with relief 1 gives 9. The
    // two can be told apart again as long as the relief value stays within 0..3.
    View3DRecord[13] = scheme * 4 + View3DSettings[kView3DReliefColour].load();
    _tPutRec(View3DRecord, kRecordLength);
    _tPutStatC(_tGetStatC() & ~0x1);
  }
  _tPutStatA(_tGetStatA() | 0x8);
}
}  // namespace

KavlonMDIClient::KavlonMDIClient() {
  SetBkgndColor(RGB(128, 128, 128));
  for (int i = 0; i < 10; ++i) DaySystemColours[i] = kSchemeColours[0][i];
  // A count of 1 sets just the tool-tip background; the other nine colours stay as the system has
  // them until a scheme command.
  ui::SetSysColors(1, kSchemeElements, DaySystemColours);
  OnCommandRange(110, 117, [this](int id) { CmChartBand(id); });
  OnCommandEnable(110, [this](ui::CommandEnabler& ce) { CeChartBand(ce); });
  OnCommandRange(102, 105, [this](int id) { CmColourScheme(id); });
}

KavlonMDIClient::~KavlonMDIClient() {
  // The system is left with a white tool-tip background.
  DaySystemColours[0] = RGB(255, 255, 255);
  // Ten elements this time, because a scheme command may have changed the whole set.
  ui::SetSysColors(10, kSchemeElements, DaySystemColours);
}

void KavlonMDIClient::SetupWindow() {
  ui::MDIClient::SetupWindow();
  // No chart window exists yet, so this call creates it, at level 7, the world.
  CmChartBand(117);
}

void KavlonMDIClient::CmChartBand(int id) {
  if (id < 110 || id > 117) return;
  const int level = id - 110;
  for (int b = 110; b <= 117; ++b) SetToolBarButtonDown(b, b == id);
  // Levels 0..6 become ChartBand 1..7 and level 7 becomes 0.
  ChartBand = level < 7 ? level + 1 : 0;
  if (AutoLevelHold > 0) --AutoLevelHold;
  // Above this limit a band change drops the key zoom back to 1; otherwise ZoomFactor survives and
  // divides the new scale below, so a zoom of 2 halves it.
  if (AutoLevelCounter > -1240) {
    RadarRangePending = 0;
    ZoomFactor = 1;
  }
  if (!ChartWindow) {
    // Destroys the former object before the new one is built. Assignment alone would construct the
    // new window first, and the old destructor would then save settings and close the database
    // after it.
    chartWindowObject_.reset();
    chartWindowObject_ = std::make_unique<TMapWindow>(*this, "", level, 10.0, 59.0);
    ChartWindow = chartWindowObject_.get();
    ChartWindow->Attr.Style &= ~(ui::WS_CAPTION | ui::WS_SYSMENU);
    ChartWindow->Create();
  } else {
    ChartWindow->Level = level;
    ChartWindow->BandScale = chart::BandScaleTable[level];
    ChartWindow->SetChartScale(chart::DisplayScaleTable[level] / ZoomFactor);
  }
}

// A request of 3 runs command 113, -1 means the world, and -2 means nothing is asked. Resetting to
// -2 afterwards makes each request act once.
void KavlonMDIClient::CeChartBand(ui::CommandEnabler&) {
  if (LevelRequest == -2) return;
  int level = LevelRequest == -1 ? 7 : LevelRequest;
  CmChartBand(110 + level);
  LevelRequest = -2;
}

void KavlonMDIClient::CmColourScheme(int id) {
  // Noted before a bare number is turned into an id. The scheme key passes 0..3 and its handler
  // rebuilds the tool bar itself, so rebuilding here too would do the work twice.
  const bool fromCommand = id >= 102 && id <= 105;
  if (id >= 0 && id <= 3) id += 102;
  if (id < 102 || id > 105) return;
  const int scheme = id - 102;
  ui::SetSysColors(10, kSchemeElements, kSchemeColours[scheme]);
  SetPaletteScheme(scheme);
  if (fromCommand)
    if (TAppBars* bars = AppBars()) bars->RebuildToolBar(scheme);
  if (ChartWindow) {
    ChartWindow->DeletePens();
    ChartWindow->CreatePens();
  }
  DisplayOptions[7] = (scheme != 0 || LightsOnDayChart) ? 1 : 0;
  if (View3DAvailable) TellView3DScheme(scheme);
  View3DReady = 0;
  RedrawRequest = 1;
  ui::InvalidateAllWindows();
}

void KavlonMDIClient::EvMDIDestroy(ui::Window* child) {
  // Drops the pointer but not the object, so the next band command finds null and makes a new
  // window.
  if (child == ChartWindow) ChartWindow = nullptr;
  ui::MDIClient::EvMDIDestroy(child);
}

void KavlonMDIClient::CleanupWindow() {
  // Cleared first, so that nothing reaches the chart through this pointer while its destructor
  // runs.
  ChartWindow = nullptr;
  chartWindowObject_.reset();
  ui::MDIClient::CleanupWindow();
}
