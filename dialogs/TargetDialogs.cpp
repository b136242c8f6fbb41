/*
 * Computes, shows and edits the data of the target in slot SelectedTarget. The dialogs copy a
 * record under NavDataMutex, then set their controls from the copy with the lock released.
 * TArpaDlg::Refresh also writes back: a typed name, range, bearing and closest approach go into
 * the table before the copy is taken. Slot index and target number together tell whether the
 * controls still belong to the record, since a slot can change owner. The free functions at the
 * end reach the dialog through DialogPointer, and the TArpaDlg destructor clears that pointer, so
 * deleting the dialog is enough to close it.
 */
#include "dialogs/TargetDialogs.h"

#include <QCoreApplication>
#include <QTimer>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "chartwin/MapWindow.h"
#include "dialogs/TextHelpers.h"
#include "platform/chart/Geodesy.h"
#include "routes/TargetOverlays.h"
#include "shell/ColourHelpers.h"
#include "shell/Globals.h"
#include "userdata/CNumericLocale.h"
#include "userdata/Database.h"
#include "userdata/TextFormats.h"

// Refresh keeps the contents of the controls while this equals SelectedTarget and the record still
// has the number in shownNumber_; if either differs, name, samples and mode are loaded again.
int32_t ShownTarget = -1;

namespace {

constexpr const char* kNone = "- - -";
// A slot of the number 270747 is a target the navigator made; closing its dialog with an
// empty name removes it.
constexpr int32_t kManualTargetNumber = 270747;
// Closing the dialog frees the shown slot once the target has not been heard for 60 seconds.
constexpr int32_t kLostAge = 300;
constexpr int32_t kSlowAisLostAge = 1200;

// The open target dialog when no chart window holds it (tests, start-up).
TArpaDlg* gTargetDialog = nullptr;

// Returns a reference, so that callers can store a new dialog in the pointer and the destructor
// can clear it in place.
TArpaDlg*& DialogPointer(TMapWindow* w) {
  if (w) return w->TargetDialog;
  return gTargetDialog;
}

bool ValidSlot(int i) { return i >= 0 && i < kTargetSlots; }

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The result is cut at 95 characters, because vsnprintf keeps the last byte of the buffer for the
// NUL.
std::string Format(const char* format, ...) {
  CNumericLocale c;
  char buffer[96];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  return buffer;
}

// A text field of a target record for showing: at most `size` bytes (the field need not be
// terminated), without the blanks and '@' padding of AIS 6-bit text, control bytes as '?',
// Windows-1252 turned into UTF-8.
std::string FieldText(const char* field, size_t size) {
  // Stops at the first NUL or at the end of the field. Only trailing padding is then dropped:
  // "OSLO @@" becomes "OSLO", while "NEW YORK" keeps its inner blank.
  size_t n = strnlen(field, size);
  while (n > 0 && (field[n - 1] == ' ' || field[n - 1] == '@')) --n;
  std::string bytes(field, n);
  for (char& c : bytes)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  return Cp1252ToUtf8(bytes);
}

// The edit's text as the record's name bytes: Windows-1252, at most 32 bytes.
std::string NameBytes(const std::string& utf8) {
  std::string bytes = Utf8ToCp1252(utf8);
  // Cutting after the conversion is what keeps characters whole: here each one is a single byte,
  // in UTF-8 the cut could split one.
  if (bytes.size() > 32) bytes.resize(32);
  return bytes;
}

// Clearing the whole field first leaves no tail of a longer old name, and the length cap keeps at
// least one NUL at the end. For a record in TargetTable the caller must hold NavDataMutex.
void StoreName(TTargetRecord& t, const std::string& bytes) {
  std::memset(t.name, 0, sizeof t.name);
  std::memcpy(t.name, bytes.data(), bytes.size() < sizeof t.name ? bytes.size() : sizeof t.name - 1);
}

std::string CoordText(int32_t units, bool isLongitude) {
  char text[40] = {};
  FormatCoord(static_cast<int32_t>(units * 8.381903171539305e-8 * 600000), text, isLongitude);
  text[sizeof text - 1] = 0;
  return Cp1252ToUtf8(text);
}

// AIS "not available" values: speed 102.3 knots and above, course 360.0.
bool AisSpeedMissing(const TTargetRecord& t) { return t.kind > 3 && t.aisPosition.sog >= 1023; }
// Holds for kinds above 3 only; for the others the course in the record is shown as it stands.
bool AisCourseMissing(const TTargetRecord& t) { return t.kind > 3 && t.aisPosition.cog >= 3600; }

// The row order is tied to the arithmetic in AisShipTypeRows: rows 1 to 8 are types 30 to 37, rows
// 10 to 15 are types 50 to 55. The longest texts have 21 characters and fill their row with the
// NUL, so a longer one needs a wider array.
const char kShipTypes[23][22] = {
    "20 Wing-in-Ground",     "30 Fishing",          "31 Towing",           "32 Large Towing",
    "33 Dredging operation", "34 Diving operation", "35 Military operation", "36 Sailing",
    "37 Pleasure craft",     "40 High speed craft  ", "50 Pilot",          "51 Search And Rescue ",
    "52 Tug",                "53 Port Tender",      "54 Anti pollution",   "55 Law enforcement",
    "58 Medical transport",  "59 Resolution 18 ship", "60 Passenger ship", "70 Cargo ship",
    "80 Tanker",             "90 Other type of ship", "- - -                "};
// Rows 0 to 8 are indexed directly by the navigation status; row 9 stands for all other values.
const char kStatuses[10][27] = {"Under way using engine",     "At anchor",  "Not under command",
                                "Restricted manouverability", "Constrained by her draught",
                                "Moored",                     "Aground",    "Engaged in fishing",
                                "Under way sailing",          "- - -"};
// Indexed by the last digit of the ship type, with digits above 6 folded into row 6.
const char kCargoes[7][27] = {"- - -",
                              "Hazard or pollutant cat. A",
                              "Hazard or pollutant cat. B",
                              "Hazard or pollutant cat. C",
                              "Hazard or pollutant cat. D",
                              "None",
                              "- - -"};

}  // namespace

// The three row functions turn an index out of range into the row of dashes, so the result is
// never null.
const char* AisShipTypeRow(int row) { return row >= 0 && row < 23 ? kShipTypes[row] : kShipTypes[22]; }
const char* AisStatusRow(int row) { return row >= 0 && row < 10 ? kStatuses[row] : kStatuses[9]; }
const char* AisCargoRow(int row) { return row >= 0 && row < 7 ? kCargoes[row] : kCargoes[0]; }

// Types in the twenties, the forties and from 60 up carry a cargo category in their last digit: 82
// gives row 20, "80 Tanker", and cargo row 2, "cat. B". Types in the thirties and fifties name one
// activity each and get no cargo row. Types without a row of their own, such as 38, 56 or those
// below 20, end in row 22.
void AisShipTypeRows(int t, int& typeRow, int& cargoRow) {
  int row;
  if (t < 20) row = -1;
  else if (t < 30) row = 0;
  else if (t < 40) row = -1;
  else if (t < 50) row = 9;
  else if (t < 60) row = -1;
  else if (t < 70) row = 18;
  else if (t < 80) row = 19;
  else if (t < 90) row = 20;
  else row = 21;
  if (row != -1) {
    const int cargo = t % 10;
    cargoRow = cargo > 6 ? 6 : cargo;
    typeRow = row;
    return;
  }
  cargoRow = -1;
  // The offsets follow the table: 36 - 29 is row 7, "36 Sailing", and 52 - 40 is row 12, "52 Tug".
  if (t >= 30 && t <= 37) typeRow = t - 29;
  else if (t >= 50 && t <= 55) typeRow = t - 40;
  else if (t == 58) typeRow = 16;
  else if (t == 59) typeRow = 17;
  else typeRow = 22;
}

// Works on a flat plane in metres with own ship at the origin, x along course 0 and y along course
// 90, and finds the time at which the distance is least. Own ship on course 0 at 10 knots with a
// still target 2 Nm dead ahead: 3704 m at 5.15 m/s takes 719 s, so TCPA is about 12 minutes and
// CPA is 0.
void ComputeCpaTcpa(const chart::GeoPoint& ownPosition, float ownCourse, float ownSpeed,
                    const chart::GeoPoint& targetPosition, float targetCourse, float targetSpeed, float& tcpa,
                    float& cpa) {
  constexpr double kRad = 0.017453292519943295, kMps = 0.51479;
  const double oc = ownCourse * kRad, os = ownSpeed * kMps;
  const double tc = targetCourse * kRad, ts = targetSpeed * kMps;
  const double vox = std::cos(oc) * os, voy = std::sin(oc) * os;
  const double vtx = std::cos(tc) * ts, vty = std::sin(tc) * ts;
  double d = 0, b = 0;
  chart::IPC(ownPosition, targetPosition, d, b);
  // Nautical miles to metres; the bearing goes into cos and sin unchanged, as it is already in
  // radians.
  d *= 1851.851852;
  const double tx = std::cos(b) * d, ty = std::sin(b) * d;
  const double dvx = vox - vtx, dvy = voy - vty;
  const double s = dvx * dvx + dvy * dvy;
  // With practically equal velocities the distance does not change and the division would blow up;
  // time 0 makes the CPA the present distance.
  const double t = s < 1e-8 ? 0.0 : -((0 - tx) * dvx + (0 - ty) * dvy) / s;
  // Own position minus target position at time t. For a negative t this is the closest point
  // already passed.
  const double ex = t * vox - (tx + t * vtx), ey = t * voy - (ty + t * vty);
  tcpa = static_cast<float>(t * 0.016666666666666666);
  cpa = static_cast<float>(std::sqrt(ex * ex + ey * ey) * 0.0005399999999568);
}

AisBoxTexts MakeAisBoxTexts(TTargetRecord& r) {
  AisBoxTexts x;
  const TAisPosition& p = r.aisPosition;
  TAisStatic& s = r.aisStatic;
  // Widened before abs, since the absolute value of the smallest int does not fit in an int.
  x.heading = std::abs(static_cast<long long>(p.trueHeading)) > 359 ? kNone : Format("%d °", p.trueHeading);

  // A signed byte held as 0 to 255: values above 128 are negative turns, and 128 itself means no
  // data. 127 and 129 get arrows instead of a number.
  const int v = p.rateOfTurn;
  if (v < 0 || v > 255 || v == 128) x.rateOfTurn = kNone;
  else if (v == 0) x.rateOfTurn = "-- 0 --";
  else if (v == 127) x.rateOfTurn = "---->";
  else if (v == 129) x.rateOfTurn = "<----";
  else {
    // Squaring loses the sign, so it is put back by hand. 246 becomes -10, and (10 * 0.2113)
    // squared gives "-4.5 °/m."; 20 gives 17.85, which is above 10 and shown without decimals as
    // "18 °/m.".
    const int signedV = v > 128 ? v - 256 : v;
    double rot = signedV * 0.21126909344432004;
    rot = signedV < 0 ? -rot * rot : rot * rot;
    x.rateOfTurn = Format(std::fabs(rot) > 10 ? "%.0f °/m." : "%.1f °/m.", rot);
  }

  x.callSign = FieldText(s.callSign, sizeof s.callSign);
  if (x.callSign.empty()) x.callSign = kNone;
  x.imo = s.imoOrPart == 0 ? std::string(kNone) : Format("%09d", s.imoOrPart);
  x.mmsi = Format("%d", r.number);
  x.second = Format("%02d", p.timeStamp);
  const unsigned char ch = static_cast<unsigned char>(p.channel);
  // Only printable ASCII other than the blank is shown, so a NUL or control byte cannot end up in
  // the text.
  x.channel = ch > 0x20 && ch < 0x7F ? std::string(1, static_cast<char>(ch)) : std::string("-");

  int typeRow = 22, cargoRow = -1;
  AisShipTypeRows(s.shipType, typeRow, cargoRow);
  x.shipType = AisShipTypeRow(typeRow);
  x.cargo = cargoRow < 0 ? std::string(kNone) : std::string(AisCargoRow(cargoRow));

  const int status = p.navigationStatus;
  x.status = AisStatusRow(status < 0 || status > 9 ? 9 : status);

  x.destination = FieldText(s.destination, sizeof s.destination);
  if (x.destination.empty()) x.destination = kNone;

  // Four zeros mean no arrival time at all. Otherwise each part falls back to dashes by itself:
  // day 4, month 7, hour 24, minute 60 gives "04/07 --:--".
  if (s.etaMonth == 0 && s.etaDay == 0 && s.etaHour == 0 && s.etaMinute == 0) {
    x.eta = kNone;
  } else {
    x.eta = s.etaDay == 0 ? std::string("--") : Format("%02d", s.etaDay);
    x.eta += s.etaMonth == 0 ? std::string("/--") : Format("/%02d", s.etaMonth);
    x.eta += s.etaHour > 23 ? std::string(" --") : Format(" %02d", s.etaHour);
    x.eta += s.etaMinute > 59 ? std::string(":--") : Format(":%02d", s.etaMinute);
  }

  if (s.draught == 255) s.draught = 0;
  // A draught of 0 hides length and beam too, even if they are known. Dimensions 100, 20, 10 and 8
  // with draught 75 give "len:120  brd:18  drg:7.5 m.".
  if (s.draught == 0) {
    x.size = kNone;
  } else {
    const long long length = static_cast<long long>(s.dimensionA) + s.dimensionB;
    const long long beam = static_cast<long long>(s.dimensionC) + s.dimensionD;
    x.size = Format("len:%lld  brd:%lld  drg:%0.1f m.", length, beam, s.draught * 0.1);
  }
  return x;
}

// ---------------------------------------------------------------------------------------------

TAisDlg::TAisDlg(TMapWindow* mapWindow, int resourceId)
    : TMapDialog(mapWindow, resourceId),
      Heading(this, 951), CallSign(this, 952), Mmsi(this, 953), ShipType(this, 954), Status(this, 955),
      Destination(this, 956), Eta(this, 957), Cargo(this, 958), ShipSize(this, 959), RateOfTurn(this, 960),
      Imo(this, 961), Second(this, 962), Channel(this, 963) {}

TAisDlg::~TAisDlg() = default;

void TAisDlg::SetupWindow() { TMapDialog::SetupWindow(); }

// Moves the box without resizing it, and does nothing until both windows exist.
void TAisDlg::PlaceBelow(const ui::Window& targetDialog) {
  if (!IsWindow() || !targetDialog.IsWindow()) return;
  const ui::Rect t = targetDialog.GetWindowRect();
  const ui::Rect own = GetWindowRect();
  SetWindowPos(t.left, t.top + t.Height(), own.Width(), own.Height(), ui::SWP_NOZORDER | ui::SWP_NOACTIVATE);
}

void TAisDlg::Refresh() {
  if (!ValidSlot(SelectedTarget)) return;
  TTargetRecord copy;
  {
    // The lock covers the table access alone; formatting and SetText work on the copy, so other
    // users of the table do not wait for the controls.
    NavDataLock lock(NavDataMutex);
    TTargetRecord& slot = TargetTable[SelectedTarget];
    if (slot.aisStatic.draught == 255) slot.aisStatic.draught = 0;
    copy = slot;
  }
  const AisBoxTexts x = MakeAisBoxTexts(copy);
  Heading.SetText(x.heading);
  RateOfTurn.SetText(x.rateOfTurn);
  CallSign.SetText(x.callSign);
  Imo.SetText(x.imo);
  Mmsi.SetText(x.mmsi);
  Second.SetText(x.second);
  Channel.SetText(x.channel);
  ShipType.SetText(x.shipType);
  Cargo.SetText(x.cargo);
  Status.SetText(x.status);
  Destination.SetText(x.destination);
  Eta.SetText(x.eta);
  ShipSize.SetText(x.size);
  int typeRow = 22, cargoRow = -1;
  AisShipTypeRows(copy.aisStatic.shipType, typeRow, cargoRow);
  LastType = typeRow;
  LastCargo = cargoRow;
  LastStatus = copy.aisPosition.navigationStatus;
}

// ---------------------------------------------------------------------------------------------

TArpaDlg::TArpaDlg(TMapWindow* mapWindow, int resourceId)
    : TMapDialog(mapWindow, resourceId),
      Name(this, 901, 33),
      Bearing(this, 902), Distance(this, 903), Course(this, 904), Speed(this, 905), Number(this, 906),
      CpaTcpa(this, 909), Latitude(this, 907), Longitude(this, 908),
      CpaBox(this, 910),
      ThickSample(this, 916, ColorIndexToRgb(1u)), ThinSample(this, 923, ColorIndexToRgb(1u)),
      Mode0(this, 911), Mode1(this, 912), Mode2(this, 913) {
  // Swatch k has control id 917 + k and colour index k + 1. Refresh and SetTrailColour rely on the
  // same offsets, and the destructor deletes the swatches.
  for (int k = 0; k < 6; ++k) swatches_[k] = new TColorControl(this, 917 + k, ColorIndexToRgb(static_cast<unsigned>(k + 1)));
}

// Runs on every way of closing, with or without OK, so the shared flags and pointers are reset
// here and not in CanClose.
TArpaDlg::~TArpaDlg() {
  TArpaDlg*& p = DialogPointer(MapWindow());
  if (p == this) p = nullptr;
  if (gTargetDialog == this) gTargetDialog = nullptr;
  TargetDlgAtLeft = 0;
  CpaVectorsOn = 0;
  // Null when the client has already deleted the box, since aisBox_ is a WindowRef; deleting it
  // again would be an error.
  if (aisBox_) {
    delete aisBox_.get();
    aisBox_ = nullptr;
    if (MapWindow()) MapWindow()->AisBox = nullptr;
  }
  for (TColorControl* s : swatches_) delete s;
  if (ValidSlot(SelectedTarget)) {
    bool freed = false;
    {
      NavDataLock lock(NavDataMutex);
      TTargetRecord& t = TargetTable[SelectedTarget];
      const bool slowAis = t.kind > 3 && t.speed < 3.0f;
      if (t.number != -1 && (t.age > kLostAge || (slowAis && t.age > kSlowAisLostAge))) {
        t.number = -1;
        freed = true;
      }
    }
    // Redraws after the lock has been released.
    if (freed) InvalidateChart();
  }
}

void TArpaDlg::InvalidateChart() {
  if (MapWindow() && MapWindow()->IsWindow()) MapWindow()->Invalidate(false);
}

void TArpaDlg::SetupWindow() {
  TMapDialog::SetupWindow();
  ui::Rect chart{0, 0, 0, 0};
  if (MapWindow() && MapWindow()->IsWindow()) chart = MapWindow()->GetWindowRect();
  const ui::Rect own = GetWindowRect();
  const TNavRecord nav = NavRecordSnapshot();
  const float sog = nav.sog, cog = nav.cog;
  // In the 3D view, or when following own ship at more than 3 knots on a course between 200 and
  // 245 degrees, the dialog goes to the left edge instead of the right.
  const bool left = View3DOn || (FollowShip && sog > 3.0f && cog > 200.0f && cog < 245.0f);
  int x;
  if (left) {
    x = 3;
    TargetDlgAtLeft = 1;
  } else {
    x = chart.right - own.Width() - 3;
  }
  SetWindowPos(x, chart.top + 3, own.Width(), own.Height(), ui::SWP_NOZORDER | ui::SWP_NOACTIVATE);
  // Flag and check box are set together because CmCpa merely flips the flag; if they started out
  // different they would stay so.
  CpaVectorsOn = 1;
  CpaBox.SetCheck(ui::BF_CHECKED);
  // Makes the Refresh below load the controls, even if the previous dialog showed the same slot.
  ShownTarget = -1;
  Refresh();
  ParkCursorOnButton(*this, 1, 75, 15, false);
}

// Runs in three steps: read the typed name, update and copy the record under the lock, then fill
// the controls from the copy. The name must be read first, as a reload overwrites the edit.
void TArpaDlg::Refresh() {
  const int i = SelectedTarget;
  if (!ValidSlot(i)) return;
  const std::string typed = NameBytes(Name.GetText());
  const chart::GeoPoint own = OwnPosition;
  TTargetRecord t;
  bool reload;
  {
    NavDataLock lock(NavDataMutex);
    TTargetRecord& s = TargetTable[i];
    // Kinds above 2 get distance and bearing computed here from the two positions; for the others
    // the stored values are shown.
    if (s.kind > 2) {
      float d = 0, b = 0;
      chart::IPC(own, chart::GeoPoint{s.position.x, s.position.y}, d, b);
      s.distance = d;
      s.bearing = static_cast<float>(b * 57.29577951308232);
    }
    // Typing renames the target at once, but only the target the controls were loaded for:
    // a slot taken over by another target meanwhile reloads instead.
    reload = !(i == ShownTarget && s.number == shownNumber_);
    if (!reload && typed != std::string(s.name, strnlen(s.name, sizeof s.name))) StoreName(s, typed);
    // Without a valid speed and course no closest approach can be computed; the stored values then
    // stay and the field shows dashes.
    if (s.kind > 3 && !AisSpeedMissing(s) && !AisCourseMissing(s))
      ComputeCpaTcpa(own, NavRecord.cog, NavRecord.sog, chart::GeoPoint{s.position.x, s.position.y}, s.course,
                     s.speed, s.tcpa, s.cpa);
    t = s;
  }
  if (reload) {
    Name.SetText(FieldText(t.name, sizeof t.name));
    // Stored colours count from 1, swatches from 0. A value outside 1 to 6 falls back to the first
    // colour, which also keeps the index in range.
    const int colour = t.trailColour >= 1 && t.trailColour <= 6 ? t.trailColour : 1;
    const uint32_t rgb = swatches_[colour - 1]->GetColor();
    ThickSample.SetColor(rgb);
    ThinSample.SetColor(rgb);
    Mode0.SetCheck(t.trailMode == 0 ? ui::BF_CHECKED : ui::BF_UNCHECKED);
    Mode1.SetCheck(t.trailMode == 1 ? ui::BF_CHECKED : ui::BF_UNCHECKED);
    Mode2.SetCheck(t.trailMode == 2 ? ui::BF_CHECKED : ui::BF_UNCHECKED);
    // Set only on a reload, so it names the target whose data the controls really hold.
    shownNumber_ = t.number;
  }
  ShownTarget = i;

  const bool speedMissing = AisSpeedMissing(t), courseMissing = AisCourseMissing(t);
  Bearing.SetText(Format(" %5.1f °", t.bearing));
  Distance.SetText(Format(" %.2f Nm.", t.distance));
  Course.SetText(courseMissing ? std::string(" - - -") : Format(" %5.1f °", t.course));
  Speed.SetText(speedMissing ? std::string(" - - -") : Format(" %.1f kts.", t.speed));
  Number.SetText(Format(" %d", t.number));
  Latitude.SetText(CoordText(t.position.y, false));
  Longitude.SetText(CoordText(t.position.x, true));
  if (t.kind > 3 && (speedMissing || courseMissing)) CpaTcpa.SetText(" - - -");
  else CpaTcpa.SetText(Format(" %.2f Nm. %.f min.", t.cpa, t.tcpa));

  ui::WindowRef<TAisDlg>& box = aisBox_;
  // Switching to a target of another kind opens or deletes the box here. MapWindow()->AisBox must
  // follow each change, or it would point to a deleted box.
  if (t.kind > 2) {
    if (!box) {
      box = new TAisDlg(MapWindow(), 950);
      box->Create();
      box->PlaceBelow(*this);
      if (MapWindow()) MapWindow()->AisBox = box;
    }
    box->Refresh();
  } else if (box) {
    delete box.get();
    box = nullptr;
    if (MapWindow()) MapWindow()->AisBox = nullptr;
  }
}

// Stores text typed since the last Refresh. The number check keeps it from naming another target
// that has taken over the slot, or a slot that has been freed.
void TArpaDlg::TakeName() {
  if (!ValidSlot(SelectedTarget)) return;
  const std::string typed = NameBytes(Name.GetText());
  NavDataLock lock(NavDataMutex);
  TTargetRecord& s = TargetTable[SelectedTarget];
  if (s.number == shownNumber_ && s.number != -1) StoreName(s, typed);
}

bool TArpaDlg::CanClose() {
  // Must come first: the test for an empty name below looks at the record, not at the edit.
  TakeName();
  if (ValidSlot(SelectedTarget)) {
    NavDataLock lock(NavDataMutex);
    TTargetRecord& s = TargetTable[SelectedTarget];
    if (s.number == shownNumber_ && s.number != -1) {
      if (s.number == kManualTargetNumber && s.name[0] == 0) s.number = -1;
      // Falls back to mode 0 when neither Mode1 nor Mode2 is checked.
      s.trailMode = Mode1.GetCheck() == ui::BF_CHECKED ? 1 : Mode2.GetCheck() == ui::BF_CHECKED ? 2 : 0;
    }
  }
  MouseMode = 0;
  ReleaseDialogCursor();
  // OK only destroys the window; the object goes once the button's handler has returned, so
  // that the chart window's pointer does not outlive the dialog.
  ui::WindowRef<TMapWindow> window = MapWindow();
  // Both references become null if their object is deleted before the timer fires, which
  // DropEndedDialog or the parent may do.
  ui::WindowRef<TArpaDlg> self = this;
  QTimer::singleShot(0, qApp, [window, self] {
    TArpaDlg* dialog = self.get();
    if (!dialog) return;  // its parent has deleted it already
    TArpaDlg*& p = DialogPointer(window.get());
    // Deletes only a dialog that is still the registered one and whose window has gone.
    if (p == dialog && dialog->HasEnded() && !dialog->IsWindow()) delete dialog;
  });
  return true;
}

void TArpaDlg::EvCommand(int id, int notifyCode) {
  switch (id) {
    case 914: CmSave(); return;
    case 915: CmClearTrail(); return;
    case 910: CmCpa(); return;
    case 911: SetTrailMode(0); return;
    case 912: SetTrailMode(1); return;
    case 913: SetTrailMode(2); return;
    default: break;
  }
  // Other notifications from the swatches end here and do not reach the base class.
  if (id >= 917 && id <= 922) {
    if (notifyCode == kSwatchClicked) SetTrailColour(id - 917);
    return;
  }
  TMapDialog::EvCommand(id, notifyCode);
}

void TArpaDlg::CmSave() {
  // Puts the typed name into the record before the database is given the slot.
  TakeName();
  DbaseWin* db = MapWindow() && MapWindow()->Database ? MapWindow()->Database : TheDatabase;
  if (db && ValidSlot(SelectedTarget)) db->SaveTargetTrack(SelectedTarget);
}

void TArpaDlg::CmClearTrail() {
  if (!ValidSlot(SelectedTarget)) return;
  {
    NavDataLock lock(NavDataMutex);
    // Setting the count to 0 empties the trail; the record itself and its other data stay.
    TargetTable[SelectedTarget].trailCount = 0;
  }
  InvalidateChart();
}

void TArpaDlg::CmCpa() { CpaVectorsOn = CpaVectorsOn ? 0 : 1; }

void TArpaDlg::SetTrailMode(int mode) {
  if (!ValidSlot(SelectedTarget)) return;
  {
    NavDataLock lock(NavDataMutex);
    TTargetRecord& s = TargetTable[SelectedTarget];
    // The click applies to the target the controls were loaded for; if the slot has a new owner
    // the record is left alone.
    if (s.number == shownNumber_) s.trailMode = mode;
  }
  InvalidateChart();
}

void TArpaDlg::SetTrailColour(int k) {
  if (k < 0 || k > 5 || !ValidSlot(SelectedTarget)) return;
  const uint32_t rgb = swatches_[k]->GetColor();
  ThickSample.SetColor(rgb);
  ThinSample.SetColor(rgb);
  {
    NavDataLock lock(NavDataMutex);
    TTargetRecord& s = TargetTable[SelectedTarget];
    // Stored as 1 to 6, the range Refresh expects.
    if (s.number == shownNumber_) s.trailColour = k + 1;
  }
  InvalidateChart();
}

// ---------------------------------------------------------------------------------------------

namespace {
// A dialog closed with OK is only destroyed; the object goes once the handler has returned.
void DropEndedDialog(TMapWindow* w) {
  TArpaDlg*& p = DialogPointer(w);
  if (p && p->HasEnded() && !p->IsWindow()) delete p;  // the destructor clears p
}
}  // namespace

// Returns the open dialog, or null for a slot out of range or when the window cannot be created.
TArpaDlg* OpenTargetDialog(TMapWindow* mapWindow, int slot) {
  if (!ValidSlot(slot)) return nullptr;
  // Must precede the change of SelectedTarget, because the destructor decides about freeing the
  // slot that SelectedTarget names at that moment.
  DropEndedDialog(mapWindow);
  // Set before Create, since SetupWindow calls Refresh, which reads it.
  SelectedTarget = slot;
  TArpaDlg*& p = DialogPointer(mapWindow);
  if (!p) {
    p = new TArpaDlg(mapWindow, 9);
    TArpaDlg* created = p;
    // On failure the destructor also clears p, so the next call starts afresh.
    if (!created->Create()) {
      delete created;
      return nullptr;
    }
    // Create ran the set-up, which already showed the slot.
    created->Name.SetFocus();
    return created;
  }
  p->Name.SetFocus();
  // A new slot differs from ShownTarget, so this loads name, colour and mode of the new target.
  p->Refresh();
  return p;
}

void RefreshTargetDialog(TMapWindow* mapWindow) {
  // An ended dialog may still wait for its timer; dropping it first avoids refreshing controls
  // without a window.
  DropEndedDialog(mapWindow);
  if (TArpaDlg* p = DialogPointer(mapWindow)) p->Refresh();
}

// Bypasses CanClose, so a name typed since the last Refresh is not stored. Without an open dialog
// the delete of a null pointer does nothing.
void CloseTargetDialog(TMapWindow* mapWindow) {
  TArpaDlg*& p = DialogPointer(mapWindow);
  delete p;  // the destructor clears p
}
