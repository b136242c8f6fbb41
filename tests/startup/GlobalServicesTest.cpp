#include "shell/GlobalServices.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>

#include "platform/os/Event.h"
#include "platform/os/MessageBox.h"
#include "platform/os/Quit.h"
#include "platform/os/Shutdown.h"
#include "shell/Globals.h"
#include "shell/StartupSettings.h"
#include "shell/SwitchOff.h"
#include "navio/SerialPorts.h"
#include "platform/isam/Isam.h"
#include "platform/serial/FakePort.h"
#include "tests/os/TempDir.h"
#include "userdata/Database.h"
#include "userdata/SeabedGrid.h"
#include "userdata/SetupRecord.h"

namespace {

// Before any chart is drawn an export without a marked area takes the whole world.
TEST(GlobalStartValues, BeforeAnyChartIsDrawn) {
  EXPECT_EQ(ViewChartRect, chart::kWorldRect);
  EXPECT_EQ(ExportArea, chart::kWorldRect);
  // As a signed number this is -2147483647, one above the lowest int32_t, so it can still be
  // negated without overflow.
  EXPECT_EQ(ExportArea.xmin, static_cast<int32_t>(0x80000001));
  EXPECT_EQ(ExportArea.ymax, 0x40000000);
  EXPECT_EQ(ChartWindowRect, (chart::Rect{-1, -1, -1, -1}));
  EXPECT_EQ(LightSelectRect[1], (chart::GeoRect{0, 1, 0, 1}));
  EXPECT_EQ(LevelRequest, -2);
  EXPECT_EQ(RadarPort.load(), 99);
  EXPECT_EQ(HemisphereNS, ' ');
}

TEST(StatusMessage, FormatsUpTo999CharactersAndDropsWithoutSink) {
  std::string shown;
  int calls = 0;
  StatusMessage("before %d", 1);  // no frame yet: dropped
  // The lambda holds references to the two locals above, so the sink has to be removed before the
  // test returns.
  SetStatusMessageSink([&](const char* text) {
    shown = text;
    ++calls;
  });
  StatusMessage("Rute %s: %d punkter", "Nord", 12);
  EXPECT_EQ(shown, "Rute Nord: 12 punkter");
  // 999 characters just fit. The later message with the exclamation mark would have 1000, and
  // since the mark is what gets cut, the text shown is the same as before.
  std::string long999(999, 'x');
  StatusMessage("%s", long999.c_str());
  EXPECT_EQ(shown, long999);
  StatusMessage("%s!", long999.c_str());
  EXPECT_EQ(shown, long999);  // cut, never overrun
  // The route text, the full line and the cut line each reach the sink once; the message sent
  // before it was installed is not delivered late.
  EXPECT_EQ(calls, 3);
  SetStatusMessageSink(nullptr);
}

TEST(MainWindowShow, GoesToTheInstalledHandlerOnly) {
  MinimizeMainWindow();  // no application: nothing
  std::vector<MainWindowShow> seen;
  SetMainWindowShowHandler([&](MainWindowShow how) { seen.push_back(how); });
  MinimizeMainWindow();
  MaximizeMainWindow();
  SetMainWindowShowHandler(nullptr);
  EXPECT_EQ(seen, (std::vector<MainWindowShow>{MainWindowShow::Minimized, MainWindowShow::Maximized}));
}

TEST(FatalError, ShowsItsBoxAndEndsTheLoopWithNonZeroStatusOnlyFromTheGuiThread) {
  // Makes the test's own thread the GUI thread, so the thread started below counts as another one:
  // its box is shown, but no quit is requested.
  os::SetGuiThread();
  std::vector<std::string> boxes;
  os::SetMessageBoxHandler([&](const std::string& text, const std::string& caption, unsigned flags) {
    boxes.push_back(caption + ": " + text);
    EXPECT_EQ(flags, unsigned(os::MB_TASKMODAL | os::MB_ICONSTOP | os::MB_SETFOREGROUND | os::MB_OK));
    return int(os::IDOK);
  });
  ::unsetenv("FEROLUND_HEADLESS");

  // The join comes before the checks, so the box is already in the list and the vector is not
  // touched by two threads at once.
  std::thread([] { FatalError("COM1 kan ikke åpnes"); }).join();
  EXPECT_FALSE(os::QuitRequested());  // a serial thread's error leaves the program running

  FatalError("first");
  FatalError("second");
  int code = 0;
  // Taking the request also clears it. Two errors have been raised by now, yet the second take
  // finds nothing.
  EXPECT_TRUE(os::TakeQuitRequest(&code));
  EXPECT_NE(code, 0);
  EXPECT_FALSE(os::TakeQuitRequest(&code));  // two boxes, one end
  EXPECT_EQ(boxes, (std::vector<std::string>{"ERROR !!: COM1 kan ikke åpnes", "ERROR !!: first", "ERROR !!: second"}));
  os::SetMessageBoxHandler(nullptr);
}

TEST(ShutdownWindows, PowersOffAfterClosingThePorts) {
  auto fake = std::make_unique<os::FakeShutdown>(true);
  // The service takes over the fake, so this plain pointer is good only until the previous service
  // is put back; the call count is read before that.
  auto* shutdown = fake.get();
  auto previous = os::SetShutdownService(std::move(fake));
  CommStopEvent = new os::Event(false);
  EXPECT_EQ(ShutdownWindows(), 1);
  EXPECT_EQ(shutdown->calls, 1);
  EXPECT_FALSE(SlotOpen(0));
  EXPECT_EQ(CommStopEvent, nullptr);
  CloseSerialPorts();  // twice is harmless
  os::SetShutdownService(std::move(previous));
}

TEST(ShutdownWindows, TheSettingsRecordIsSavedBeforeThePowerOff) {
  TempDir dir;
  static const char* const names[4] = {"id", "point", "info", "seadpt"};
  // The names must point into the temporary folder before the database is constructed, so that its
  // files are made there.
  for (int i = 0; i < 4; ++i) std::snprintf(DbFileNames[i], sizeof DbFileNames[i], "%s/%s", dir.path.c_str(), names[i]);
  testing::internal::CaptureStderr();  // a new database reports its files being made
  auto* db = new DbaseWin();
  testing::internal::GetCapturedStderr();
  db->SetupWindow();
  ASSERT_TRUE(db->Usable());
  // The new value is set in memory only, after the database was set up. Reading 21 back from the
  // Setup resource while the database object still exists shows that ShutdownWindows wrote it, not
  // the destructor.
  MonitorInches = 21;
  auto previous = os::SetShutdownService(std::make_unique<os::FakeShutdown>(true));
  EXPECT_EQ(ShutdownWindows(), 1);
  TSetupResource stored{};
  ASSERT_EQ(isam::GETRES(kIdFile, "Setup", &stored, kSetupRecordSize, isam::kResourceByName), isam::kOk);
  EXPECT_EQ(stored.MonitorInches, 21);
  delete db;
  os::SetShutdownService(std::move(previous));
}

TEST(ShutdownWindows, TheSeabedBlockInMemoryIsSavedBeforeThePowerOff) {
  TempDir dir;
  static const char* const names[4] = {"id", "point", "info", "seadpt"};
  for (int i = 0; i < 4; ++i) std::snprintf(DbFileNames[i], sizeof DbFileNames[i], "%s/%s", dir.path.c_str(), names[i]);
  View3DAvailable = 1;  // the seabed file exists only with the 3D link
  testing::internal::CaptureStderr();
  auto* db = new DbaseWin();
  testing::internal::GetCapturedStderr();
  db->SetupWindow();
  ASSERT_TRUE(db->Usable());
  ResetSeabedGrid();
  const int16_t row = 100, column = 30;
  // Both soundings fall in the block of row 100, column 30, in neighbouring cells 10 and 11. They
  // leave the block marked dirty, which is the state the power-off has to save.
  ASSERT_TRUE(ImportSounding(SeabedCellCentre(row, column, 10, 10), 20.0f));
  ASSERT_TRUE(ImportSounding(SeabedCellCentre(row, column, 11, 10), 20.0f));
  ASSERT_EQ(SeabedDirty.load(), 1);
  auto previous = os::SetShutdownService(std::make_unique<os::FakeShutdown>(true));
  EXPECT_EQ(ShutdownWindows(), 1);
  EXPECT_EQ(SeabedDirty.load(), 0);
  // The key is the row followed by the column, two bytes each, and goes through TFRMKEY before the
  // lookup.
  uint8_t key[4];
  std::memcpy(key, &row, 2);
  std::memcpy(key + 2, &column, 2);
  isam::TFRMKEY(kSeabedKey, key);
  uint8_t fixed[kSeabedFixedPart];
  EXPECT_EQ(isam::EQLREC(kSeabedKey, key, fixed), isam::kOk) << "the block is on disk";
  delete db;
  ResetSeabedGrid();
  View3DAvailable = 0;
  os::SetShutdownService(std::move(previous));
}

TEST(ShutdownWindows, RefusedPowerOffIsReportedAndThePortsComeBack) {
  int opens = 0;
  serial::SetPortOpener([&](const std::string&, std::string*, int*) -> std::unique_ptr<serial::Port> {
    ++opens;
    return std::make_unique<serial::FakePort>(std::make_shared<serial::FakePort::State>());
  });
  std::snprintf(CommPortDefinitions[2], sizeof CommPortDefinitions[2], "COM4:4800,N,8,1");
  CommStopEvent = new os::Event(false);
  ASSERT_TRUE(OpenCommPort(2, CommPortDefinitions[2]));
  // A fake built with false refuses the power-off, so ShutdownWindows has to return 0 and undo the
  // closing of the ports.
  auto previous = os::SetShutdownService(std::make_unique<os::FakeShutdown>(false));
  testing::internal::CaptureStderr();
  EXPECT_EQ(ShutdownWindows(), 0);
  std::string boxes = testing::internal::GetCapturedStderr();
  EXPECT_NE(boxes.find("Maskinen ble ikke slått av"), std::string::npos);
  // A completed shutdown leaves this pointer null. After a refusal the event must exist again and
  // be unset, ready for the reopened port.
  ASSERT_NE(CommStopEvent, nullptr);
  EXPECT_FALSE(CommStopEvent->IsSet());
  // One opening was asked for by the test and the second is the reopening after the refusal.
  EXPECT_EQ(opens, 2);
  EXPECT_TRUE(SlotOpen(2));
  CloseSerialPorts();
  serial::SetPortOpener(nullptr);
  os::SetShutdownService(std::move(previous));
}

}  // namespace
