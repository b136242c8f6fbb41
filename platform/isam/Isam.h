#pragma once
// Indexed record files: the small ISAM interface the user database is written against.
//
// A file definition describes one data file (fixed-length records, or a fixed part followed by
// a variable tail) and its unique keys. Each data file is an SQLite database at the definition's
// name, its keys live in a second SQLite database at name + ".idx", and name + ".lck" carries the
// lock that keeps a second process out. Files and keys are addressed by the numbers of their
// definition, as every caller of the program does.
//
// What callers rely on:
//  - every key is unique: an add or rewrite that would duplicate any key answers kDuplicateKey
//    and stores nothing;
//  - each data file has one current record, set by any search on any of its keys and by an add;
//    it survives DELREC and key-changing rewrites, so NXTREC/PRVREC continue from the deleted or
//    rewritten record's key;
//  - EQLKEY only answers; it never moves the current record;
//  - searches on a variable-length file copy only the fixed part; REDVREC copies the whole
//    current record, truncated to the caller's size;
//  - resources (named records outside the indexes) survive an index rebuild;
//  - every call that writes is one transaction that is on disk when the call returns; a crash
//    or power loss never leaves a damaged file (a data file is the truth, its index is rebuilt
//    from it when the two disagree).
// All calls belong to one thread (the GUI thread).
#include <cstdint>
#include <string>
#include <vector>

namespace isam {

// Result codes. 0, 2 and 15 are the ones the program tests for by value.
enum Result : int {
  kOk = 0,
  kDuplicateKey = 2,        // an add or rewrite would duplicate a unique key; nothing stored
  kNoDataFile = 15,         // the data file does not exist (open, rebuild)
  kFileExists = 16,         // CREIFIL on a data file that already exists; nothing touched
  kLocked = 17,             // another process (or another open here) holds the file
  kNoIndexFile = 18,        // the data file exists, its index does not
  kIndexDamaged = 19,       // the index cannot be read
  kDataDamaged = 20,        // the data file cannot be read or fails its check
  kBadDefinition = 21,      // the definition is inconsistent or does not match the data file
  kFileNotOpen = 22,        // a call on a file or key number that is not open
  kFileNumberInUse = 23,    // a file or key number of the definition is already open
  kBadArgument = 24,
  kBadRecordLength = 25,    // a variable-length record shorter than its fixed part
  kIoError = 26,
  kDiskFull = 27,
  kNotInitialised = 28,     // a call before INTISAM
  kNoCurrentRecord = 100,   // the file has no current record (or it was deleted)
  kNotFound = 101,          // a search found nothing; a walk or batch came to its end
  kResourceNotFound = 110,
  kResourceExists = 111,
};

// Segment mode: the segment is a little-endian signed integer of 1, 2, 4 or 8 bytes and orders
// by its numeric value.
constexpr int kSegmentSigned = 8;

// Data mode bit: variable-length records. The other bits of a mode are kept and reported by
// GETFIL; every file is opened exclusive, permanent and write-through whatever they say.
constexpr int kModeVariable = 0x04;

// GETFIL request: the mode the data file is open in.
constexpr int kFileMode = 3;

// BATSET modes.
constexpr int kBatchFirst = 0x23;   // start a batch and return its first entries
constexpr int kBatchNext = 0x22;    // the next entries of the batch
constexpr int kBatchClose = 0x01;   // end the batch

// GETRES mode: the resource is looked up by its name.
constexpr int kResourceByName = 0x01;

struct KeySegment {
  int offset = 0;   // in the record (the fixed part of a variable-length record)
  int length = 0;
  int mode = kSegmentSigned;
};

struct KeyDefinition {
  int keyNumber = 0;
  int keyLength = 0;          // the sum of the segment lengths
  int keyType = 0;            // 0: fixed-length key
  bool duplicates = false;    // must be false: every key is unique
  std::vector<KeySegment> segments;
};

struct FileDefinition {
  std::string name;            // data file path; the index is name + ".idx"
  int dataFileNumber = 0;
  int recordLength = 0;        // fixed records: the record; variable: the fixed part
  int dataExtent = 4096;
  int dataMode = 0;
  int indexExtent = 4096;
  int indexMode = 0;
  std::vector<KeyDefinition> keys;
};

// Request block of BATSET: three counters the call fills in, the number of leading key bytes
// that must match the target, then room for the target itself (used when BATSET is given no
// target of its own). Each entry in the caller's buffer is a 4-byte little-endian record
// position followed by the record (the fixed part for a variable-length file).
#pragma pack(push, 1)
struct BatchRequest {
  uint32_t total = 0;       // records that match
  uint32_t available = 0;   // matching records not yet returned
  uint32_t returned = 0;    // entries in this batch
  uint16_t significantLength = 0;
  uint8_t target[64] = {};
};
#pragma pack(pop)
static_assert(sizeof(BatchRequest) == 14 + 64);

// --- The calls ---
int INTISAM(int indexBuffers, int files, int nodeSectors);
int OPNIFIL(const FileDefinition& definition);
int CREIFIL(const FileDefinition& definition);   // never replaces an existing data file
int RBLIFIL(const FileDefinition& definition);   // rebuilds the index; leaves the file closed
int CLIFIL(const FileDefinition& definition);
long GETFIL(int dataFile, int request);          // -1 when the file is not open

int ADDREC(int dataFile, const void* record);
int RWTREC(int dataFile, const void* record);
int DELREC(int dataFile);
int ADDVREC(int dataFile, const void* record, int length);
int RWTVREC(int dataFile, const void* record, int length);
int DELVREC(int dataFile);
int GETVLEN(int dataFile);                       // length of the current record, 0 without one
int REDVREC(int dataFile, void* buffer, int size);

int EQLREC(int keyNumber, const void* target, void* record);
int GTEREC(int keyNumber, const void* target, void* record);
int GTREC(int keyNumber, const void* target, void* record);
int LTEREC(int keyNumber, const void* target, void* record);
int FRSREC(int keyNumber, void* record);
int NXTREC(int keyNumber, void* record);
int PRVREC(int keyNumber, void* record);
int32_t EQLKEY(int keyNumber, const void* target);   // record position, 0 when the key is absent
int TFRMKEY(int keyNumber, void* target);

int BATSET(int keyNumber, const void* target, void* request, void* buffer, int size, int mode);

int ADDRES(int dataFile, const void* resource, int length);
int UPDRES(int dataFile, const void* resource, int length);
int GETRES(int dataFile, const char* name, void* buffer, int size, int mode);

// --- Helpers of this layer ---
// Builds the transformed key of `keyNumber` from a record's bytes into `target` (which must
// hold the key length); returns the key length, 0 when the key is not open.
int BuildKey(int keyNumber, const void* record, void* target);
// Position of the first key at or after the (transformed) target, copied into keyOut when
// given; 0 when there is none. Like EQLKEY it leaves the current record where it is.
int32_t FirstKeyAtOrAfter(int keyNumber, const void* target, void* keyOut);
// Closes every open file and forgets INTISAM (orderly shut-down, tests).
void CloseAllFiles();

}  // namespace isam
