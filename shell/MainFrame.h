#pragma once
// The main frame and the tool bar's content.
#include <string>
#include <vector>

#include "platform/ui/ControlBar.h"
#include "platform/ui/Frame.h"

class TMyFrame : public ui::DecoratedMDIFrame {
 public:
  TMyFrame(const char* title, ui::MDIClient* client);
  ~TMyFrame() override;
  void SetupWindow() override;
};

// The main frame once it is set up (null before and after); the keyboard hook and the chart
// window's timer read it.
extern ui::Window* MainWindowHandle;

// One place of the tool bar, left to right.
struct ToolBarItem {
  enum Kind { Button, Separator, Text } kind;
  int id = 0;            // command id (buttons), 100 for the zoom text
  bool toggle = false;   // non-exclusive button
  int size = 0;          // separator width
  bool wide = false;     // separator as wide as possible
};
struct ToolBarConditions {
  int screenWidth = 1280;
  bool asWindow = false;
  bool view3D = false;
  bool radarSeen = false;
  bool radarSource1 = false, radarSource2 = false;
  bool ais = false;
  bool stationPaired = false;
  bool help = false;
};
// The zoom gadget's text for a zoom factor: "x 1/4", "x 1/2", "x 1", "x 2" ... "x 64".
std::string ZoomFactorText(double zoom);
std::vector<ToolBarItem> ToolBarLayout(const ToolBarConditions& c);
// Command ids of the buttons that start down for the current state and scheme.
std::vector<int> ToolBarDownButtons(int scheme);
