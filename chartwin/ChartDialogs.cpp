/*
 * Substitutes a do-nothing service while none is installed, so callers need no null check.
 */
#include "chartwin/ChartDialogs.h"

namespace {

TChartDialogs* installed = nullptr;

}  // namespace

TChartDialogs& ChartDialogs() {
  static TChartDialogs none;
  return installed ? *installed : none;
}

void SetChartDialogs(TChartDialogs* dialogs) { installed = dialogs; }
