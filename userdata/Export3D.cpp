#include "userdata/Export3D.h"

#include <cmath>

chart::GeoPoint ClipOrigin;
float VtkLonScale = 1.0f;
int32_t VtkPointCount;

namespace {
std::FILE* vtkFile = nullptr;
}  // namespace

int32_t VtkX(int32_t longitude) {
  return static_cast<int32_t>(std::trunc((static_cast<double>(longitude) - ClipOrigin.x) * VtkLonScale));
}

int32_t VtkY(int32_t latitude) { return static_cast<int32_t>(static_cast<int64_t>(latitude) - ClipOrigin.y); }

bool WriteVtkPoint(const chart::GeoPoint& position, double z) {
  if (!vtkFile) return false;
  std::fprintf(vtkFile, "%ld %ld %.1f\n", static_cast<long>(VtkX(position.x)), static_cast<long>(VtkY(position.y)), z);
  ++VtkPointCount;
  return true;
}
