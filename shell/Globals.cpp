/*
 * Gives the program's shared variables their storage and start values. Numbers and pointers
 * written without an initialiser start as zero or null, since they have static storage. Where zero
 * would be a usable value, as for a port slot or a waypoint index, the start value is -1 instead.
 * The atomics allow a single value to pass between threads; the plain variables carry no such
 * guarantee.
 */
#include "shell/Globals.h"

#include "platform/os/Process.h"

char IniPath[260];
char ProgramFolder[260];
char Cm93Root[256];
char Cm93ChrList[256];
char DbFileNames[4][256];
char HelpCommand[260];
// The application constructor appends a backslash when the last character is not one, so this
// default is used as a folder, not as a file.
char DictionaryFolder[260] = "CM93ATTR.DIC";
char TidesPath[260];
// The text fills indexes 0 to 8, index 9 takes the station letter and index 10 the terminator.
// Until a letter is stored, index 9 is 0 and matches no station.
char WindowTitle[11] = "Ferolund ";
uint8_t AsWindow;
TVesselOutline VesselOutline;

std::atomic<int> AlarmPort{-1};
float DepthFactor = 0.1f;
uint8_t DepthNotMetric = 1;
int PositionSource;
int NmeaOutRmcTicks, NmeaOutRmbTicks, NmeaOutApbTicks;
int NmeaOutRte;
int SectorOffset;
int ChartBufferSize = 256;

os::Library* LinkLibrary;
os::Library* PlaceNameLibrary;
os::Library* MailboxLibrary;
std::atomic<uint8_t> LinkPresent{0};
std::atomic<uint8_t> StationPaired{0};
uint8_t PlaceNamesAvailable;
uint8_t View3DAvailable;

std::atomic<BLPutRxFn> _BLPutRx{nullptr};
DLGetRxFn _DLGetRx;
TPutLimitFn _TPutLimit;
TPutCursorFn _TPut_Cursor;
TPutWPosFn _TPutWPos;
TGetMarkFn _TGetMark;
TGetActiveFn _TGetActive;
TPutActiveFn _TPutActive;
TRecFn _tPutRec, _tGetRec;
TPutStatFn _tPutStatA, _tPutStatB, _tPutStatC;
TGetStatFn _tGetStatA, _tGetStatB, _tGetStatC;

os::Event* CommStopEvent;
std::atomic<uint8_t> LiabilityWarningPending{0};
time_t NowTime;
struct tm NowTm;
KavlonApp* TheApp;
os::ProcessInfo GeneratorProcess;
os::ProcessInfo ViewerProcess;
int32_t View3DRecord[31];
// 31 words of 4 bytes make 124, so the last word, index 30, lies at byte offset 120.
static_assert(sizeof View3DRecord == 124);

chart::Point OwnWindowPoint;
chart::Rect ChartWindowRect{-1, -1, -1, -1};
chart::Rect ChartViewRect{-1, -1, -1, -1};
chart::GeoPoint CursorPosition, LockedCursorPosition, OwnPosition, TransducerPosition;
uint8_t CursorPositionKnown = 0;
chart::GeoRect ViewChartRect = chart::kWorldRect;
chart::GeoRect ExportArea = chart::kWorldRect;
chart::GeoRect LightSelectRect[3] = {{0, 0, 0, 0}, {0, 1, 0, 1}, {1, 1, 1, 1}};

uint8_t FollowShip = 1;
int LevelRequest = -2;
std::atomic<int> RedrawRequest{-1};
int AutoLevelCounter = 1000;
int AutoLevelHold = 2;
int CursorShapeRequest = 1;
uint8_t NoModalDialog = 1;
uint8_t DrawingMainView = 1;
int IdleCounter = 0;
TSize ScreenPixels{1024, 768};
// The application constructor divides the real pixel count by this size to get PixelsPerMetre:
// 1024 pixels on 280 mm give 3657.
TSize ScreenMillimetres{280, 210};
int MonitorInches = 17;
TSize PixelsPerMetre{4096, 4096};
TSize SecondMonitorSize{1024, 768};
uint8_t DualMonitor;
uint8_t OsIsNT;
uint8_t AisEnabled = 1;
int RadarSourcePorts[2] = {-1, -1};
std::atomic<int> NavPort{-1}, GpsPort{-1}, AisPort{-1}, RadarPort{99};
char HemisphereNS = ' ', HemisphereEW = ' ';
int SelectedWaypoint = -1;
int ShownMouseMode = -1;
int LineColour = 5;
// A const at namespace scope is local to its file unless declared extern first, so this needs the
// declaration in the header to be seen by other files.
const int HitRadius = 6;
int AutoSensitivity = 70, ShipOffCentre = 70;
int CourseVectorMinutes = 30;
int ColourScheme = 0;
// Becomes 1 when the tide files load; the application destructor releases the tides only if it is
// not 0.
int TideState = 0;

uint8_t ViewSettled;
uint8_t View3DReady;
uint8_t View3DOn;
float AppliedRadarRange = -1;
uint8_t CourseUp;
uint8_t PlottingScreen;
uint8_t ChartBackground2D;
uint8_t InsetShown;
uint8_t ShowRadarTargets;
uint8_t ShowAisTargets;
uint8_t MainWindowVisible;
uint8_t OwnShipDrawn;
uint8_t FastLookAhead;
uint8_t PlaceMarkDrawn;
uint8_t BandHasData[8];
int ChartBand;
double ZoomFactor = 1.0;  // the first band command sets it too; never a value outside the nine
int ObjectEditState;
int MouseMode;
int PickListKind;
int LookAheadMargin;
int PlaceNamePhase;
double PixelsPerNm;

chart::Point CursorWindowPoint;
int32_t HitLegIndex = -1;
uint8_t LegPicked;
// Stored tracks, lines and symbols are hidden until the navigator asks for them.
uint8_t TrackDisplayOn, LineDisplayOn, SymbolDisplayOn;
uint8_t DrawColour;
// A line just drawn is selected without a pick to give it its colour: black until one does.
uint8_t SelectedTrackColour = 5, SelectedLineColour = 5;
int LineEditState;
uint8_t RouteAppended;
// A route received from an instrument or activated from its dialog never sets the direction:
// it is followed forwards.
uint8_t RouteForward = 1;
uint8_t InfoMode;

uint8_t BearingMode;
uint8_t VrmMode;
uint8_t BearingLineDrawn;
uint8_t BearingMeasureOn;
int CursorBearingState;
double CursorDistance;
uint8_t CursorLocked;
chart::GeoPoint BearingAnchor{};
uint8_t SplitTrackMode;
uint8_t EditBusy;
int EditObjectType;
int ToolBoxIdleCount;
float MeasuredDistance;
int EditPointIndex;
uint8_t ChangeSymbolMode;
