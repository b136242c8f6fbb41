#include "routes/TrackToRoute.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/isam/Isam.h"
#include "navio/RoutePoints.h"
#include "shell/Globals.h"
#include "userdata/Database.h"
#include "userdata/SetupRecord.h"

double PointDistance(SimplifyPoint p, SimplifyPoint q) { return std::hypot(q.x - p.x, q.y - p.y); }

SimplifyPoint ProjectOnSegment(SimplifyPoint a, SimplifyPoint b, SimplifyPoint p, double& projection) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double px = p.x - a.x, py = p.y - a.y;
  const double len = std::hypot(dx, dy);
  if (len == 0.0) {
    projection = 0.0;
    return {px, py};
  }
  const double ux = dx / len, uy = dy / len;
  projection = px * ux + py * uy;
  return {px - projection * ux, py - projection * uy};
}

double PointSegmentDistance(SimplifyPoint p, SimplifyPoint a, SimplifyPoint b) {
  const double len = PointDistance(a, b);
  if (len == 0.0) return PointDistance(p, a);
  double along = 0.0;
  const SimplifyPoint v = ProjectOnSegment(a, b, p, along);
  const double fraction = along / len;
  if (fraction < 0.0) return PointDistance(p, a);
  if (fraction > 1.0) return PointDistance(p, b);
  return std::hypot(v.x, v.y);
}

int SideOfSegment(SimplifyPoint a, SimplifyPoint b, SimplifyPoint c, SimplifyPoint d) {
  double along = 0.0;
  const SimplifyPoint vc = ProjectOnSegment(a, b, c, along);
  const SimplifyPoint vd = ProjectOnSegment(a, b, d, along);
  const bool same = IsNegative(vc.x) == IsNegative(vd.x) && IsNegative(vc.y) == IsNegative(vd.y);
  return same ? -1 : 1;
}

namespace {

constexpr int kShiftTries = 10;
constexpr int kDepthLimit = 32000;

// Work data of one thinning; the spans run forward from first to last, wrapping after the
// last point, and the slot after the last point is the scratch span of the vertex shift.
class Simplifier {
 public:
  Simplifier(const SimplifyPoint* points, int count, double tolerance, bool vertexShift)
      : n_(count), tolerance_(tolerance), shift_(vertexShift), point_(count + 1), kept_(count + 1, 0), span_(count + 1) {
    for (int i = 0; i < count; ++i) point_[i] = points[i];
  }

  std::vector<SimplifyPoint> Run() {
    std::vector<SimplifyPoint> out;
    if (n_ <= 0) return out;
    int lowest = 0, highest = 0;
    LoadSimplifyPoints(lowest, highest);
    const bool closed = std::memcmp(&point_[0], &point_[n_ - 1], sizeof(SimplifyPoint)) == 0;
    if (!closed) {
      InitSimplify(0);
      SimplifyRecursive(0, n_ - 1, 0, 0);
    } else {
      // Two starting spans, lowest -> highest and highest -> lowest around the ring. A ring
      // that lies on one latitude has its lowest point also as its highest: both spans would
      // then run round the whole ring and split every point twice, more spans than the table
      // holds. It is split at the point farthest from the lowest instead.
      if (highest == lowest) highest = FarthestFrom(lowest);
      InitSimplify(lowest);
      SimplifyRecursive(lowest, highest, lowest, 0);
    }
    for (int i = 0; i < n_; ++i)
      if (kept_[i]) out.push_back(point_[i]);
    if (closed && !out.empty()) out.push_back(out.front());
    return out;
  }

 private:
  struct Span {
    int first = 0, last = 0;
  };

  void LoadSimplifyPoints(int& lowest, int& highest) {
    lowest = highest = 0;
    for (int i = 0; i < n_; ++i) {
      kept_[i] = 0;
      if (point_[i].y < point_[lowest].y) lowest = i;
      if (point_[i].y > point_[highest].y) highest = i;
    }
  }

  int FarthestFrom(int index) const {
    int best = index;
    double most = 0.0;
    for (int i = 0; i < n_; ++i) {
      const double d = PointDistance(point_[index], point_[i]);
      if (d > most) best = i, most = d;
    }
    return best;
  }

  void InitSimplify(int index) {
    spanCount_ = 0;
    SetSpan(index, index, 0);
    kept_[index] = 1;
  }

  void SetSpan(int first, int last, int slot) { span_[slot] = {first, last}; }

  int Next(int i) const { return i + 1 >= n_ ? 0 : i + 1; }

  // The point strictly inside the span farthest beyond the tolerance from its chord (the first
  // of equal maxima), or -1.
  int FindFarthestPoint(int slot, double& deviation) const {
    const Span s = span_[slot];
    const SimplifyPoint a = point_[s.first], b = point_[s.last];
    int best = -1;
    double most = 0.0;
    for (int i = Next(s.first); i != s.last; i = Next(i)) {
      const double d = PointSegmentDistance(point_[i], a, b);
      if (d > tolerance_ && (best < 0 || d > most)) best = i, most = d;
    }
    deviation = best < 0 ? 0.0 : most;
    return best;
  }

  void SimplifyRecursive(int first, int split, int last, int slot) {
    // Every split keeps a point that was not kept before, so n - 1 spans always suffice;
    // the table's last slot is the vertex shift's scratch span.
    if (depth_ > kDepthLimit || spanCount_ + 1 >= n_) return;
    const int s = ++spanCount_;
    kept_[split] = 1;
    SetSpan(split, last, s);
    SetSpan(first, split, slot);
    double deviation = 0.0;
    const int f = FindFarthestPoint(slot, deviation);
    ++depth_;
    if (f >= 0) {
      if (shift_) ShiftVertex(f, slot);
      SimplifyRecursive(first, f, split, slot);
    }
    const int g = FindFarthestPoint(s, deviation);
    if (g >= 0) {
      if (shift_) ShiftVertex(g, s);
      SimplifyRecursive(split, g, last, s);
    }
    --depth_;
  }

  // Whether some point strictly inside first..last lies beyond the tolerance of its chord; the
  // first one found answers, which is all a shift try needs to know.
  bool AnyBeyond(int first, int last) const {
    const SimplifyPoint a = point_[first], b = point_[last];
    for (int i = Next(first); i != last; i = Next(i))
      if (PointSegmentDistance(point_[i], a, b) > tolerance_) return true;
    return false;
  }

  // Neither half A-P nor P-B has a point beyond the tolerance.
  bool HalvesWithin(int a, int p, int b) const { return !AnyBeyond(a, p) && !AnyBeyond(p, b); }

  static SimplifyPoint Unit(double x, double y, bool& ok) {
    const double len = std::hypot(x, y);
    ok = len != 0.0;
    return ok ? SimplifyPoint{x / len, y / len} : SimplifyPoint{};
  }

  void ShiftVertex(int p, int slot) {
    const int a = span_[slot].first, b = span_[slot].last;
    const SimplifyPoint p0 = point_[p], pa = point_[a], pb = point_[b];
    double d1 = 0.0, d2 = 0.0;
    SetSpan(a, p, n_);
    const int i1 = FindFarthestPoint(n_, d1);
    if (i1 < 0) return;
    d1 *= SideOfSegment(pa, p0, pb, point_[i1]);
    SetSpan(p, b, n_);
    const int i2 = FindFarthestPoint(n_, d2);
    if (i2 < 0) return;
    d2 *= SideOfSegment(p0, pb, pa, point_[i2]);
    if (d1 == 0.0 && d2 == 0.0) return;
    bool ok1 = false, ok2 = false, ok = false;
    const SimplifyPoint u1 = Unit(p0.x - pa.x, p0.y - pa.y, ok1);
    const SimplifyPoint u2 = Unit(p0.x - pb.x, p0.y - pb.y, ok2);
    if (!ok1 || !ok2) return;
    const SimplifyPoint v = Unit(d1 * u2.x + d2 * u1.x, d1 * u2.y + d2 * u1.y, ok);
    if (!ok) return;
    double step = tolerance_;
    auto tryStep = [&] {
      point_[p] = {p0.x + step * v.x, p0.y + step * v.y};
      return HalvesWithin(a, p, b);
    };
    bool good = tryStep();
    if (!good)
      for (int t = 0; t < kShiftTries; ++t) {
        step *= good ? 1.5 : 0.5;
        good = tryStep();
      }
    if (!good) point_[p] = p0;
  }

  int n_;
  double tolerance_;
  bool shift_;
  std::vector<SimplifyPoint> point_;
  std::vector<uint8_t> kept_;
  std::vector<Span> span_;
  int spanCount_ = 0;
  int depth_ = 0;
};

constexpr int kRoutePointsStored = 500;

}  // namespace

std::vector<SimplifyPoint> SimplifyPolyline(const SimplifyPoint* points, int count, double tolerance,
                                            bool vertexShift) {
  if (count <= 0 || points == nullptr) return {};
  return Simplifier(points, count, tolerance, vertexShift).Run();
}

bool TrackToRoute() {
  const TObjectRecord track = SelectedObject;
  // A header count of 0 is not yet known: then the track's points are read to their end.
  const int n = track.Count > 0 ? track.Count : 0xFFFF;
  const int lat0 = track.Lat / 600000;
  const double c = std::cos(lat0 * M_PI / 180.0);

  std::vector<SimplifyPoint> points;
  points.reserve(track.Count > 0 ? track.Count : 64);
  TPointRecord p;
  TKey1 from = PointKey(track.Id, 0);
  for (int rc = isam::GTEREC(kPointKey, from.b, &p);
       rc == isam::kOk && p.OwnerId == track.Id && static_cast<int>(points.size()) < n;
       rc = isam::NXTREC(kPointKey, &p))
    points.push_back({p.Lon / c, static_cast<double>(p.Lat)});
  // A route needs two points; its header would otherwise take a position from nothing.
  if (points.size() < 2) return false;

  const std::vector<SimplifyPoint> kept =
      SimplifyPolyline(points.data(), static_cast<int>(points.size()), TrackToRouteTolerance * 100.0);
  if (kept.size() < 2) return false;

  ObjectBuffer = TObjectRecord{};
  ObjectBuffer.Type = kRoute;
  ObjectBuffer.Id = TheDatabase->NewObjectId();
  ObjectBuffer.Lat = static_cast<int32_t>(std::trunc(kept[0].y));
  ObjectBuffer.Lon = static_cast<int32_t>(std::trunc(kept[0].x * c));
  ObjectBuffer.Time = static_cast<int32_t>(NowTime);
  ObjectBuffer.Colour = 2;
  const int rc = AddObjectHeader(ObjectBuffer);
  if (rc != isam::kOk) {
    // Points under a header that was never stored would be lost to every walk.
    DbError = static_cast<int16_t>(rc);
    return false;
  }

  const int stored = static_cast<int>(kept.size() < kRoutePointsStored ? kept.size() : kRoutePointsStored);
  for (int i = 0; i < stored; ++i) {
    PointBuffer = TPointRecord{};
    PointBuffer.OwnerId = ObjectBuffer.Id;
    PointBuffer.Number = static_cast<uint16_t>(i + 1);
    PointBuffer.Lat = static_cast<int32_t>(std::trunc(kept[i].y));
    PointBuffer.Lon = static_cast<int32_t>(std::trunc(kept[i].x * c));
    PointBuffer.Time = static_cast<int32_t>(NowTime);
    TheDatabase->WritePointRecord();
  }
  ActiveRouteId = ObjectBuffer.Id;
  return true;
}
