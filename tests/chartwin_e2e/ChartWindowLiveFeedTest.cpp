// The whole program's chart window over the real NOAA cell with a live feed, as a navigator
// sees it on the bridge: a real pseudo-terminal brings a moving own ship and three AIS
// targets through the serial port and its reader thread; the chart window's heartbeat takes
// them. AUTO at band E follows the ship, the targets stand at their positions, a target
// dialog follows its target, and the GPS-lost alarm sounds once the feed falls silent.
// Skipped without the shared data. With FEROLUND_SCREENSHOT_DIR set, the pictures are
// written there as PNG files for a look.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QWidget>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "chartwin/ChartWindowState.h"
#include "chartwin/MapWindow.h"
#include "chartwin/MapWindowTimer.h"
#include "dialogs/TargetDialogs.h"
#include "navio/NavRecords.h"
#include "navio/SerialPorts.h"
#include "platform/chart/BandScales.h"
#include "routes/RouteFollowing.h"
#include "routes/TargetOverlays.h"
#include "platform/chart/ColorsMap.h"
#include "platform/isam/Isam.h"
#include "platform/os/Clock.h"
#include "platform/os/Quit.h"
#include "platform/serial/SerialPort.h"
#include "platform/ui/Gdi.h"
#include "platform/ui/Sound.h"
#include "shell/Globals.h"
#include "shell/KavlonApp.h"
#include "shell/Palette.h"
#include "userdata/SetupRecord.h"
#include "tests/support/ProgramFixture.h"
#include "tests/support/Stage.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr double kStartLon = -76.40, kStartLat = 38.95;  // Annapolis approach, inside the cell
constexpr int kBandE = 4;

std::string WithChecksum(char start, const std::string& body) {
  unsigned x = 0;
  for (char c : body) x ^= static_cast<unsigned char>(c);
  char cs[8];
  std::snprintf(cs, sizeof cs, "*%02X\r\n", x);
  return std::string(1, start) + body + cs;
}

// Degrees as NMEA's ddmm.mmmm with its hemisphere letter.
std::string Angle(double v, int degreeDigits, char pos, char neg) {
  const double a = std::fabs(v);
  const int d = static_cast<int>(a);
  char text[32];
  std::snprintf(text, sizeof text, "%0*d%07.4f,%c", degreeDigits, d, (a - d) * 60.0, v < 0 ? neg : pos);
  return text;
}

// An AIS class A position report (message 1), six-bit armoured.
std::string AisPosition(uint32_t mmsi, double lon, double lat, double sog, double cog) {
  std::vector<int> bits;
  auto put = [&](int64_t value, int width) {
    const uint64_t u = static_cast<uint64_t>(value) & ((1ull << width) - 1);
    for (int i = width - 1; i >= 0; --i) bits.push_back(static_cast<int>((u >> i) & 1));
  };
  put(1, 6), put(0, 2), put(mmsi, 30), put(0, 4), put(128, 8), put(std::lround(sog * 10), 10), put(1, 1);
  put(std::llround(lon * 600000.0), 28), put(std::llround(lat * 600000.0), 27), put(std::lround(cog * 10), 12);
  put(std::lround(cog), 9), put(30, 6), put(0, 2), put(0, 3), put(0, 1), put(0, 19);
  std::string payload;
  for (size_t i = 0; i < bits.size(); i += 6) {
    int v = 0;
    for (size_t k = 0; k < 6; ++k) v = v * 2 + (i + k < bits.size() ? bits[i + k] : 0);
    payload += static_cast<char>(v < 40 ? v + 48 : v + 56);
  }
  return WithChecksum('!', "AIVDM,1,1,,A," + payload + ",0");
}

struct Vessel {
  uint32_t mmsi;
  double lon, lat, sog, cog;
  void Advance(double seconds) {
    const double nm = sog * seconds / 3600.0;
    lat += nm * std::cos(cog * M_PI / 180.0) / 60.0;
    lon += nm * std::sin(cog * M_PI / 180.0) / 60.0 / std::cos(lat * M_PI / 180.0);
  }
};

std::vector<std::string>& QtWarnings() {
  static std::vector<std::string> w;
  return w;
}

class ChartWindowLiveFeed : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path enc = fs::path(FEROLUND_SHARED_DATA) / "enc";
    if (!fs::exists(enc / "US4MD81M" / "US4MD81M.000")) GTEST_SKIP() << "no NOAA cell in the shared data";
    started_ = true;
    QtWarnings().clear();
    previousHandler_ = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) {
      QtWarnings().push_back(m.toStdString());
    });
    IniPath[0] = 0;
    ChartBufferSize = 256 << 20;
    AsWindow = 1;
    // The fixes carry the time: the station clock must not be set by a test.
    auto clock = std::make_unique<os::FakeClock>(std::time(nullptr));
    clock->refuseSet = true;
    os::SetClock(std::move(clock));
    sound_ = std::make_shared<ui::RecordingSoundSink::State>();
    ui::SetSoundSink(std::make_unique<ui::RecordingSoundSink>(sound_));

    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master_, 0);
    ASSERT_EQ(grantpt(master_), 0);
    ASSERT_EQ(unlockpt(master_), 0);
    serial::SetDeviceOverride(1, ptsname(master_));

    ASSERT_TRUE(program_.Start({.folderPrefix = "chartwin-feed", .palette = testsupport::PaletteFile::Demo,
                                .chartRoot = enc.string()}));
    QApplication::processEvents();
    ASSERT_NE(TheMapWindow, nullptr);
    AisEnabled = 1;
    GpsAlarmOn = 1;
    KeepLostTargets = 0;
    ASSERT_TRUE(OpenCommPort(0, "COM1:4800,N,8,1"));
  }

  void TearDown() override {
    if (!started_) return;
    CloseCommPorts();
    if (master_ >= 0) close(master_);
    program_.Stop();
    serial::ClearDeviceOverrides();
    ui::SetSoundSink(nullptr);
    os::SetClock(nullptr);
    qInstallMessageHandler(previousHandler_);
  }

  void Send(const std::string& s) const {
    size_t done = 0;
    while (done < s.size()) {
      const ssize_t n = write(master_, s.data() + done, s.size() - done);
      if (n <= 0) return;
      done += static_cast<size_t>(n);
    }
  }

  // One second of the feed: the own ship's sentences, then a report of every target, then
  // a second of the chart window's heartbeat once the reader thread has filed them all.
  void FeedSecond() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char hms[16], dmy[16];
    std::strftime(hms, sizeof hms, "%H%M%S.00", &utc);
    std::strftime(dmy, sizeof dmy, "%d%m%y", &utc);
    const std::string lat = Angle(own_.lat, 2, 'N', 'S'), lon = Angle(own_.lon, 3, 'E', 'W');
    char body[200];
    std::string block;
    std::snprintf(body, sizeof body, "GPRMC,%s,A,%s,%s,%.1f,%.1f,%s,,,A", hms, lat.c_str(), lon.c_str(), own_.sog,
                  own_.cog, dmy);
    block += WithChecksum('$', body);
    std::snprintf(body, sizeof body, "GPGGA,%s,%s,%s,1,08,1.0,5.0,M,,M,,", hms, lat.c_str(), lon.c_str());
    block += WithChecksum('$', body);
    std::snprintf(body, sizeof body, "GPVTG,%.1f,T,,M,%.1f,N,%.1f,K,A", own_.cog, own_.sog, own_.sog * 1.852);
    block += WithChecksum('$', body);
    std::snprintf(body, sizeof body, "HEHDT,%.1f,T", own_.cog);
    block += WithChecksum('$', body);
    block += WithChecksum('$', "SDDBT,32.8,f,10.0,M,5.5,F");
    const uint8_t fixes = FixCounter();
    Send(block);
    // The first fix after a new view only primes the parser: it moves no fix counter.
    WaitFor([&] { return FixCounter() != fixes; }, 300ms);
    Ticks(2);  // targets are filed once the own ship has a position
    std::string reports;
    for (const Vessel& v : targets_) reports += AisPosition(v.mmsi, v.lon, v.lat, v.sog, v.cog);
    Send(reports);
    bool placed;
    {
      NavDataLock lock(NavDataMutex);
      placed = OwnPosition.y != 0;
    }
    for (const Vessel& v : targets_) {
      if (placed) {
        ASSERT_TRUE(WaitFor([&] { return Filed(v); })) << "target " << v.mmsi << " not filed";
      }
    }
    Ticks(8);
    own_.Advance(1.0);
    for (Vessel& v : targets_) v.Advance(1.0);
  }

  static uint8_t FixCounter() {
    NavDataLock lock(NavDataMutex);
    return NavRecord.fixCounter;
  }

  // The slot holding the vessel's last report, -1 while it has none.
  static int SlotOf(const Vessel& v) {
    NavDataLock lock(NavDataMutex);
    for (int i = 0; i < kTargetSlots; ++i)
      if (TargetTable[i].number == static_cast<int32_t>(v.mmsi)) return i;
    return -1;
  }
  static bool Filed(const Vessel& v) {
    const int slot = SlotOf(v);
    if (slot < 0) return false;
    NavDataLock lock(NavDataMutex);
    const TTargetRecord& t = TargetTable[slot];
    return std::abs(t.position.y - chart::deg2nrm(v.lat)) < chart::deg2nrm(1e-5) &&
           std::abs(t.position.x - chart::deg2nrm(v.lon)) < chart::deg2nrm(1e-5);
  }

  template <typename F>
  static bool WaitFor(F condition, std::chrono::milliseconds limit = 5000ms) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      if (condition()) return true;
      std::this_thread::sleep_for(2ms);
    }
    return condition();
  }

  // The heartbeat, tick by tick, as its timer would run it.
  static void Ticks(int n) {
    for (int i = 0; i < n; ++i) TheMapWindow->EvTimer(1);
  }

  // Lets the frame settle its layout and the window paint, then takes the window's picture.
  QImage Shown(const char* name) {
    for (int i = 0; i < 3; ++i) {
      QApplication::processEvents();
      TheMapWindow->UpdateWindow();
    }
    QImage picture = TheMapWindow->Surface()->copy();
    testsupport::SaveScreenshot(picture, name);
    testsupport::SaveScreenshot(App()->GetMainWindow()->Widget(), std::string("frame-") + name);
    return picture;
  }

  // The target's client pixel: window coordinates have their origin at the client centre.
  static ui::Point ClientPoint(const TIntPoint& w) {
    const chart::Rect& r = ChartWindowRect;
    return {w.x + (r.left + r.right + 1) / 2, (r.top + r.bottom + 1) / 2 - w.y};
  }

  // The colours of the pixels around a point that the target layer changed.
  static std::vector<QRgb> Differing(const QImage& with, const QImage& without, ui::Point at, int reach) {
    std::vector<QRgb> out;
    for (int y = at.y - reach; y <= at.y + reach; ++y)
      for (int x = at.x - reach; x <= at.x + reach; ++x)
        if (with.valid(x, y) && without.valid(x, y) && with.pixel(x, y) != without.pixel(x, y))
          out.push_back(with.pixel(x, y) & 0xFFFFFF);
    return out;
  }

  size_t Plays() {
    std::lock_guard lock(sound_->mutex);
    return sound_->played.size();
  }

  KavlonApp* App() const { return program_.App(); }

  testsupport::Program program_;
  bool started_ = false;
  int master_ = -1;
  QtMessageHandler previousHandler_ = nullptr;
  std::shared_ptr<ui::RecordingSoundSink::State> sound_;
  Vessel own_{0, kStartLon, kStartLat, 8.0, 0.0};
  std::vector<Vessel> targets_{{257000001, kStartLon + 0.006, kStartLat + 0.004, 5.0, 90.0},
                               {257000002, kStartLon - 0.005, kStartLat + 0.002, 6.0, 45.0},
                               {257000003, kStartLon + 0.003, kStartLat - 0.002, 4.0, 180.0}};
};

TEST_F(ChartWindowLiveFeed, FollowsTheShipShowsItsTargetsAndSoundsTheGpsLostAlarm) {
  // The navigator's hand is on the mouse: the pointer on the chart, no resting pointer.
  Shown("feed-start.png");  // the frame lays out its bars once
  TheMapWindow->EvMouseMove(0, ClientPoint({0, 0}));
  // A band key before the first fix keeps the view where it is.
  const chart::GeoPoint before = TheMapWindow->Centre;
  App()->SendCommand(110 + kBandE);
  EXPECT_EQ(TheMapWindow->Level, kBandE);
  EXPECT_EQ(TheMapWindow->Centre.x, before.x) << "no fix: no jump to the pole of the no-fix marker";
  EXPECT_EQ(TheMapWindow->Centre.y, before.y);

  // AUTO at band E with the fixes coming.
  App()->SendCommand(139);  // the AIS button
  ASSERT_EQ(ShowAisTargets, 1);
  ASSERT_EQ(FollowShip, 1);
  for (int s = 0; s < 3; ++s) FeedSecond();
  App()->SendCommand(110 + kBandE);
  ASSERT_EQ(TheMapWindow->Level, kBandE);
  for (int s = 0; s < 4; ++s) FeedSecond();
  EXPECT_EQ(TheMapWindow->Level, kBandE) << "the cell's band has chart at the ship";
  // The ship stays well inside the window, the view leading it.
  EXPECT_LE(std::abs(OwnWindowPoint.x), (ChartWindowRect.right - ChartWindowRect.left) * 45 / 100);
  EXPECT_LE(std::abs(OwnWindowPoint.y), (ChartWindowRect.bottom - ChartWindowRect.top) * 45 / 100);
  EXPECT_NEAR(chart::nrm2deg(TheMapWindow->Centre.x), own_.lon, 0.05) << "the chart follows the ship";
  EXPECT_NEAR(chart::nrm2deg(TheMapWindow->Centre.y), own_.lat, 0.05);

  // Every target at its own position, not at the window centre, and drawn there.
  // The picture the heartbeat left after the last fix, and the same view composed anew
  // without the target layer.
  const QImage shown = TheMapWindow->Surface()->copy();
  testsupport::SaveScreenshot(shown, "feed-targets.png");
  ShowAisTargets = 0;
  TheMapWindow->Invalidate(true);
  TheMapWindow->UpdateWindow();
  const QImage without = TheMapWindow->Surface()->copy();
  testsupport::SaveScreenshot(without, "feed-no-targets.png");
  ShowAisTargets = 1;
  const QRgb symbol = [] {
    const ui::COLORREF c = ui::ResolveColour(TheMapWindow->Pens[1]->Colour());
    return qRgb(ui::GetRValue(c), ui::GetGValue(c), ui::GetBValue(c)) & 0xFFFFFF;
  }();
  std::vector<TIntPoint> points;
  for (const Vessel& v : targets_) {
    const int slot = SlotOf(v);
    ASSERT_GE(slot, 0);
    TTargetRecord t;
    {
      NavDataLock lock(NavDataMutex);
      t = TargetTable[slot];
    }
    const chart::Point expected = MainView.GeoToWindow({t.position.x, t.position.y});
    EXPECT_EQ(t.windowPoint.x, expected.x) << v.mmsi;
    EXPECT_EQ(t.windowPoint.y, expected.y) << v.mmsi;
    EXPECT_TRUE(t.windowPoint.x != 0 || t.windowPoint.y != 0) << v.mmsi << " at the window centre";
    for (const TIntPoint& p : points) EXPECT_FALSE(p.x == t.windowPoint.x && p.y == t.windowPoint.y);
    points.push_back(t.windowPoint);
    ASSERT_EQ(shown.size(), without.size());
    const ui::Point at = ClientPoint(t.windowPoint);
    ASSERT_TRUE(shown.valid(at.x, at.y)) << v.mmsi << " off the window";
    const std::vector<QRgb> drawn = Differing(shown, without, at, 8);
    EXPECT_GE(std::count(drawn.begin(), drawn.end(), symbol), 10)
        << v.mmsi << ": its symbol is drawn where it is, in the target colour";
  }

  // A click on the first target opens its dialog; the dialog follows the target's reports.
  const int slot = SlotOf(targets_[0]);
  TTargetRecord first;
  {
    NavDataLock lock(NavDataMutex);
    first = TargetTable[slot];
  }
  const ui::Point at = ClientPoint(first.windowPoint);
  TheMapWindow->EvMouseMove(0, at);
  TheMapWindow->EvLButtonDown(ui::MK_LBUTTON, at);
  ASSERT_NE(TheMapWindow->TargetDialog, nullptr);
  EXPECT_EQ(SelectedTarget, slot);
  const std::string shownLatitude = TheMapWindow->TargetDialog->Latitude.GetText();
  targets_[0].cog = 0.0;  // the target turns north and runs fast, so that its latitude moves
  targets_[0].sog = 30.0;
  for (int s = 0; s < 3; ++s) FeedSecond();
  ASSERT_NE(TheMapWindow->TargetDialog, nullptr);
  EXPECT_NE(TheMapWindow->TargetDialog->Latitude.GetText(), shownLatitude) << "the dialog follows its target";
  CloseTargetDialog(TheMapWindow);

  // The feed stops: ten seconds (50 half ticks) later the GPS is lost and the alarm sounds.
  // The last fix was taken about 9 ticks ago; 89 more make 49 half ticks.
  EXPECT_EQ(Plays(), 0u);
  Ticks(89);
  EXPECT_EQ(Plays(), 0u) << "not yet lost";
  EXPECT_EQ(AlarmActive, 0);
  Ticks(12);
  EXPECT_EQ(AlarmActive, 1);
  EXPECT_EQ(GpsLostAlarm, 1);
  ASSERT_GE(Plays(), 1u);
  {
    std::lock_guard lock(sound_->mutex);
    EXPECT_EQ(fs::path(sound_->played.front()).filename(), "alarm.wav");
    EXPECT_TRUE(fs::exists(sound_->played.front())) << "our own alarm sound ships beside the program";
  }
  Ticks(2);
  EXPECT_NE(TheMapWindow->AlarmBox, nullptr);
  Shown("feed-gps-lost.png");
  const size_t plays = Plays();
  Ticks(18);  // 9 half ticks
  EXPECT_EQ(Plays(), plays + 1) << "the sound repeats every 1.8 s";
  // The navigator acknowledges with the right button: the alarm ends and falls silent.
  TheMapWindow->EvRButtonDown(ui::MK_RBUTTON, at);
  EXPECT_EQ(AlarmActive, 0);
  const size_t acknowledged = Plays();
  Ticks(40);
  EXPECT_EQ(Plays(), acknowledged);
  EXPECT_EQ(TheMapWindow->AlarmBox, nullptr);

  for (const std::string& w : QtWarnings()) EXPECT_EQ(w.find("QPainter"), std::string::npos) << w;
}

}  // namespace
