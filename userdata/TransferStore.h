#pragma once
// Where a restore or a list import stores what it reads: an object under a new id, a sounding
// into the seabed grid. Both the zip and medium restore and the $PFRX list reader store
// through these, so neither needs the other.
#include <cstdint>

extern int32_t LastAddedId;  // id given by the last AddObjectRecord

// What the transfer needs of the seabed grid. The grid installs these; without them a depth
// import stores nothing and says so, and the depth label counts 0.
struct SeabedTransferHooks {
  bool (*addSounding)(int32_t x, int32_t y, float metres) = nullptr;   // the grid's four levels
  void (*beginImport)() = nullptr;   // live soundings kept out, level sums and counts cleared
  void (*endImport)() = nullptr;     // live soundings stored again
  int (*exportCount)() = nullptr;    // soundings the last depth export wrote into the stream
};
extern SeabedTransferHooks SeabedTransfer;

// Adds ObjectBuffer under a new id unless an object of its type stands at exactly its
// position; the id goes to LastAddedId. True when stored.
bool AddObjectRecord();

// One sounding at (x, y) chart units: false when the position or the depth (0..6500 m) is
// out of range or the grid refuses it.
bool AddDepthPoint(int32_t x, int32_t y, float metres);
