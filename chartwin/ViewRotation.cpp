/*
 * Turns points between map plane and window with a fixed-point cosine and sine, and moves them
 * between window and client pixels about the client centre. RotationFor supplies the factors and
 * CentreOf the centre; both directions of a conversion need the same ones to match. The point
 * conversions work in 64 bits and saturate rather than wrap.
 */
#include "chartwin/ViewRotation.h"

#include <cmath>
#include <limits>

namespace chartwin {
namespace {

int32_t Saturate(int64_t v) {
  if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

// The products of a 32-bit coordinate and a 2.30 factor fit in 63 bits; their sum too.
// >> on a negative int64 is an arithmetic shift in C++20, rounding towards minus infinity.
int64_t Shift30(int64_t v) { return v >> 30; }

}  // namespace

FixedRotation RotationFor(float azimuthRadians) {
  const double a = static_cast<double>(azimuthRadians);
  FixedRotation r;
  r.Cos = static_cast<int32_t>(std::lround(std::cos(a) * 1073741824.0));
  r.Sin = static_cast<int32_t>(std::lround(std::sin(a) * 1073741824.0));
  return r;
}

// At 90 degrees a point 100 units right of the origin gives x = 100 * -47 >> 30 = -1, not 0,
// because the shift rounds down, and y = 100.
chart::Point RotateMapToWin(chart::Point m, chart::Point origin, FixedRotation r) {
  const int64_t dx = int64_t{m.x} - origin.x;
  const int64_t dy = int64_t{m.y} - origin.y;
  return {Saturate(Shift30(dx * r.Cos - dy * r.Sin)), Saturate(Shift30(dx * r.Sin + dy * r.Cos))};
}

chart::Point RotateWinToMap(chart::Point w, chart::Point origin, FixedRotation r) {
  const int64_t wx = w.x, wy = w.y;
  // The origin is added before saturating, so a turned value beyond 32 bits can still come back
  // into range.
  return {Saturate(Shift30(wx * r.Cos + wy * r.Sin) + origin.x),
          Saturate(Shift30(wy * r.Cos - wx * r.Sin) + origin.y)};
}

ClientCentre CentreOf(const chart::Rect& client) {
  // The + 1 rounds an odd sum up: edges 0 and 801 give a centre of 401.
  return {static_cast<int32_t>((int64_t{client.left} + client.right + 1) >> 1),
          static_cast<int32_t>((int64_t{client.top} + client.bottom + 1) >> 1)};
}

chart::Point ClientToWindow(chart::Point pixel, ClientCentre c) {
  return {Saturate(int64_t{pixel.x} - c.cx), Saturate(int64_t{c.cy} - pixel.y)};
}

chart::Point WindowToClient(chart::Point window, ClientCentre c) {
  return {Saturate(int64_t{c.cx} + window.x), Saturate(int64_t{c.cy} - window.y)};
}

// Turning y up swaps the edges: 800 by 600 pixels become (-400, -300, 400, 300), so top holds the
// smaller y.
chart::Rect ClientRectInWindow(const chart::Rect& client) {
  const ClientCentre c = CentreOf(client);
  return {client.left - c.cx, c.cy - client.bottom, client.right - c.cx, c.cy - client.top};
}

}  // namespace chartwin
