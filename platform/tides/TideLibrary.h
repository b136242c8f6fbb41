#pragma once
// The tide library the program calls: station list and loading. Safe to call from any thread
// and any number of times; a TideWave keeps the data it was made from alive after
// TD_DoneTides or a reload.
#include <cstddef>
#include <cstdint>

// A station of the list. The program reads the latitude and longitude, whole arc minutes
// (north and east positive), at byte offsets 2 and 4; the rest is the library's own.
#pragma pack(push, 1)
struct IndexFileStruct {
  uint8_t kind;          // 1 reference station, 2 subordinate station
  uint8_t reserved;
  int16_t latitude;      // arc minutes
  int16_t longitude;     // arc minutes
  int32_t index;         // position in the list
  char name[90];         // ISO-8859-1, NUL-terminated
};
#pragma pack(pop)
static_assert(sizeof(IndexFileStruct) == 100);
static_assert(offsetof(IndexFileStruct, latitude) == 2 && offsetof(IndexFileStruct, longitude) == 4);

// Loads the stations of a .tcd file, or of every .tcd file in a folder. 0 when stations were
// loaded; 1 when the path names no .tcd file; 2 when no file held a usable tide station.
// A failed load leaves the previous data in place.
int TD_LoadDataFiles(const char* path);

// Drops the loaded data (tide objects still alive keep theirs).
void TD_DoneTides();

int TD_GetNumPorts();

// Fills the record of station i. Returns 0, or -1 (record zeroed) when i is out of range.
int TD_GetTidePoint(int i, IndexFileStruct* record);
