/*
 * Defines the shared state once, with everything off, zero or not requested until the chart window
 * or a dialog sets it.
 */
#include "chartwin/ChartDialogState.h"

TInfoBarLayout InfoBarLayout;
uint8_t TopBarsReplace = 0, BottomBarsReplace = 0, WaypointBarReplace = 0, EtaBarReplace = 0;
uint8_t WindBarOn = 0, DepthBarOn = 0;
uint8_t CursorPositionShown = 0;
uint8_t ToolBarHintShown = 0;
uint8_t TargetDlgAtLeft = 0;
uint8_t ChartInfoRequested = 0;
double GotoLatitude = 0.0;
double GotoLongitude = 0.0;
uint8_t HideObjectsRequest = 0;
