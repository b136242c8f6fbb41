/*
 * Builds and tears down the two stages on which benchmarks run: a bare user database, and a chart
 * window over its own database. Both work through process-wide state (message box handler,
 * database paths, screen size), so one stage at a time should be live. Teardown goes from the user
 * of the files to the files and then the folder.
 */
#include "bench/support/BenchSupport.h"

#include <QApplication>

#include <cstdlib>
#include <filesystem>

#include "chartwin/ChartWindowState.h"
#include "dialogs/ChartWindowDialogs.h"
#include "platform/isam/Isam.h"
#include "shell/Globals.h"
#include "shell/Palette.h"
#include "userdata/SetupRecord.h"

namespace benchsupport {

// Leaves the database closed, so a derived bench can set globals before it calls Open. The handler
// captures the answer by value and so does not depend on this object.
BenchDb::BenchDb(const std::string& prefix, int answer) : folder(testsupport::MakeTempFolder(prefix)) {
  os::SetMessageBoxHandler([answer](const std::string&, const std::string&, unsigned) { return answer; });
  setenv("FEROLUND_HEADLESS", "0", 1);
}

BenchDb::~BenchDb() {
  db.reset();
  isam::CloseAllFiles();
  testsupport::RemoveFolder(folder);
}

void BenchDb::Open(const std::string& subfolder) {
  db.reset();
  isam::CloseAllFiles();
  std::string at = folder;
  if (!subfolder.empty()) {
    at += "/" + subfolder;
    std::filesystem::create_directories(at);
  }
  testsupport::PointDatabaseAt(at);
  // Starts from an empty setup record, so nothing from an earlier open carries over.
  SetupBuffer = TSetupResource{};
  db = std::make_unique<DbaseWin>(&maxDepth);
  db->SetupWindow();
}

BenchChartWindow::BenchChartWindow(const std::string& prefix) : folder_(testsupport::MakeTempFolder(prefix)) {
  testsupport::PointDatabaseAt(folder_);
  // The heartbeat refreshes the bars and boxes as in the program.
  InstallChartWindowDialogs();
  frame_.Build("Ferolund B", 1920, 1080, [](const std::string&, const std::string&, unsigned) { return os::IDOK; });
  LoadPaletteFile((std::string(FEROLUND_SOURCE_DIR) + "/demo").c_str());
  ScreenPixels = {1920, 1080};
  ScreenMillimetres = {280, 210};
}

BenchChartWindow::~BenchChartWindow() {
  Close();
  testsupport::RemoveFolder(folder_);
}

TMapWindow& BenchChartWindow::Open(int level, double lon, double lat) {
  FollowShip = 0;
  // On a second Open the new window is constructed before the old one is destroyed, and references
  // to the old one then dangle.
  window_ = std::make_unique<TMapWindow>(frame_.Client(), "", level, lon, lat);
  window_->Create();
  QApplication::processEvents();
  window_->SetChartScale(window_->DisplayScale);
  Compose();
  return *window_;
}

// Needs an open window: window_ is null before Open and after Close.
void BenchChartWindow::Compose() {
  RedrawRequest = 1;
  window_->Invalidate(true);
  window_->UpdateWindow();
}

void BenchChartWindow::Close() {
  window_.reset();
  frame_.Close();
  isam::CloseAllFiles();
}

}  // namespace benchsupport
