#pragma once
// The program's shared state: plain globals that every subsystem reads and writes.
// Each record type is declared by the subsystem that owns it; this file holds the start-up
// settings read from FEROLV.INI and the start values the rest of the program relies on.
// Globals that another thread writes are std::atomic where a single value is handed over.
#include <atomic>
#include <cstdint>
#include <ctime>

#include "platform/chart/GeoTypes.h"

class KavlonApp;
namespace os { class Event; class Library; struct ProcessInfo; }

// ---- Start-up settings (filled once by LoadStartupSettings) ----
extern char IniPath[260];
extern char ProgramFolder[260];
extern char Cm93Root[256];
extern char Cm93ChrList[256];
extern char DbFileNames[4][256];  // id, point, info, seadpt
extern char HelpCommand[260];
extern char DictionaryFolder[260];
extern char TidesPath[260];
extern char WindowTitle[11];  // "Ferolund " + one station letter
extern uint8_t AsWindow;

struct TVesselOutline {
  float StemDistance = 0;
  float SternDistance = 0;
  float StarboardDistance = 0;
  float PortDistance = 0;
  float OutlineRadius[5] = {};  // bow, stb shoulder, stb quarter, port quarter, port shoulder
  float OutlineAngle[5] = {};   // radians from ahead, positive to starboard
  float SounderDistance = 0;
};
extern TVesselOutline VesselOutline;

// Read by the serial reader threads; set before the ports are opened.
extern std::atomic<int> AlarmPort;  // serial slot carrying the alarm line, -1 none
extern float DepthFactor;           // decimetres -> display unit
extern uint8_t DepthNotMetric;
extern int PositionSource;          // GpsNmeaId
extern int NmeaOutRmcTicks, NmeaOutRmbTicks, NmeaOutApbTicks;
extern int NmeaOutRte;
extern int SectorOffset;
extern int ChartBufferSize;         // bytes once the settings are read

// ---- Companion-library links ----
extern os::Library* LinkLibrary;
extern os::Library* PlaceNameLibrary;
extern os::Library* MailboxLibrary;
extern std::atomic<uint8_t> LinkPresent;
extern std::atomic<uint8_t> StationPaired;
extern uint8_t PlaceNamesAvailable;
extern uint8_t View3DAvailable;

using BLPutRxFn = void (*)(int counter, const void* record, int length);
using DLGetRxFn = int (*)(void* record);
using TPutLimitFn = void (*)(int32_t north, int32_t south, int32_t west, int32_t east, int32_t scale);
using TPutCursorFn = void (*)(int32_t x, int32_t y);
using TPutWPosFn = void (*)(int, int);
using TGetMarkFn = void (*)(int*, int*);
using TGetActiveFn = int (*)();
using TPutActiveFn = void (*)(int);
using TRecFn = void (*)(void* record, int length);
using TPutStatFn = void (*)(int);
using TGetStatFn = int (*)();

extern std::atomic<BLPutRxFn> _BLPutRx;
extern DLGetRxFn _DLGetRx;
extern TPutLimitFn _TPutLimit;
extern TPutCursorFn _TPut_Cursor;
extern TPutWPosFn _TPutWPos;
extern TGetMarkFn _TGetMark;
extern TGetActiveFn _TGetActive;
extern TPutActiveFn _TPutActive;
extern TRecFn _tPutRec, _tGetRec;
extern TPutStatFn _tPutStatA, _tPutStatB, _tPutStatC;
extern TGetStatFn _tGetStatA, _tGetStatB, _tGetStatC;

// ---- Other state set at start ----
extern os::Event* CommStopEvent;
extern std::atomic<uint8_t> LiabilityWarningPending;
extern time_t NowTime;
extern struct tm NowTm;
extern KavlonApp* TheApp;
extern os::ProcessInfo GeneratorProcess;  // Grelmo, started by the program entry
extern os::ProcessInfo ViewerProcess;     // Tuvask, started by the 3D view switch

// The 2D/3D mailbox record: 31 little-endian int32 words, indexed by byte offset / 4.
extern int32_t View3DRecord[31];

// ---- Positions and rectangles ----
extern chart::Point OwnWindowPoint;
extern chart::Rect ChartWindowRect;   // (-1,-1,-1,-1) until painted
extern chart::Rect ChartViewRect;
extern chart::GeoPoint CursorPosition, LockedCursorPosition, OwnPosition, TransducerPosition;
// Set once the cursor has been over a chart (or was put somewhere): before that, CursorPosition
// is no position at all and nothing may centre on it.
extern uint8_t CursorPositionKnown;
extern chart::GeoRect ViewChartRect;  // whole world until a chart is drawn
extern chart::GeoRect ExportArea;     // whole world until an area is marked
extern chart::GeoRect LightSelectRect[3];

// ---- Start values the program relies on ----
extern uint8_t FollowShip;
extern int LevelRequest;
extern std::atomic<int> RedrawRequest;  // the radar input raises it from a reader thread
extern int AutoLevelCounter;
extern int AutoLevelHold;
extern int CursorShapeRequest;
extern uint8_t NoModalDialog;
extern uint8_t DrawingMainView;
extern int IdleCounter;
struct TSize { int32_t cx, cy; };
extern TSize ScreenPixels;
extern TSize ScreenMillimetres;
extern int MonitorInches;
extern TSize PixelsPerMetre;
extern TSize SecondMonitorSize;
// Set by the application object from the screen: two monitors side by side (or one screen twice
// as wide as high), and whether ring and line radii may go beyond the old 16-bit drawing limits.
extern uint8_t DualMonitor;
extern uint8_t OsIsNT;
extern uint8_t AisEnabled;
extern int RadarSourcePorts[2];
extern std::atomic<int> NavPort, GpsPort, AisPort, RadarPort;
extern char HemisphereNS, HemisphereEW;
extern int SelectedWaypoint;
extern int ShownMouseMode;
extern int LineColour;
extern const int HitRadius;
extern int AutoSensitivity, ShipOffCentre;
extern int CourseVectorMinutes;
extern int ColourScheme;  // 0 day, 1 dusk, 2 evening, 3 night
extern int TideState;

// ---- View state shared by the chart window, its timer and mouse, and the shell ----
extern uint8_t ViewSettled;        // 0 after every change of view until the timer's next half tick
extern uint8_t View3DReady;
extern uint8_t View3DOn;           // the 3D viewer follows the chart
extern float AppliedRadarRange;    // radar range the view was last built for; -1 build again, 0 none
extern uint8_t CourseUp;
extern uint8_t PlottingScreen;
extern uint8_t ChartBackground2D;
extern uint8_t InsetShown;         // the orientation inset is open
extern uint8_t ShowRadarTargets;   // radar targets are drawn and clickable
extern uint8_t ShowAisTargets;     // AIS targets are drawn and clickable
extern uint8_t MainWindowVisible;
extern uint8_t OwnShipDrawn;
extern uint8_t FastLookAhead;
extern uint8_t PlaceMarkDrawn;
extern uint8_t BandHasData[8];     // per level: chart coverage at the centre or own ship
extern int ChartBand;              // 1..7 for the levels 0..6, 0 for the world
extern double ZoomFactor;          // one of 0.25, 0.5, 1, 2 ... 64
extern int ObjectEditState;
extern int MouseMode;
extern int PickListKind;
extern int LookAheadMargin;
extern int PlaceNamePhase;
extern double PixelsPerNm;

// ---- Editing, mouse and display state read by the stored-object walk ----
extern chart::Point CursorWindowPoint;   // the mouse cursor, window coordinates (centre, y up)
extern int32_t HitLegIndex;              // point index of the last route or line hit (-1 none)
extern uint8_t LegPicked;                // the last hit was on a leg rather than a point
extern uint8_t TrackDisplayOn, LineDisplayOn, SymbolDisplayOn;   // stored kinds shown
extern uint8_t DrawColour;               // colour 1..6 of the stored object being drawn
extern uint8_t SelectedTrackColour, SelectedLineColour;
extern int LineEditState;                // 0 none, 1 line chosen, 2 being drawn, 3 being edited
extern uint8_t RouteAppended;            // the loaded rows hold a route appended to another one
extern uint8_t RouteForward;             // 1: the loaded rows follow the stored order
extern uint8_t InfoMode;                 // left clicks pick objects for their information

// ---- Measuring and editing modes: set by the commands, read by the mouse, the timer and the
// overlays ----
extern uint8_t BearingMode;           // the bearing command is on
extern uint8_t VrmMode;               // the VRM command is on
extern uint8_t BearingLineDrawn;      // the bearing line has been drawn
extern uint8_t BearingMeasureOn;      // bearing and distance to the cursor are measured
extern int CursorBearingState;        // 0 none, 1 on, 2 anchor follows, 3 anchored, 4 drawn
extern double CursorDistance;         // Nm from the ship or the anchor to the cursor
extern uint8_t CursorLocked;          // the bearing line no longer follows the mouse
extern chart::GeoPoint BearingAnchor;
extern uint8_t SplitTrackMode;        // the next click picks the track to split
extern uint8_t EditBusy;              // a tool-box action is under way
extern int EditObjectType;            // 0 no box, 2 route, 3 line or area, 6 circle, 7 rectangle
extern int ToolBoxIdleCount;          // 9999: the route box closes at the next half tick
extern float MeasuredDistance;        // Nm, the bearing line as last measured
extern int EditPointIndex;            // 1-based row of the point being dragged, 0 none
extern uint8_t ChangeSymbolMode;      // left clicks move or recolour symbols and tracks
