/*
 * Turns eight typed text fields into a signed latitude and longitude in degrees and hands them to
 * the go-to globals. CanClose gathers the fields, ParseTypedPosition parses one axis after the
 * other, and each axis reads its numbers through DigitsValue. Results stay in locals until both
 * axes have passed, so a refused entry changes neither the caller's outputs nor the globals. The
 * first error found, latitude before longitude, is the one the navigator sees.
 */
#include "dialogs/PositionDialog.h"

#include <cstdlib>

#include "platform/os/MessageBox.h"
#include "shell/Globals.h"


namespace {

// At most `limit` characters of the field, which must be digits only (or nothing).
bool DigitsValue(const std::string& field, size_t limit, double& value, size_t* used = nullptr) {
  // Characters beyond the limit are cut off before the check, so they neither count nor cause a
  // refusal.
  const std::string s = field.substr(0, limit);
  for (char c : s)
    if (c < '0' || c > '9') return false;
  // The loop has left digits only, and the callers ask for three at most, so atoi can't overflow
  // here.
  value = s.empty() ? 0.0 : static_cast<double>(std::atoi(s.c_str()));
  if (used) *used = s.size();
  return true;
}

// Holds references to the caller's strings, so an Axis must not outlive the TypedPosition it was
// built from.
struct Axis {
  const char* name;
  const std::string& degrees;
  size_t degreeDigits;
  const std::string& minutes;
  const std::string& decimals;
  const std::string& hemisphere;
  char positive;
  double limit;
};

bool ParseAxis(const Axis& a, double& out, std::string& error) {
  double deg = 0, min = 0, dec = 0;
  size_t decDigits = 0;
  if (!DigitsValue(a.degrees, a.degreeDigits, deg)) {
    error = std::string("Ugyldige grader i ") + a.name + ": bare siffer";
    return false;
  }
  if (!DigitsValue(a.minutes, 2, min)) {
    error = std::string("Ugyldige minutter i ") + a.name + ": bare siffer";
    return false;
  }
  if (min >= 60) {
    error = std::string("Minutter i ") + a.name + " må være under 60";
    return false;
  }
  if (!DigitsValue(a.decimals, 3, dec, &decDigits)) {
    error = std::string("Ugyldige desimaler i ") + a.name + ": bare siffer";
    return false;
  }
  // The number of digits typed sets the scale, so leading zeros count: "05" is 5 / (100 * 60)
  // degrees, a twentieth of a minute.
  double pow10 = 1;
  for (size_t i = 0; i < decDigits; ++i) pow10 *= 10;
  // Degrees 59, minutes 30 and decimals "5" give 59 + 0.5 + 5/600, about 59.5083.
  double value = deg + min * 0.016666666666666666 + (decDigits ? dec / (pow10 * 60) : 0.0);
  // Tested while the value is still unsigned, so one limit serves both hemispheres; exactly 90 or
  // 180 passes.
  if (value > a.limit) {
    error = std::string(a.name) + " kan ikke være over " + std::to_string(static_cast<int>(a.limit)) + " grader";
    return false;
  }
  if (a.hemisphere.empty() || a.hemisphere[0] != a.positive) value = -value;
  out = value;
  return true;
}

}  // namespace

bool ParseTypedPosition(const TypedPosition& t, double& latitude, double& longitude, std::string& error) {
  double lat = 0, lon = 0;
  if (!ParseAxis({"bredde", t.latDegrees, 2, t.latMinutes, t.latDecimals, t.northSouth, 'N', 90.0}, lat, error))
    return false;
  if (!ParseAxis({"lengde", t.lonDegrees, 3, t.lonMinutes, t.lonDecimals, t.eastWest, 'E', 180.0}, lon, error))
    return false;
  latitude = lat;
  longitude = lon;
  return true;
}

// The limits count the terminating zero, as the system's edits do.
TPositionDlg::TPositionDlg(TMapWindow* mapWindow, int resourceId)
    : TMapDialog(mapWindow, resourceId),
      LatDegrees(this, 1001, 3),
      LatMinutes(this, 1002, 3),
      LatDecimals(this, 1003, 4),
      NorthSouth(this, 1004, 1),
      LonDegrees(this, 1005, 4),
      LonMinutes(this, 1006, 3),
      LonDecimals(this, 1007, 4),
      EastWest(this, 1008, 1) {}

void TPositionDlg::SetupWindow() {
  TMapDialog::SetupWindow();
  if (OwnPosition.x < 0) EastWest.SetText("W");
  if (OwnPosition.y < 0) NorthSouth.SetText("S");
}

bool TPositionDlg::CanClose() {
  // Filled by position, so the order here must follow the member order of TypedPosition.
  const TypedPosition typed{LatDegrees.GetText(), LatMinutes.GetText(), LatDecimals.GetText(), NorthSouth.GetText(),
                            LonDegrees.GetText(), LonMinutes.GetText(), LonDecimals.GetText(), EastWest.GetText()};
  double lat = 0, lon = 0;
  std::string error;
  if (!ParseTypedPosition(typed, lat, lon, error)) {
    os::MessageBox(error, "Oppgi ønsket posisjon", os::MB_OK | os::MB_ICONEXCLAMATION);
    return false;
  }
  GotoLatitude = lat;
  GotoLongitude = lon;
  return true;
}
