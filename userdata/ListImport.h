#pragma once
// The text list of $PFRX records that other equipment writes ("ferol.lst" or a chosen .lst
// file): soundings, symbols, lines, zones, tracks and routes with their points and notes.
#include <cstdint>
#include <string>
#include <vector>

struct TransferCounts {
  int tracks = 0, routes = 0, symbols = 0, lines = 0, errors = 0, depths = 0;
  bool depthRefused = false;   // a sounding was refused; the reading stopped there
  // What the navigator must be told beyond the counts: objects refused or stored in parts.
  std::vector<std::string> notices;
};

struct ListImportChoice {
  bool tracks = false, routes = false, symbols = false, lines = false;
  bool depths = false;   // soundings only ($PFRXD); the object records are passed over
  bool area = false;     // soundings outside ExportArea are passed over
};

// Reads the list at `path` (mapped) into the store. False when it cannot be opened.
bool ImportListFile(const std::string& path, const ListImportChoice& choice, TransferCounts& counts);

// Whether a position in store units lies on the earth (latitude within 90, longitude within
// 180 degrees).
bool OnEarth(int32_t lat, int32_t lon);
// An object whose position no chart can hold is left out as a whole (a route missing one of
// its turns would be worse than none), counted as an error and named in the notices; the
// list line is given when there is one (0: none).
void RefuseImpossiblePosition(TransferCounts& counts, uint16_t type, const char* name, int lineNumber);

// Blanks the first n commas of line and returns the index just after the n-th (the line's
// length when it has fewer).
int BlankCommas(int n, char* line);
// A $PFRXP line: value A, position in store units; returns value B. False (through ok) when
// the line does not scan; false through possible when it scans but its position lies off the
// earth or a value is not a number (position 0, 0 then).
float ParsePointLine(int* valueA, int32_t* latitude, int32_t* longitude, char* line, bool* ok = nullptr,
                     bool* possible = nullptr);
