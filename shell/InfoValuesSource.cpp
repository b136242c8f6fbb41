/*
 * Collects the fix quality, link, recording and trip values into one snapshot, and registers the
 * function that does so as the info gadgets' source.
 */
#include "shell/InfoValuesSource.h"

#include "chartwin/MapWindowTimerState.h"
#include "navio/NavRecords.h"
#include "navio/NmeaParser.h"
#include "shell/Gadgets.h"
#include "shell/Globals.h"
#include "userdata/SetupRecord.h"
#include "userdata/TrackRecording.h"

InfoValues LiveInfoValues() {
  InfoValues v;
  {
    // Held only while the two fields are copied, so that both come from the same state of the
    // record.
    std::lock_guard<std::recursive_mutex> lock(NavDataMutex);
    v.fixQuality = NavRecord.fixQuality;
    v.satellites = NavRecord.satellites;
  }
  v.linkPresent = LinkPresent.load() != 0;
  v.gpsAlive = GpsAlive.load() != 0;
  v.qualitySentences = GgaSeen.load() != 0;
  v.recordingToDatabase = RecordingTrackId != 0;
  v.recordingPointNumber = RecordingPointNumber;
  v.blinkPhase = BlinkPhase != 0;
  // The ring counts as full once its last slot holds a latitude other than 0.
  v.trackRingFull = TrackRingLat[kTrackRingSlots - 1] != 0.0;
  v.trackRingIndex = TrackRingIndex;
  v.trackColour = TrackColour;
  v.tripDistance = TripDistance;
  // The trip clock stands still until the ship has moved.
  if (TripDistance == 0.0f) TripStartTime = NowTime;
  v.tripSeconds = static_cast<uint32_t>(NowTime - TripStartTime);
  return v;
}

void InstallLiveInfoValues() { SetInfoValuesSource(LiveInfoValues); }
