#pragma once
// Copying the navigator's stored objects and seabed depths out of the user database and back:
// to a zip file or to the removable medium in place of drive A: with a short text label, from
// such a zip or medium, and from a text list of $PFRX records written by other equipment.
#include <cstdint>
#include <cstdio>
#include <ctime>

#include "platform/chart/GeoTypes.h"

// The same area as ExportArea, in store units (1/600000 degree).
struct TStoreArea {
  int32_t North, South, East, West;
};

extern char ZipPassword[30];        // single-byte text; empty: no password
extern char DataFilePath[260];      // the chosen zip or list file (upper case), empty: none
extern char DataFileTitle[260];     // its title, the label's name for the backup
extern TStoreArea TransferAreaStore;
extern int32_t LastAddedId;         // id given by the last AddObjectRecord
// The object picked on the chart, which a selection takes besides the filters.
extern int32_t SelectedTrackId;
extern int32_t SelectedLineId;

// The transfer stream's record of one sounding: cell centre in chart units, depth in dm.
#pragma pack(push, 1)
struct TDepthPoint {
  int32_t x;
  int32_t y;
  uint16_t depth;
};
#pragma pack(pop)
static_assert(sizeof(TDepthPoint) == 10);

// What the transfer needs of the seabed grid. The grid installs these; without them a depth
// import stores nothing and says so, and the depth label counts 0.
struct SeabedTransferHooks {
  bool (*addSounding)(int32_t x, int32_t y, float metres) = nullptr;   // the grid's four levels
  void (*beginImport)() = nullptr;   // live soundings kept out, level sums and counts cleared
  void (*endImport)() = nullptr;     // live soundings stored again
  int (*exportCount)() = nullptr;    // soundings the last depth export wrote into the stream
};
extern SeabedTransferHooks SeabedTransfer;

// Move, export, password (not examined: ZipPassword decides), selection, area and the five
// kinds, as the data page passes them. Returns 0 when nothing was chosen or the navigator
// declined, else 1; every error is a message box of its own.
int TransferUserData(bool move, bool exportFlag, bool password, bool selection, bool area,
                     bool tracks, bool routes, bool symbols, bool lines, bool depths);

// Adds ObjectBuffer under a new id unless an object of its type stands at exactly its
// position; the id goes to LastAddedId. True when stored.
bool AddObjectRecord();

// One sounding at (x, y) chart units: false when the position or the depth (0..6500 m) is
// out of range or the grid refuses it.
bool AddDepthPoint(int32_t x, int32_t y, float metres);

// The selection text of one kind into the open label file.
void WriteSelectionText(std::FILE* label, bool all, bool area, bool byTime, time_t from, time_t to,
                        time_t after, bool byColour, int colour);
