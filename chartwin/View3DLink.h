#pragma once
// The chart window's side of the external 3D view: switching it on and off (which starts the
// 3D program), keeping the own ship and its look-ahead point in the view record, taking back a
// point picked in the 3D view, exporting a new clip for a new view, noticing a closed 3D
// window, and the hand-shake by which the 3D side announces a seabed picture for the 2D
// background. Everything runs on the GUI thread and only while the mailbox library is
// present; status word C is the only interlock with the 3D program.
#include "platform/chart/GeoTypes.h"
#include "userdata/Export3D.h"

class TMapWindowChart;

inline constexpr const char* kViewerProgram = "Tuvask";
// The 3D program claims this title while its window is open.
inline constexpr const char* kViewerWindowTitle = "Ferolund 3D View";
inline constexpr int kView3DCommand = 134;

// The chart window as the 3D export sees it: the main view and the window's view rectangle.
class TMapWindowClip3D : public Clip3DWindow {
 public:
  explicit TMapWindowClip3D(TMapWindowChart& window) : window_(window) {}
  chart::Point ToWindow(const chart::GeoPoint& position) const override;
  double DisplayScale() const override;
  bool HasMainMap() const override;
  const chart::Map* MainMap() const override;
  chart::GeoRect ViewRect() const override;
  // The scale of the band shown (ChartBand).
  double BandScale() const override;
  chart::TCm93Db* ChartDatabase() override;
  void ShowBusyCursor(bool on) override;

 private:
  TMapWindowChart& window_;
};

namespace chartwin {

// The 3D command: toggles View3DOn. Switched on it clears the "view off" bit, exports a clip
// (without the 2D background, at band C or more detailed), starts the 3D program unless the
// one started before still runs, and asks for a re-centring when the 3D window would cover
// the ship's way (following, heading west). Switched off it takes the mailbox's record and
// sets the "view off" bit.
void Switch3DView(TMapWindowChart& window);

// After a fix: the own ship and its look-ahead point into the record (or -1 once while the
// ship is outside the chart window) and the 3D side's picked point back. True when a point
// was taken into PickPoint3D (the timer's) and CursorPosition.
bool Exchange3DAfterFix(TMapWindowChart& window);

// A new view: a fresh clip when the 3D side or the survey wants one; a 3D view whose window
// has gone is switched off (and its tool-bar button shown up).
void Export3DForNewView(TMapWindowChart& window);

// Every half tick: the 3D side's "seabed picture ready". True when the chart window must be
// repainted with its background to take the picture.
bool Take3DPicture();

}  // namespace chartwin
