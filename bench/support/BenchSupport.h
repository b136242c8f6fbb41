#pragma once
// The set-ups the benchmarks share, on the tests' own stage (fresh folder, database file names,
// application and frame): a user database for the whole run, and the chart window at the
// bridge's 1920 x 1080 with the demo station's palette.
#include <memory>
#include <string>

#include "chartwin/MapWindow.h"
#include "platform/os/MessageBox.h"
#include "tests/support/Stage.h"
#include "userdata/Database.h"

namespace benchsupport {

// A user database in a fresh folder, opened as the chart window opens it; the boxes are
// answered with `answer`, never shown nor logged.
class BenchDb {
 public:
  explicit BenchDb(const std::string& prefix, int answer = os::IDOK);
  virtual ~BenchDb();

  // Opens the database in the folder, or in its sub-folder of that name (made when missing);
  // the files of an earlier open are closed first.
  void Open(const std::string& subfolder = "");

  std::string folder;
  double maxDepth = 20;
  std::unique_ptr<DbaseWin> db;
};

// The chart window in a visible 1920 x 1080 frame on a fresh database, with the demo palette.
class BenchChartWindow {
 public:
  explicit BenchChartWindow(const std::string& prefix);
  ~BenchChartWindow();

  // The window at the band and centre, created, its scale set and its first picture composed.
  TMapWindow& Open(int level, double lon, double lat);
  // A paint that composes the main view anew.
  void Compose();
  // The window, the application and the database files go; the folder stays until the end.
  void Close();

  TMapWindow& Window() const { return *window_; }
  const std::string& Folder() const { return folder_; }

 private:
  std::string folder_;
  testsupport::ChartWindowFrame frame_;
  std::unique_ptr<TMapWindow> window_;
};

}  // namespace benchsupport
