/*
 * Brings the program up, runs its tool bar, status bar and commands, and takes it all down again.
 * The constructor needs the start-up settings already in the globals; from them it works out the
 * screen sizes, creates the chart engine and registers the command handlers. InitMainWindow then
 * builds the frame and bars and installs the handlers behind the status-message and window-show
 * services. The view commands do not draw: they set shared flags such as RedrawRequest and
 * AppliedRadarRange. The destructor withdraws the handlers before the windows go, and the windows
 * before the engine.
 */
#include "shell/KavlonApp.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QScreen>
#include <cstdio>
#include <cstring>

#include "chartwin/ChartEngineAccess.h"
#include "dialogs/ObjectInfo.h"
#include "chartwin/MapWindow.h"
#include "chartwin/MapWindowTimerState.h"
#include "dialogs/ChartWindowDialogs.h"
#include "dialogs/SmallDialogs.h"
#include "dialogs/ToolDialog.h"
#include "navio/NmeaParser.h"
#include "platform/chart/ChartDb.h"
#include "platform/chart/Dictionary.h"
#include "platform/chart/PresLib.h"
#include "navio/ParserLinks.h"
#include "navio/SerialPorts.h"
#include "platform/os/Event.h"
#include "platform/os/Library.h"
#include "platform/os/Process.h"
#include "platform/os/WindowRegistry.h"
#include "platform/tides/TideLibrary.h"
#include "platform/ui/Screen.h"
#include "platform/ui/SysColors.h"
#include "resources/Resources.h"
#include "shell/Gadgets.h"
#include "shell/GlobalServices.h"
#include "shell/InfoValuesSource.h"
#include "shell/Globals.h"
#include "shell/MainFrame.h"
#include "shell/MdiClient.h"
#include "shell/Palette.h"
#include "shell/SwitchOff.h"

chart::TCm93Dictionary* ChartDictionary;
chart::TPresLib* PresLib;
chart::TCm93Db* ChartDb;
const chart::HosEntry* HostTableValue;

namespace {
KavlonApp* instance = nullptr;
// Works out a * b / c in 64 bits, so the product cannot overflow an int, and adds half of c to
// round to nearest for values that are not negative. 1024 * 1000 / 280 becomes 1024140 / 280,
// which is 3657. A zero divisor gives -1.
int MulDivRound(int a, int b, int c) { return c ? static_cast<int>((static_cast<long long>(a) * b + c / 2) / c) : -1; }
}  // namespace

KavlonApp* KavlonApp::Instance() { return instance; }

KavlonApp::KavlonApp() : ui::Application(WindowTitle) {
  instance = this;
  SetAppBars(this);
  InstallChartWindowDialogs();
  PowerOffMachine = &ShutdownWindows;
  resources::RegisterAll();
  LoadPaletteFile(ProgramFolder);
  const ui::ScreenInfo screen = ui::GetScreenInfo();
  ScreenPixels = {screen.primary.cx, screen.primary.cy};
  // Must come before the halving below: the millimetres are set against the full pixel width, not
  // against one half of a double-width screen.
  PixelsPerMetre = {MulDivRound(ScreenPixels.cx, 1000, ScreenMillimetres.cx),
                    MulDivRound(ScreenPixels.cy, 1000, ScreenMillimetres.cy)};
  // A single screen more than twice as wide as high is treated as two side by side: 2560 x 1024
  // passes, as 2048 < 2560, and becomes two halves of 1280. 1920 x 1080 does not, as 2160 is
  // larger.
  if (2 * ScreenPixels.cy < ScreenPixels.cx) {
    DualMonitor = 1;
    ScreenPixels.cx /= 2;
    SecondMonitorSize = {ScreenPixels.cx, ScreenPixels.cy};
  } else if (screen.monitors.size() == 2) {
    DualMonitor = 1;
    // The second monitor gets the width that the virtual desktop has beyond the primary one. Its
    // height is not read but derived from that width as 4:3: 1024 gives 768.02, cut to 768.
    SecondMonitorSize.cx = screen.virtualWidth - ScreenPixels.cx;
    SecondMonitorSize.cy = static_cast<int32_t>(SecondMonitorSize.cx * 0.7500187504687618);
  }
  size_t n = std::strlen(DictionaryFolder);
  // Needs room for the backslash and the terminator: at 258 characters they take the last two
  // places, 258 and 259, and a longer name stays as it is.
  if ((n == 0 || DictionaryFolder[n - 1] != '\\') && n + 1 < sizeof DictionaryFolder) {
    DictionaryFolder[n] = '\\';
    DictionaryFolder[n + 1] = 0;
  }
  // The order is fixed: the presentation library and the database are both given the dictionary,
  // so it comes first, and it is linked back to the library before the database is built.
  ChartDictionary = new chart::TCm93Dictionary("CM93Dictionary", DictionaryFolder);
  PresLib = new chart::TPresLib(ChartDictionary, "INT1Pres", DictionaryFolder);
  ChartDictionary->SetPresentation(PresLib);
  HostTableValue = chart::_HosTable;
  // Cells skipped while the database is built are reported before the status bar exists: the
  // notices wait for it (and go to standard error as well).
  chart::SetChartStatusSink([](const std::string& message) { StatusNotice(message); });
  ChartDb = new chart::TCm93Db(ChartDictionary, Cm93Root, static_cast<unsigned long>(ChartBufferSize), DictionaryFolder);
  // The cell list is read by the cell-limit display; the engine keeps it current with the cells.
  if (Cm93ChrList[0]) ChartDb->WriteChartCellList(Cm93ChrList);
  chartwin::SetChartEngine(ChartDb, PresLib);
  if (TidesPath[0] && TD_LoadDataFiles(TidesPath) == 0) TideState = 1;
  OsIsNT = 1;
  OnCommand(119, [this] { CmAuto(); });
  OnCommand(120, [this] { CmCourseUp(); });
  OnCommand(121, [this] { CmRadar(); });
  OnCommand(135, [this] { CmSwitchStation(); });
  OnCommand(137, [this] { CmUserGuide(); });
  OnCommand(138, [this] { CmPrint(); });
}

KavlonApp::~KavlonApp() {
  // Serial threads first; the window tree next, while the database and the chart engine
  // still exist (the chart window saves its settings); then the engine; the tides last.
  CloseCommPorts();
  os::CloseEvent(CommStopEvent);
  // The message sink and the show handler hold this object's pointer, so they are withdrawn before
  // the status bar and the frame are destroyed.
  SetStatusMessageSink(nullptr);
  SetMainWindowShowHandler(nullptr);
  SetInfoValuesSource(nullptr);
  Tooltip.reset();
  DestroyMainWindow();
  // These gadgets were never inserted in a bar, so destroying the windows does not reach them.
  for (ui::Gadget* g : unplaced_) delete g;
  unplaced_.clear();
  // The chart window code must let go of the engine before the objects behind it are deleted.
  chartwin::SetChartEngine(nullptr, nullptr);
  delete ChartDb;
  ChartDb = nullptr;
  chart::SetChartStatusSink(nullptr);
  delete PresLib;
  PresLib = nullptr;
  delete ChartDictionary;
  ChartDictionary = nullptr;
  if (LinkLibrary) os::FreeLibrary(LinkLibrary);
  if (TideState != 0) TD_DoneTides();
  if (AppBars() == this) SetAppBars(nullptr);
  if (instance == this) instance = nullptr;
}

void KavlonApp::InitMainWindow() {
  // The information dialogs hand themselves to the pick and the chart query here, so the
  // program has them whatever the linker keeps of the dialog library.
  InstallStoredObjectInfoDialog();
  InstallObjectInfoDialog();
  InstallToolDialogHooks();
  Client = new KavlonMDIClient();
  Frame = new TMyFrame(WindowTitle, Client);
  if (AsWindow) {
    nCmdShow = ui::SW_SHOWNORMAL;
    Frame->SetIcon(20001);
    Frame->Attr.W = 1024;
    Frame->Attr.H = 768;
  } else {
    // A hidden start or a minimised start without activation is kept, and so is whatever was asked
    // for on two monitors. Any other start on one monitor is maximised, a normal one included.
    if (nCmdShow != 0 && !DualMonitor && nCmdShow != ui::SW_SHOWMINNOACTIVE) nCmdShow = ui::SW_SHOWMAXIMIZED;
    Frame->Attr.Style = (Frame->Attr.Style | ui::WS_POPUP | ui::WS_VISIBLE) &
                        ~(ui::WS_CHILD | ui::WS_CAPTION | ui::WS_SYSMENU);
    Frame->Attr.X = 0;
    Frame->Attr.Y = 0;
    Frame->Attr.W = ScreenPixels.cx;
    Frame->Attr.H = ScreenPixels.cy;
  }
  Frame->SetBkgndColor(ui::GetSysColor(ui::COLOR_APPWORKSPACE));
  CreateToolBar();
  StatusBar = new ui::StatusBar(Frame, ui::Gadget::Recessed, 0);
  ScaleGadget = new TScaleGadget(1001);
  CursorLatGadget = new TCoordGadget(1002, false, 0);
  CursorLonGadget = new TCoordGadget(1003, true, 0);
  OwnLatGadget = new TCoordGadget(1004, false, 1);
  OwnLonGadget = new TCoordGadget(1005, true, 1);
  GpsGadget = new TInfoGadget(1006, TInfoGadget::Gps);
  TripTimeGadget = new TInfoGadget(1007, TInfoGadget::TripTime);
  TripDistanceGadget = new TInfoGadget(1008, TInfoGadget::TripDistance);
  TrackGadget = new TInfoGadget(1009, TInfoGadget::Track);
  for (ui::Gadget* g : std::initializer_list<ui::Gadget*>{
           new ui::SeparatorGadget(6), TrackGadget, TripDistanceGadget, TripTimeGadget, new ui::SeparatorGadget(6),
           GpsGadget, OwnLatGadget, OwnLonGadget, new ui::SeparatorGadget(6), CursorLatGadget, CursorLonGadget,
           new ui::SeparatorGadget(6), ScaleGadget})
    StatusBar->Insert(*g);
  Frame->Insert(*StatusBar, ui::DecoratedMDIFrame::Placement::Bottom);
  SetMainWindow(Frame);
  // The switch-off dialog's background choice and the station switch put the plotter
  // away; an alarm brings it back.
  SetMainWindowShowHandler([this](MainWindowShow how) {
    // The window is looked up at each call; while there is none the request is dropped.
    if (ui::Window* frame = GetMainWindow())
      frame->ShowWindow(how == MainWindowShow::Minimized ? ui::SW_MINIMIZE : ui::SW_SHOWMAXIMIZED);
  });
  SetStatusMessageSink([this](const char* text) {
    if (StatusBar) StatusBar->SetText(text ? text : "");
  });
  // Has to follow the sink's installation, because a status message sent earlier is dropped.
  if (PaletteIsBuiltIn()) StatusMessage("VARUZARU.INI mangler: kartet vises i standard dagfarger");
  Tooltip = std::make_unique<ui::Tooltip>(Frame, true);
  InstallLiveInfoValues();
}

bool KavlonApp::CanClose() {
  // Closing is the switch-off dialog's decision: the chart window's switch-off command opens
  // it; while no window answers that command the dialog is opened here for the chart window.
  if (!SendCommand(101)) RunSwitchOffDialog(TheMapWindow);
  return false;
}

void KavlonApp::CreateToolBar() {
  // The bar gets only a plain pointer to the font, so the font is kept in a member that outlives
  // this call.
  toolBarFont_ = std::make_unique<ui::Font>("Arial", -13);
  ToolBar = new ui::ControlBar(Frame, toolBarFont_.get());
  BuildToolBarGadgets(0);
  Frame->Insert(*ToolBar, ui::DecoratedMDIFrame::Placement::Top);
}

// Only adds gadgets, so a bar that already has some must be emptied first, as RebuildToolBar does.
// The colour scheme decides the glyphs and which buttons start pressed.
void KavlonApp::BuildToolBarGadgets(int scheme) {
  // Pairing is looked up again at each build, but only while the link is present; otherwise the
  // earlier result stands. Station V is paired if a window titled for R or F exists, station F if
  // one for V or R does; other letters are never paired.
  if (LinkPresent) {
    const char letter = WindowTitle[9];
    const char* first = letter == 'V' ? "Ferolund R" : "Ferolund V";
    const char* second = letter == 'V' ? "Ferolund F" : "Ferolund R";
    StationPaired = (letter == 'V' || letter == 'F') && (os::WindowTitleExists(first) || os::WindowTitleExists(second)) ? 1 : 0;
  }
  ToolBarConditions c;
  c.screenWidth = ScreenPixels.cx;
  c.asWindow = AsWindow != 0;
  c.view3D = View3DAvailable != 0;
  c.radarSeen = RadarPresence.load() != 0;
  c.radarSource1 = RadarSourcePorts[0] >= 0;
  c.radarSource2 = RadarSourcePorts[1] >= 0;
  c.ais = AisEnabled != 0;
  c.stationPaired = StationPaired.load() != 0;
  c.help = HelpCommand[0] != 0;
  // Schemes 2 and 3 take their glyphs from numbers 40 higher, while the command id stays the same:
  // button 119 then shows glyph 159 and still sends 119.
  const int glyphOffset = scheme >= 2 ? 40 : 0;
  for (const ToolBarItem& item : ToolBarLayout(c)) {
    switch (item.kind) {
      case ToolBarItem::Button:
        ToolBar->Insert(*new ui::ButtonGadget(item.id + glyphOffset, item.id,
                                              item.toggle ? ui::ButtonGadget::NonExclusive : ui::ButtonGadget::Command));
        break;
      case ToolBarItem::Separator: ToolBar->Insert(*new ui::SeparatorGadget(item.size, item.wide)); break;
      case ToolBarItem::Text: {
        ZoomGadget = new ui::TextGadget(100, ui::Gadget::Recessed, ui::TextGadget::Center, 2, ZoomFactorText(ZoomFactor));
        {
          std::vector<std::string> samples;
          // Passes the text of each of the nine factors, 0.25 to 64. Doubling is exact in floating
          // point, so the loop does reach 64.
          for (double zoom = 0.25; zoom <= 64; zoom *= 2) samples.push_back(ZoomFactorText(zoom));
          ZoomGadget->SetWidthSamples(std::move(samples));
        }
        ToolBar->Insert(*ZoomGadget);
        break;
      }
    }
  }
  // A layout without the text item leaves no zoom gadget, and ShowZoomText then does nothing.
  if (!ToolBar->GadgetWithId(100)) ZoomGadget = nullptr;
  unplaced_.push_back(new ui::ButtonGadget(132 + glyphOffset, 132, ui::ButtonGadget::NonExclusive));
  unplaced_.push_back(new ui::SeparatorGadget(6));
  // New buttons do not know the state of those they replace, so the pressed ones are set again;
  // ids not on the bar are passed over.
  for (int id : ToolBarDownButtons(scheme))
    if (ui::ButtonGadget* b = ToolBarButton(id)) b->SetButtonState(ui::ButtonGadget::Down);
}

void KavlonApp::RebuildToolBar(int scheme) {
  // Runs over a copy of the list, which stays valid even if deleting a gadget changes the bar's
  // own list.
  for (ui::Gadget* g : std::vector<ui::Gadget*>(ToolBar->Gadgets())) delete g;
  for (ui::Gadget* g : unplaced_) delete g;
  unplaced_.clear();
  // The gadget has just been deleted with the others, so the pointer must not survive until the
  // next ShowZoomText.
  ZoomGadget = nullptr;
  BuildToolBarGadgets(scheme);
  ToolBar->LayoutSession();
  ++RebuildCount;
}

// Gives null before the bar exists, for an id that is not on it and for a gadget that is no
// button, such as the zoom text with id 100. Callers have to test the result.
ui::ButtonGadget* KavlonApp::ToolBarButton(int id) const {
  return ToolBar ? dynamic_cast<ui::ButtonGadget*>(ToolBar->GadgetWithId(id)) : nullptr;
}

// This and the display methods after it do nothing until InitMainWindow has made the gadgets, so
// they may be called early.
void KavlonApp::ShowCursorPosition(double latitude, double longitude) {
  if (CursorLatGadget) CursorLatGadget->SetValue(latitude);
  if (CursorLonGadget) CursorLonGadget->SetValue(longitude);
}

void KavlonApp::ShowOwnPosition(double latitude, double longitude) {
  if (OwnLatGadget) OwnLatGadget->SetValue(latitude);
  if (OwnLonGadget) OwnLonGadget->SetValue(longitude);
}

void KavlonApp::ShowChartScale(double scale) {
  if (ScaleGadget) ScaleGadget->SetScale(scale);
}

void KavlonApp::ShowZoomText(const char* text) {
  if (ZoomGadget) ZoomGadget->SetText(text ? text : "");
}

void KavlonApp::RefreshGpsGadget() {
  if (GpsGadget) GpsGadget->Refresh();
}

void KavlonApp::RefreshInfoGadgets() {
  for (TInfoGadget* g : {GpsGadget, TripTimeGadget, TripDistanceGadget, TrackGadget})
    if (g) g->Refresh();
}

void KavlonApp::CmAuto() {
  FollowShip = !FollowShip;
  if (FollowShip) {
    AutoLevelCounter = 1000;
    AutoLevelHold = 1;
    RecentreRequest = 1;
    RadarRangePending = RadarMode.load();
  }
  // A course-up or radar view is marked to be built again, unless following has just been switched
  // on with the fast look-ahead active.
  if ((!FollowShip || !FastLookAhead) && (CourseUp || RadarModeOn())) AppliedRadarRange = -1;
}

void KavlonApp::CmCourseUp() {
  CourseUp = !CourseUp;
  // Course-up and radar mode exclude each other: each command releases the other's button and
  // clears the other's mode, even when it is itself being switched off.
  if (ui::ButtonGadget* b = ToolBarButton(121)) b->SetButtonState(ui::ButtonGadget::Up);
  AppliedRadarRange = -1;
  RadarMode = 0;
  RedrawRequest = 1;
}

void KavlonApp::CmRadar() {
  RadarMode = RadarModeOn() ? 0 : 1;
  RadarRangePending = RadarMode.load();
  AppliedRadarRange = -1;
  if (ui::ButtonGadget* b = ToolBarButton(120)) b->SetButtonState(ui::ButtonGadget::Up);
  CourseUp = 0;
  RedrawRequest = 1;
}

void KavlonApp::CmSwitchStation() {
  // V looks for R, then F; F looks for V, then R.
  const char letter = WindowTitle[9];
  if (letter != 'V' && letter != 'F') return;
  const char* first = letter == 'V' ? "Ferolund R" : "Ferolund V";
  const char* second = letter == 'V' ? "Ferolund F" : "Ferolund R";
  // The second title is tried only if the first finds no window. This plotter is minimised only
  // after another one came to the front, so the navigator is not left without a chart.
  if (os::ActivateWindowTitle(first) || os::ActivateWindowTitle(second)) MinimizeMainWindow();
}

void KavlonApp::CmUserGuide() {
  os::ProcessInfo info;
  // The process information is local and dropped on return, so nothing here waits for the guide or
  // ends it.
  os::StartProcess(HelpCommand, info);
}

void KavlonApp::CmPrint() {
  // The screen's picture goes to the clipboard, as the Print Screen key does.
  if (QScreen* s = QGuiApplication::primaryScreen()) QApplication::clipboard()->setPixmap(s->grabWindow(0));
}
