// The chart window's side of the 3D view (the 3D command, the new-view clip, and the timer's
// exchange after a fix and its take-over of a finished seabed picture), against the real
// mailbox library in shared memory: the test plays the 3D side on the same shared memory and
// starts no real 3D program.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "chartwin/ChartWindowState.h"
#include "userdata/SeabedGrid.h"
#include "userdata/SetupRecord.h"
#include "chartwin/MapWindowChart.h"
#include "chartwin/MapWindowTimer.h"
#include "chartwin/View3DLink.h"
#include "companions/MailboxLayout.h"
#include "navio/NavRecords.h"
#include "platform/chart/Geodesy.h"
#include "platform/os/Library.h"
#include "platform/os/Process.h"
#include "platform/os/WindowRegistry.h"
#include "shell/Globals.h"
#include "shell/KavlonApp.h"
#include "userdata/SeabedGrid.h"
#include "tests/inset/ChartWindowFixture.h"
#include "tests/os/TempDir.h"

namespace {

namespace fs = std::filesystem;

// Takes longitude before latitude, both in degrees, and returns chart units with longitude in x
// and latitude in y.
chart::GeoPoint At(double lon, double lat) { return {chart::deg2nrm(lon), chart::deg2nrm(lat)}; }

// The process id keeps test runs at the same time out of each other's shared memory. The name must
// stay the same within a run, since it is used both to set up the mailbox and to remove it.
std::string Prefix() { return "ferolund-linktest-" + std::to_string(::getpid()); }

// The chart window talks through the library's functions while the tests read and write the same
// memory through side_. Library and mapping last for the whole suite, so SetUp clears the record
// and status words before each test. Starting a process and looking up window titles are replaced
// by fakes.
class View3DLink : public insettest::ChartWindowFixture {
 protected:
  // Runs once, before the first SetUp. A failed load or mapping is reported by the ASSERT lines in
  // SetUp, which stop the test before the pointers are used.
  static void SetUpTestSuite() {
    // Before the library maps its mailbox: this run's own shared memory.
    ::setenv("FEROLUND_MAILBOX_PREFIX", Prefix().c_str(), 1);
    library_ = os::LoadLibrary("Zarbek.DLL");
    side_ = static_cast<companions::View3DMailbox*>(
        companions::MapMailbox(companions::MailboxName("view3d"), sizeof(companions::View3DMailbox)));
  }
  // Unlinking removes the name from the system, which would otherwise outlive the process. The
  // name has to match the one MailboxName made from the same prefix.
  static void TearDownTestSuite() {
    os::FreeLibrary(library_);
    ::shm_unlink(("/" + Prefix() + "-view3d").c_str());
  }

  void SetUp() override {
    ChartWindowFixture::SetUp();
    Open(4);
    ASSERT_NE(library_, nullptr) << "the mailbox library next to the tests";
    ASSERT_NE(side_, nullptr);
    // The exchange functions are reached through global pointers, filled here from the library by
    // name and set back to null in TearDown.
    _tPutRec = library_->Entry<TRecFn>("_tPutRec");
    _tGetRec = library_->Entry<TRecFn>("_tGetRec");
    _tPutStatA = library_->Entry<TPutStatFn>("_tPutStatA");
    _tGetStatA = library_->Entry<TGetStatFn>("_tGetStatA");
    _tPutStatB = library_->Entry<TPutStatFn>("_tPutStatB");
    _tGetStatB = library_->Entry<TGetStatFn>("_tGetStatB");
    _tPutStatC = library_->Entry<TPutStatFn>("_tPutStatC");
    _tGetStatC = library_->Entry<TGetStatFn>("_tGetStatC");
    View3DAvailable = 1;
    // Both the shared record and the program's own copy are cleared, since each would otherwise
    // carry words over from the test before.
    std::memset(side_->record, 0, sizeof side_->record);
    for (auto& s : side_->status) s.store(0);
    std::memset(View3DRecord, 0, sizeof View3DRecord);

    previousDir_ = fs::current_path();
    fs::current_path(tmp_.path);  // where the clip is written
    // The starter captures this fixture, so TearDown must put the previous one back before the
    // object is gone. It records the arguments instead of starting a program.
    previousStarter_ = os::SetProcessStarter([this](const std::vector<std::string>& args, const std::string&,
                                                    os::ProcessInfo& info) {
      started.push_back(args);
      info = {};
      info.started = true;  // pid 0: a viewer that runs until the test says otherwise
      return true;
    });
    ViewerProcess = {};
    previousTitles_ = os::SetTitleRegistry(std::make_unique<os::FakeTitleRegistry>());
    // The registry now belongs to the os layer; this plain pointer lets the tests edit its titles
    // and is valid until TearDown swaps the registry back.
    titles = static_cast<os::FakeTitleRegistry*>(&os::CurrentTitleRegistry());

    // A view of 0.1 degree each way. The window of 1600 x 1200 below reaches 800 and 600 pixels
    // from its middle, which decides whether the own ship counts as inside.
    window->ViewGeoRect = {At(10.0, 59.0).x, At(10.0, 59.0).y, At(10.1, 59.1).x, At(10.1, 59.1).y};
    ChartWindowRect = {0, 0, 1600, 1200};
    View3DOn = 0;
    View3DReady = 0;
    ChartBackground2D = 0;
    FollowShip = 0;
    ChartBand = 2;
    RecentreRequest = 0;
    RedrawRequest = 0;
    SurveyRecording = 0;
    GpsAlive = 0;
  }

  // The globals and the working directory are put back before the base fixture closes the window,
  // and the temporary folder is removed later, with the members, when it is no longer the current
  // one.
  void TearDown() override {
    os::SetTitleRegistry(std::move(previousTitles_));
    os::SetProcessStarter(std::move(previousStarter_));
    ViewerProcess = {};
    fs::current_path(previousDir_);
    View3DOn = View3DReady = View3DAvailable = 0;
    // The library is unloaded at the end of the suite, and pointers kept past that would lead into
    // code that is gone.
    _tGetRec = _tPutRec = nullptr;
    _tGetStatA = _tGetStatB = _tGetStatC = nullptr;
    _tPutStatA = _tPutStatB = _tPutStatC = nullptr;
    ChartWindowFixture::TearDown();
  }

  // What the 3D side sees.
  static int Word(int offset) {
    int32_t v;
    // Offsets count bytes, and memcpy reads the four bytes without assuming any alignment. Offset
    // 116 is word 29 of the record.
    std::memcpy(&v, side_->record + offset, 4);
    return v;
  }
  static void SetWord(int offset, int32_t v) { std::memcpy(side_->record + offset, &v, 4); }
  static int Status(int word) { return static_cast<int>(side_->status[word].load()); }
  static void SetStatus(int word, int v) { side_->status[word].store(static_cast<uint32_t>(v)); }
  bool ClipWritten() const { return fs::exists(tmp_ / "Clip3D.vtk"); }
  void SetCourse(float cog, float sog) {
    // The navigation record is shared between threads, so course and speed are written together
    // under its lock.
    NavDataLock lock(NavDataMutex);
    NavRecord.cog = cog;
    NavRecord.sog = sog;
  }

  std::vector<std::vector<std::string>> started;
  os::FakeTitleRegistry* titles = nullptr;

 private:
  static inline os::Library* library_ = nullptr;
  static inline companions::View3DMailbox* side_ = nullptr;
  TempDir tmp_;
  fs::path previousDir_;
  os::ProcessStarter previousStarter_;
  std::unique_ptr<os::TitleRegistry> previousTitles_;
};

TEST_F(View3DLink, SwitchingOnClearsViewOffAndStartsOneViewerSwitchingOffTellsTheOtherSide) {
  // The start value is 0x1205. Masked with 0xDFF it leaves 0x005, so the low bits must survive the
  // switch.
  SetStatus(0, 0x200 | 0x1000 | 0x5);
  chartwin::Switch3DView(*window);
  EXPECT_EQ(View3DOn, 1);
  EXPECT_EQ(Status(0), 0x5) << "0x200 and every bit above 0xDFF cleared";
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0], (std::vector<std::string>{"Tuvask"}));
  EXPECT_FALSE(ClipWritten()) << "no clip below band C";
  EXPECT_EQ(RecentreRequest, 0);

  SetWord(29 * 4, 777);  // the 3D side's copy, read back when the view goes off
  chartwin::Switch3DView(*window);
  EXPECT_EQ(View3DOn, 0);
  // Switching off sets 0x200 again beside the 0x5 that was kept.
  EXPECT_EQ(Status(0), 0x205);
  EXPECT_EQ(View3DRecord[29], 777);

  // The viewer started first still runs: no second one on the same mailbox.
  chartwin::Switch3DView(*window);
  EXPECT_EQ(started.size(), 1u);
  // Switch3DView toggles, so this call switches off and the one after the viewer has exited
  // switches on and has to start a second viewer.
  chartwin::Switch3DView(*window);
  ViewerProcess.exited = true;  // closed by the navigator
  chartwin::Switch3DView(*window);
  EXPECT_EQ(started.size(), 2u);
}

TEST_F(View3DLink, AMissingViewerChangesNothing) {
  // Replaces the starter from SetUp for this test; TearDown restores the one that was in place
  // before both.
  os::SetProcessStarter([](const std::vector<std::string>&, const std::string&, os::ProcessInfo& info) {
    info = {};
    return false;
  });
  chartwin::Switch3DView(*window);
  EXPECT_EQ(View3DOn, 1);
  EXPECT_FALSE(ViewerProcess.started);
  // The next new view finds no 3D window and switches the presentation off.
  chartwin::Export3DForNewView(*window);
  // The fake registry holds no titles here, which is how the missing 3D window is noticed.
  EXPECT_EQ(View3DOn, 0);
}

TEST_F(View3DLink, SwitchingOnAtBandCExportsAClipAndHeadingWestAsksForRecentring) {
  struct Case {
    const char* what;
    bool follow, background2D;
    float cog;
    bool clip;
    int recentre;
  };
  // Recentring depends on following and on the course, as 250 asks for it and 100 does not. The
  // clip depends on the 2D background instead, so the last case recentres without writing one.
  const Case cases[] = {
      {"following, heading 250", true, false, 250, true, 1},
      {"following, heading 100", true, false, 100, true, 0},
      {"not following, heading 250", false, false, 250, true, 0},
      {"2D background on: its picture is exported elsewhere", true, true, 250, false, 1},
  };
  for (const Case& c : cases) {
    std::error_code ec;
    // The error code keeps remove from throwing when there is no file. The relative name is looked
    // up in the temporary folder that SetUp made current.
    fs::remove("Clip3D.vtk", ec);
    SetStatus(0, 0);
    // The switch toggles, so the state is set back to off for each case; otherwise every second
    // case would switch the view off.
    View3DOn = 0;
    RecentreRequest = 0;
    ChartBand = 3;
    FollowShip = c.follow;
    ChartBackground2D = c.background2D;
    SetCourse(c.cog, 8);
    chartwin::Switch3DView(*window);
    EXPECT_EQ(ClipWritten(), c.clip) << c.what;
    EXPECT_EQ((Status(0) & kStatusClipWritten) != 0, c.clip) << c.what;
    EXPECT_EQ(RecentreRequest, c.recentre) << c.what;
  }
}

TEST_F(View3DLink, AfterAFixTheOwnShipAndItsLookAheadPointGoToTheRecord) {
  View3DOn = View3DReady = 1;
  ChartBand = 4;
  ClipOrigin = At(10.0, 59.0);
  VtkLonScale = 0.5f;
  OwnPosition = At(10.05, 59.05);
  OwnWindowPoint = {100, -50};
  // Six minutes at 10 knots is one nautical mile, the distance given to DPC below, with the course
  // of 90 degrees in radians.
  CourseVectorMinutes = 6;
  SetCourse(90, 10);
  // A marker in a word that the exchange must leave as it is while it writes the four own ship
  // words.
  SetWord(36, 1234);
  SetWord(64, 0x1C0);  // following: no picked point
  EXPECT_FALSE(chartwin::Exchange3DAfterFix(*window)) << "following: no picked point";
  const chart::GeoPoint ahead = chart::DPC(OwnPosition, 3.141592653589793 / 2, 1.0);
  EXPECT_EQ(Word(16), VtkX(OwnPosition.x));
  EXPECT_EQ(Word(20), VtkY(OwnPosition.y));
  EXPECT_EQ(Word(24), VtkX(ahead.x)) << "one nautical mile ahead along COG";
  EXPECT_EQ(Word(28), VtkY(ahead.y));
  EXPECT_EQ(Word(36), 1234);
  EXPECT_EQ(Status(0), kStatusOwnShipWritten);
  EXPECT_EQ(Status(2), 0) << "the busy bit is down again";
  EXPECT_EQ(PickPoint3D.x, 0);

  // Outside the chart window: -1 once, and not written again while the ship stays out.
  OwnWindowPoint = {801, 0};
  // The window reaches 800 pixels from its middle, so 801 is the first pixel outside.
  chartwin::Exchange3DAfterFix(*window);
  for (int offset : {16, 20, 24, 28}) EXPECT_EQ(Word(offset), -1) << offset;
  EXPECT_EQ(Status(0), kStatusOwnShipWritten);
  // Cleared so that a second announcement would show: the -1 values are already in the record, and
  // the bit must stay down.
  SetStatus(0, 0);
  chartwin::Exchange3DAfterFix(*window);
  EXPECT_EQ(Status(0), 0) << "nothing new to tell";
}

TEST_F(View3DLink, TheRecordIsLeftAloneWhileTheOtherSideHoldsItOrWithoutAPicture) {
  OwnWindowPoint = {0, 0};
  OwnPosition = At(10.05, 59.05);
  ClipOrigin = At(10.0, 59.0);
  struct Case {
    const char* what;
    int band, ready, heldByViewer;
  };
  const Case cases[] = {
      {"the 3D side holds the record", 4, 1, 1},
      {"no picture from the 3D side yet", 4, 0, 0},
      {"band B", 2, 1, 0},
  };
  for (const Case& c : cases) {
    View3DOn = 1;
    ChartBand = c.band;
    View3DReady = c.ready;
    // The marker 5 and the zero status show that nothing was written. The hold bit is set by the
    // 3D side, so it must still be up afterwards.
    SetWord(16, 5);
    SetStatus(0, 0);
    SetStatus(2, c.heldByViewer ? kStatusRecordHeld : 0);
    EXPECT_FALSE(chartwin::Exchange3DAfterFix(*window)) << c.what;
    EXPECT_EQ(Word(16), 5) << c.what;
    EXPECT_EQ(Status(0), 0) << c.what;
    EXPECT_EQ(Status(2), c.heldByViewer ? kStatusRecordHeld : 0) << c.what;
  }
}

TEST_F(View3DLink, APointPickedInTheViewBecomesTheCursorPosition) {
  View3DOn = View3DReady = 1;
  ChartBand = 5;
  VtkLonScale = 0.5f;
  OwnWindowPoint = {0, 0};
  // This is the value 0x1C0 used for following, without bit 0x100, and it lets the picked point
  // through.
  SetWord(64, 0xC0);
  SetWord(116, 1000);
  SetWord(120, 2000);
  EXPECT_TRUE(chartwin::Exchange3DAfterFix(*window));
  // Longitude is divided by the scale, 1000 / 0.5 = 2000, and added to the west edge. Latitude is
  // not scaled, so 2000 is added to the south edge as it is.
  const chart::GeoPoint want{window->ViewGeoRect.xmin + 2000, window->ViewGeoRect.ymin + 2000};
  EXPECT_EQ(PickPoint3D, want);
  EXPECT_EQ(CursorPosition, want);
  // Nonsense from the other side stays a point on the chart.
  VtkLonScale = 1e-6f;
  // Divided by the tiny scale this x becomes about 2e15, far beyond 32 bits, and the y below comes
  // close to the 32-bit limit before the south edge is added. The result must still be held within
  // the latitude range.
  SetWord(116, 2000000000);
  SetWord(120, 2147483000);
  EXPECT_TRUE(chartwin::Exchange3DAfterFix(*window));
  EXPECT_LE(PickPoint3D.y, chart::kMaxLatitude);
  SetWord(64, 0x1C0);
  EXPECT_FALSE(chartwin::Exchange3DAfterFix(*window));
  // Following again withdraws the picked point, and a zero x marks that there is none.
  EXPECT_EQ(PickPoint3D.x, 0);
}

TEST_F(View3DLink, ANewViewExportsAClipAndNoticesAClosedViewer) {
  ChartBand = 3;
  View3DOn = 1;
  // The registry now reports a window with the viewer's title, which keeps the presentation on;
  // clearing it below stands for a closed viewer.
  titles->others.insert(kViewerWindowTitle);
  chartwin::Export3DForNewView(*window);
  EXPECT_TRUE(ClipWritten());
  EXPECT_EQ(View3DOn, 1) << "the 3D window is open";
  EXPECT_EQ(Status(0) & kStatusClipWritten, kStatusClipWritten);
  titles->others.clear();
  chartwin::Export3DForNewView(*window);
  EXPECT_EQ(View3DOn, 0);

  // Only the survey asks for clips: still exported; at band B none is.
  std::error_code ec;
  fs::remove("Clip3D.vtk", ec);
  // View3DOn is off by now, so a clip written below can be put down to the survey.
  SurveyRecording = 1;
  ChartBand = 2;
  chartwin::Export3DForNewView(*window);
  EXPECT_FALSE(ClipWritten());
  ChartBand = 3;
  chartwin::Export3DForNewView(*window);
  EXPECT_TRUE(ClipWritten());
}

// The soundings logged from a new view are corrected by the tide now (none without a tide
// station) and the transducer correction of the settings.
TEST_F(View3DLink, ANewViewSetsTheSoundingsDepthOffset) {
  const int16_t kept = View3DSettings[kView3DTransducerCorrection];
  View3DSettings[kView3DTransducerCorrection] = -20;
  // A value that cannot be the result, so the check fails if the offset is not set. The setting
  // counts hundredths: -20 gives -0.2, with no tide added.
  DepthOffset = 5.0f;
  chartwin::Export3DForNewView(*window);
  EXPECT_FLOAT_EQ(DepthOffset.load(), -0.2f);
  View3DSettings[kView3DTransducerCorrection] = kept;
  DepthOffset = 0.0f;
}

TEST_F(View3DLink, AFinishedSeabedPictureIsTakenOnce) {
  struct Case {
    const char* what;
    int band;
    int background2D;
    bool repaint;
    int ready;
  };
  // Band B takes neither the picture nor the repaint, although the signal is cleared there too. A
  // repaint is asked for when the 2D background shows the picture; with 3D only, just the ready
  // flag is set.
  const Case cases[] = {
      {"2D background at band C", 3, 1, true, 1},
      {"3D only", 4, 0, false, 1},
      {"band B", 2, 1, false, 0},
  };
  for (const Case& c : cases) {
    // Bit 0x100 signals the finished picture. The extra 0x1 checks that clearing the signal leaves
    // the other bits alone.
    SetStatus(1, 0x100 | 0x1);
    ChartBand = c.band;
    ChartBackground2D = c.background2D;
    View3DReady = 0;
    RedrawRequest = 0;
    chartwin::Timer3DPictureReady(*window);
    EXPECT_EQ(Status(1), 0x1) << c.what;
    EXPECT_EQ(View3DReady, c.ready) << c.what;
    EXPECT_EQ(RedrawRequest.load(), c.repaint ? 1 : 0) << c.what;
    // Both flags are put back so that a second call acting on the same picture would show.
    RedrawRequest = 0;
    View3DReady = 0;
    chartwin::Timer3DPictureReady(*window);
    EXPECT_EQ(RedrawRequest.load(), 0) << c.what << ": taken once";
    EXPECT_EQ(View3DReady, 0) << c.what << ": taken once";
  }
}

}  // namespace
