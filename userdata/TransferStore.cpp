/*
 * Stores imported objects in the database and hands imported soundings to an installed hook, each
 * after its own check.
 */
#include "userdata/TransferStore.h"

#include <cmath>

#include "platform/isam/Isam.h"
#include "userdata/Database.h"

int32_t LastAddedId;
SeabedTransferHooks SeabedTransfer;

bool AddObjectRecord() {
  if (!TheDatabase) return false;
  TKey2 position = PositionKey(ObjectBuffer.Type, ObjectBuffer.Lat, ObjectBuffer.Lon);
  if (isam::EQLKEY(kIdKeyTypePos, position.b) != 0) return false;
  // Replaces the id the buffer came with, even if ADDREC then fails.
  ObjectBuffer.Id = TheDatabase->NewObjectId();
  if (isam::ADDREC(kIdFile, &ObjectBuffer) != isam::kOk) return false;
  LastAddedId = ObjectBuffer.Id;
  return true;
}

bool AddDepthPoint(int32_t x, int32_t y, float metres) {
  const double lon = x * (180.0 / 2147483648.0), lat = y * (180.0 / 2147483648.0);
  // The depth test is a negated range, so NaN is refused too.
  if (std::abs(lon) > 180.0 || std::abs(lat) > 90.0 || !(metres >= 0.0f && metres <= 6500.0f)) return false;
  return SeabedTransfer.addSounding && SeabedTransfer.addSounding(x, y, metres);
}
