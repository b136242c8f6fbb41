/*
 * Writes small settings files, runs LoadStartupSettings on them and checks what comes out:
 * globals, folders, opened ports, linked companion libraries and messages. The fixture moves into
 * a temporary folder and replaces the title registry and the port opener with fakes; its Load
 * writes the file, runs the start and keeps what was written to standard error. The results live
 * in process-wide globals and one test may load many times, so a setting absent from the file has
 * to return to its default instead of keeping the value of the load before.
 */
#include "shell/StartupSettings.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "platform/os/Event.h"
#include "platform/os/Library.h"
#include "platform/os/Paths.h"
#include "platform/os/WindowRegistry.h"
#include "platform/serial/FakePort.h"
#include "navio/SerialPorts.h"
#include "shell/GlobalServices.h"
#include "shell/Globals.h"
#include "tests/os/TempDir.h"

namespace {

struct StartupTest : ::testing::Test {
  TempDir dir;
  // What each port saw of the serial settings when it was opened.
  struct Opened {
    std::string path;
    int alarmPort;
    float depthFactor;
    int sectorOffset;
  };
  std::vector<Opened> opened;
  // Read while the fixture is constructed, before SetUp changes the folder, so that TearDown can
  // go back.
  std::string oldCwd = os::CurrentDirectory();
  // The registry itself is handed over in SetUp; this plain pointer is for looking into it and
  // ends with the reset in TearDown.
  os::FakeTitleRegistry* registry = nullptr;
  std::string boxes;  // what the headless message boxes wrote

  void SetUp() override {
    auto fake = std::make_unique<os::FakeTitleRegistry>();
    registry = fake.get();
    os::SetTitleRegistry(std::move(fake));
    // The process id keeps the shared memory of parallel test runs apart. TearDown builds the same
    // names again, with the leading slash that shm_unlink expects.
    std::string prefix = "ferolund-test-" + std::to_string(::getpid());
    ::setenv("FEROLUND_MAILBOX_PREFIX", prefix.c_str(), 1);
    ASSERT_TRUE(os::SetCurrentDirectory(dir.path));
    // Copies the globals at the moment of opening, which is how a test can tell whether a port was
    // opened before its settings were in place. The fake port means no serial device is needed.
    serial::SetPortOpener([this](const std::string& path, std::string*, int*) -> std::unique_ptr<serial::Port> {
      opened.push_back({path, AlarmPort.load(), DepthFactor, SectorOffset});
      return std::make_unique<serial::FakePort>(std::make_shared<serial::FakePort::State>());
    });
  }
  void TearDown() override {
    // The ports go first, then the opener, whose lambda points into this fixture and must not
    // outlive it.
    CloseSerialPorts();
    serial::SetPortOpener(nullptr);
    // Leaves the temporary folder before dir, its owner, is destroyed.
    os::SetCurrentDirectory(oldCwd);
    os::SetLibraryFolder("");
    os::SetTitleRegistry(nullptr);
    os::CloseEvent(CommStopEvent);
    std::string prefix = "/ferolund-test-" + std::to_string(::getpid());
    ::shm_unlink((prefix + "-view3d").c_str());
    ::shm_unlink((prefix + "-placenames").c_str());
  }
  bool Load(const std::string& ini, const char* fileName = "FEROLV.INI") {
    // Empty text writes nothing, so the start then meets whatever file is already in the folder,
    // or none.
    if (!ini.empty()) dir.Write(fileName, ini);
    testing::internal::CaptureStderr();
    bool ok = LoadStartupSettings();
    // The capture is ended on success and on failure alike, because the test library allows one
    // capture of standard error at a time and the next Load begins a new one.
    boxes = testing::internal::GetCapturedStderr();
    return ok;
  }
};

// Ends inside the DIRECTORY section, so a test can append a key such as DBROOT directly, without a
// header.
const std::string kRoot = "[DIRECTORY]\nCM93ROOT=/charts\n";

TEST_F(StartupTest, OnlyChartRootGivesTheDefaults) {
  ASSERT_TRUE(Load(kRoot, "ferolv.ini"));  // the file name in any case
  EXPECT_STREQ(Cm93Root, "/charts");
  EXPECT_STREQ(Cm93ChrList, "/charts");
  EXPECT_STREQ(WindowTitle, "Ferolund V");
  EXPECT_EQ(registry->claimed.count("Ferolund V"), 1u);
  EXPECT_EQ(AsWindow, 0);
  EXPECT_FLOAT_EQ(VesselOutline.StemDistance, 2.0f);
  EXPECT_FLOAT_EQ(VesselOutline.SternDistance, 2.0f);
  EXPECT_FLOAT_EQ(VesselOutline.PortDistance, 1.0f);
  EXPECT_FLOAT_EQ(VesselOutline.StarboardDistance, 1.0f);
  EXPECT_EQ(AlarmPort.load(), -1);
  // The metric default. The value for foot in the rules below is this 0.1 times the 3.28084 feet
  // in a metre, which gives 0.328084.
  EXPECT_FLOAT_EQ(DepthFactor, 0.1f);
  EXPECT_EQ(DepthNotMetric, 0);
  EXPECT_EQ(SectorOffset, 5);
  // This is 256 times 4096. The setting is given in units of 4096 bytes: 512 becomes 2097152,
  // while 2000000000 is held at 262144 units, whose product still fits a signed 32-bit integer,
  // and -5 is raised to 16 units.
  EXPECT_EQ(ChartBufferSize, 1048576);
  EXPECT_EQ(NmeaOutRmcTicks + NmeaOutRmbTicks + NmeaOutApbTicks + NmeaOutRte + PositionSource, 0);
  EXPECT_STREQ(DictionaryFolder, "CM93ATTR.DIC");
  EXPECT_STREQ(DbFileNames[0], "id");
  EXPECT_STREQ(DbFileNames[3], "seadpt");
  for (const auto& slot : CommPortDefinitions) EXPECT_STREQ(slot, "");
  EXPECT_TRUE(os::DirectoryExists("data"));
  EXPECT_TRUE(os::DirectoryExists("log"));
  EXPECT_EQ(std::string(IniPath), dir.path + "/ferolv.ini");  // as named on disk
  EXPECT_EQ(std::string(ProgramFolder), dir.path);
  EXPECT_EQ(LiabilityWarningPending.load(), 1);
  // The clock as the timer keeps it: years from 2000, so the first dates read print 20yy.
  EXPECT_GE(NowTm.tm_year, 20);
  // With the C library's count from 1900 the year 2024 would be 124 and fail here; counted from
  // 2000 it is 24.
  EXPECT_LT(NowTm.tm_year, 100);
  ASSERT_NE(CommStopEvent, nullptr);
  EXPECT_FALSE(CommStopEvent->IsSet());
  EXPECT_EQ(boxes, "");
}

TEST_F(StartupTest, MissingOrEmptyChartRootRefusesTheStart) {
  for (const std::string& ini : {std::string(""), std::string("[DIRECTORY]\nCM93ROOT=\n"),
                                 std::string("[DIRECTORY]\nDBROOT=x\n")}) {
    // Removing a file that does not exist is no error, so the first round, which writes none,
    // really runs without a settings file.
    std::filesystem::remove(dir / "FEROLV.INI");
    EXPECT_FALSE(Load(ini)) << ini;
    EXPECT_NE(boxes.find("ferolv.ini: ERROR"), std::string::npos) << ini;
    // The refusal comes without the window title being claimed, so a failed start does not block
    // the station letter.
    EXPECT_TRUE(registry->claimed.empty());
  }
}

TEST_F(StartupTest, SettingsFollowTheirRules) {
  // Each row is a piece of settings file and a check that runs after it was loaded. Rows follow
  // one another in the same process, so DepthUnit=feet, which is not a known unit, also shows that
  // the fathom factor of the row before does not linger.
  struct Case {
    const char* ini;
    std::function<void()> check;
  } cases[] = {
      {"[CM93LIB]\nAlarmOn=COM3:4800,N,8,1\n", [] { EXPECT_EQ(AlarmPort.load(), 2); }},
      {"[CM93LIB]\nAlarmOn=COM6\n", [] { EXPECT_EQ(AlarmPort.load(), 5); }},
      {"[CM93LIB]\nAlarmOn=COM7\n", [] { EXPECT_EQ(AlarmPort.load(), -1); }},
      {"[CM93LIB]\nAlarmOn=COMx\n", [] { EXPECT_EQ(AlarmPort.load(), -1); }},
      {"[CM93LIB]\nAlarmOn=COM\n", [] { EXPECT_EQ(AlarmPort.load(), -1); }},
      {"[CM93LIB]\nDepthUnit=foot\n", [] { EXPECT_FLOAT_EQ(DepthFactor, 0.328084f); EXPECT_EQ(DepthNotMetric, 1); }},
      {"[CM93LIB]\nDepthUnit=FATHOM\n", [] { EXPECT_FLOAT_EQ(DepthFactor, 0.0546807f); EXPECT_EQ(DepthNotMetric, 1); }},
      {"[CM93LIB]\nDepthUnit=feet\n", [] { EXPECT_FLOAT_EQ(DepthFactor, 0.1f); EXPECT_EQ(DepthNotMetric, 0); }},
      {"[CM93LIB]\nSectorOffset=25\n", [] { EXPECT_EQ(SectorOffset, 10); }},
      {"[CM93LIB]\nSectorOffset=-3\n", [] { EXPECT_EQ(SectorOffset, -3); }},
      {"[CM93LIB]\ndwMaxBuffSize=512\n", [] { EXPECT_EQ(ChartBufferSize, 2097152); }},
      {"[CM93LIB]\ndwMaxBuffSize=2000000000\n", [] { EXPECT_EQ(ChartBufferSize, 262144 * 4096); }},
      {"[CM93LIB]\ndwMaxBuffSize=-5\n", [] { EXPECT_EQ(ChartBufferSize, 16 * 4096); }},
      {"[CM93LIB]\nGpsNmeaId=2\nNmeaOutRMC=5\nNmeaOutRMB=6\nNmeaOutRTE=1\nNmeaOutAPB=abc\n",
       [] {
         EXPECT_EQ(PositionSource, 2);
         EXPECT_EQ(NmeaOutRmcTicks, 5);
         EXPECT_EQ(NmeaOutRmbTicks, 6);
         EXPECT_EQ(NmeaOutRte, 1);
         // Text without a leading number counts as 0, which leaves this sentence off like the
         // default.
         EXPECT_EQ(NmeaOutApbTicks, 0);
       }},
      {"[CM93LIB]\nComport1=COM1:4800,N,8,1\nComport3=COM10:38400,N,8,1,X\nComport6=COM2:4800,N,8,1 and more\n",
       [] {
         EXPECT_STREQ(CommPortDefinitions[0], "COM1:4800,N,8,1");
         EXPECT_STREQ(CommPortDefinitions[1], "");
         EXPECT_STREQ(CommPortDefinitions[2], "COM10:38400,N,8,1,X");
         // The definition itself has 15 characters and the next four are kept as well; the rest is
         // cut.
         EXPECT_STREQ(CommPortDefinitions[5], "COM2:4800,N,8,1 and");  // 19 characters
       }},
      {"[VESSEL]\nStem=0\nPort=-1\nStarboard=1.5m\nStern=inf\nSounder=-0.5\n",
       [] {
         // Zero, negative and infinite distances fall back to the defaults, 2 for stem and stern
         // and 1 for the sides. A unit after the number is ignored, so 1.5m is 1.5, and the
         // sounder distance is the one here that may be negative.
         EXPECT_FLOAT_EQ(VesselOutline.StemDistance, 2.0f);
         EXPECT_FLOAT_EQ(VesselOutline.PortDistance, 1.0f);
         EXPECT_FLOAT_EQ(VesselOutline.StarboardDistance, 1.5f);
         EXPECT_FLOAT_EQ(VesselOutline.SternDistance, 2.0f);
         EXPECT_FLOAT_EQ(VesselOutline.SounderDistance, -0.5f);
       }},
      {"[LICENSE]\nWndSuffix=Fxyz\nAsWindow=3\n",
       [] {
         // One letter of the suffix is used, so Fxyz gives station F. AsWindow is reduced to 0 or
         // 1 in the same spirit: 3 becomes 1.
         EXPECT_STREQ(WindowTitle, "Ferolund F");
         EXPECT_EQ(AsWindow, 1);
       }},
      {"[DIRECTORY]\nDBROOT=db\nCM93CHRLIST=/lists\nHELP=xdg-open guide.pdf\n[DICTIONARY]\nTIDES=/t.tcd\n",
       [] {
         // Root and file name are joined with a backslash, here as in the length check for DBROOT.
         EXPECT_STREQ(DbFileNames[0], "db\\id");
         EXPECT_STREQ(DbFileNames[1], "db\\point");
         EXPECT_STREQ(DbFileNames[2], "db\\info");
         EXPECT_STREQ(DbFileNames[3], "db\\seadpt");
         EXPECT_STREQ(Cm93ChrList, "/lists");
         EXPECT_STREQ(HelpCommand, "xdg-open guide.pdf");
         EXPECT_STREQ(TidesPath, "/t.tcd");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ini);
    // The chart root section is written first; a case's own [DIRECTORY] keys come after it.
    std::string ini = c.ini;
    // The header with its line break is 12 characters long. Cutting it off puts the row's keys
    // under the same DIRECTORY header as the chart root instead of opening the section twice.
    if (ini.rfind("[DIRECTORY]\n", 0) == 0) ini = "[DIRECTORY]\nCM93ROOT=/charts\n" + ini.substr(12);
    else ini = kRoot + ini;
    ASSERT_TRUE(Load(ini));
    c.check();
  }
}

TEST_F(StartupTest, PortsOpenAfterTheSettingsTheirThreadsRead) {
  ASSERT_TRUE(Load(kRoot + "[CM93LIB]\nComport2=COM3:4800,N,8,1\nComport5=COM1:38400,N,8,1\n"
                           "AlarmOn=COM5\nDepthUnit=FATHOM\nSectorOffset=7\n"));
  // Slots left empty in the file open nothing, and the others are opened in slot order, so
  // Comport2 comes before Comport5.
  ASSERT_EQ(opened.size(), 2u);
  // The device number is the COM number less one: COM3 is ttyS2 and COM1 is ttyS0. It has nothing
  // to do with the slot the port is in.
  EXPECT_EQ(opened[0].path, "/dev/ttyS2");
  EXPECT_EQ(opened[1].path, "/dev/ttyS0");
  for (const auto& o : opened) {
    // AlarmOn=COM5 is kept as 4, counted from zero. A default of -1 here would mean that the port
    // was opened too early and its thread could read settings that were not yet loaded.
    EXPECT_EQ(o.alarmPort, 4);
    EXPECT_FLOAT_EQ(o.depthFactor, 0.0546807f);
    EXPECT_EQ(o.sectorOffset, 7);
  }
  // Slots are counted from zero, so Comport2 is slot 1 and Comport5 is slot 4.
  EXPECT_TRUE(SlotOpen(1));
  EXPECT_TRUE(SlotOpen(4));
  EXPECT_FALSE(SlotOpen(0));
  CloseSerialPorts();
  EXPECT_FALSE(SlotOpen(1));
  EXPECT_EQ(CommStopEvent, nullptr);
  CloseSerialPorts();  // twice is harmless
}

TEST_F(StartupTest, VesselOutlineOfTenFiveTwoTwo) {
  ASSERT_TRUE(Load(kRoot + "[VESSEL]\nStem=10\nStern=5\nStarboard=2\nPort=2\n"));
  // A reference to the global, so the second Load further down is seen through it as well.
  const auto& v = VesselOutline;
  // The outline is five points in polar form around the antenna: the bow, then the starboard
  // shoulder and stern corner, then the port stern corner and shoulder. Each radius comes from the
  // distances sideways and ahead; the shoulders lie 2 to the side and 6 ahead, the stern corners 2
  // to the side and 5 behind.
  const double radius[5] = {10, std::hypot(2, 6), std::hypot(2, 5), std::hypot(2, 5), std::hypot(2, 6)};
  // Angles are zero straight ahead and positive to starboard. The sideways distance is the first
  // argument of atan2, and the port side mirrors the starboard side with the sign turned.
  const double angle[5] = {0, std::atan2(2, 6), std::atan2(2, -5), -std::atan2(2, -5), -std::atan2(2, 6)};
  for (int i = 0; i < 5; ++i) {
    EXPECT_NEAR(v.OutlineRadius[i], radius[i], 1e-5) << i;
    EXPECT_NEAR(v.OutlineAngle[i], angle[i], 1e-5) << i;
  }
  // Fixed numbers beside the formulas: the root of 4 + 36 is 6.325 and the root of 4 + 25 is
  // 5.385.
  EXPECT_NEAR(v.OutlineRadius[1], 6.325, 1e-3);
  EXPECT_NEAR(v.OutlineAngle[1], 0.3218, 1e-4);
  EXPECT_NEAR(v.OutlineRadius[3], 5.385, 1e-3);
  EXPECT_NEAR(v.OutlineAngle[3], -2.761, 1e-3);

  // An off-centre antenna turns the bow point, whose radius stays the stem distance.
  ASSERT_TRUE(Load(kRoot + "[VESSEL]\nStem=10\nStern=5\nStarboard=3\nPort=1\n"));
  // With 3 metres to starboard and 1 to port the centre line lies (3 - 1) / 2 = 1 metre to
  // starboard of the antenna. The bow angle is therefore atan2(1, 10), while the radius stays 10
  // and not the true 10.05.
  EXPECT_FLOAT_EQ(v.OutlineRadius[0], 10.0f);
  EXPECT_NEAR(v.OutlineAngle[0], std::atan2(1.0, 10.0), 1e-6);
}

TEST_F(StartupTest, VesselOutlineIsKeptToMetresAHullCanHave) {
  // Each would be infinite or zero in the outline's single precision.
  struct Case {
    const char* key;
    const char* value;
    // A pointer to the member lets one loop check a different field in each row.
    float TVesselOutline::*field;
    float expected;
  } cases[] = {
      {"Stem", "1e39", &TVesselOutline::StemDistance, 1000.0f},
      {"Stern", "1e-50", &TVesselOutline::SternDistance, 0.1f},
      {"Port", "1e308", &TVesselOutline::PortDistance, 1000.0f},
      {"Starboard", "4.5", &TVesselOutline::StarboardDistance, 4.5f},
      {"Sounder", "-1e39", &TVesselOutline::SounderDistance, -1000.0f},
      {"Sounder", "3e38", &TVesselOutline::SounderDistance, 1000.0f},
  };
  // A float ends near 3.4e38, so 1e39 would become infinite and 1e-50 would become zero. Hull
  // distances are held between 0.1 and 1000 and the sounder between -1000 and 1000. The value 3e38
  // would still fit a float and is limited all the same.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + "=" + c.value);
    ASSERT_TRUE(Load(kRoot + "[VESSEL]\n" + c.key + "=" + c.value + "\n"));
    EXPECT_FLOAT_EQ(VesselOutline.*c.field, c.expected);
    for (int i = 0; i < 5; ++i) {
      // A radius of zero is refused too, since it would collapse the point into the antenna.
      EXPECT_TRUE(std::isfinite(VesselOutline.OutlineRadius[i]) && VesselOutline.OutlineRadius[i] > 0) << i;
      EXPECT_TRUE(std::isfinite(VesselOutline.OutlineAngle[i])) << i;
    }
  }
}

TEST_F(StartupTest, PathsTooLongForTheirSettingAreReportedInTheStatusLine) {
  // The slash makes it 300 characters, of which Cm93Root keeps 255; the tides path keeps 259 of
  // its 400.
  const std::string root = "/" + std::string(299, 'r');
  ASSERT_TRUE(Load("[DIRECTORY]\nCM93ROOT=" + root + "\n[DICTIONARY]\nTIDES=" + std::string(400, 't') + "\n"));
  EXPECT_EQ(std::string(Cm93Root), root.substr(0, 255));
  EXPECT_EQ(std::strlen(TidesPath), 259u);
  const char* const expected = "FEROLV.INI: CM93ROOT er for lang (300 tegn, høyst 255); "
                               "FEROLV.INI: TIDES er for lang (400 tegn, høyst 259)";
  // Read before the status bar exists: the status line shows them once the chart is up.
  std::string shown;
  SetStatusMessageSink([&](const char* text) { shown = text; });
  // Installing the sink does not deliver the waiting notices. They stay queued until
  // ShowStatusNotices is called and then arrive as one text, joined with a semicolon.
  EXPECT_EQ(shown, "");
  ShowStatusNotices();
  EXPECT_EQ(shown, expected);
  EXPECT_NE(boxes.find("CM93ROOT er for lang"), std::string::npos) << "and on standard error";
  // Emptied so that the old notice cannot pass for a new one in the checks that follow.
  shown.clear();
  ASSERT_TRUE(Load(kRoot));
  EXPECT_EQ(shown, "") << "a setting that fits says nothing";
  ASSERT_TRUE(Load("[DIRECTORY]\nCM93ROOT=" + root + "\n"));
  EXPECT_EQ(shown, "FEROLV.INI: CM93ROOT er for lang (300 tegn, høyst 255)") << "after the start, at once";
  SetStatusMessageSink(nullptr);
}

TEST_F(StartupTest, SecondStationWithTheSameLetterIsRefused) {
  // Titles in others stand for stations already running elsewhere.
  registry->others = {"Ferolund V"};
  EXPECT_FALSE(Load(kRoot));
  EXPECT_NE(boxes.find("Ferolund V: is active"), std::string::npos);
  EXPECT_EQ(CommStopEvent, nullptr);  // nothing after the check happened

  // The other station is still registered as V; a different letter is enough to start beside it.
  EXPECT_TRUE(Load(kRoot + "[LICENSE]\nWndSuffix=R\n"));
  EXPECT_STREQ(WindowTitle, "Ferolund R");
}

TEST_F(StartupTest, DatabaseRootTooLongForTheNamesRefusesTheStart) {
  // The longest name adds 7 characters with its backslash: 250 + 7 = 257 is too long, while 248 +
  // 7 = 255 just fits. A name that does not fit refuses the start, unlike the chart root, which is
  // cut and reported.
  std::string root(250, 'd');  // + "\seadpt" no longer fits 255 characters
  EXPECT_FALSE(Load(kRoot + "DBROOT=" + root + "\n"));
  EXPECT_NE(boxes.find("ferolv.ini: DBROOT"), std::string::npos);
  EXPECT_TRUE(Load(kRoot + "DBROOT=" + std::string(248, 'd') + "\n"));
  EXPECT_EQ(std::string(DbFileNames[3]), std::string(248, 'd') + "\\seadpt");
}

TEST_F(StartupTest, PairingFollowsTheStationLetter) {
  // F pairs with a running V or R, and V with a running F or R. R does not pair even with both
  // others present, and an unknown letter such as X does not count.
  struct Case { const char* suffix; std::set<std::string> others; int paired; } cases[] = {
      {"F", {"Ferolund V"}, 1}, {"F", {"Ferolund R"}, 1}, {"F", {"Ferolund X"}, 0},
      {"V", {"Ferolund F"}, 1}, {"V", {"Ferolund R"}, 1}, {"V", {}, 0},
      {"R", {"Ferolund V", "Ferolund F"}, 0},
  };
  for (const auto& c : cases) {
    registry->others = c.others;
    registry->claimed.clear();
    ASSERT_TRUE(Load(kRoot + "[LICENSE]\nWndSuffix=" + c.suffix + "\n")) << c.suffix;
    // The link library is loaded in every row, so only the pairing depends on who else is running.
    EXPECT_EQ(LinkPresent.load(), 1);
    EXPECT_EQ(StationPaired.load(), c.paired) << c.suffix;
  }
}

TEST_F(StartupTest, CompanionsAreLinkedWithEveryEntry) {
  ASSERT_TRUE(Load(kRoot));
  EXPECT_EQ(LinkPresent.load(), 1);
  EXPECT_NE(_BLPutRx.load(), nullptr);
  EXPECT_NE(_DLGetRx, nullptr);
  EXPECT_EQ(PlaceNamesAvailable, 1);
  EXPECT_EQ(View3DAvailable, 1);
  // The array has 31 words but 96 bytes are read, which fill the first 24. Byte 76 is word 19, so
  // it lies within the part that was read.
  int32_t back[31] = {};
  _tGetRec(back, 96);
  EXPECT_EQ(back[0], 800);
  EXPECT_EQ(back[1], 600);
  EXPECT_EQ(back[2], 800000);
  EXPECT_EQ(back[3], 600000);
  EXPECT_EQ(back[76 / 4], 1);
  EXPECT_EQ(_tGetStatA(), 0);
  EXPECT_EQ(_tGetStatB(), 0);
}

TEST_F(StartupTest, MissingOrIncompleteCompanionsSwitchTheirFunctionsOff) {
  TempDir empty;
  os::SetLibraryFolder(empty.path);
  ASSERT_TRUE(Load(kRoot));
  EXPECT_EQ(LinkPresent.load(), 0);
  EXPECT_EQ(StationPaired.load(), 0);
  EXPECT_EQ(PlaceNamesAvailable, 0);
  EXPECT_EQ(View3DAvailable, 0);
  EXPECT_NE(boxes.find("No 2D/3D: Zarbek.DLL missing"), std::string::npos);

  // These libraries do load, but one function is missing from each. A companion counts as
  // available only with its full set of entries, so no call can go through a pointer that was not
  // found.
  os::SetLibraryFolder(std::string(FEROLUND_BIN_DIR) + "/partial");
  ASSERT_TRUE(Load(kRoot));
  EXPECT_EQ(PlaceNamesAvailable, 0);  // no _TPutActive
  EXPECT_EQ(View3DAvailable, 0);      // no _tGetStatC
  EXPECT_EQ(MailboxLibrary, nullptr);
  // An incomplete mailbox library is reported with the same text as one that is absent.
  EXPECT_NE(boxes.find("No 2D/3D: Zarbek.DLL missing"), std::string::npos);
}

}  // namespace
