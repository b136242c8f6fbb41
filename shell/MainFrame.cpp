/*
 * Publishes the main frame's pointer and works out what the tool bar holds. ToolBarLayout depends
 * on its conditions alone and lists the places from left to right, while ToolBarDownButtons reads
 * the program's current state and lists the ids that start pressed. Both use the command ids that
 * the MDI client handles for bands and schemes, so a renumbering has to be made in all of these
 * places together.
 */
#include "shell/MainFrame.h"

#include "navio/NavRecords.h"
#include "navio/ParserLinks.h"
#include "navio/TargetUpdate.h"
#include "shell/Globals.h"

ui::Window* MainWindowHandle;

TMyFrame::TMyFrame(const char* title, ui::MDIClient* client) : ui::DecoratedMDIFrame(title, client) {}

void TMyFrame::SetupWindow() {
  ui::DecoratedMDIFrame::SetupWindow();
  if (DualMonitor)
    SetWindowPos(0, 0, ScreenPixels.cx, ScreenPixels.cy, ui::SWP_NOZORDER | ui::SWP_NOACTIVATE);
  // Titles are unique per user (the window-title registry), so the frame is the window
  // titled WindowTitle.
  MainWindowHandle = this;
}

TMyFrame::~TMyFrame() {
  // The test keeps a frame that is going away from clearing the pointer of another frame set up
  // since.
  if (MainWindowHandle == this) MainWindowHandle = nullptr;
}

// The two fractions need their own texts because the cast truncates: 0.5 would read "x 0". Halves
// and quarters are exact in binary, so comparing with == works here.
std::string ZoomFactorText(double zoom) {
  if (zoom == 0.5) return "x 1/2";
  if (zoom == 0.25) return "x 1/4";
  return "x " + std::to_string(static_cast<int>(zoom));
}

std::vector<ToolBarItem> ToolBarLayout(const ToolBarConditions& c) {
  // At exactly 1000 pixels the narrow bar applies: the wide buttons go and separators shrink.
  const bool wide = c.screenWidth > 1000;
  // Full screen at 1280 pixels gives separators of 6 and 20, at 1050 pixels 6 and 16, at 1000
  // pixels 2 and 2. Running as a window also gives 2 and 2, yet keeps the wide buttons if the
  // screen exceeds 1000.
  const int a = (c.asWindow || !wide) ? 2 : 6;
  const int b = (c.asWindow || !wide) ? 2 : (c.screenWidth < 1100 ? 16 : 20);
  std::vector<ToolBarItem> v;
  auto button = [&](int id, bool toggle) { v.push_back({ToolBarItem::Button, id, toggle, 0, false}); };
  auto sep = [&](int size, bool stretch = false) { v.push_back({ToolBarItem::Separator, 0, false, size, stretch}); };
  button(101, false);
  sep(b);
  button(102, true);
  button(103, true);
  if (wide) button(104, true);
  button(105, true);
  sep(b);
  button(107, true);
  if (c.view3D) { button(133, true); button(134, true); }
  button(106, true);
  sep(a);
  button(108, false);
  if (wide) v.push_back({ToolBarItem::Text, 100, false, 0, false});
  button(109, false);
  sep(a);
  // The world band stands first although its id is the last of the range 110..117.
  button(117, true);
  for (int id = 110; id <= 116; ++id) button(id, true);
  sep(a);
  button(118, true);
  sep(b);
  button(119, true);
  button(120, true);
  if (c.radarSeen) button(121, true);
  sep(b);
  button(122, true);
  if (wide) button(123, true);
  button(124, true);
  button(125, true);
  button(129, true);
  button(130, true);
  sep(a);
  if (c.radarSource1) button(126, true);
  if (c.radarSource2) button(127, true);
  if (c.ais) button(139, true);
  sep(a);
  button(131, false);
  // Outside window mode this separator stretches, which pushes the buttons after it towards the
  // right end.
  sep(a, !c.asWindow);
  if (c.stationPaired) { button(135, false); sep(a); }
  button(136, false);
  if (c.help && wide) { sep(a); button(137, false); }
  sep(a);
  button(138, false);
  sep(2);
  return v;
}

std::vector<int> ToolBarDownButtons(int scheme) {
  std::vector<int> down;
  if (scheme >= 0 && scheme <= 3) down.push_back(102 + scheme);
  // Reverses the numbering of CmChartBand: ChartBand 1 is button 110, 7 is button 116, and 0, the
  // world, is button 117.
  down.push_back(ChartBand == 0 ? 117 : 109 + ChartBand);
  if (PlottingScreen) down.push_back(107);
  if (View3DAvailable) {
    if (ChartBackground2D) down.push_back(133);
    if (View3DOn) down.push_back(134);
  }
  if (InsetShown) down.push_back(106);
  if (CourseUp) down.push_back(120);
  if (RadarModeOn()) down.push_back(121);
  if (ShowRadarTargets) {
    int32_t source;
    {
      NavDataLock lock(NavDataMutex);
      // Copied under the lock so that both comparisons below see the same value and the lock is
      // released before the list grows.
      source = RadarSource;
    }
    if (source == 1) down.push_back(126);
    if (source == 2) down.push_back(127);
  }
  if (ShowAisTargets) down.push_back(139);
  return down;
}
