#pragma once
// The go-to-position dialog (template 10): the navigator types a latitude and a longitude in
// degrees, minutes and decimals of a minute, and the chart is centred there.
#include <string>

#include "dialogs/MapDialog.h"


// The eight typed fields: degrees, minutes, decimals of a minute and hemisphere letter.
struct TypedPosition {
  std::string latDegrees, latMinutes, latDecimals, northSouth;
  std::string lonDegrees, lonMinutes, lonDecimals, eastWest;
};

// Reads the fields as the dialog does: empty fields count 0; the decimals are a fraction of a
// minute ("5" half a minute); anything but an upper-case N is south, anything but E west.
// False, with a Norwegian text for the navigator in `error`, when a field holds something
// that is not a number, minutes of 60 or more, or a latitude beyond 90 or a longitude beyond
// 180 degrees; the outputs are then untouched.
bool ParseTypedPosition(const TypedPosition& typed, double& latitude, double& longitude, std::string& error);

class TPositionDlg : public TMapDialog {
 public:
  TPositionDlg(TMapWindow* mapWindow, int resourceId = 10);
  void SetupWindow() override;
  // Takes the typed position into GotoLatitude and GotoLongitude; refuses (the dialog stays
  // open and says why) when the text is not a position.
  bool CanClose() override;

  ui::Edit LatDegrees, LatMinutes, LatDecimals, NorthSouth;
  ui::Edit LonDegrees, LonMinutes, LonDecimals, EastWest;
};
