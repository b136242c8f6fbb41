#pragma once
// One open data file with its index: the storage behind the ISAM calls. Internal to the layer.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/isam/Isam.h"

struct sqlite3;
struct sqlite3_stmt;

namespace isam::detail {

// Key bytes as the index keeps them: the segments copied from the record in order, each turned
// into a form whose byte order is its numeric order.
void TransformKey(const KeyDefinition& key, uint8_t* target);
void BuildRecordKey(const KeyDefinition& key, const uint8_t* record, uint8_t* target);
int CheckDefinition(const FileDefinition& definition);
std::string IndexSignature(const FileDefinition& definition);

// An exclusive advisory lock on a side file, held while the data file is in use, so that a
// second process (or a second open in this one) is refused before it touches anything.
class FileLock {
 public:
  FileLock() = default;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  ~FileLock() { Release(); }
  int Acquire(const std::string& path);   // kOk, kLocked, kNoDataFile (no folder), kIoError
  void Release();

 private:
  int fd_ = -1;
};

class DataFile {
 public:
  enum class Seek { Equal, AtOrAfter, After, AtOrBefore, Before, First };

  static int Open(const FileDefinition& definition, std::unique_ptr<DataFile>& out);
  static int Create(const FileDefinition& definition, std::unique_ptr<DataFile>& out);
  static int Rebuild(const FileDefinition& definition);
  ~DataFile();

  const FileDefinition& Definition() const { return def_; }
  bool Variable() const { return (def_.dataMode & kModeVariable) != 0; }

  int Add(const uint8_t* record, int length);
  int Rewrite(const uint8_t* record, int length);
  int Delete();

  int Find(int keyIndex, Seek seek, const uint8_t* key, uint8_t* recordOut);
  int Next(int keyIndex, uint8_t* recordOut);
  int Previous(int keyIndex, uint8_t* recordOut);
  int32_t KeyPosition(int keyIndex, Seek seek, const uint8_t* key, uint8_t* keyOut);

  int CurrentLength();
  int ReadCurrent(uint8_t* buffer, int size);

  int Batch(int keyIndex, const uint8_t* target, BatchRequest* request, uint8_t* buffer, int size,
            int mode);

  int AddResource(const uint8_t* resource, int length);
  int UpdateResource(const uint8_t* resource, int length);
  int GetResource(const char* name, uint8_t* buffer, int size);

 private:
  int StepResource(const char* sql, const uint8_t* resource, int length, int& rc);
  struct Row {
    std::vector<uint8_t> key;
    int64_t pos = 0;
    std::vector<uint8_t> fixed;
    int64_t length = 0;
  };

  explicit DataFile(const FileDefinition& definition);
  int Connect();
  int Exec(const char* sql);
  sqlite3_stmt* Prepare(const std::string& sql);
  int CreateDataSchema();
  int CheckDataMeta();
  bool PassesQuickCheck();
  int Salvage();
  int AttachIndex(bool fresh);
  int CheckIndexMeta(bool& stale);
  int BuildIndex();
  int Begin();
  int Commit();
  void Rollback();
  int BumpGeneration();
  // What a writing call did to the data file, to take it back when only the data file's half
  // of its commit went through.
  struct Undo {
    enum class Kind { None, Added, Rewrote, Deleted } kind = Kind::None;
    int64_t pos = 0;
    std::vector<uint8_t> old;   // the record before the call (rewrite, delete)
    int64_t generation = 0;     // the generation before the call
  };
  int EndWrite(int result, Undo undo);
  int SettleHalfCommit();
  int QueryRows(int keyIndex, Seek seek, const uint8_t* key, int limit, std::vector<Row>& rows);
  int ReadRecord(int64_t pos, std::vector<uint8_t>& data);
  void SetCurrent(const Row& row);
  void CopyFixed(const Row& row, uint8_t* recordOut) const;
  void Written();
  int MapError(int sqliteCode, bool index = false) const;

  FileDefinition def_;
  std::string indexName_;
  FileLock lock_;
  sqlite3* db_ = nullptr;
  std::unordered_map<std::string, sqlite3_stmt*> statements_;
  int64_t generation_ = 0;
  int64_t uid_ = 0;
  Undo halfCommit_;

  struct Current {
    bool valid = false;
    bool deleted = false;
    int64_t pos = 0;
    std::vector<uint8_t> image;   // the fixed part, as last read or written
    int64_t length = 0;
  } current_;

  // Read-ahead for key walks: rows after `base` in one key, valid while nothing was written.
  struct ReadAhead {
    int keyIndex = -1;
    uint64_t serial = 0;
    std::vector<uint8_t> base;
    std::vector<Row> rows;
    bool reachedEnd = false;
  } ahead_;
  uint64_t writeSerial_ = 1;
  int aheadLimit_ = 1;

  struct BatchState {
    bool active = false;
    int keyIndex = -1;
    std::vector<uint8_t> low, high, last;
    bool bounded = false;
    bool started = false;
    uint32_t total = 0;
    uint32_t delivered = 0;
  } batch_;
};

}  // namespace isam::detail
