// The chart window's module statics: they exist before the program's entry runs, so that
// every subsystem can convert positions through the views from the start.
#include <cstring>

#include "chartwin/ChartWindowState.h"
#include "platform/chart/CoordText.h"

namespace {

// Both texts must parse; if either fails the result is 0, 0, never a half-read position.
chart::GeoPoint CentreFromTexts(const char* lon, const char* lat) {
  int32_t x = 0, y = 0;
  if (!chart::_str2crd(lon, chart::_apszgpFormat, chart::kLonLetters, 0x80000000u, 3, 90, 60, 100, &x) ||
      !chart::_str2crd(lat, chart::_apszgpFormat, chart::kLatLetters, 0x40000000u, 3, 90, 60, 100, &y))
    return {0, 0};
  return {x, y};
}

// These constants must stay above the two views: objects in one source file are initialised in the
// order of their definitions, and the view constructors receive these addresses.
const chart::Point kOrigin{0, 0};
const chart::GeoPoint kMainCentre = CentreFromTexts(" 10 00.00E", " 59 00.00N");
const chart::GeoPoint kInsetCentre = CentreFromTexts(" 10 00.00E", " 70 00.00N");

}  // namespace

TMapWindowCore MainView(3000000.0, &kMainCentre, 0.0f, &kOrigin);
TMapWindowCore InsetView(3000000.0, &kInsetCentre, 0.0f, &kOrigin);

TChartLabelRecord ChartLabelRecords[chartwin::kChartLabelCapacity];
int ChartLabelCount = 0;
TLightFlashRecord LightFlashTable[chartwin::kLightFlashCapacity];
int LightFlashCount = 0;
uint8_t LightSelectOn[3];
double SymbolMaxDepth = -1.0;
chartwin::DepthUnits SymbolDepthUnits;
chart::Point PlaceMarkPoint{0, 0};
uint8_t NorthUp = 1;
uint8_t CentreHasChartData = 0;

ui::DC* ChartDC = nullptr;
ui::Palette* OldChartPalette = nullptr;
ui::MemoryDC* ChartMemDC = nullptr;
ui::Bitmap* ChartBitmap = nullptr;
ui::MemoryDC* BackgroundMemDC = nullptr;
ui::Bitmap* BackgroundBitmap = nullptr;

TViewLimits ViewLimits;

// Resets the label records, their count and the place mark; the views and light tables are left as
// they are. The memset requires TChartLabelRecord to stay a plain record without members that need
// construction.
void InitChartWindowStatics() {
  std::memset(ChartLabelRecords, 0, sizeof ChartLabelRecords);
  ChartLabelCount = 0;
  PlaceMarkPoint = {0, 0};
}
