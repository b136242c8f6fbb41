#pragma once
// The decisions behind a change of scale, centre or orientation of the chart window, kept
// apart from the window so that each rule can be checked on its own.
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

#include "platform/chart/GeoTypes.h"

namespace chartwin {

inline constexpr int32_t kLatitudeLimit = 954437177;  // 80 degrees in chart units
inline constexpr double kMinChartScale = 1000.0;
inline constexpr double kMaxChartScale = 40000000.0;

// Anything not >= 1000 (NaN included) becomes 1000; above 1:40 000 000 becomes 40 000 000.
double ClampChartScale(double scale);

// North up unless course-up, or radar mode with a rotation letter other than 'N'.
bool ComputeNorthUp(bool courseUp, bool radarMode, char radarRotation);

int32_t ClampCentreLatitude(int32_t y);

// What rotates the view. Degrees; the caller turns them into radians.
struct RotationInputs {
  bool DrawingMainView = true;
  bool NorthUp = true;
  bool FollowShip = false;
  int ChartBand = 0;
  bool CourseUp = false;
  bool RadarMode = false;
  char RadarRotation = 'H';
  double Cog = 0;                   // degrees
  double Sog = 0;                   // knots
  double SteeringHeading = 0;       // degrees
  double RadarCourseUpHeading = 0;  // degrees
};

// Only a following main view that is not north up and shows band C or more detailed turns.
bool ViewMayRotate(const RotationInputs& in);

// The rotation after a scale change: nullopt leaves the view's azimuth as it was (radar mode
// with an unknown rotation letter).
std::optional<double> ScaleChangeAzimuthDegrees(const RotationInputs& in);
// The rotation after a re-centring: COG without the speed test, also for the radar's
// course-up; any letter other than 'C' and 'H' in radar mode turns the chart north up.
double RecentreAzimuthDegrees(const RotationInputs& in);

// Zoom gadget text for one of the nine zoom factors; empty for anything else.
const char* ZoomText(double zoomFactor);

// The window point that becomes the centre when the view leads a fast ship: ahead of the
// own ship along COG, further ahead the larger the look-ahead margin and the scale ratio.
chart::Point LookAheadWindowPoint(chart::Point ownWindowPoint, double cogDegrees, float viewAzimuthRadians,
                                  int lookAheadMargin, int clientWidth, int clientHeight, float ratio,
                                  bool northUp);
// The look-ahead is taken from the ship's place in the view, which says nothing once the
// ship lies beyond the window (a first fix far from the view, a jump of the fix): the view
// then goes to the ship itself.
bool LookAheadFromView(chart::Point ownWindowPoint, int clientWidth, int clientHeight);

// South and north edge (chart units) of a map of the display scale centred on a point.
using LatitudeExtentFn = std::function<std::optional<std::pair<int32_t, int32_t>>(chart::GeoPoint centre)>;

// Moves the centre until the view lies between 80 degrees south and north. A view taller
// than that band cannot fit: after maxPasses the centre latitude is clamped to the band
// instead of looping for ever. A map that cannot be made leaves the centre as it is.
chart::GeoPoint FitCentreLatitude(chart::GeoPoint p, const LatitudeExtentFn& extent, int maxPasses = 20);

// Screen millimetres from the monitor size setting; other sizes keep the current values.
struct ScreenSize {
  int32_t w = 0, h = 0;
};
ScreenSize ScreenMillimetresFor(int monitorInches, ScreenSize current);
// Pixels per metre of the screen, both taken from the width.
int32_t PixelsPerMetreFrom(int32_t screenPixelsWidth, int32_t screenMillimetresWidth);

// The 3D window's rectangle (width, height, x, y) for the mailbox record.
struct Window3DRect {
  int32_t w = 0, h = 0, x = 0, y = 0;
};
Window3DRect View3DWindowRect(bool dualMonitor, ScreenSize screenPixels, ScreenSize secondMonitor, bool asWindow);

}  // namespace chartwin
