#pragma once
// The user database: its four data files, their records and keys, the shared record buffers
// and the database object through which the program reaches the store.
#include <cstddef>
#include <cstdint>

#include "platform/chart/GeoTypes.h"
#include "platform/isam/Isam.h"

namespace ui { class DC; }

// Data file and key numbers, as every call passes them.
enum : int {
  kIdFile = 0,         // TObjectRecord
  kIdKeyTypeId = 1,    // type, id
  kIdKeyTypePos = 2,   // type, latitude, longitude
  kIdKeyId = 3,        // id
  kPointFile = 4,      // TPointRecord
  kPointKey = 5,       // owner id, point number
  kInfoFile = 6,       // TInfoRecord (variable)
  kInfoKey = 7,        // id, 0
  kSeabedFile = 8,     // seabed blocks (variable)
  kSeabedKey = 9,      // block row, block column
};

// Object types of TObjectRecord::Type.
enum : uint16_t {
  kTrack = 1, kRoute = 2, kLine = 3, kSymbol = 5, kCircleZone = 6, kRectangle = 7,
};

constexpr int kInfoTextMax = 4800;      // note text bytes a record may hold
constexpr int kSeabedFixedPart = 6;     // row and column after the library's two bytes

// Positions are in store units: 1/600000 degree, south and west negative. Text is
// single-byte Windows-1252, NUL-padded.
#pragma pack(push, 1)
struct TObjectRecord {
  uint16_t Reserved;   // always 0
  uint16_t Type;       // kTrack ... kRectangle
  int32_t Id;          // unique over all types (DbaseWin::NewObjectId)
  int32_t Lat;         // reference position
  int32_t Lon;
  int32_t Lat2;        // second position (track end, rim point, opposite corner, depth marker)
  int32_t Lon2;
  int32_t Time;        // time_t of storing
  uint16_t Colour;     // 1..6
  uint16_t Length;     // 0.1 Nm (symbol: depth in 0.1 m, or 0.01 m when Lat2 == Lat)
  uint16_t Count;      // points (symbol: symbol code)
  char Name[30];
};

struct TPointRecord {
  uint16_t Reserved;   // always 0
  int32_t OwnerId;
  uint16_t Number;
  int32_t Lat;
  int32_t Lon;
  int32_t Time;
  uint16_t Value1;     // track: SOG 0.1 kn; route/line: index distance 0.01 Nm
  uint16_t Value2;     // track: COG 0.1 degree; route/line: the same index distance
  int16_t Value3;      // track: water temperature 0.01 degree C
  uint16_t Value4;     // track: depth 0.1 m (0.01 m when Value5 is 0)
  uint16_t Value5;     // track: the same depth
  uint8_t Reserved2[6];
  int16_t Style;       // 9999 in every point of a filled area
};

struct TInfoRecord {
  uint16_t Reserved;   // always 0
  int32_t Id;          // the object's id
  uint16_t Zero;       // always 0
  char Text[kInfoTextMax];   // the note, no terminating NUL; the record length says how long
};
#pragma pack(pop)

static_assert(sizeof(TObjectRecord) == 64);
static_assert(sizeof(TPointRecord) == 38);
static_assert(sizeof(TInfoRecord) == 8 + 4800);
static_assert(offsetof(TObjectRecord, Type) == 2 && offsetof(TObjectRecord, Id) == 4 &&
              offsetof(TObjectRecord, Lat) == 8 && offsetof(TObjectRecord, Lon) == 12 &&
              offsetof(TObjectRecord, Lat2) == 16 && offsetof(TObjectRecord, Lon2) == 20 &&
              offsetof(TObjectRecord, Time) == 24 && offsetof(TObjectRecord, Colour) == 28 &&
              offsetof(TObjectRecord, Length) == 30 && offsetof(TObjectRecord, Count) == 32 &&
              offsetof(TObjectRecord, Name) == 34);
static_assert(offsetof(TPointRecord, OwnerId) == 2 && offsetof(TPointRecord, Number) == 6 &&
              offsetof(TPointRecord, Lat) == 8 && offsetof(TPointRecord, Lon) == 12 &&
              offsetof(TPointRecord, Time) == 16 && offsetof(TPointRecord, Value1) == 20 &&
              offsetof(TPointRecord, Value2) == 22 && offsetof(TPointRecord, Value3) == 24 &&
              offsetof(TPointRecord, Value4) == 26 && offsetof(TPointRecord, Value5) == 28 &&
              offsetof(TPointRecord, Reserved2) == 30 && offsetof(TPointRecord, Style) == 36);
static_assert(offsetof(TInfoRecord, Id) == 2 && offsetof(TInfoRecord, Text) == 8);

// The shared one-record buffers of the store.
extern TObjectRecord ObjectBuffer;     // the working object header
extern TObjectRecord SelectedObject;   // the header of the object shown or picked
extern TPointRecord PointBuffer;       // the working point
extern TInfoRecord InfoBuffer;         // the working note
extern int16_t DbError;                // the last library result the store reported

// The four file definitions, named from DbFileNames (id, point, info, seadpt).
isam::FileDefinition IdFileDefinition();
isam::FileDefinition PointFileDefinition();
isam::FileDefinition InfoFileDefinition();
isam::FileDefinition SeabedFileDefinition();

// Key targets built from record fields, transformed for lookups.
struct TKey1 { uint8_t b[6]; };
struct TKey2 { uint8_t b[10]; };
struct TKey4 { uint8_t b[4]; };
TKey1 ObjectKey(uint16_t type, int32_t id);
TKey2 PositionKey(uint16_t type, int32_t lat, int32_t lon);
TKey4 IdKey(int32_t id);
TKey1 PointKey(int32_t ownerId, uint16_t number);
TKey1 InfoKey(int32_t id);

// The store's error box: "db-error: <DbError>" under the step's caption. The owner is unused.
void DbErrorBox(void* owner, const char* caption);

// A new object's header stored where it must be stored anyway: its position moves east one
// store unit while another object of its type stands exactly there. The ISAM answer.
int AddObjectHeader(TObjectRecord& header);

// The database object. It owns the open files for the whole run; the program reaches it
// through TheDatabase once SetupWindow has run.
class DbaseWin {
 public:
  // Opens, rebuilds or creates the data files. `chartMaxDepth` is the chart window's "max."
  // depth setting, which the settings record keeps (null: not kept).
  explicit DbaseWin(double* chartMaxDepth = nullptr);
  virtual ~DbaseWin();
  DbaseWin(const DbaseWin&) = delete;
  DbaseWin& operator=(const DbaseWin&) = delete;

  void SetupWindow();            // TheDatabase := this
  void RebuildAll();             // close, re-index and reopen every data file
  int NewObjectId();             // an id no object, point or note uses yet
  void DeleteObject(int type, int id);
  int WritePointRecord();        // PointBuffer, added or replacing the same (owner, number)

  // Settings record (SetupRecord.cpp).
  void LoadSetup();
  void SaveSetup();

  // Track recording and target tracks (defined with the track recording).
  void StartTrackRecording();
  void StopTrackRecording();
  void SaveBufferedTrack();
  void StoreRingPoint(int slot, int ownerId);
  void SaveTargetTrack(int slot);
  // Seabed blocks (defined with the seabed grid).
  void LoadSaveSeabedTile(bool load, bool save, int16_t column, int16_t row);
  // The stored-object walk: drawing, picking, selecting and deleting the objects of one kind,
  // the active route's rows and the object labels (defined with the walk in routes/). The DC
  // is the chart window's or its memory picture; null draws nothing.
  void ForEachObject(ui::DC* dc, int code);
  void DrawObject(ui::DC* dc, int code, int id);
  void DrawActiveRoute(ui::DC* dc);
  int NearestRouteWaypoint(const chart::GeoPoint& position);
  bool HitRouteWaypoint(int x, int y);
  void DrawObjectLabel(ui::DC* dc, int x, int y, int id, int colour, int timeOrMode, const char* text,
                       bool showDateTime);

  // False once a step of the opening ended the program (FatalError) or another process holds
  // the database.
  bool Usable() const { return usable_; }

 private:
  bool OpenLadder(const isam::FileDefinition& definition, const char* name, bool idFile);

  double* chartMaxDepth_;
  bool usable_ = true;
};

extern DbaseWin* TheDatabase;
