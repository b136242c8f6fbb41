#pragma once
// The tide curve control of the tides dialog: one day's curve of a station with its daylight
// and twilight shading, the hour grid and the present time, and the time and height under
// the mouse written to two statics of the dialog.
#include <ctime>
#include <string>

#include "platform/ui/Controls.h"

class TideWave;

// 1 when summer time is in force in the local time zone on the given day (noon), else 0:
// the tides dialog shows the library's standard times this much later.
int SummerTimeHours(int day, int month, int year);
int SummerTimeHours(const TideWave& wave);  // the day of its prediction

// The text of the time and the height under a mouse x (client pixels) on a curve of inner
// width innerWidth with pointCount points; summer is SummerTimeHours() of the day shown.
struct CurveReading {
  std::string time;  // "%02i:%02i"
  int point;         // index of the point whose height is shown
};
CurveReading ReadCurveAt(int clientX, int innerWidth, int pointCount, int summer);

class TGraphWindow : public ui::Control {
 public:
  static constexpr int kCursorResource = 19995;
  // The statics of the parent dialog that receive the time and height under the mouse.
  static constexpr int kTimeStatic = 1418, kHeightStatic = 1419;

  TGraphWindow(ui::Window* parent, int id);
  // The curve it draws; owned by the dialog. Null draws the empty frame.
  void SetWave(TideWave* wave) { wave_ = wave; }
  TideWave* Wave() const { return wave_; }
  // The clock of the present-time line (UTC seconds); 0 reads the system clock.
  void SetClockForTesting(time_t utc) { clock_ = utc; }

  void SetupWindow() override;
  void Paint(ui::DC& dc, bool erase, const ui::Rect& rect) override;
  void EvMouseMove(unsigned modKeys, ui::Point p) override;
  // Draws the curve into a DC of the client's size (the paint handler's work).
  void DrawCurve(ui::DC& dc, const ui::Rect& client);

 private:
  TideWave* wave_ = nullptr;
  time_t clock_ = 0;
};
