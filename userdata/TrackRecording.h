#pragma once
// The own ship's track: the 500-fix ring kept in memory (and in the settings record), a
// recording straight into the database, and the saving of the ring and of target trails as
// stored tracks. The DbaseWin members live in TrackRecording.cpp; the ring arrays are
// declared with the settings record that carries them. GUI thread.
#include <cstdint>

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
