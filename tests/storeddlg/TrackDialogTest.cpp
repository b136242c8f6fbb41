// The track dialog of the running program: its controls against the options they edit, its
// state rules and its buttons on the real database.
#include <functional>

#include "StoredDialogsFixture.h"
#include "shell/ColourHelpers.h"
#include "dialogs/TrackDialog.h"

using namespace storeddlg;

namespace {

// Drives the track dialog with scripts and checks it against the global option variables and the
// real database. RunTrack queues a script, sends command 125 and returns the dialog's results; the
// script presses controls by id while the dialog is open, and the test reads the globals once it
// has closed. All tests share those globals, so SetUp puts the options to known values, table
// tests call it again where one row would colour the next, and tests that touch state it does not
// set here put that back themselves.
class TrackDialogTest : public ProgramTest {
 protected:
  // The switches TrackFilterByColour and TrackFilterByTime are not among those set here, though
  // the tables expect them off at the start of a row, so that part rests on the base fixture.
  void SetUp() override {
    ProgramTest::SetUp();
    OwnTrackLine = OwnTrackPoints = OwnTrackThick = 0;
    StoredTrackPoints = StoredTrackThick = 0;
    TrackIntervalDense = TrackIntervalFixed = 0;
    TrackShowFlags = TrackShowDateTime = KeepLostTargets = 0;
    TrackColour = 1;
    ClearTrackRing();
    TrackSaveRequest = 0;
  }
  // Runs command 125 with the script on the track dialog.
  static std::vector<int> RunTrack(std::function<void(ui::Dialog&)> script) {
    // The script has to be queued before Send, because the dialog runs inside that call. Scripts
    // may therefore capture the test's locals by reference.
    ui::ScriptedDialogs dialogs;
    dialogs.Push(std::move(script));
    Send(125);
    return dialogs.results;
  }
  static int Check(ui::Dialog& d, int id) { return d.Get<ui::CheckBox>(id)->GetCheck(); }
  static bool Enabled(ui::Dialog& d, int id) { return d.GetControl(id)->IsWindowEnabled(); }
};

}  // namespace

// The three radio groups 502..505, 520..522 and 545..547 show one choice each, so a row names
// three radio buttons and then the check boxes it expects ticked.
TEST_F(TrackDialogTest, ControlsShowTheOptions) {
  struct Case {
    const char* what;
    std::function<void()> set;
    std::vector<int> checked;  // of 502..505, 520..522, 545..547, 527, 528, 530, 531, 542
  };
  // Where several flags of a group are set, the strongest decides: thick before dots before line.
  // Line, dots and thick together check 505 alone, and stored dots with thick check 547 alone.
  const Case cases[] = {
      {"nothing drawn", [] {}, {502, 522, 545}},
      {"thin own track", [] { OwnTrackLine = 1; }, {503, 522, 545}},
      {"dots win over the line", [] { OwnTrackLine = OwnTrackPoints = 1; }, {504, 522, 545}},
      {"thick wins over all", [] { OwnTrackLine = OwnTrackPoints = OwnTrackThick = 1; }, {505, 522, 545}},
      {"dense interval", [] { TrackIntervalDense = 1; }, {502, 520, 545}},
      {"fixed interval", [] { TrackIntervalFixed = 1; }, {502, 521, 545}},
      {"stored tracks with dots", [] { StoredTrackPoints = 1; }, {502, 522, 546}},
      {"stored tracks thick", [] { StoredTrackPoints = StoredTrackThick = 1; }, {502, 522, 547}},
      {"flags and labels", [] { TrackShowFlags = TrackShowDateTime = 1; }, {502, 522, 545, 527, 528}},
      {"filters", [] { TrackFilterByColour = TrackFilterByTime = 1; }, {502, 522, 545, 530, 531}},
      {"lost targets kept", [] { KeepLostTargets = 1; }, {502, 522, 545, 542}},
  };
  const int ids[] = {502, 503, 504, 505, 520, 521, 522, 545, 546, 547, 527, 528, 530, 531, 542};
  for (const Case& c : cases) {
    // Clears what the previous row set; without it the flag of "thin own track" would still be on
    // for the rows after it.
    SetUp();
    c.set();
    RunTrack([&](ui::Dialog& d) {
      // Walks through the whole id list, not just the expected ids, so a control that is wrongly
      // checked fails as well as one that is wrongly clear.
      for (int id : ids) {
        const bool want = std::find(c.checked.begin(), c.checked.end(), id) != c.checked.end();
        EXPECT_EQ(Check(d, id), want ? ui::BF_CHECKED : ui::BF_UNCHECKED) << c.what << ": " << id;
      }
      d.PressButton(1);
    });
  }
}

// Each row clicks controls, closes with button 1 and then looks at the options. Interval and lost
// targets are stored without a redraw request, the other changes raise one.
TEST_F(TrackDialogTest, ClosingStoresTheControlsAndRepaintsOnlyForDrawingChanges) {
  struct Case {
    const char* what;
    std::vector<int> clicks;
    std::function<bool()> stored;
    int redraw;
  };
  // A radio choice stores only its own flag: 505 gives OwnTrackThick 1 and leaves OwnTrackPoints
  // at 0.
  const Case cases[] = {
      {"nothing changed", {}, [] { return OwnTrackLine == 0 && StoredTrackPoints == 0; }, 0},
      {"own track thick", {505}, [] { return OwnTrackThick == 1 && OwnTrackPoints == 0; }, 1},
      {"stored tracks with dots", {546}, [] { return StoredTrackPoints == 1 && StoredTrackThick == 0; }, 1},
      {"labels", {528}, [] { return TrackShowDateTime == 1; }, 1},
      {"time filter", {531}, [] { return TrackFilterByTime == 1; }, 1},
      {"interval only", {520}, [] { return TrackIntervalDense == 1 && TrackIntervalFixed == 0; }, 0},
      {"lost targets only", {542}, [] { return KeepLostTargets == 1; }, 0},
  };
  for (const Case& c : cases) {
    SetUp();
    RunTrack([&](ui::Dialog& d) {
      for (int id : c.clicks) d.PressButton(id);
      d.PressButton(1);
    });
    EXPECT_TRUE(c.stored()) << c.what;
    EXPECT_EQ(RedrawRequest, c.redraw) << c.what;
    EXPECT_EQ(MouseMode, 0) << "the dialog mode ends with the dialog: " << c.what;
    ASSERT_TRUE(Pointer().GetClip() == std::nullopt) << "the pointer is free again: " << c.what;
  }
}

TEST_F(TrackDialogTest, RingSaveNeedsFivePointsOrAWrappedRing) {
  struct Case { int index; double lastSlot; bool recording; bool saveEnabled; };
  // Index 3 with an empty last slot is too short to save, 5 is enough, 3 with a filled last slot
  // counts as wrapped, and 9 while recording is refused although it is long enough.
  const Case cases[] = {{3, 0.0, false, false}, {5, 0.0, false, true}, {3, 60.0, false, true}, {9, 0.0, true, false}};
  for (const Case& c : cases) {
    TrackRingIndex = c.index;
    // The ring fills from the front, so a latitude other than zero in the last slot means it has
    // been round once and holds more points than the index tells.
    TrackRingLat[kTrackRingSlots - 1] = c.lastSlot;
    TrackRecordingOn = c.recording;
    RunTrack([&](ui::Dialog& d) {
      EXPECT_EQ(Enabled(d, 516), c.saveEnabled) << c.index << " " << c.lastSlot;
      EXPECT_EQ(Enabled(d, 524), !c.recording);
      EXPECT_EQ(Enabled(d, 525), c.recording);
      EXPECT_EQ(Enabled(d, 517), !c.recording);
      // The pointer rests over the button the navigator will want: STOPP while recording.
      const ui::Point at = Pointer().GetPos();
      EXPECT_TRUE(d.GetControl(c.recording ? 525 : 524)->GetWindowRect().Contains(at));
      // Mode 8 and the pointer clip last only while the dialog is open, so both have to be looked
      // at inside the script.
      EXPECT_EQ(MouseMode, 8);
      EXPECT_TRUE(Pointer().GetClip().has_value());
      d.PressButton(1);
    });
  }
  // SetUp here does not switch recording off, so it is done by hand before the next test.
  TrackRecordingOn = 0;
  TrackRingLat[kTrackRingSlots - 1] = 0.0;
}

TEST_F(TrackDialogTest, OwnTrackButtonsOnTheDatabase) {
  // "START" records a new stored track, "STOPP" ends it.
  RunTrack([](ui::Dialog& d) { d.PressButton(524); });
  EXPECT_EQ(TrackRecordingOn, 1);
  ASSERT_NE(RecordingTrackId, 0);
  EXPECT_TRUE(HasObject(kTrack, RecordingTrackId));
  RunTrack([](ui::Dialog& d) { d.PressButton(525); });
  EXPECT_EQ(TrackRecordingOn, 0);

  // "LAGRE" asks the timer to store the ring.
  TrackRingIndex = 7;
  RunTrack([](ui::Dialog& d) { d.PressButton(516); });
  // The button only raises the request; no stored track is looked for at this point.
  EXPECT_EQ(TrackSaveRequest, 1);

  // The ring's "SLETTE" empties it, and the targets' trails while a radar source is active.
  for (int source : {0, 1}) {
    for (int i = 0; i < 20; ++i) TrackRingLat[i] = 60.0;
    TrackRingIndex = 20;
    TripDistance = 12.5f;
    TrackPointCount = 4;
    RadarSource = source;
    {
      // The inner block gives the mutex back before RunTrack, so the dialog's code does not run
      // with it held by the test.
      NavDataLock lock(NavDataMutex);
      TargetTable[3].number = 3;
      TargetTable[3].trailCount = 12;
    }
    // Cleared so that the 1 expected below can only come from this press.
    RedrawRequest = 0;
    RunTrack([](ui::Dialog& d) { d.PressButton(517); });
    EXPECT_EQ(TrackRingPointCount(), 0);
    EXPECT_EQ(TrackRingIndex, 0);
    EXPECT_EQ(TripDistance, 0.0f);
    EXPECT_EQ(TrackPointCount, 0);
    EXPECT_EQ(RedrawRequest, 1);
    NavDataLock lock(NavDataMutex);
    // With source 0 the twelve trail points stay, with source 1 they are gone; the ring itself is
    // emptied in both rounds.
    EXPECT_EQ(TargetTable[3].trailCount, source ? 0 : 12) << "source " << source;
  }
  RadarSource = 0;
}

// Two targets, numbers 12 and 15, get trails of six points on different rows of the window (y 40
// and y 100). The first run only reads the state of button 541, the second presses it with a radar
// source on.
TEST_F(TrackDialogTest, SaveAllTargetTrailsStoresThemAndFreesTheSlots) {
  {
    NavDataLock lock(NavDataMutex);
    for (int slot : {2, 5}) {
      TTargetRecord& t = TargetTable[slot];
      t = TTargetRecord{};
      t.number = 10 + slot;
      t.trailCount = 6;
      t.trailColour = 4;
      for (int k = 0; k < 6; ++k) {
        const chart::GeoPoint g = MainView.WindowToGeo({k * 10, slot * 20});
        t.trailChartPoints[k] = {g.x, g.y};
      }
    }
  }
  bool enabled = false;
  RunTrack([&](ui::Dialog& d) {
    enabled = Enabled(d, 541);
    d.PressButton(1);
  });
  EXPECT_FALSE(enabled) << "without a radar source there is nothing to save";
  RadarSource = 1;
  RunTrack([&](ui::Dialog& d) {
    enabled = Enabled(d, 541);
    d.PressButton(541);
  });
  EXPECT_TRUE(enabled);
  EXPECT_EQ(ObjectIds(kTrack).size(), 2u);
  NavDataLock lock(NavDataMutex);
  // A number of -1 marks a free slot, and the whole table is checked, not just slots 2 and 5.
  for (const TTargetRecord& t : TargetTable) EXPECT_EQ(t.number, -1);
}

TEST_F(TrackDialogTest, ColourSwatchesRecolourThePicturesUnlessRecording) {
  uint32_t picture = 0;
  RunTrack([&](ui::Dialog& d) {
    d.EvCommand(512, kSwatchClicked);
    // Read while the dialog is open, since the control belongs to it.
    picture = static_cast<TColorControl*>(d.GetControl(506))->GetColor();
    EXPECT_TRUE(!d.HasEnded()) << "the dialog stays open";
    d.PressButton(1);
  });
  EXPECT_EQ(TrackColour, 3);
  EXPECT_EQ(picture, ColorIndexToRgb(3u));
  // The id alone makes the dialog treat the track as being recorded; TrackRecordingOn is not
  // touched. Swatch 515 then leaves the colour at the 3 that swatch 512 gave.
  RecordingTrackId = 77;
  RunTrack([](ui::Dialog& d) {
    d.EvCommand(515, kSwatchClicked);
    d.PressButton(1);
  });
  EXPECT_EQ(TrackColour, 3) << "the recording keeps its colour";
  RecordingTrackId = 0;
}

TEST_F(TrackDialogTest, StoredTrackButtonsLeaveTheirModesForTheChart) {
  struct Case {
    int button;
    int32_t selected;
    uint8_t filter;
    int mouseMode;
    int32_t storedMode;
    uint8_t split;
    int cursor;
    uint8_t noModal;
  };
  // Button 537 reaches mouse mode 13 in all three rows, but StoredObjectMode becomes 1 only with a
  // selected track or a filter. Button 544 likewise sets SplitTrackMode only with a selection.
  const Case cases[] = {
      {536, 9, 0, 9, 0, 0, 1, 1},    // VELG: the track is picked on the chart or from the list
      {537, 9, 0, 13, 1, 0, 4, 0},   // SLETTE with a selected track: the delete pick
      {537, 0, 1, 13, 1, 0, 4, 0},   // ... or with a filter on
      {537, 0, 0, 13, 0, 0, 1, 1},   // ... nothing to delete: only the help line
      {544, 9, 0, 15, 0, 1, 6, 1},   // DELE: the split click
      {544, 0, 0, 15, 0, 0, 1, 1},
  };
  for (const Case& c : cases) {
    SetUp();
    SelectedTrackId = c.selected;
    TrackFilterByColour = c.filter;
    const std::vector<int> results = RunTrack([&](ui::Dialog& d) { d.PressButton(c.button); });
    // The button closes the dialog itself with result 2; the script presses nothing else.
    EXPECT_EQ(results, (std::vector<int>{2})) << c.button;
    EXPECT_EQ(MouseMode, c.mouseMode) << c.button;
    EXPECT_EQ(StoredObjectMode, c.storedMode) << c.button;
    EXPECT_EQ(SplitTrackMode, c.split) << c.button;
    EXPECT_EQ(CursorShapeRequest, c.cursor) << c.button;
    EXPECT_EQ(NoModalDialog, c.noModal) << c.button;
    // VELG also drops the old selection, here 9, so the pick starts with no track chosen.
    if (c.button == 536) {
      EXPECT_EQ(PickAllTracks, 1);
      EXPECT_EQ(SelectedTrackId, 0);
      EXPECT_EQ(RedrawRequest, 1);
    }
  }
}

// Builds the dialog directly instead of sending 125, and samples the mode inside the script, which
// shows that it is cleared on opening and not on closing.
TEST_F(TrackDialogTest, OpeningEndsADeletePickOfTracks) {
  StoredObjectMode = 1;
  int during = -1;
  {
    ui::ScriptedDialogs dialogs;
    dialogs.Push([&](ui::Dialog& d) {
      during = StoredObjectMode;
      d.PressButton(1);
    });
    TTrackDlg dialog(Chart(), 5);
    dialog.Execute();
  }
  EXPECT_EQ(during, 0);
  EXPECT_EQ(CursorShapeRequest, 1);
}

TEST_F(TrackDialogTest, NyttHandsTheTrackFilterToTheSelectionDialog) {
  TrackFilterColour = 2;
  // The three times lie one hour (3600 s) apart, so a mix-up between them would show.
  TrackFilterFrom = 1275368401;  // 2010-06-01
  TrackFilterTo = 1275372001;
  TrackFilterAfter = 1275375601;
  ui::ScriptedDialogs dialogs;
  dialogs.Push([](ui::Dialog& d) {
    d.PressButton(531);  // "Tid fra - til" ticked, then "Nytt"
    d.PressButton(535);
  });
  // The start values differ from the expected 1 and 2, so a second script that never ran fails the
  // test.
  uint8_t workTime = 0, workColour = 9;
  dialogs.Push([&](ui::Dialog& d) {
    workTime = WorkFilterByTime;
    workColour = WorkFilterColour;
    d.EndDialog(2);  // left without OK
  });
  Send(125);
  EXPECT_EQ(dialogs.shown, (std::vector<int>{5, 8}));
  EXPECT_EQ(workTime, 1);
  EXPECT_EQ(workColour, 2);
  // The tick was made in the track dialog before "Nytt", so leaving the selection dialog with 2
  // does not undo it.
  EXPECT_EQ(TrackFilterByTime, 1) << "the filter keeps what the boxes had";
  EXPECT_EQ(TrackFilterColour, 2);
  EXPECT_EQ(TrackFilterFrom, 1275368401);
  EXPECT_EQ(TrackFilterAfter, 1275375601);

  // With OK the filter takes the dialog's colour.
  dialogs.Push([](ui::Dialog& d) { d.PressButton(535); });
  dialogs.Push([](ui::Dialog& d) {
    d.EvCommand(809, kSwatchClicked);
    d.PressButton(1);
  });
  Send(125);
  EXPECT_EQ(TrackFilterColour, 6);
}
