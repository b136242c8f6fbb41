#pragma once
// The application's tool bar and status bar as the chart window, its timer, its inset and the
// dialogs reach them. The shell owns both bars and installs itself here when the application
// object is made; while nothing is installed (before that, after it, in a test that makes no
// application) there are no bars and every update is dropped.
namespace ui { class ButtonGadget; }

class TAppBars {
 public:
  virtual ~TAppBars() = default;

  // A button of the tool bar by command id; null when it is not on the bar.
  virtual ui::ButtonGadget* ToolBarButton(int id) const = 0;
  // The tool bar made again: the colour scheme picks the glyphs, the radar sources and the
  // station pairing which buttons stand on it.
  virtual void RebuildToolBar(int scheme) = 0;

  // The status-bar gadgets and the tool bar's zoom text; positions in degrees.
  virtual void ShowCursorPosition(double latitude, double longitude) = 0;
  virtual void ShowOwnPosition(double latitude, double longitude) = 0;
  virtual void ShowChartScale(double scale) = 0;
  virtual void ShowZoomText(const char* text) = 0;
  // The GPS gadget alone (its fix state changed), or the four information gadgets together.
  virtual void RefreshGpsGadget() = 0;
  virtual void RefreshInfoGadgets() = 0;
};

// Null while no application has installed its bars.
TAppBars* AppBars();
void SetAppBars(TAppBars* bars);

// The tool-bar button `id` shown up or down; nothing when it is not on the bar.
void SetToolBarButtonDown(int id, bool down);
