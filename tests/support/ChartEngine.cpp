/*
 * Builds a dictionary, a chart database and a presentation library over one folder, and lends the
 * chart window raw pointers to the last two while the object lives.
 */
#include "tests/support/ChartEngine.h"

#include <filesystem>

#include "chartwin/ChartEngineAccess.h"

namespace testsupport {

std::string NoaaChartFolder() {
  const std::filesystem::path enc = std::filesystem::path(FEROLUND_SHARED_DATA) / "enc";
  return std::filesystem::exists(enc / "US4MD81M" / "US4MD81M.000") ? enc.string() : "";
}

ChartEngine::ChartEngine(const std::string& chartFolder)
    : dictionary_("CM93ATTR.DIC", ""),
      db_(dictionary_, chartFolder.c_str(), 256u << 20, ""),
      presentation_(&dictionary_, "INT1Pres", "") {
  Install();
}

void ChartEngine::Install() { chartwin::SetChartEngine(&db_, &presentation_); }

// Clears whichever engine is installed at that moment, even one another instance has put there
// since.
ChartEngine::~ChartEngine() { chartwin::SetChartEngine(nullptr, nullptr); }

}  // namespace testsupport
