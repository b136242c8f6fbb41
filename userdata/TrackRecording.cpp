#include "userdata/TrackRecording.h"

#include <cmath>
#include <cstring>

#include "navio/NavRecords.h"
#include "platform/isam/Isam.h"
#include "platform/ui/Cursor.h"
#include "shell/Globals.h"
#include "userdata/Database.h"
#include "userdata/SetupRecord.h"

uint8_t TrackRecordingOn;
int RecordingTrackId;
int RecordingPointNumber;
int TrackPointCount;
uint8_t TrackSaveRequest;
uint8_t TrackSaveRetry;
uint8_t NewObjectInfoOn;
chart::GeoPoint LastTrackPoint;
StoredObjectInfoDialogFn StoredObjectInfoDialog;

namespace {

int32_t StoreUnits(double degrees) { return static_cast<int32_t>(std::trunc(degrees * 600000.0)); }
int32_t ChartToStore(int32_t units) { return static_cast<int32_t>(std::trunc(units * 8.381903171539305e-8 * 600000.0)); }

// The navigator names the new track in its information dialog; the pointer goes back where it was.
void OfferInfoDialog() {
  if (!StoredObjectInfoDialog) return;
  ui::Point at;
  ui::GetCursorPos(at);
  SelectedObject = ObjectBuffer;
  StoredObjectInfoDialog(at.x, at.y);
  ui::SetCursorPos(at.x, at.y);
}

}  // namespace

int TrackRingPointCount() {
  int n = 0;
  for (double lat : TrackRingLat) n += lat != 0.0;
  return n;
}

void ClearTrackRing() {
  for (double& lat : TrackRingLat) lat = 0.0;
  TrackRingIndex = 0;
  TrackSaveRetry = 0;  // nothing left to save
}

void DbaseWin::StartTrackRecording() {
  TrackRecordingOn = 1;
  const int id = NewObjectId();
  TripStartTime = NowTime;
  const TNavRecord nav = NavRecordSnapshot();
  ObjectBuffer = TObjectRecord{};
  ObjectBuffer.Type = kTrack;
  ObjectBuffer.Id = id;
  ObjectBuffer.Lat = ObjectBuffer.Lat2 = StoreUnits(nav.latitude);
  ObjectBuffer.Lon = ObjectBuffer.Lon2 = StoreUnits(nav.longitude);
  ObjectBuffer.Time = static_cast<int32_t>(TripStartTime);
  ObjectBuffer.Colour = TrackColour;
  if (isam::ADDREC(kIdFile, &ObjectBuffer) != isam::kOk) {
    // Nothing is being recorded: a later stop must not take the ring's fixes with it.
    RecordingTrackId = 0;
    TrackRecordingOn = 0;
    return;
  }
  RecordingTrackId = id;
  RecordingPointNumber = 0;
  ClearTrackRing();
  LastTrackPoint.y = 0;
  TripDistance = 0.0f;
  TrackPointCount = 0;
  // An event key starting the recording holds its key code (100 and up): no dialog then.
  if (NewObjectInfoOn && SymbolIndex < 100) OfferInfoDialog();
}

void DbaseWin::StopTrackRecording() {
  // Only a running recording is stopped: an event key after a failed start, or a second stop
  // before the timer's last point, must neither clear the ring nor rewrite the header.
  if (!TrackRecordingOn || RecordingTrackId == 0) {
    TrackRecordingOn = 0;
    return;
  }
  TrackRecordingOn = 0;
  TripStartTime = NowTime;
  TObjectRecord header;
  TKey1 key = ObjectKey(kTrack, RecordingTrackId);
  if (isam::EQLREC(kIdKeyTypeId, key.b, &header) == isam::kOk && header.Id == RecordingTrackId) {
    const TNavRecord nav = NavRecordSnapshot();
    header.Lat2 = StoreUnits(nav.latitude);
    header.Lon2 = StoreUnits(nav.longitude);
    header.Time = static_cast<int32_t>(TripStartTime);
    header.Length = static_cast<uint16_t>(std::lround(TripDistance * 10.0f));
    header.Count = static_cast<uint16_t>(TrackPointCount);
    DbError = static_cast<int16_t>(isam::RWTREC(kIdFile, &header));
  }
  ClearTrackRing();
  TrackSaveRequest = 1;
  TripDistance = 0.0f;
  TrackPointCount = 0;
}

void DbaseWin::StoreRingPoint(int slot, int ownerId) {
  if (slot < 0 || slot >= kTrackRingSlots) return;
  PointBuffer = TPointRecord{};
  PointBuffer.OwnerId = ownerId;
  PointBuffer.Number = static_cast<uint16_t>(TrackPointCount++);
  PointBuffer.Lat = StoreUnits(TrackRingLat[slot]);
  PointBuffer.Lon = StoreUnits(TrackRingLon[slot]);
  PointBuffer.Time = static_cast<int32_t>(TrackRingTime[slot]);
  PointBuffer.Value1 = static_cast<uint16_t>(TrackRingSog[slot]);
  PointBuffer.Value2 = static_cast<uint16_t>(TrackRingCog[slot]);
  PointBuffer.Value3 = static_cast<int16_t>(TrackRingTemp[slot]);
  PointBuffer.Value4 = PointBuffer.Value5 = static_cast<uint16_t>(TrackRingDepth[slot]);
  WritePointRecord();
}

void DbaseWin::SaveBufferedTrack() {
  const int id = NewObjectId();
  TrackPointCount = 0;
  TripStartTime = NowTime;
  const int index = (TrackRingIndex >= 0 && TrackRingIndex < kTrackRingSlots) ? TrackRingIndex : 0;
  // Oldest first: the filled slots from the next one on, then those before it.
  int order[kTrackRingSlots];
  int count = 0;
  for (int slot = index; slot < kTrackRingSlots; ++slot)
    if (TrackRingLat[slot] != 0.0) order[count++] = slot;
  for (int slot = 0; slot < index; ++slot) order[count++] = slot;
  const int first = count > 0 ? order[0] : 0;
  // The newest fix is the slot before the next one, also when the ring has just wrapped.
  const int newest = (index + kTrackRingSlots - 1) % kTrackRingSlots;

  ObjectBuffer = TObjectRecord{};
  ObjectBuffer.Type = kTrack;
  ObjectBuffer.Id = id;
  ObjectBuffer.Count = static_cast<uint16_t>(count);
  ObjectBuffer.Lat = StoreUnits(TrackRingLat[newest]);
  ObjectBuffer.Lon = StoreUnits(TrackRingLon[newest]);
  ObjectBuffer.Lat2 = StoreUnits(TrackRingLat[first]);
  ObjectBuffer.Lon2 = StoreUnits(TrackRingLon[first]);
  ObjectBuffer.Time = static_cast<int32_t>(TripStartTime);
  ObjectBuffer.Colour = TrackColour;
  ObjectBuffer.Length = static_cast<uint16_t>(std::trunc(TripDistance * 10.0f));
  // The header goes first: when it cannot be stored (another track starts exactly at the
  // newest fix) no point is left behind without an owner. The ring stays, and the save is
  // tried again once the next track point has moved the newest fix, not at every fix.
  if (isam::ADDREC(kIdFile, &ObjectBuffer) != isam::kOk) {
    TrackSaveRequest = 0;
    TrackSaveRetry = 1;
    return;
  }
  for (int k = 0; k < count; ++k) StoreRingPoint(order[k], id);

  ClearTrackRing();
  TripDistance = 0.0f;
  TrackPointCount = 0;
  RedrawRequest.store(1);
  if (NewObjectInfoOn) OfferInfoDialog();
}

void DbaseWin::SaveTargetTrack(int slot) {
  if (slot < 0 || slot >= kTargetSlots) return;
  // The reader threads update the table: the trail is copied under the lock, written without it.
  TTargetRecord target;
  {
    NavDataLock lock(NavDataMutex);
    target = TargetTable[slot];
  }
  const int count = target.trailCount > 101 ? 101 : target.trailCount;
  if (target.number < 0 || count < 5) return;

  const int id = NewObjectId();
  ObjectBuffer = TObjectRecord{};
  ObjectBuffer.Type = kTrack;
  ObjectBuffer.Id = id;
  ObjectBuffer.Count = static_cast<uint16_t>(count);
  const TIntPoint& newest = target.trailChartPoints[count - 1];
  const TIntPoint& oldest = target.trailChartPoints[0];
  ObjectBuffer.Lat = ChartToStore(newest.y);
  ObjectBuffer.Lon = ChartToStore(newest.x);
  ObjectBuffer.Lat2 = ChartToStore(oldest.y);
  ObjectBuffer.Lon2 = ChartToStore(oldest.x);
  ObjectBuffer.Time = static_cast<int32_t>(TripStartTime);
  ObjectBuffer.Colour = static_cast<uint16_t>(target.trailColour);
  // The name field stays terminated: at most 29 characters of the target's name.
  const size_t length = strnlen(target.name, sizeof target.name);
  if (length == 0) std::memcpy(ObjectBuffer.Name, "ARPA", 4);
  else std::memcpy(ObjectBuffer.Name, target.name, length < sizeof ObjectBuffer.Name ? length : sizeof ObjectBuffer.Name - 1);
  // Another track ending exactly where this trail ends (two targets that met, or the same
  // trail saved twice) would refuse the header; the caller frees the slot after the save,
  // so the trail would be lost. The header moves east by one store unit until it fits.
  if (AddObjectHeader(ObjectBuffer) != isam::kOk) return;

  for (int k = 0; k < count; ++k) {
    PointBuffer = TPointRecord{};
    PointBuffer.OwnerId = id;
    PointBuffer.Number = static_cast<uint16_t>(k + 1);
    PointBuffer.Lat = ChartToStore(target.trailChartPoints[k].y);
    PointBuffer.Lon = ChartToStore(target.trailChartPoints[k].x);
    // The trail holds speed and course already in tenths (the last entries of a full trail
    // beyond the per-point arrays carry none).
    if (k < 100) {
      PointBuffer.Value1 = static_cast<uint16_t>(target.trailSpeeds[k]);
      PointBuffer.Value2 = static_cast<uint16_t>(target.trailCourses[k]);
      PointBuffer.Time = static_cast<int32_t>(target.trailTimes[k]);
    }
    WritePointRecord();
  }

  NavDataLock lock(NavDataMutex);
  TTargetRecord& t = TargetTable[slot];
  if (t.number != target.number || t.trailCount < 1) return;
  const int last = (t.trailCount > 101 ? 101 : t.trailCount) - 1;
  t.trailChartPoints[0] = t.trailChartPoints[last];
  if (last < 100) {
    t.trailWindowPoints[0] = t.trailWindowPoints[last];
    t.trailCourses[0] = t.trailCourses[last];
    t.trailSpeeds[0] = t.trailSpeeds[last];
    t.trailTimes[0] = t.trailTimes[last];
  }
  t.trailCount = 1;
}
