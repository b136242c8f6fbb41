#include "shell/StartupSettings.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/os/Clock.h"
#include "platform/os/Event.h"
#include "platform/os/Library.h"
#include "platform/os/MessageBox.h"
#include "platform/os/Paths.h"
#include "platform/os/Profile.h"
#include "platform/os/WindowRegistry.h"
#include "chartwin/TimerClock.h"
#include "navio/SerialPorts.h"
#include "shell/GlobalServices.h"
#include "shell/Globals.h"
#include "userdata/SeabedGrid.h"

char CommPortDefinitions[6][20];

namespace {

constexpr unsigned kBoxFlags = os::MB_TASKMODAL | os::MB_ICONEXCLAMATION | os::MB_OK;

// The chart database buffer in 4096-byte units: below 16 the engine cannot hold one cell,
// above 262144 (1 GiB) the byte count no longer means memory this machine has.
constexpr int kMinBufferUnits = 16;
constexpr int kMaxBufferUnits = 262144;

int ReadString(const char* section, const char* key, const char* def, char* out, int size) {
  return os::GetPrivateProfileString(section, key, def, out, size, IniPath);
}

int ReadInt(const char* section, const char* key, int def) {
  return os::GetPrivateProfileInt(section, key, def, IniPath);
}

// Decimal conversion in the C locale whatever the user's locale, stopping at the first
// character that is not part of the number, 0 when none is. Infinities and NaN give 0:
// a vessel of infinite size cannot be drawn.
double Decimal(const char* text) {
  while (*text == ' ' || *text == '\t') ++text;
  if (*text == '+') ++text;
  double v = 0;
  auto r = std::from_chars(text, text + std::strlen(text), v, std::chars_format::general);
  if (r.ec != std::errc() || !std::isfinite(v)) return 0;
  return v;
}

// A path read into its fixed-size global: cut to the global's size as before, but a cut path
// names some other file or folder, so the navigator is told.
void ReadPath(const char* section, const char* key, const char* def, char* out, int size) {
  const std::string whole = os::ProfileString(section, key, def ? def : "", IniPath);
  const int n = static_cast<int>(whole.size());
  std::memcpy(out, whole.data(), static_cast<size_t>(std::min(n, size - 1)));
  out[std::min(n, size - 1)] = 0;
  if (n > size - 1)
    StatusNotice(std::string("FEROLV.INI: ") + key + " er for lang (" + std::to_string(n) + " tegn, høyst " +
                 std::to_string(size - 1) + ")");
}

// Distances of the vessel outline in metres: no hull is larger than this, and a value that a
// float cannot hold would draw the own ship as nothing or as everything.
constexpr double kMinOutlineMetres = 0.1;
constexpr double kMaxOutlineMetres = 1000.0;

float ReadDistance(const char* key, const char* def, float fallback) {
  char text[16] = {};
  ReadString("VESSEL", key, def, text, sizeof text);
  double v = Decimal(text);
  return v > 0 ? static_cast<float>(std::clamp(v, kMinOutlineMetres, kMaxOutlineMetres)) : fallback;
}

bool CopyFits(char* out, size_t size, const std::string& text) {
  if (text.size() >= size) return false;
  std::memcpy(out, text.c_str(), text.size() + 1);
  return true;
}

void EnsureFolder(const char* name) {
  if (!os::DirectoryExists(name)) os::CreateDirectory(name);
}

void LinkStation() {
  LinkPresent.store(0);
  StationPaired.store(0);
  os::FreeLibrary(LinkLibrary);
  LinkLibrary = os::LoadLibrary("Vomrel7.DLL");
  if (!LinkLibrary) return;
  auto put = LinkLibrary->Entry<BLPutRxFn>("_BLPutRx");
  _DLGetRx = LinkLibrary->Entry<DLGetRxFn>("_DLGetRx");
  _BLPutRx.store(put);
  if (!put || !_DLGetRx) return;
  LinkPresent.store(1);

  // Paired stations hold the ports; knowing it before opening them keeps their failure quiet.
  switch (WindowTitle[9]) {
    case 'F':
      StationPaired.store(os::WindowTitleExists("Ferolund R") || os::WindowTitleExists("Ferolund V"));
      break;
    case 'V':
      StationPaired.store(os::WindowTitleExists("Ferolund R") || os::WindowTitleExists("Ferolund F"));
      break;
    default:
      break;
  }
}

void LinkPlaceNames() {
  PlaceNamesAvailable = 0;
  os::FreeLibrary(PlaceNameLibrary);
  PlaceNameLibrary = os::LoadLibrary("Pindu.DLL");
  if (!PlaceNameLibrary) return;
  _TPutLimit = PlaceNameLibrary->Entry<TPutLimitFn>("_TPutLimit");
  _TPut_Cursor = PlaceNameLibrary->Entry<TPutCursorFn>("_TPut_Cursor");
  _TPutWPos = PlaceNameLibrary->Entry<TPutWPosFn>("_TPutWPos");
  _TGetMark = PlaceNameLibrary->Entry<TGetMarkFn>("_TGetMark");
  _TGetActive = PlaceNameLibrary->Entry<TGetActiveFn>("_TGetActive");
  _TPutActive = PlaceNameLibrary->Entry<TPutActiveFn>("_TPutActive");
  // F3 calls _TPutActive too, so a library without it cannot serve the place names.
  if (!_TPutLimit || !_TPut_Cursor || !_TPutWPos || !_TGetMark || !_TGetActive || !_TPutActive) return;
  _TPutWPos(2, 21);
  PlaceNamesAvailable = 1;
}

void LinkMailbox() {
  View3DAvailable = 0;
  os::FreeLibrary(MailboxLibrary);
  MailboxLibrary = os::LoadLibrary("Zarbek.DLL");
  if (MailboxLibrary) {
    _tPutRec = MailboxLibrary->Entry<TRecFn>("_tPutRec");
    _tGetRec = MailboxLibrary->Entry<TRecFn>("_tGetRec");
    _tPutStatA = MailboxLibrary->Entry<TPutStatFn>("_tPutStatA");
    _tGetStatA = MailboxLibrary->Entry<TGetStatFn>("_tGetStatA");
    _tPutStatB = MailboxLibrary->Entry<TPutStatFn>("_tPutStatB");
    _tGetStatB = MailboxLibrary->Entry<TGetStatFn>("_tGetStatB");
    _tPutStatC = MailboxLibrary->Entry<TPutStatFn>("_tPutStatC");
    _tGetStatC = MailboxLibrary->Entry<TGetStatFn>("_tGetStatC");
    // Every entry is called without a check later on: a library lacking one is no mailbox.
    if (!_tPutRec || !_tGetRec || !_tPutStatA || !_tGetStatA || !_tPutStatB || !_tGetStatB || !_tPutStatC ||
        !_tGetStatC) {
      _tPutRec = _tGetRec = nullptr;
      _tPutStatA = _tPutStatB = _tPutStatC = nullptr;
      _tGetStatA = _tGetStatB = _tGetStatC = nullptr;
      os::FreeLibrary(MailboxLibrary);
    }
  }
  if (!MailboxLibrary) {
    os::MessageBox("Zarbek.DLL missing", "No 2D/3D", kBoxFlags);
    return;
  }
  View3DAvailable = 1;
  View3DRecord[0] = 800;
  View3DRecord[1] = 600;
  View3DRecord[2] = 800000;
  View3DRecord[3] = 600000;
  View3DRecord[76 / 4] = 1;
  _tPutRec(View3DRecord, 96);
  _tPutStatA(0);
  _tPutStatB(0);
}

void ReadSerialSettings() {
  // Read before any port opens: the reader threads use these from their first sentence.
  char text[20] = {};
  ReadString("CM93LIB", "AlarmOn", "", text, sizeof text);
  AlarmPort.store(std::strlen(text) >= 4 && text[3] >= '1' && text[3] <= '6' ? text[3] - '1' : -1);

  std::memset(text, 0, sizeof text);
  ReadString("CM93LIB", "DepthUnit", "", text, sizeof text);
  for (char* p = text; *p; ++p)
    if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 'a' + 'A');
  if (std::strcmp(text, "FOOT") == 0) {
    DepthFactor = 0.328084f;
    DepthNotMetric = 1;
  } else if (std::strcmp(text, "FATHOM") == 0) {
    DepthFactor = 0.0546807f;
    DepthNotMetric = 1;
  } else {
    DepthFactor = 0.1f;
    DepthNotMetric = 0;
  }

  PositionSource = ReadInt("CM93LIB", "GpsNmeaId", 0);
  NmeaOutRmcTicks = ReadInt("CM93LIB", "NmeaOutRMC", 0);
  NmeaOutRmbTicks = ReadInt("CM93LIB", "NmeaOutRMB", 0);
  NmeaOutRte = ReadInt("CM93LIB", "NmeaOutRTE", 0);
  NmeaOutApbTicks = ReadInt("CM93LIB", "NmeaOutAPB", 0);
  SectorOffset = ReadInt("CM93LIB", "SectorOffset", 5);
  if (SectorOffset > 10) SectorOffset = 10;
  int units = ReadInt("CM93LIB", "dwMaxBuffSize", 256);
  if (units < kMinBufferUnits) units = kMinBufferUnits;
  if (units > kMaxBufferUnits) units = kMaxBufferUnits;
  ChartBufferSize = units * 4096;
}

// The result is not used: a failing port reports itself.
void OpenConfiguredPorts() {
  for (int slot = 0; slot < 6; ++slot)
    if (CommPortDefinitions[slot][0]) OpenCommPort(slot, CommPortDefinitions[slot]);
}

}  // namespace

void ComputeVesselOutline() {
  TVesselOutline& v = VesselOutline;
  const double stem = v.StemDistance, stern = v.SternDistance, stb = v.StarboardDistance, port = v.PortDistance;
  const double d = (stb - port) * 0.5;
  const double a = stem - stb - port;
  const double radius[5] = {stem, std::hypot(stb, a), std::hypot(stb, -stern), std::hypot(port, -stern),
                            std::hypot(port, a)};
  const double angle[5] = {std::atan2(d, stem), std::atan2(stb, a), std::atan2(stb, -stern),
                           -std::atan2(port, -stern), -std::atan2(port, a)};
  for (int i = 0; i < 5; ++i) {
    v.OutlineRadius[i] = static_cast<float>(radius[i]);
    v.OutlineAngle[i] = static_cast<float>(angle[i]);
  }
}

bool LoadStartupSettings() {
  // 1. The settings file and the program folder are those of the current directory.
  // The file as it is named on disk, so that every later reader finds it whatever its case.
  const std::string cwd = os::CurrentDirectory();
  if (!CopyFits(IniPath, sizeof IniPath, os::MapPath(cwd + "/FEROLV.INI")) ||
      !CopyFits(ProgramFolder, sizeof ProgramFolder, cwd)) {
    os::MessageBox("ERROR", "ferolv.ini", kBoxFlags);
    return false;
  }

  // 2.
  EnsureFolder("data");
  EnsureFolder("log");

  // One pass over the file for all the reads below, however large it is.
  os::ProfileReadScope oneRead(IniPath);

  // 3. Without a chart folder there is nothing to show.
  ReadPath("DIRECTORY", "CM93ROOT", "", Cm93Root, sizeof Cm93Root);
  if (Cm93Root[0] == 0) {
    os::MessageBox("ERROR", "ferolv.ini", kBoxFlags);
    return false;
  }
  // 4.-6.
  ReadPath("DIRECTORY", "CM93CHRLIST", Cm93Root, Cm93ChrList, sizeof Cm93ChrList);
  char dbRoot[256] = {};
  ReadString("DIRECTORY", "DBROOT", "", dbRoot, sizeof dbRoot);
  ReadPath("DIRECTORY", "HELP", "", HelpCommand, sizeof HelpCommand);
  ReadPath("DICTIONARY", "CM93ATTR.DIC", "CM93ATTR.DIC", DictionaryFolder, sizeof DictionaryFolder);
  ReadPath("DICTIONARY", "TIDES", "", TidesPath, sizeof TidesPath);

  // 7.
  char suffix[9] = {};
  ReadString("LICENSE", "WndSuffix", "V", suffix, sizeof suffix);

  // 8.-9.
  VesselOutline.StemDistance = ReadDistance("Stem", "2", 2.0f);
  VesselOutline.PortDistance = ReadDistance("Port", "1", 1.0f);
  VesselOutline.StarboardDistance = ReadDistance("Starboard", "1", 1.0f);
  VesselOutline.SternDistance = ReadDistance("Stern", "2", 2.0f);
  {
    char text[16] = {};
    ReadString("VESSEL", "Sounder", "0", text, sizeof text);
    VesselOutline.SounderDistance = static_cast<float>(std::clamp(Decimal(text), -kMaxOutlineMetres, kMaxOutlineMetres));
  }
  ComputeVesselOutline();

  // 10. The title has room for one station letter; a longer suffix gives its first letter.
  std::snprintf(WindowTitle, sizeof WindowTitle, "Ferolund %.1s", suffix);
  if (!os::ClaimWindowTitle(WindowTitle)) {
    os::MessageBox("is active", WindowTitle, kBoxFlags);
    return false;
  }

  // 11. A root that leaves no room for the longest name is refused rather than cut short:
  // a cut name would open or create some other file.
  std::string root = dbRoot;
  if (!root.empty()) root += '\\';
  static const char* const kNames[4] = {"id", "point", "info", "seadpt"};
  for (int i = 0; i < 4; ++i) {
    if (!CopyFits(DbFileNames[i], sizeof DbFileNames[i], root + kNames[i])) {
      os::MessageBox("DBROOT", "ferolv.ini", kBoxFlags);
      return false;
    }
  }

  // 12.-13.
  // Kept as the timer keeps it (two-digit years), so dates read before its first pass agree.
  chartwin::TimerClock();
  LiabilityWarningPending.store(1);
  AsWindow = ReadInt("LICENSE", "AsWindow", 0) != 0;

  // 14.-17.
  LinkStation();
  LinkPlaceNames();
  LinkMailbox();

  // 18.
  os::CloseEvent(CommStopEvent);
  CommStopEvent = new os::Event(false);

  // 20.-22. before 19: the reader threads never see these change.
  ReadSerialSettings();

  // 19.
  static const char* const kPortKeys[6] = {"Comport1", "Comport2", "Comport3", "Comport4", "Comport5", "Comport6"};
  for (int slot = 0; slot < 6; ++slot) {
    std::memset(CommPortDefinitions[slot], 0, sizeof CommPortDefinitions[slot]);
    ReadString("CM93LIB", kPortKeys[slot], "", CommPortDefinitions[slot], sizeof CommPortDefinitions[slot]);
  }
  // The sounder's depths go into the seabed grid from the first sentence on.
  InstallSeabedDepthEntry();
  OpenConfiguredPorts();
  return true;
}

void CloseSerialPorts() {
  CloseCommPorts();
  os::CloseEvent(CommStopEvent);
}

void ReopenSerialPorts() {
  if (!CommStopEvent) CommStopEvent = new os::Event(false);
  OpenConfiguredPorts();
}
