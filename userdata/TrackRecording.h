#pragma once
// The own ship's track: the 500-fix ring kept in memory (and in the settings record), a
// recording straight into the database, and the saving of the ring and of target trails as
// stored tracks. The DbaseWin members live in TrackRecording.cpp; the ring arrays are
// declared with the settings record that carries them. GUI thread.
#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/chart/GeoTypes.h"

extern uint8_t TrackRecordingOn;      // a recording into the database was started, not stopped
extern int RecordingTrackId;          // the track being recorded (0 none): the timer writes there
extern int RecordingPointNumber;      // the number of its next point
extern int TrackPointCount;           // points written for the recording or ring save
extern uint8_t TrackSaveRequest;      // the timer stores one point now, then ends or saves
extern uint8_t TrackSaveRetry;        // a ring save failed: try again with the next track point
extern uint8_t NewObjectInfoOn;       // a keyboard is in use: new objects open their dialog
extern chart::GeoPoint LastTrackPoint;   // last own-track point; latitude 0 starts afresh

// The stored-object information dialog, run modally at a screen point on SelectedObject;
// installed by the dialogs (null: no dialog).
using StoredObjectInfoDialogFn = void (*)(int screenX, int screenY);
extern StoredObjectInfoDialogFn StoredObjectInfoDialog;

// Filled slots of the ring (0..500): what a ring save would store.
int TrackRingPointCount();
// Every slot empty, the next fix into slot 0.
void ClearTrackRing();

// A measured value (already in the field's unit) for a 16-bit field of a track point or ring
// slot: cut to a whole number and held to what the field can take, so that a depth beyond
// 6553.5 m reads as the deepest the field holds and a value that is no number as 0.
template <typename Field>
Field TrackFieldValue(double value) {
  if (!std::isfinite(value)) return 0;
  const double v = std::trunc(value);
  if (v <= std::numeric_limits<Field>::min()) return std::numeric_limits<Field>::min();
  if (v >= std::numeric_limits<Field>::max()) return std::numeric_limits<Field>::max();
  return static_cast<Field>(v);
}
