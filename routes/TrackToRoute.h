#pragma once
// A new route from a stored track: the track's points are thinned to the allowed deviation
// and stored as a route that becomes the active one.
//
// The thinning is a recursive farthest-point split on open and closed polylines, with a
// vertex shift that moves each new vertex sideways so that both legs next to it keep every
// skipped point within the tolerance; a curved track then needs fewer vertices.
// GUI thread.
#include <vector>

struct SimplifyPoint {
  double x = 0.0, y = 0.0;
};

// Makes the route from the track whose header is in SelectedObject, stores it with a new id
// and sets ActiveRouteId. False (and nothing stored) when the track has fewer than two points
// or its header cannot be stored.
bool TrackToRoute();

// The kept points of `points` (a closed polyline, whose first and last points are the same,
// ends with its first kept point once more). The tolerance is in the plane's units. Without
// the vertex shift it is the plain farthest-point split.
std::vector<SimplifyPoint> SimplifyPolyline(const SimplifyPoint* points, int count, double tolerance,
                                            bool vertexShift = true);

// ---- Plane geometry of the thinning ----
double PointDistance(SimplifyPoint p, SimplifyPoint q);
// The vector from line AB to P, perpendicular to it, and the length of P's projection on AB
// measured from A; for A = B the vector A->P and projection 0.
SimplifyPoint ProjectOnSegment(SimplifyPoint a, SimplifyPoint b, SimplifyPoint p, double& projection);
// Distance from P to the segment AB.
double PointSegmentDistance(SimplifyPoint p, SimplifyPoint a, SimplifyPoint b);
// -1 when C and D lie on the same side of line AB, else +1.
int SideOfSegment(SimplifyPoint a, SimplifyPoint b, SimplifyPoint c, SimplifyPoint d);
inline bool IsNegative(double x) { return x < 0.0; }
