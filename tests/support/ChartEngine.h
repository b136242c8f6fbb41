#pragma once
// The chart engine the chart window draws with (dictionary, chart database, presentation
// library) over a folder of cells, installed for the window while it lives. The window tests
// over the real NOAA cell take it with NoaaChartFolder().
#include <memory>
#include <string>

#include "platform/chart/ChartDb.h"
#include "platform/chart/Dictionary.h"
#include "platform/chart/PresLib.h"

namespace testsupport {

// The folder of the shared data's cells; empty when the NOAA cell is not there.
std::string NoaaChartFolder();

class ChartEngine {
 public:
  explicit ChartEngine(const std::string& chartFolder);
  ~ChartEngine();
  ChartEngine(const ChartEngine&) = delete;
  ChartEngine& operator=(const ChartEngine&) = delete;

  // Installs it again (after a test took the engine away).
  void Install();

  chart::TCm93Db& Db() { return db_; }
  chart::TPresLib& Presentation() { return presentation_; }

 private:
  chart::TCm93Dictionary dictionary_;
  chart::TCm93Db db_;
  chart::TPresLib presentation_;
};

}  // namespace testsupport
