#pragma once
// Copying the navigator's stored objects and seabed depths out of the user database and back:
// to a zip file or to the removable medium in place of drive A: with a short text label, from
// such a zip or medium, and from a text list of $PFRX records written by other equipment.
#include <cstdint>
#include <cstdio>
#include <ctime>

#include "platform/chart/GeoTypes.h"
#include "userdata/TransferStore.h"

// The same area as ExportArea, in store units (1/600000 degree).
struct TStoreArea {
  int32_t North, South, East, West;
};

extern char ZipPassword[30];        // single-byte text; empty: no password
extern char DataFilePath[260];      // the chosen zip or list file (upper case), empty: none
extern char DataFileTitle[260];     // its title, the label's name for the backup
extern TStoreArea TransferAreaStore;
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

// Move, export, password (not examined: ZipPassword decides), selection, area and the five
// kinds, as the data page passes them. Returns 0 when nothing was chosen or the navigator
// declined, else 1; every error is a message box of its own.
int TransferUserData(bool move, bool exportFlag, bool password, bool selection, bool area,
                     bool tracks, bool routes, bool symbols, bool lines, bool depths);

// The selection text of one kind into the open label file.
void WriteSelectionText(std::FILE* label, bool all, bool area, bool byTime, time_t from, time_t to,
                        time_t after, bool byColour, int colour);
