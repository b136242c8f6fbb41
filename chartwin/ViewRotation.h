#pragma once
// Fixed-point rotation of a chart view: map-plane points turn about the view origin by the
// view's azimuth into window coordinates (origin at the client centre, y up) and back.
// Integer arithmetic keeps the engine's drawing and the program's own overlays on exactly
// the same pixels.
#include <cstdint>

#include "platform/chart/GeoTypes.h"

namespace chartwin {

inline constexpr int32_t kFixedOne = 1 << 30;  // 1.0 in the rotation's 2.30 fixed point

struct FixedRotation {
  int32_t Cos = kFixedOne;
  int32_t Sin = 0;
};

// Degrees to radians as the view stores them (the factor is applied in double, the
// result kept as float).
inline constexpr double kDegToRad = 0.017453292519943295;
inline constexpr double kRadToDeg = 57.29577951308232;

// The cosine and sine are taken of the float angle, so 90 degrees gives a cosine of -47
// units rather than 0: the rest of the program relies on exactly these values.
FixedRotation RotationFor(float azimuthRadians);

// Map plane -> window: w = R(a) * (m - origin), each component shifted arithmetically by 30.
chart::Point RotateMapToWin(chart::Point m, chart::Point origin, FixedRotation r);
// Window -> map plane: m = R(-a) * w + origin.
chart::Point RotateWinToMap(chart::Point w, chart::Point origin, FixedRotation r);

// Bounding box of the four corners after a point conversion: corners (x0,y0), (x1,y1),
// (x0,y1), (x1,y0), result (min x, min y, max x, max y).
template <class PointFn>
chart::Rect ConvertRectCorners(const chart::Rect& in, PointFn&& fn) {
  const chart::Point c[4] = {fn(chart::Point{in.left, in.top}), fn(chart::Point{in.right, in.bottom}),
                             fn(chart::Point{in.left, in.bottom}), fn(chart::Point{in.right, in.top})};
  chart::Rect out{c[0].x, c[0].y, c[0].x, c[0].y};
  for (const auto& p : c) {
    if (p.x < out.left) out.left = p.x;
    if (p.y < out.top) out.top = p.y;
    if (p.x > out.right) out.right = p.x;
    if (p.y > out.bottom) out.bottom = p.y;
  }
  return out;
}

// Client pixel <-> window point for a client rectangle: cx = (left + right + 1) >> 1,
// cy = (top + bottom + 1) >> 1.
struct ClientCentre {
  int32_t cx = 0, cy = 0;
};
ClientCentre CentreOf(const chart::Rect& client);
chart::Point ClientToWindow(chart::Point pixel, ClientCentre c);
chart::Point WindowToClient(chart::Point window, ClientCentre c);
// The client rectangle in window coordinates: (left - cx, cy - bottom, right - cx, cy - top).
chart::Rect ClientRectInWindow(const chart::Rect& client);

}  // namespace chartwin
