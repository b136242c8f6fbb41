// Track recording into the database, the fix ring saved as a track, target trails saved.
#include "navio/NavRecords.h"
#include "platform/ui/Cursor.h"
#include "tests/userdata/UserDbFixture.h"
#include "userdata/TrackRecording.h"

using namespace userdbtest;

namespace {

// Runs the three ways a track reaches the database: a recording started and stopped by hand, the
// ring of recent fixes saved afterwards, and a target's trail turned into a track. SetUp puts the
// shared globals that drive this code into a known state, then each test fills the ring, the ship
// position or a target slot and calls the window's methods. Results are read back through the id
// index for headers and the point index for points. No timer runs here, so tests that need its
// work done set RecordingTrackId to 0 themselves after a stop.
class Tracks : public UserDb {
 protected:
  void SetUp() override {
    UserDb::SetUp();
    Open();
    boxes.clear();   // the first-run boxes of the new files
    ClearTrackRing();
    // These globals outlive a test, so a value left by one case would change the next unless it is
    // reset here.
    TrackRecordingOn = 0;
    RecordingTrackId = 0;
    TrackPointCount = 0;
    TrackSaveRequest = 0;
    TrackSaveRetry = 0;
    NewObjectInfoOn = 0;
    SymbolIndex = 0;
    TripDistance = 0.0f;
    TrackColour = 3;
    NowTime = 1700000000;
    RedrawRequest = 0;
    StoredObjectInfoDialog = nullptr;
    ShipAt(60.5, 5.25);
  }
  void TearDown() override {
    StoredObjectInfoDialog = nullptr;
    // TargetTable is global too; a trail left in a slot would still be there for later tests.
    for (TTargetRecord& t : TargetTable) t = TTargetRecord{};
    UserDb::TearDown();
  }

  static void ShipAt(double lat, double lon) {
    // NavRecord is shared, so both coordinates are written under its mutex and a reader holding
    // the same lock sees a matching pair.
    NavDataLock lock(NavDataMutex);
    NavRecord.latitude = lat;
    NavRecord.longitude = lon;
  }

  // What the timer does with a fix while no recording runs.
  static void AppendFix(int n) {
    // TrackRingIndex is the next slot to write. Once the ring has wrapped, that slot also holds
    // the oldest fix, which is the one overwritten here. Every value is derived from n, so a
    // stored point can be traced back to its fix.
    const int slot = TrackRingIndex;
    TrackRingTime[slot] = static_cast<uint32_t>(1000 + n);
    TrackRingSog[slot] = 55;
    TrackRingCog[slot] = n % 3600;
    TrackRingLat[slot] = 60.0 + n * 0.001;
    TrackRingLon[slot] = 5.0 + n * 0.001;
    TrackRingDepth[slot] = 123;
    TrackRingTemp[slot] = -150;
    TrackRingIndex = slot == kTrackRingSlots - 1 ? 0 : slot + 1;
  }

  // A missing header fails the test at this expectation but still returns a zeroed record, so
  // later comparisons read defined values.
  TObjectRecord Header(int id) {
    TObjectRecord h{};
    EXPECT_EQ(isam::EQLREC(kIdKeyTypeId, ObjectKey(kTrack, id).b, &h), isam::kOk);
    return h;
  }

  std::vector<TPointRecord> Points(int32_t owner) {
    std::vector<TPointRecord> out;
    TPointRecord p;
    // The scan starts at the first key not below this one and stops when the owner changes. The
    // start has to sort before Number 0, because ring tracks number their points from 0.
    TKey1 from = PointKey(owner, 0x8000);
    for (int rc = isam::GTEREC(kPointKey, from.b, &p); rc == isam::kOk && p.OwnerId == owner;
         rc = isam::NXTREC(kPointKey, &p))
      out.push_back(p);
    return out;
  }

  // The id of the one stored track (0 when there is none or more than one).
  int OnlyTrack() {
    // Walks the whole id index, since the new track's id is not known to the caller. Returning 0
    // for several tracks makes an unexpected extra track fail a test as surely as a missing one.
    TObjectRecord h;
    int id = 0, n = 0;
    for (int rc = isam::FRSREC(kIdKeyTypeId, &h); rc == isam::kOk; rc = isam::NXTREC(kIdKeyTypeId, &h))
      if (h.Type == kTrack) id = h.Id, ++n;
    return n == 1 ? id : 0;
  }
};

// With 500 slots, 537 fixes overwrite the first 37. Slot 37 then holds the oldest fix, n = 37, and
// slot 36 the newest, n = 536, so the save must read from 37 to the end and go on from 0 to 36.
TEST_F(Tracks, WrappedRingIsSavedOldestFirstWithTheNewestInTheHeader) {
  for (int n = 0; n < 537; ++n) AppendFix(n);
  ASSERT_EQ(TrackRingIndex, 37);
  TripDistance = 12.37f;
  db->SaveBufferedTrack();
  const int id = OnlyTrack();
  ASSERT_NE(id, 0);
  std::vector<TPointRecord> points = Points(id);
  ASSERT_EQ(points.size(), 500u);
  for (int i = 0; i < 500; ++i) {
    EXPECT_EQ(points[i].Number, i);
    EXPECT_EQ(points[i].Time, 1000 + 37 + i) << "time order, oldest first";
  }
  EXPECT_EQ(points[0].Value1, 55);
  EXPECT_EQ(points[0].Value3, -150);
  EXPECT_EQ(points[0].Value4, 123);
  EXPECT_EQ(points[0].Value5, 123);
  const TObjectRecord h = Header(id);
  EXPECT_EQ(h.Count, 500);
  // Positions are stored as degrees times 600000, cut to an integer. The expectation repeats the
  // arithmetic of AppendFix so that both sides are cut the same way.
  EXPECT_EQ(h.Lat, static_cast<int32_t>((60.0 + 536 * 0.001) * 600000.0)) << "newest first";
  EXPECT_EQ(h.Lat2, static_cast<int32_t>((60.0 + 37 * 0.001) * 600000.0));
  // 12.37 gives 123.7 tenths and is stored as 123: the ring save cuts the fraction, while stopping
  // a recording rounds it.
  EXPECT_EQ(h.Length, 123);
  EXPECT_EQ(h.Colour, 3);
  EXPECT_EQ(h.Time, NowTime);
  EXPECT_EQ(TrackRingPointCount(), 0);
  EXPECT_EQ(TrackRingIndex, 0);
  EXPECT_EQ(TripDistance, 0.0f);
  EXPECT_EQ(RedrawRequest.load(), 1);
}

// After exactly 500 fixes the index is back at 0, the same value an emptied ring has. The index
// alone therefore cannot tell full from empty, and the newest fix is in slot 499, not in the slot
// at index - 1.
TEST_F(Tracks, RingThatHasJustWrappedTakesItsNewestFromTheLastSlot) {
  for (int n = 0; n < 500; ++n) AppendFix(n);
  ASSERT_EQ(TrackRingIndex, 0);
  db->SaveBufferedTrack();
  const TObjectRecord h = Header(OnlyTrack());
  EXPECT_EQ(h.Lat, static_cast<int32_t>((60.0 + 499 * 0.001) * 600000.0));
  EXPECT_EQ(h.Lat2, static_cast<int32_t>(60.0 * 600000.0));
}

TEST_F(Tracks, TwoFixesMakeATwoPointTrack) {
  AppendFix(0);
  EXPECT_EQ(TrackRingPointCount(), 1);
  AppendFix(1);
  db->SaveBufferedTrack();
  const int id = OnlyTrack();
  ASSERT_EQ(Points(id).size(), 2u);
  EXPECT_EQ(Points(id)[0].Number, 0);
  EXPECT_EQ(Header(id).Count, 2);
}

TEST_F(Tracks, RingSaveThatCannotStoreItsHeaderKeepsTheRing) {
  AppendFix(0);
  AppendFix(1);
  // Takes the exact position of the newest fix, n = 1, which is where the ring's header would go.
  // The index refuses a second track there, so the header cannot be added.
  TObjectRecord other = Object(kTrack, 5000, static_cast<int32_t>((60.0 + 0.001) * 600000.0),
                               static_cast<int32_t>((5.0 + 0.001) * 600000.0));
  ASSERT_EQ(isam::ADDREC(kIdFile, &other), isam::kOk);
  TrackSaveRequest = 1;
  db->SaveBufferedTrack();
  EXPECT_EQ(TrackRingPointCount(), 2);
  EXPECT_EQ(TrackRingIndex, 2);
  // Nothing is left behind without an owner, and the request does not repeat at every fix.
  TPointRecord p;
  EXPECT_NE(isam::FRSREC(kPointKey, &p), isam::kOk) << "orphan point of owner " << p.OwnerId;
  EXPECT_EQ(TrackSaveRequest, 0);
  EXPECT_EQ(TrackSaveRetry, 1);
  // Once the ship has moved on, the retry stores the ring.
  AppendFix(2);
  // Fix 2 moves the newest position to 60.002, clear of the blocking track, and the retry saves
  // all three fixes, including the two kept from the failed attempt.
  db->SaveBufferedTrack();
  TObjectRecord h;
  int ring = 0;
  // Two tracks are stored now, so OnlyTrack would return 0; the blocking track is skipped by its
  // id.
  for (int rc = isam::FRSREC(kIdKeyTypeId, &h); rc == isam::kOk; rc = isam::NXTREC(kIdKeyTypeId, &h))
    if (h.Type == kTrack && h.Id != 5000) ring = h.Id;
  ASSERT_NE(ring, 0);
  EXPECT_EQ(Points(ring).size(), 3u);
  EXPECT_EQ(Header(ring).Count, 3);
  EXPECT_EQ(TrackSaveRetry, 0);
}

TEST_F(Tracks, StopWithoutARunningRecordingKeepsTheRing) {
  // Both cases end with RecordingTrackId at 0 but get there differently. A stop must then leave
  // the ring, the trip distance and the save request untouched, or fixes not yet saved would be
  // lost.
  struct Case {
    const char* what;
    void (*before)(DbaseWin&);
  } cases[] = {
      {"nothing was started", [](DbaseWin&) {}},
      {"the start failed", [](DbaseWin& d) {
         d.StartTrackRecording();
         const int first = RecordingTrackId;
         d.StopTrackRecording();
         RecordingTrackId = 0;  // the timer wrote the last point
         TrackSaveRequest = 0;
         d.StartTrackRecording();  // the ship has not moved: fails
         EXPECT_EQ(RecordingTrackId, 0);
         EXPECT_NE(first, 0);
       }},
  };
  for (const Case& c : cases) {
    ClearTrackRing();
    TrackSaveRequest = 0;
    c.before(*db);
    AppendFix(0);
    AppendFix(1);
    AppendFix(2);
    TripDistance = 1.5f;
    db->StopTrackRecording();
    EXPECT_EQ(TrackRingPointCount(), 3) << c.what;
    EXPECT_EQ(TrackRingIndex, 3) << c.what;
    EXPECT_EQ(TrackSaveRequest, 0) << c.what;
    EXPECT_FLOAT_EQ(TripDistance, 1.5f) << c.what;
  }
}

TEST_F(Tracks, SecondStopBeforeTheLastPointLeavesTheHeaderAlone) {
  db->StartTrackRecording();
  const int id = RecordingTrackId;
  ASSERT_NE(id, 0);
  TrackPointCount = 9;
  TripDistance = 3.0f;
  db->StopTrackRecording();
  ASSERT_EQ(Header(id).Count, 9);
  // The first stop has already zeroed the point count and trip distance, while RecordingTrackId
  // stays set until the timer is done. Writing the header again now would replace 9 points and 30
  // tenths with zeros.
  db->StopTrackRecording();  // the timer has not yet written the last point
  EXPECT_EQ(Header(id).Count, 9);
  EXPECT_EQ(Header(id).Length, 30);
}

TEST_F(Tracks, RecordingStartsWithAHeaderAndStopsWithLengthAndCount) {
  for (int n = 0; n < 5; ++n) AppendFix(n);
  // Non-zero values, so that the check for 0 below proves that the start resets the point.
  LastTrackPoint = {10, 20};
  NowTime = 1700000100;
  db->StartTrackRecording();
  ASSERT_NE(RecordingTrackId, 0);
  EXPECT_EQ(TrackRecordingOn, 1);
  EXPECT_EQ(TrackRingPointCount(), 0);
  EXPECT_EQ(LastTrackPoint.y, 0);
  TObjectRecord h = Header(RecordingTrackId);
  // 60.5 * 600000 = 36300000 and 5.25 * 600000 = 3150000. Until the stop, the end position equals
  // the start.
  EXPECT_EQ(h.Lat, 36300000);
  EXPECT_EQ(h.Lon, 3150000);
  EXPECT_EQ(h.Lat2, h.Lat);
  EXPECT_EQ(h.Time, 1700000100);
  EXPECT_EQ(h.Count, 0);

  const int id = RecordingTrackId;
  TrackPointCount = 17;
  TripDistance = 12.34f;
  ShipAt(60.75, 5.5);
  NowTime = 1700003700;
  db->StopTrackRecording();
  h = Header(id);
  EXPECT_EQ(h.Length, 123);
  EXPECT_EQ(h.Count, 17);
  EXPECT_EQ(h.Lat2, 36450000);
  EXPECT_EQ(h.Lon2, 3300000);
  // The stop replaces the start time in the header with the time of the stop.
  EXPECT_EQ(h.Time, 1700003700);
  EXPECT_EQ(TrackSaveRequest, 1) << "the timer writes the last point";
  EXPECT_EQ(TrackRecordingOn, 0);
  EXPECT_EQ(TrackPointCount, 0);
  EXPECT_EQ(TripDistance, 0.0f);
}

TEST_F(Tracks, StoppedLengthIsRoundedToTheNearestTenth) {
  struct Case {
    float nm;
    int tenths;
  } cases[] = {{12.34f, 123}, {12.36f, 124}, {0.04f, 0}, {0.05f, 1}};
  for (auto [nm, tenths] : cases) {
    RecordingTrackId = 0;
    // Each pass needs its own start position, because a second track starting at the same place is
    // refused.
    ShipAt(60.0 + nm, 5.0);
    db->StartTrackRecording();
    const int id = RecordingTrackId;
    TripDistance = nm;
    db->StopTrackRecording();
    EXPECT_EQ(Header(id).Length, tenths) << nm;
  }
}

TEST_F(Tracks, StartAtTheStartOfAnEarlierTrackFailsQuietlyAndKeepsTheRing) {
  db->StartTrackRecording();
  const int first = RecordingTrackId;
  ASSERT_NE(first, 0);
  db->StopTrackRecording();
  RecordingTrackId = 0;
  TrackSaveRequest = 0;
  AppendFix(0);
  AppendFix(1);
  db->StartTrackRecording();   // the ship has not moved
  EXPECT_EQ(RecordingTrackId, 0);
  EXPECT_EQ(TrackRecordingOn, 0) << "no recording runs, so the next F4 starts one";
  EXPECT_EQ(TrackRingPointCount(), 2);
  EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? "" : boxes[0].first + ": " + boxes[0].second);
}

// The dialog hook is a plain function pointer and cannot carry state, so its calls are recorded in
// globals.
int dialogs;
int dialogX, dialogY;
void CountDialog(int x, int y) {
  ++dialogs;
  dialogX = x;
  dialogY = y;
  ui::SetCursorPos(1, 1);   // the dialog moves the pointer
}

TEST_F(Tracks, NewTrackOffersItsInformationDialogOnlyToAKeyboardUser) {
  auto previous = ui::SetCursorService(std::make_unique<ui::RecordingCursor>());
  ui::SetCursorPos(300, 200);
  StoredObjectInfoDialog = &CountDialog;
  dialogs = 0;
  db->StartTrackRecording();
  EXPECT_EQ(dialogs, 0);
  db->StopTrackRecording();
  RecordingTrackId = 0;

  NewObjectInfoOn = 1;
  // Moving the ship keeps this start from being refused at the earlier track's position; otherwise
  // no dialog would appear for the wrong reason.
  ShipAt(61.0, 5.0);
  SymbolIndex = 105;   // an event key started it
  db->StartTrackRecording();
  EXPECT_EQ(dialogs, 0);
  db->StopTrackRecording();
  RecordingTrackId = 0;

  SymbolIndex = 3;
  ShipAt(61.5, 5.0);
  db->StartTrackRecording();
  EXPECT_EQ(dialogs, 1);
  EXPECT_EQ(dialogX, 300);
  EXPECT_EQ(SelectedObject.Id, RecordingTrackId);
  ui::Point at;
  ui::GetCursorPos(at);
  // CountDialog left the pointer at (1, 1), so finding it at (300, 200) shows that the start put
  // it back.
  EXPECT_EQ(at.x, 300);
  EXPECT_EQ(at.y, 200);
  ui::SetCursorService(std::move(previous));
}

// Builds a trail with the oldest point at k = 0, x from longitude and y from latitude. The
// non-zero number marks the slot as in use.
void MakeTarget(int slot, int points, const char* name) {
  TTargetRecord& t = TargetTable[slot];
  t = TTargetRecord{};
  t.number = 7;
  t.trailColour = 4;
  std::snprintf(t.name, sizeof t.name, "%s", name);
  t.trailCount = points;
  for (int k = 0; k < points; ++k) {
    t.trailChartPoints[k] = {chart::deg2nrm(5.0 + k * 0.01), chart::deg2nrm(60.0 + k * 0.01)};
    t.trailSpeeds[k] = 100 + k;
    t.trailCourses[k] = 2000 + k;
    t.trailTimes[k] = 5000 + k;
  }
}

TEST_F(Tracks, TargetTrailOfFivePointsBecomesANamedTrackAndShrinks) {
  MakeTarget(3, 4, "LOFOTEN");
  db->SaveTargetTrack(3);
  EXPECT_EQ(OnlyTrack(), 0) << "four points are not enough";
  EXPECT_EQ(TargetTable[3].trailCount, 4);

  MakeTarget(3, 5, "LOFOTEN");
  db->SaveTargetTrack(3);
  const int id = OnlyTrack();
  ASSERT_NE(id, 0);
  std::vector<TPointRecord> points = Points(id);
  ASSERT_EQ(points.size(), 5u);
  for (int k = 0; k < 5; ++k) {
    // Trail points are numbered from 1, unlike the points of a saved ring, which start at 0.
    EXPECT_EQ(points[k].Number, k + 1);
    EXPECT_EQ(points[k].Value1, 100 + k);
    EXPECT_EQ(points[k].Value2, 2000 + k);
    EXPECT_EQ(points[k].Time, 5000 + k);
  }
  const TObjectRecord h = Header(id);
  EXPECT_STREQ(h.Name, "LOFOTEN");
  EXPECT_EQ(h.Count, 5);
  EXPECT_EQ(h.Colour, 4);
  EXPECT_EQ(h.Length, 0);
  // The position goes through chart coordinates and back, so it is compared with a tolerance.
  EXPECT_NEAR(h.Lat / 600000.0, 60.04, 1e-5) << "newest first";
  EXPECT_NEAR(h.Lat2 / 600000.0, 60.0, 1e-5);
  EXPECT_EQ(points[4].Lat, h.Lat);
  // The newest point, k = 4, stays behind as the first point of the shortened trail, so the next
  // track can continue from where this one ended.
  EXPECT_EQ(TargetTable[3].trailCount, 1);
  EXPECT_EQ(TargetTable[3].trailChartPoints[0].y, chart::deg2nrm(60.04));
  EXPECT_EQ(TargetTable[3].trailTimes[0], 5004u);
}

// "LAGRE ALLE" frees every slot after its save: two trails that end at the same place must
// both be stored, the second header one store unit further east.
TEST_F(Tracks, TrailEndingWhereAnotherTrackEndsIsStoredToo) {
  MakeTarget(3, 6, "FIRST");
  db->SaveTargetTrack(3);
  MakeTarget(4, 6, "SECOND");
  TargetTable[4].number = 8;
  db->SaveTargetTrack(4);
  std::vector<TObjectRecord> tracks;
  TObjectRecord h;
  for (int rc = isam::FRSREC(kIdKeyTypeId, &h); rc == isam::kOk; rc = isam::NXTREC(kIdKeyTypeId, &h))
    if (h.Type == kTrack) tracks.push_back(h);
  ASSERT_EQ(tracks.size(), 2u);
  EXPECT_EQ(tracks[0].Lat, tracks[1].Lat);
  // A ring save gives up when its position is taken; a trail save moves the header's longitude by
  // one unit instead, since its slot may be freed straight afterwards.
  EXPECT_EQ(std::abs(tracks[0].Lon - tracks[1].Lon), 1);
  for (const TObjectRecord& t : tracks) EXPECT_EQ(Points(t.Id).size(), 6u) << t.Name;
  EXPECT_EQ(TargetTable[4].trailCount, 1);
}

TEST_F(Tracks, TargetWithoutANameOrSlotIsHandled) {
  MakeTarget(8, 6, "");
  db->SaveTargetTrack(8);
  EXPECT_STREQ(Header(OnlyTrack()).Name, "ARPA");
  TargetTable[9] = TTargetRecord{};   // free slot
  // Twenty points are more than enough for a track, so it is the free slot that must prevent the
  // save.
  TargetTable[9].trailCount = 20;
  db->SaveTargetTrack(9);
  db->SaveTargetTrack(-1);
  db->SaveTargetTrack(100);
  // Still exactly one track, so the free slot and the indexes -1 and 100 stored nothing.
  EXPECT_NE(OnlyTrack(), 0);
  // A name of the full 32 characters leaves the stored name terminated.
  MakeTarget(10, 6, "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345");
  // Point 5 is the newest; moving it keeps this header away from the position where the trail in
  // slot 8 ended.
  TargetTable[10].trailChartPoints[5].y += 1000;
  db->SaveTargetTrack(10);
  TObjectRecord h;
  int names = 0;
  for (int rc = isam::FRSREC(kIdKeyTypeId, &h); rc == isam::kOk; rc = isam::NXTREC(kIdKeyTypeId, &h))
    if (h.Name[0] == 'A' && h.Name[1] == 'B') {
      ++names;
      EXPECT_EQ(h.Name[29], '\0');
      // 26 letters and three digits make 29 characters, with the terminator at index 29.
      EXPECT_EQ(std::string(h.Name), "ABCDEFGHIJKLMNOPQRSTUVWXYZ012");
    }
  EXPECT_EQ(names, 1);
}

}  // namespace
