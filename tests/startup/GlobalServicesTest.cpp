#include "shell/GlobalServices.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "platform/os/Event.h"
#include "platform/os/MessageBox.h"
#include "platform/os/Quit.h"
#include "platform/os/Shutdown.h"
#include "shell/Globals.h"
#include "shell/StartupSettings.h"

namespace {

// Before any chart is drawn an export without a marked area takes the whole world.
TEST(GlobalStartValues, BeforeAnyChartIsDrawn) {
  EXPECT_EQ(ViewChartRect, chart::kWorldRect);
  EXPECT_EQ(ExportArea, chart::kWorldRect);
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
  SetStatusMessageSink([&](const char* text) {
    shown = text;
    ++calls;
  });
  StatusMessage("Rute %s: %d punkter", "Nord", 12);
  EXPECT_EQ(shown, "Rute Nord: 12 punkter");
  std::string long999(999, 'x');
  StatusMessage("%s", long999.c_str());
  EXPECT_EQ(shown, long999);
  StatusMessage("%s!", long999.c_str());
  EXPECT_EQ(shown, long999);  // cut, never overrun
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
  os::SetGuiThread();
  std::vector<std::string> boxes;
  os::SetMessageBoxHandler([&](const std::string& text, const std::string& caption, unsigned flags) {
    boxes.push_back(caption + ": " + text);
    EXPECT_EQ(flags, unsigned(os::MB_TASKMODAL | os::MB_ICONSTOP | os::MB_SETFOREGROUND | os::MB_OK));
    return int(os::IDOK);
  });
  ::unsetenv("FEROLUND_HEADLESS");

  std::thread([] { FatalError("COM1 kan ikke åpnes"); }).join();
  EXPECT_FALSE(os::QuitRequested());  // a serial thread's error leaves the program running

  FatalError("first");
  FatalError("second");
  int code = 0;
  EXPECT_TRUE(os::TakeQuitRequest(&code));
  EXPECT_NE(code, 0);
  EXPECT_FALSE(os::TakeQuitRequest(&code));  // two boxes, one end
  EXPECT_EQ(boxes, (std::vector<std::string>{"ERROR !!: COM1 kan ikke åpnes", "ERROR !!: first", "ERROR !!: second"}));
  os::SetMessageBoxHandler(nullptr);
}

TEST(ShutdownWindows, PowersOffAfterClosingThePorts) {
  auto fake = std::make_unique<os::FakeShutdown>(true);
  auto* shutdown = fake.get();
  auto previous = os::SetShutdownService(std::move(fake));
  CommStopEvent = new os::Event(false);
  EXPECT_EQ(ShutdownWindows(), 1);
  EXPECT_EQ(shutdown->calls, 1);
  EXPECT_EQ(CommStopEvent, nullptr);
  CloseSerialPorts();  // twice is harmless
  os::SetShutdownService(std::move(previous));
}

TEST(ShutdownWindows, RefusedPowerOffIsReportedAndThePortsComeBack) {
  auto previous = os::SetShutdownService(std::make_unique<os::FakeShutdown>(false));
  CommStopEvent = new os::Event(false);
  testing::internal::CaptureStderr();
  EXPECT_EQ(ShutdownWindows(), 0);
  std::string boxes = testing::internal::GetCapturedStderr();
  EXPECT_NE(boxes.find("Maskinen ble ikke slått av"), std::string::npos);
  ASSERT_NE(CommStopEvent, nullptr);
  EXPECT_FALSE(CommStopEvent->IsSet());
  os::CloseEvent(CommStopEvent);
  os::SetShutdownService(std::move(previous));
}

}  // namespace
