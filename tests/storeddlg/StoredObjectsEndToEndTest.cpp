// A navigator's round with the stored objects in the running program: two stored tracks and
// two routes in the database; the selection filter of the track dialog hides the track outside
// its hours at the next paint; "VELG" picks a track on the chart and "DELE" arms its split; the
// pick list offers the routes and Enter starts following one.
#include <algorithm>
#include <ctime>

#include "StoredDialogsFixture.h"
#include "shell/ColourHelpers.h"

using namespace storeddlg;

namespace {

constexpr int32_t kMorning = 1600000000;        // the first track
constexpr int32_t kThreeDaysOn = kMorning + 3 * 86400;  // the second

class StoredObjectsRound : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    first = StoreObject(kTrack, {{-200, 100}, {-100, 100}, {0, 100}, {100, 100}, {200, 100}}, kMorning, "Ut", 1);
    second = StoreObject(kTrack, {{-200, -100}, {-100, -100}, {0, -100}, {100, -100}, {200, -100}}, kThreeDaysOn,
                         "Hjem", 3);
    north = StoreObject(kRoute, {{-150, 200}, {0, 220}, {150, 200}}, kMorning, "Nordleia");
    south = StoreObject(kRoute, {{-150, -200}, {0, -220}, {150, -200}}, kMorning, "S\xF8rleia");  // Windows-1252
    TrackColour = 1;
    TrackFilterColour = 1;
  }
  // The chart's pixel at a window point.
  static QRgb PixelAt(int x, int y) {
    const ui::Point p = ClientOf(GeoAt(x, y));
    return Chart()->Surface()->pixel(p.x, p.y);
  }
  // The selection dialog's row set to one local hour of a time.
  static void SetRow(ui::Dialog& d, int row, time_t t) {
    std::tm tm{};
    localtime_r(&t, &tm);
    const int values[4] = {tm.tm_hour, tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900};
    for (int field = 0; field < 4; ++field) d.Get<ui::Edit>(812 + 4 * row + field)->SetText(std::to_string(values[field]));
  }
  int first = 0, second = 0, north = 0, south = 0;
};

}  // namespace

TEST_F(StoredObjectsRound, SelectionFilterHidesTheTrackOutsideItsHoursAtTheNextPaint) {
  TrackDisplayOn = 1;
  Paint();
  const QRgb water = PixelAt(-50, 100);
  ASSERT_EQ(PixelAt(-50, -100), water) << "without a filter no stored track is drawn";

  ui::ScriptedDialogs dialogs;
  dialogs.Push([](ui::Dialog& d) {
    d.PressButton(531);  // "Tid fra - til"
    d.PressButton(535);  // "Nytt"
  });
  dialogs.Push([](ui::Dialog& d) {
    SetRow(d, 0, kThreeDaysOn - 3600);
    SetRow(d, 1, kThreeDaysOn + 3600);
    SetRow(d, 2, kThreeDaysOn + 365 * 86400);
    d.PressButton(811);  // "Utvalg etter time/dato"
    d.Get<ui::CheckBox>(811)->SetCheck(ui::BF_CHECKED);
    d.PressButton(1);
  });
  Send(125);
  ASSERT_EQ(dialogs.shown, (std::vector<int>{5, 8}));
  EXPECT_EQ(TrackFilterByTime, 1);
  EXPECT_LE(TrackFilterFrom, kThreeDaysOn);
  EXPECT_GE(TrackFilterTo, kThreeDaysOn);
  EXPECT_EQ(RedrawRequest, 1);

  Paint();
  EXPECT_NE(PixelAt(-50, -100), water) << "the track of the chosen hours is drawn";
  EXPECT_EQ(PixelAt(-50, 100), water) << "the one three days earlier is hidden";
}

TEST_F(StoredObjectsRound, VelgPicksATrackOnTheChartAndDeleArmsItsSplit) {
  ui::ScriptedDialogs dialogs;
  dialogs.Push([](ui::Dialog& d) { d.PressButton(536); });  // "VELG"
  Send(125);
  EXPECT_EQ(MouseMode, 9);
  EXPECT_EQ(PickAllTracks, 1);
  EXPECT_EQ(RedrawRequest, 1);

  // The next composition draws every stored track for the pick and arms it.
  Paint();

  EXPECT_EQ(ObjectEditState, 1);
  EXPECT_NE(PixelAt(-50, 100), PixelAt(-50, 150)) << "all tracks are shown for the pick";

  Click(ClientOf(GeoAt(-100, -100)));
  EXPECT_EQ(SelectedTrackId, second);
  EXPECT_EQ(PickAllTracks, 0) << "the pick is done";
  EXPECT_EQ(ObjectEditState, 0);
  EXPECT_EQ(MouseMode, 0);

  dialogs.Push([](ui::Dialog& d) { d.PressButton(544); });  // "DELE"
  Send(125);
  EXPECT_EQ(SplitTrackMode, 1);
  EXPECT_EQ(MouseMode, 15);
  EXPECT_EQ(CursorShapeRequest, 6);
  EXPECT_EQ(dialogs.shown, (std::vector<int>{5, 5}));

  // The store holds what it held: the two tracks with all their points, the two routes.
  std::vector<int> tracks = ObjectIds(kTrack);
  std::sort(tracks.begin(), tracks.end());
  EXPECT_EQ(tracks, (std::vector<int>{std::min(first, second), std::max(first, second)}));
  std::vector<int> routes = ObjectIds(kRoute);
  std::sort(routes.begin(), routes.end());
  EXPECT_EQ(routes, (std::vector<int>{std::min(north, south), std::max(north, south)}));
  for (int owner : PointOwners())
    EXPECT_TRUE(HasObject(kTrack, owner) || HasObject(kRoute, owner)) << "point of no object: " << owner;
  EXPECT_EQ(PointOwners().size(), 16u);
}

TEST_F(StoredObjectsRound, ThePickListOffersTheRoutesAndEnterStartsFollowingOne) {
  Key('Z');  // a keyboard is in use: route picks open the list
  ASSERT_EQ(NewObjectInfoOn, 1);
  // The route command (the route box's "select" button or the route key) shows every route
  // for the pick and offers them in the list.
  Chart()->DispatchCommand(97);
  TListDlg* list = Chart()->PickList;
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(PickListKind, 102);
  EXPECT_EQ(RouteReloadPending, 1);
  ASSERT_EQ(list->List.GetCount(), 2);
  EXPECT_EQ(list->List.GetString(0).rfind("Nordleia  (", 0), 0u) << list->List.GetString(0);
  EXPECT_EQ(list->List.GetString(1).rfind("S\xC3\xB8rleia  (", 0), 0u) << list->List.GetString(1);

  Key(ui::VK_DOWN);
  Key(ui::VK_DOWN);
  ASSERT_EQ(list->SelectedId(), south);
  Key(ui::VK_RETURN);
  EXPECT_EQ(ActiveRouteId, south);
  EXPECT_EQ(RouteActivationPending, 1);
  EXPECT_EQ(std::string(RouteName).rfind("S\xF8rleia  (", 0), 0u) << "the list's text, in Windows-1252";

  // The next paint loads the route's rows; the timer then activates them and closes the list.
  Paint();
  EXPECT_EQ(RouteReloadPending, 0);
  EXPECT_EQ(RoutePointCount, 3);
  HalfTick();
  EXPECT_EQ(RouteActivationPending, 0);
  EXPECT_EQ(RouteEditState, 1) << "the route is followed";
  EXPECT_EQ(Chart()->PickList, nullptr);
  // The next fix is steered along it.
  WaypointDistance = 0;
  {
    const chart::GeoPoint g = GeoAt(-200, -150);
    NavDataLock lock(NavDataMutex);
    NavRecord.latitude = chart::nrm2deg(g.y);
    NavRecord.longitude = chart::nrm2deg(g.x);
    NavRecord.fixQuality = 1;
    NavRecord.sog = 0;
  }
  NewFixFlag = 1;
  Chart()->EvTimer(1);
  EXPECT_GT(WaypointDistance, 0.0f) << "route following works on the new fix";
  EXPECT_EQ(ObjectIds(kRoute).size(), 2u) << "taking a route stores nothing new";
}

TEST_F(StoredObjectsRound, ARightClickPicksTheTrackButKeepsTheDialogsRequest) {
  ui::ScriptedDialogs dialogs;
  dialogs.Push([](ui::Dialog& d) { d.PressButton(536); });  // "VELG"
  Send(125);
  Paint();
  ASSERT_EQ(ObjectEditState, 1);
  const ui::Point p = ClientOf(GeoAt(100, 100));
  Chart()->EvMouseMove(0, p);
  Chart()->EvRButtonDown(0, p);
  EXPECT_EQ(SelectedTrackId, first);
  EXPECT_EQ(PickAllTracks, 1) << "only the left button ends the dialog's pick";
  EXPECT_EQ(MouseMode, 0);
}

TEST_F(StoredObjectsRound, SelectionByColourShowsOnlyTracksOfThatColour) {
  Paint();
  const QRgb water = PixelAt(-50, 100);
  ui::ScriptedDialogs dialogs;
  dialogs.Push([](ui::Dialog& d) {
    d.PressButton(530);  // "Farge"
    d.PressButton(535);  // "Nytt"
  });
  dialogs.Push([](ui::Dialog& d) {
    d.EvCommand(806, kSwatchClicked);  // the third colour, the second track's
    d.PressButton(1);
  });
  Send(125);
  EXPECT_EQ(TrackFilterByColour, 1);
  EXPECT_EQ(TrackFilterColour, 3);
  Paint();
  EXPECT_NE(PixelAt(-50, -100), water) << "the track of the chosen colour is drawn";
  EXPECT_EQ(PixelAt(-50, 100), water) << "the other colour is hidden";
}

TEST_F(StoredObjectsRound, SletteDeletesTheSelectedTrackWithItsPointsAtTheClick) {
  SelectedTrackId = first;
  ui::ScriptedDialogs dialogs;
  dialogs.Push([](ui::Dialog& d) { d.PressButton(537); });  // "SLETTE" of the stored tracks
  Send(125);
  ASSERT_EQ(StoredObjectMode, 1);
  Paint();
  Click(ClientOf(GeoAt(0, 100)));
  EXPECT_FALSE(HasObject(kTrack, first));
  EXPECT_TRUE(HasObject(kTrack, second));
  for (int owner : PointOwners()) EXPECT_NE(owner, first) << "no point of the deleted track is left";
  EXPECT_EQ(PointOwners().size(), 11u) << "the other track's and the routes' points stay";
}

TEST_F(StoredObjectsRound, LagreStoresTheRecentTrackWithTheNextFix) {
  ClearTrackRing();
  for (int i = 0; i < 10; ++i) {
    const chart::GeoPoint g = GeoAt(-150 + 20 * i, -40);
    TrackRingLat[i] = chart::nrm2deg(g.y);
    TrackRingLon[i] = chart::nrm2deg(g.x);
    TrackRingTime[i] = static_cast<uint32_t>(kMorning + 60 * i);
  }
  TrackRingIndex = 10;
  const size_t before = ObjectIds(kTrack).size();
  ui::ScriptedDialogs dialogs;
  dialogs.Push([](ui::Dialog& d) { d.PressButton(516); });  // "LAGRE" of the recent track
  Send(125);
  ASSERT_EQ(TrackSaveRequest, 1);
  {
    const chart::GeoPoint g = GeoAt(60, -40);
    NavDataLock lock(NavDataMutex);
    NavRecord.latitude = chart::nrm2deg(g.y);
    NavRecord.longitude = chart::nrm2deg(g.x);
    NavRecord.fixQuality = 1;
    NavRecord.sog = 0;
  }
  NewFixFlag = 1;
  Chart()->EvTimer(1);
  EXPECT_EQ(ObjectIds(kTrack).size(), before + 1) << "the ring is a stored track now";
  ClearTrackRing();
  TrackSaveRequest = 0;
}

TEST_F(StoredObjectsRound, DeleSplitsThePickedTrackIntoTwoStoredHalves) {
  SelectedTrackId = second;
  ui::ScriptedDialogs dialogs;
  dialogs.Push([](ui::Dialog& d) { d.PressButton(544); });  // "DELE"
  Send(125);
  ASSERT_EQ(SplitTrackMode, 1);
  Paint();
  Click(ClientOf(GeoAt(0, -100)));
  std::vector<int> tracks = ObjectIds(kTrack);
  EXPECT_EQ(tracks.size(), 3u) << "the split track is two stored tracks now";
  EXPECT_TRUE(HasObject(kTrack, first));
  EXPECT_TRUE(HasObject(kTrack, second));
  const std::vector<int> owners = PointOwners();
  for (int owner : owners)
    EXPECT_TRUE(HasObject(kTrack, owner) || HasObject(kRoute, owner)) << "point of no object: " << owner;
  for (int id : tracks) {
    if (id == first) continue;
    EXPECT_GE(std::count(owners.begin(), owners.end(), id), 2) << "each half keeps a line of points: " << id;
  }
}
