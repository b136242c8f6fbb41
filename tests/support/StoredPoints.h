#pragma once
// The points of a stored object (track, route, line) as they stand in the user database, in
// key order.
#include <cstdint>
#include <vector>

#include "platform/isam/Isam.h"
#include "userdata/Database.h"

namespace testsupport {

inline std::vector<TPointRecord> PointsOf(int32_t owner) {
  std::vector<TPointRecord> points;
  TPointRecord p{};
  for (int rc = isam::GTEREC(kPointKey, PointKey(owner, 0).b, &p); rc == isam::kOk && p.OwnerId == owner;
       rc = isam::NXTREC(kPointKey, &p))
    points.push_back(p);
  return points;
}

}  // namespace testsupport
