/*
 * Keeps fixed- or variable-length records in one SQLite database and an ordered table per key in a
 * second one attached to it as "ix". Opening, creating and rebuilding take the side-file lock
 * first, then connect, check the stored description of the data and attach, check or build the
 * index. A writing call settles any half-finished commit, opens a transaction, changes record and
 * keys, and ends in EndWrite, which raises a generation number stored in both databases. A search
 * reads key rows joined to records and makes the row it finds the current record, whose saved
 * image gives later walk steps their starting key. All of this shares one connection and one cache
 * of prepared statements, so statements must be reset after use.
 */
#include "platform/isam/IsamFile.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>

namespace isam::detail {

namespace {

// Stored in each database's isam_meta table and compared exactly at open. Changing the data text
// makes existing data files answer kDataDamaged; changing the index text makes existing indexes
// answer kIndexDamaged until they are rebuilt.
constexpr const char* kDataFormat = "ferolund isam data 1";
constexpr const char* kIndexFormat = "ferolund isam index 1";
// A variable-length record larger than this is refused rather than held in memory whole.
constexpr int kMaxRecordLength = 64 * 1024 * 1024;
// Ceiling for the rows one walk query fetches. After a write the sizes run 1, 4, 16, 64, 256 and
// then stay at 256.
constexpr int kMaxReadAhead = 256;

// A file of zero bytes answers false just like a missing one, so an empty leftover does not block
// a creation.
bool FileHasContent(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && st.st_size > 0;
}

bool FileExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

// An SQLite file must never meet a journal left behind by an earlier file of the same name:
// the journal would be replayed into it.
void RemoveWithSidecars(const std::string& path) {
  // The empty suffix removes the database itself. Results are ignored because most of these files
  // are normally absent.
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) ::unlink((path + suffix).c_str());
}

// A new or renamed file survives a power loss only once its directory entry is on disk too, which
// syncing the file alone does not promise. This is best effort: a directory that cannot be opened
// is passed over.
void SyncDirectoryOf(const std::string& path) {
  std::string dir = std::filesystem::path(path).parent_path().string();
  // A bare file name has an empty parent path and lives in the working directory.
  if (dir.empty()) dir = ".";
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

// A database file that holds no table at all: a creation cut short after SQLite wrote its
// header and before the first commit. It never held a record, so it counts as absent.
bool HoldsNoTables(const std::string& path) {
  sqlite3* db = nullptr;
  // Stays false when the file cannot be opened or read, so a damaged file counts as present and
  // Create refuses to replace it.
  bool empty = false;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_schema", -1, &s, nullptr) == SQLITE_OK &&
        sqlite3_step(s) == SQLITE_ROW)
      empty = sqlite3_column_int64(s, 0) == 0;
    sqlite3_finalize(s);
  }
  // SQLite usually hands back a handle even when the open fails, so the close runs on both paths;
  // closing null does nothing.
  sqlite3_close(db);
  return empty;
}

// Byte order, with the shorter key first when one is a prefix of the other. This is how SQLite
// orders blobs, and the binary search in Next depends on the two agreeing.
int CompareKeys(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  size_t n = std::min(a.size(), b.size());
  int c = n ? std::memcmp(a.data(), b.data(), n) : 0;
  if (c != 0) return c;
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

// Key number 3 gives "ix.key_3". CheckDefinition refuses negative and repeated numbers, so the
// result is a plain identifier and belongs to one key.
std::string KeyTable(const KeyDefinition& key) { return "ix.key_" + std::to_string(key.keyNumber); }

// Statements are reset on every exit path so that no read keeps a transaction open.
struct Reset {
  // May be null. Clearing the bindings as well keeps a value from one call out of the next use of
  // the same cached statement.
  sqlite3_stmt* s;
  ~Reset() {
    if (s) {
      sqlite3_reset(s);
      sqlite3_clear_bindings(s);
    }
  }
};

// SQLite takes its own copy, so the caller's buffer may change or go away before the step. A
// parameter the statement does not have is skipped; SettleHalfCommit uses that to bind the same
// values to three different statements.
void BindBlob(sqlite3_stmt* s, const char* name, const void* data, int n) {
  int i = sqlite3_bind_parameter_index(s, name);
  if (i > 0) sqlite3_bind_blob(s, i, data, n, SQLITE_TRANSIENT);
}
void BindInt(sqlite3_stmt* s, const char* name, int64_t v) {
  int i = sqlite3_bind_parameter_index(s, name);
  if (i > 0) sqlite3_bind_int64(s, i, v);
}

// The column's memory is valid only until the next step or reset, hence the copy. NULL and a
// zero-length blob both come back as an empty vector.
std::vector<uint8_t> ColumnBlob(sqlite3_stmt* s, int col) {
  const auto* p = static_cast<const uint8_t*>(sqlite3_column_blob(s, col));
  int n = sqlite3_column_bytes(s, col);
  return p ? std::vector<uint8_t>(p, p + n) : std::vector<uint8_t>();
}

}  // namespace

// ---------------------------------------------------------------- keys and definitions

void TransformKey(const KeyDefinition& key, uint8_t* target) {
  // Works in place on a packed key. For a 4-byte segment, -1 (FF FF FF FF) becomes 7F FF FF FF, 0
  // becomes 80 00 00 00 and 1 (01 00 00 00) becomes 80 00 00 01, so a plain byte comparison puts
  // them in numeric order. Applying it twice does not restore a multi-byte segment, so a key must
  // pass through here exactly once.
  int at = 0;
  for (const KeySegment& seg : key.segments) {
    // Little-endian two's complement to big-endian with the sign bit flipped: byte order is
    // then numeric order, negative values first.
    std::reverse(target + at, target + at + seg.length);
    // After the reversal the most significant byte, which holds the sign bit, comes first.
    target[at] ^= 0x80;
    at += seg.length;
  }
}

// Packs the segments in definition order, so the first one weighs most in the ordering. Segments
// 8/4 and 0/2 (offset/length) give a 6-byte key: record bytes 8 to 11, then bytes 0 and 1. The
// record must supply the full fixed part and the target the whole key length; neither is checked
// here.
void BuildRecordKey(const KeyDefinition& key, const uint8_t* record, uint8_t* target) {
  int at = 0;
  for (const KeySegment& seg : key.segments) {
    std::memcpy(target + at, record + seg.offset, seg.length);
    at += seg.length;
  }
  TransformKey(key, target);
}

// Establishes what the rest of the code takes for granted without testing again: segments lie
// inside the fixed part, keys fit the 64-byte buffers, and key numbers are distinct.
int CheckDefinition(const FileDefinition& d) {
  if (d.name.empty() || d.recordLength <= 0 || d.dataFileNumber < 0 || d.keys.empty())
    return kBadDefinition;
  for (const KeyDefinition& k : d.keys) {
    if (k.keyNumber < 0 || k.keyNumber == d.dataFileNumber || k.keyType != 0 || k.duplicates ||
        k.segments.empty())
      return kBadDefinition;
    int sum = 0;
    for (const KeySegment& s : k.segments) {
      if (s.mode != kSegmentSigned) return kBadDefinition;
      if (s.length != 1 && s.length != 2 && s.length != 4 && s.length != 8) return kBadDefinition;
      // In a 16-byte record a 4-byte segment may start at offset 12 but not at 13.
      if (s.offset < 0 || s.offset + s.length > d.recordLength) return kBadDefinition;
      sum += s.length;
    }
    // The request block's target is 64 bytes, the same size as the key buffers in Add, Rewrite,
    // Delete and BuildIndex. Raising this limit means enlarging those as well.
    if (sum != k.keyLength || k.keyLength > static_cast<int>(sizeof(BatchRequest::target)))
      return kBadDefinition;
    // Two keys with one number would share an index table name.
    for (const KeyDefinition& other : d.keys)
      if (&other != &k && other.keyNumber == k.keyNumber) return kBadDefinition;
  }
  return kOk;
}

// Spells out what the index contents depend on, for example "record 32; key 1 length 4: 0/4/8",
// with offset, length and mode for each segment. The text is stored in the index and compared at
// open, so any change to the definition's layout or key order, or to the format of this text,
// makes existing indexes stale and has them rebuilt.
std::string IndexSignature(const FileDefinition& d) {
  std::string s = "record " + std::to_string(d.recordLength);
  for (const KeyDefinition& k : d.keys) {
    s += "; key " + std::to_string(k.keyNumber) + " length " + std::to_string(k.keyLength) + ":";
    for (const KeySegment& g : k.segments)
      s += " " + std::to_string(g.offset) + "/" + std::to_string(g.length) + "/" +
           std::to_string(g.mode);
  }
  return s;
}

// ---------------------------------------------------------------- lock

int FileLock::Acquire(const std::string& path) {
  // Drops a lock held from an earlier call, so its descriptor is not lost when fd_ is overwritten.
  Release();
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  // If the directory itself is missing, the data file cannot exist either, so the caller gets the
  // answer for an absent file.
  if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? kNoDataFile : kIoError;
  // The lock belongs to this open descriptor, so a second open of the same file within this
  // process is refused too. LOCK_NB makes the call answer at once instead of waiting for the
  // holder.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Saved first because close may overwrite errno.
    int e = errno;
    ::close(fd);
    return e == EWOULDBLOCK ? kLocked : kIoError;
  }
  fd_ = fd;
  return kOk;
}

// The lock file itself stays on disk. Removing it could let two processes each lock a different
// file under the same name.
void FileLock::Release() {
  if (fd_ >= 0) {
    ::close(fd_);   // closing the descriptor ends the lock
    fd_ = -1;
  }
}

// ---------------------------------------------------------------- opening

DataFile::DataFile(const FileDefinition& definition)
    : def_(definition), indexName_(definition.name + ".idx") {}

DataFile::~DataFile() {
  // Statements go before the connection: sqlite3_close_v2 with statements still alive would put
  // off the real close, and the files would stay open after the lock is gone.
  for (auto& [sql, s] : statements_) sqlite3_finalize(s);
  statements_.clear();
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
  lock_.Release();   // only after SQLite has let go of the files
}

// Masking with 0xff reduces an extended code to its primary one: SQLITE_CONSTRAINT_PRIMARYKEY is
// 1555 (0x613), and 0x13 is 19, SQLITE_CONSTRAINT. The index flag decides which of the two files a
// damage or open failure is blamed on. Codes not listed, including the general SQLITE_ERROR,
// become kIoError.
int DataFile::MapError(int rc, bool index) const {
  switch (rc & 0xff) {
    case SQLITE_OK:
    case SQLITE_ROW:
    case SQLITE_DONE: return kOk;
    case SQLITE_CONSTRAINT: return kDuplicateKey;
    case SQLITE_FULL: return kDiskFull;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_FORMAT: return index ? kIndexDamaged : kDataDamaged;
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return kLocked;
    case SQLITE_CANTOPEN: return index ? kNoIndexFile : kNoDataFile;
    default: return kIoError;
  }
}

int DataFile::Exec(const char* sql) {
  return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
}

// The SQL text is the cache key, and the cache owns the statement, so callers reset it but never
// finalize it. Two uses of the same text at once would share one cursor. On failure null is
// returned, nothing is cached, and the reason is left in sqlite3_errcode.
sqlite3_stmt* DataFile::Prepare(const std::string& sql) {
  auto it = statements_.find(sql);
  if (it != statements_.end()) return it->second;
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v3(db_, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK)
    return nullptr;
  statements_.emplace(sql, s);
  return s;
}

int DataFile::Connect() {
  // An attached index is opened with the data file's flags, and a rebuild must be able to
  // create it; whether a missing data file may be created is decided before this, under the
  // lock.
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
  int rc = sqlite3_open_v2(def_.name.c_str(), &db_, flags, nullptr);
  // db_ may hold a handle even here; the destructor closes it.
  if (rc != SQLITE_OK) return MapError(rc);
  // One process owns the files for as long as they are open (the side-file lock says so
  // first); exclusive locking also keeps the write-ahead log in process memory, no shm file.
  // Each commit of the data file is synced before the call returns. The index is only synced
  // at checkpoints: after a power loss it may lag behind the data file, which its generation
  // number then shows, and it is rebuilt from the data.
  rc = Exec("PRAGMA locking_mode=EXCLUSIVE");
  // Has to come before WAL mode and the first table. A database that already has content keeps the
  // page size it was made with.
  if (rc == SQLITE_OK) rc = Exec("PRAGMA main.page_size=1024");
  // The exclusive locking mode must already be set when the log is first used, otherwise SQLite
  // would create the shared-memory file.
  if (rc == SQLITE_OK) rc = Exec("PRAGMA main.journal_mode=WAL");
  if (rc == SQLITE_OK) rc = Exec("PRAGMA main.synchronous=FULL");
  // A negative size counts KiB, so this is 8 MiB.
  if (rc == SQLITE_OK) rc = Exec("PRAGMA main.cache_size=-8192");
  return MapError(rc);
}

int DataFile::CreateDataSchema() {
  std::random_device rd;
  // The identity that ties an index to this data file. The mask keeps it non-negative, so it
  // cannot equal the -1 that CheckIndexMeta starts from when an index has no such row.
  uid_ = ((static_cast<int64_t>(rd()) << 31) ^ rd()) & 0x3fffffffffffffff;
  generation_ = 0;
  int rc = Exec(
      "BEGIN IMMEDIATE;"
      "CREATE TABLE main.isam_meta(name TEXT PRIMARY KEY, value);"
      "CREATE TABLE main.records(pos INTEGER PRIMARY KEY, data BLOB NOT NULL);"
      "CREATE TABLE main.resources(type INTEGER NOT NULL, number INTEGER NOT NULL,"
      " name TEXT NOT NULL, data BLOB NOT NULL, PRIMARY KEY(type, number));");
  if (rc != SQLITE_OK) {
    Rollback();
    return MapError(rc);
  }
  // One row for each fact CheckDataMeta reads back later. The parameters are bound by position, 1
  // for the name and 2 for the value, and a null text selects the integer.
  sqlite3_stmt* s = Prepare("INSERT INTO main.isam_meta(name, value) VALUES(:n, :v)");
  auto put = [&](const char* n, sqlite3_int64 v, const char* text) {
    Reset r{s};
    sqlite3_bind_text(s, 1, n, -1, SQLITE_STATIC);
    if (text) sqlite3_bind_text(s, 2, text, -1, SQLITE_STATIC);
    else sqlite3_bind_int64(s, 2, v);
    return sqlite3_step(s) == SQLITE_DONE;
  };
  bool ok = s && put("format", 0, kDataFormat) && put("record_length", def_.recordLength, nullptr) &&
            put("variable", Variable() ? 1 : 0, nullptr) && put("uid", uid_, nullptr) &&
            put("gen", 0, nullptr);
  if (!ok) {
    rc = sqlite3_errcode(db_);
    Rollback();
    return MapError(rc);
  }
  // Tables and description rows become visible together. A crash before this point leaves a file
  // without tables, which HoldsNoTables treats as absent.
  return Commit();
}

// Besides checking, this loads generation_ and uid_, so it must run before CheckIndexMeta,
// BuildIndex or Salvage, which use them.
int DataFile::CheckDataMeta() {
  sqlite3_stmt* s = Prepare("SELECT name, value FROM main.isam_meta");
  // A database without the isam_meta table fails to prepare with SQLITE_ERROR, which MapError
  // turns into kIoError. At this stage that means the file is not one of ours, so it is reported
  // as damaged.
  if (!s) return MapError(sqlite3_errcode(db_)) == kIoError ? kDataDamaged : MapError(sqlite3_errcode(db_));
  Reset r{s};
  std::string format;
  int64_t recordLength = -1, variable = -1;
  bool haveGen = false, haveUid = false;
  int rc;
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
    std::string n = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    if (n == "format") format = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
    else if (n == "record_length") recordLength = sqlite3_column_int64(s, 1);
    else if (n == "variable") variable = sqlite3_column_int64(s, 1);
    else if (n == "gen") { generation_ = sqlite3_column_int64(s, 1); haveGen = true; }
    else if (n == "uid") { uid_ = sqlite3_column_int64(s, 1); haveUid = true; }
  }
  if (rc != SQLITE_DONE) return MapError(rc) == kIoError ? kDataDamaged : MapError(rc);
  // Tested before the definition, so that a foreign or incomplete file is reported as damaged and
  // not as a mismatch with the caller's definition.
  if (format != kDataFormat || !haveGen || !haveUid) return kDataDamaged;
  if (recordLength != def_.recordLength || variable != (Variable() ? 1 : 0)) return kBadDefinition;
  return kOk;
}

// With fresh set, the old index is deleted first and ATTACH creates an empty one in its place. It
// must run outside a transaction, since SQLite refuses ATTACH within one.
int DataFile::AttachIndex(bool fresh) {
  if (fresh) RemoveWithSidecars(indexName_);
  sqlite3_stmt* s = nullptr;
  // The path is bound as a parameter, so quotes in a file name need no escaping.
  int rc = sqlite3_prepare_v2(db_, "ATTACH DATABASE ?1 AS ix", -1, &s, nullptr);
  if (rc == SQLITE_OK) {
    sqlite3_bind_text(s, 1, indexName_.c_str(), -1, SQLITE_TRANSIENT);
    rc = sqlite3_step(s);
    if (rc == SQLITE_DONE) rc = SQLITE_OK;
  }
  sqlite3_finalize(s);
  if (rc == SQLITE_OK) rc = Exec("PRAGMA ix.page_size=1024");
  if (rc == SQLITE_OK) rc = Exec("PRAGMA ix.journal_mode=WAL");
  if (rc == SQLITE_OK) rc = Exec("PRAGMA ix.synchronous=NORMAL");
  if (rc == SQLITE_OK) rc = Exec("PRAGMA ix.cache_size=-8192");
  return MapError(rc, true);
}

int DataFile::CheckIndexMeta(bool& stale) {
  stale = false;
  // Kept out of the statement cache and finalized here, so no read of ix is left open when Open
  // goes on to detach it.
  sqlite3_stmt* s = nullptr;
  int rc = sqlite3_prepare_v2(db_, "SELECT name, value FROM ix.isam_meta", -1, &s, nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_finalize(s);
    // SQLITE_ERROR here typically means that the table is missing, so the file is no usable index.
    return (rc & 0xff) == SQLITE_ERROR ? kIndexDamaged : MapError(rc, true);
  }
  std::string format, signature;
  // A missing row leaves -1, which matches no stored generation or identity, so the index is taken
  // as stale.
  int64_t gen = -1, dataUid = -1;
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
    std::string n = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    const char* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
    if (n == "format") format = text ? text : "";
    else if (n == "definition") signature = text ? text : "";
    else if (n == "gen") gen = sqlite3_column_int64(s, 1);
    else if (n == "data_uid") dataUid = sqlite3_column_int64(s, 1);
  }
  sqlite3_finalize(s);
  if (rc != SQLITE_DONE) return MapError(rc, true);
  // An unknown format is an error and not staleness: Open then fails, and the index is replaced
  // only by an explicit rebuild.
  if (format != kIndexFormat) return kIndexDamaged;
  // An index that lags the data (a crash between the two commits, a power loss before the
  // index was synced), belongs to another data file or to other key definitions is stale.
  stale = gen != generation_ || dataUid != uid_ || signature != IndexSignature(def_);
  return kOk;
}

int DataFile::BuildIndex() {
  // Expects a freshly attached, empty ix and no open transaction. Tables, keys, displaced records
  // and description rows all go into this one transaction.
  std::string sql = "BEGIN IMMEDIATE; CREATE TABLE ix.isam_meta(name TEXT PRIMARY KEY, value);";
  for (const KeyDefinition& k : def_.keys)
    sql += "CREATE TABLE " + KeyTable(k) + "(k BLOB PRIMARY KEY, pos INTEGER NOT NULL) WITHOUT ROWID;";
  int rc = Exec(sql.c_str());
  if (rc != SQLITE_OK) {
    Rollback();
    return MapError(rc, true);
  }
  int result = kOk;
  // Records whose key another record already holds: left by a failed call (from before its
  // half commit was taken back) and stored again by the retry. The newest one is the one the
  // caller was told is stored; the older ones are set aside in the data file, so that no
  // rebuild ever fails on them and nothing is thrown away.
  std::vector<int64_t> displaced;
  {
    // This block ends, and with it the scan is reset, before the displaced records are taken out
    // of the table being scanned.
    std::vector<sqlite3_stmt*> inserts, removes;
    for (const KeyDefinition& k : def_.keys) {
      inserts.push_back(Prepare("INSERT INTO " + KeyTable(k) + "(k, pos) VALUES(:k, :p)"));
      removes.push_back(Prepare("DELETE FROM " + KeyTable(k) + " WHERE k = :k AND pos = :p"));
    }
    // Walking from the highest position down lets the newest holder of a key enter the index
    // first, so an older record is the one that meets the constraint. The substr avoids loading
    // long variable tails, since keys lie in the fixed part.
    sqlite3_stmt* scan = Prepare("SELECT pos, substr(data, 1, :len) FROM main.records ORDER BY pos DESC");
    if (!scan || std::find(inserts.begin(), inserts.end(), nullptr) != inserts.end() ||
        std::find(removes.begin(), removes.end(), nullptr) != removes.end()) {
      result = kIoError;
    } else {
      Reset r{scan};
      BindInt(scan, ":len", def_.recordLength);
      std::vector<uint8_t> image(def_.recordLength), key(64);
      while (result == kOk && (rc = sqlite3_step(scan)) == SQLITE_ROW) {
        int64_t pos = sqlite3_column_int64(scan, 0);
        // Cleared for each record, so a stored record shorter than the fixed part is keyed as if
        // padded with zeros and not with bytes of the one before.
        std::fill(image.begin(), image.end(), 0);
        const void* p = sqlite3_column_blob(scan, 1);
        int n = std::min(sqlite3_column_bytes(scan, 1), def_.recordLength);
        if (p && n > 0) std::memcpy(image.data(), p, n);
        size_t added = 0;
        bool duplicate = false;
        // When a key collides, added is the number of keys already stored for this record. With
        // three keys and a collision on the third it is 2, and the loop below removes entries 0
        // and 1, so a displaced record leaves no index entries behind.
        for (; added < def_.keys.size() && result == kOk; ++added) {
          BuildRecordKey(def_.keys[added], image.data(), key.data());
          sqlite3_stmt* ins = inserts[added];
          Reset ri{ins};
          BindBlob(ins, ":k", key.data(), def_.keys[added].keyLength);
          BindInt(ins, ":p", pos);
          int irc = sqlite3_step(ins);
          // A constraint failure undoes just this insert; the transaction stays open and the scan
          // can go on.
          if ((irc & 0xff) == SQLITE_CONSTRAINT) {
            duplicate = true;
            break;
          }
          if (irc != SQLITE_DONE) result = MapError(irc, true);
        }
        if (!duplicate || result != kOk) continue;
        for (size_t i = 0; i < added && result == kOk; ++i) {
          // The buffer holds the key that collided, so each earlier key is built again.
          BuildRecordKey(def_.keys[i], image.data(), key.data());
          sqlite3_stmt* del = removes[i];
          Reset rd{del};
          BindBlob(del, ":k", key.data(), def_.keys[i].keyLength);
          BindInt(del, ":p", pos);
          if (int drc = sqlite3_step(del); drc != SQLITE_DONE) result = MapError(drc, true);
        }
        displaced.push_back(pos);
      }
      // rc still holds the last step of the scan. Anything but SQLITE_DONE means the walk broke
      // off, and an index of part of the records must not be committed.
      if (result == kOk && rc != SQLITE_DONE) result = MapError(rc);
    }
  }
  if (result == kOk && !displaced.empty()) {
    rc = Exec("CREATE TABLE IF NOT EXISTS main.displaced(pos INTEGER PRIMARY KEY, data BLOB NOT NULL)");
    sqlite3_stmt* move = rc == SQLITE_OK
        ? Prepare("INSERT OR REPLACE INTO main.displaced(pos, data) SELECT pos, data FROM main.records WHERE pos = :p")
        : nullptr;
    sqlite3_stmt* drop = rc == SQLITE_OK ? Prepare("DELETE FROM main.records WHERE pos = :p") : nullptr;
    if (!move || !drop) result = MapError(rc == SQLITE_OK ? sqlite3_errcode(db_) : rc);
    for (size_t i = 0; result == kOk && i < displaced.size(); ++i) {
      // Copy before delete: the copy reads the row that the delete removes.
      for (sqlite3_stmt* s : {move, drop}) {
        Reset rs{s};
        BindInt(s, ":p", displaced[i]);
        if (int src = sqlite3_step(s); src != SQLITE_DONE) {
          result = MapError(src);
          break;
        }
      }
    }
  }
  // Stamps the index with the identity and generation of the data it was built from;
  // CheckIndexMeta compares these at the next open.
  if (result == kOk) {
    sqlite3_stmt* s = Prepare("INSERT INTO ix.isam_meta(name, value) VALUES(:n, :v)");
    std::string signature = IndexSignature(def_);
    auto put = [&](const char* n, sqlite3_int64 v, const char* text) {
      Reset r{s};
      sqlite3_bind_text(s, 1, n, -1, SQLITE_STATIC);
      if (text) sqlite3_bind_text(s, 2, text, -1, SQLITE_TRANSIENT);
      else sqlite3_bind_int64(s, 2, v);
      return sqlite3_step(s) == SQLITE_DONE;
    };
    if (!s || !put("format", 0, kIndexFormat) || !put("definition", 0, signature.c_str()) ||
        !put("data_uid", uid_, nullptr) || !put("gen", generation_, nullptr))
      result = MapError(sqlite3_errcode(db_), true);
  }
  if (result != kOk) {
    Rollback();
    return result;
  }
  return Commit();
}

// Until the last step f owns the lock and the connection, so any early return closes both and
// leaves out untouched.
int DataFile::Open(const FileDefinition& definition, std::unique_ptr<DataFile>& out) {
  if (int rc = CheckDefinition(definition)) return rc;
  std::unique_ptr<DataFile> f(new DataFile(definition));
  // Taken before the data file is looked at, because the checks that follow open it.
  if (int rc = f->lock_.Acquire(definition.name + ".lck")) return rc;
  // A data file of no bytes or no tables never held a record (a creation cut short): it
  // counts as absent.
  if (!FileHasContent(definition.name) || HoldsNoTables(definition.name)) return kNoDataFile;
  // The file was seen to exist a moment ago, so failing to open it is reported as damage, not
  // absence.
  if (int rc = f->Connect()) return rc == kNoDataFile ? kDataDamaged : rc;
  if (int rc = f->CheckDataMeta()) return rc;
  // Damaged pages would otherwise go unnoticed until a walk stops short: the records on them
  // would be missing without a word. The rebuild saves what can still be read.
  if (!f->PassesQuickCheck()) return kDataDamaged;
  // Tested before attaching, because ATTACH would create an empty index instead of reporting a
  // missing one.
  if (!FileExists(f->indexName_)) return kNoIndexFile;
  if (int rc = f->AttachIndex(false)) return rc;
  bool stale = false;
  if (int rc = f->CheckIndexMeta(stale)) return rc;
  if (stale) {
    // Cached statements could still refer to ix, so they are dropped before it is detached; they
    // are prepared again on demand.
    for (auto& [sql, s] : f->statements_) sqlite3_finalize(s);
    f->statements_.clear();
    if (f->Exec("DETACH DATABASE ix") != SQLITE_OK) return kIndexDamaged;
    if (int rc = f->AttachIndex(true)) return rc;
    if (int rc = f->BuildIndex()) return rc;
  }
  out = std::move(f);
  return kOk;
}

int DataFile::Create(const FileDefinition& definition, std::unique_ptr<DataFile>& out) {
  if (int rc = CheckDefinition(definition)) return rc;
  std::unique_ptr<DataFile> f(new DataFile(definition));
  if (int rc = f->lock_.Acquire(definition.name + ".lck")) return rc;
  // Tables in the file mean it may hold records, so it is left untouched. An empty or table-less
  // leftover is cleared away below, along with any old journals.
  if (FileHasContent(definition.name) && !HoldsNoTables(definition.name)) return kFileExists;
  RemoveWithSidecars(definition.name);
  if (int rc = f->Connect()) return rc;
  if (int rc = f->CreateDataSchema()) return rc;
  if (int rc = f->AttachIndex(true)) return rc;
  if (int rc = f->BuildIndex()) return rc;
  // Runs once both files exist, so one sync covers both names.
  SyncDirectoryOf(definition.name);
  out = std::move(f);
  return kOk;
}

int DataFile::Rebuild(const FileDefinition& definition) {
  if (int rc = CheckDefinition(definition)) return rc;
  std::unique_ptr<DataFile> f(new DataFile(definition));
  if (int rc = f->lock_.Acquire(definition.name + ".lck")) return rc;
  if (!FileHasContent(definition.name) || HoldsNoTables(definition.name)) return kNoDataFile;
  if (int rc = f->Connect()) return rc == kNoDataFile ? kDataDamaged : rc;
  if (int rc = f->CheckDataMeta()) return rc;
  // Salvage replaces the data file and leaves db_ connected to the new one; the index is then
  // built from whatever was recovered.
  if (!f->PassesQuickCheck()) {
    if (int rc = f->Salvage()) return rc;
  }
  if (int rc = f->AttachIndex(true)) return rc;
  if (int rc = f->BuildIndex()) {
    // SQLite must let go of the index before it is deleted. With the failed index gone, the next
    // open answers kNoIndexFile.
    f.reset();
    RemoveWithSidecars(definition.name + ".idx");
    return rc;
  }
  SyncDirectoryOf(definition.name);
  return kOk;
}

// Stops at the first problem, and a sound database yields the single row "ok". A failing prepare
// or step counts as not passing.
bool DataFile::PassesQuickCheck() {
  sqlite3_stmt* s = nullptr;
  int rc = sqlite3_prepare_v2(db_, "PRAGMA main.quick_check(1)", -1, &s, nullptr);
  bool ok = rc == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW && sqlite3_column_text(s, 0) &&
            std::strcmp(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)), "ok") == 0;
  sqlite3_finalize(s);
  return ok;
}

// Copies every record and resource that can still be read out of a data file with damaged
// pages into a fresh file under the same name, keeping positions, generation and identity; the
// damaged file is kept beside it as name + ".damaged". A walk stops at the first damaged page,
// so the records are read forwards and backwards, and those between one by one.
int DataFile::Salvage() {
  std::vector<std::pair<int64_t, std::vector<uint8_t>>> records;
  // Keeps each row until the first step that yields none, and does not tell the end of the table
  // from a damaged page. When nothing is read, lastPos keeps its starting value.
  auto scan = [&](const char* sql, int64_t bound, int64_t& lastPos) {
    sqlite3_stmt* q = nullptr;
    if (sqlite3_prepare_v2(db_, sql, -1, &q, nullptr) != SQLITE_OK) {
      sqlite3_finalize(q);
      return;
    }
    sqlite3_bind_int64(q, 1, bound);
    while (sqlite3_step(q) == SQLITE_ROW) {
      lastPos = sqlite3_column_int64(q, 0);
      records.emplace_back(lastPos, ColumnBlob(q, 1));
    }
    sqlite3_finalize(q);
  };
  // Suppose positions 400 to 450 of 1 to 1000 lie on damaged pages. The forward walk ends with low
  // 399, the backward walk with high 451, and the loop below tries 400 to 450 one at a time. On a
  // fully readable table high ends at the first position, below low, and the loop is skipped.
  int64_t low = 0, high = INT64_MAX;
  scan("SELECT pos, data FROM main.records WHERE pos > ?1 ORDER BY pos", 0, low);
  size_t forward = records.size();
  scan("SELECT pos, data FROM main.records WHERE pos < ?1 ORDER BY pos DESC", INT64_MAX, high);
  if (records.size() == forward) high = low + 1;   // the backward walk found nothing new
  // The gap is probed only when it is below 2^24 (16,777,216) positions, which bounds the time
  // spent on a sparse or badly damaged file.
  if (high > low + 1 && high - low < (int64_t{1} << 24)) {
    sqlite3_stmt* q = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT data FROM main.records WHERE pos = ?1", -1, &q, nullptr) == SQLITE_OK) {
      for (int64_t pos = low + 1; pos < high; ++pos) {
        sqlite3_bind_int64(q, 1, pos);
        if (sqlite3_step(q) == SQLITE_ROW) records.emplace_back(pos, ColumnBlob(q, 0));
        // Needed after a miss or an error as well: a statement that has been stepped must be reset
        // before the next position can be bound.
        sqlite3_reset(q);
      }
    }
    sqlite3_finalize(q);
  }
  // The two walks can deliver the same position twice, and unique removes only neighbours, hence
  // the sort first.
  std::sort(records.begin(), records.end(), [](auto& a, auto& b) { return a.first < b.first; });
  records.erase(std::unique(records.begin(), records.end(),
                            [](auto& a, auto& b) { return a.first == b.first; }),
                records.end());
  struct Resource { int64_t type, number; std::string name; std::vector<uint8_t> data; };
  std::vector<Resource> kept;
  {
    sqlite3_stmt* q = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT type, number, name, data FROM main.resources", -1, &q, nullptr) == SQLITE_OK)
      while (sqlite3_step(q) == SQLITE_ROW) {
        const char* n = reinterpret_cast<const char*>(sqlite3_column_text(q, 2));
        kept.push_back({sqlite3_column_int64(q, 0), sqlite3_column_int64(q, 1), n ? n : "", ColumnBlob(q, 3)});
      }
    sqlite3_finalize(q);
  }
  // CreateDataSchema below overwrites both members with new values.
  int64_t uid = uid_, generation = generation_;

  for (auto& [sql, st] : statements_) sqlite3_finalize(st);
  statements_.clear();
  // Closed before the rename, so no open connection goes on writing to the file under its new
  // name.
  sqlite3_close_v2(db_);
  db_ = nullptr;
  std::string damaged = def_.name + ".damaged";
  RemoveWithSidecars(damaged);
  if (::rename(def_.name.c_str(), damaged.c_str()) != 0) return kIoError;
  // The log may hold commits that the main file lacks, so it moves with it. Left behind, it would
  // be replayed into the new file. A missing one just makes the rename fail, which is ignored.
  for (const char* suffix : {"-wal", "-journal"})
    ::rename((def_.name + suffix).c_str(), (damaged + suffix).c_str());
  if (int rc = Connect()) return rc;
  if (int rc = CreateDataSchema()) return rc;
  if (int rc = Begin()) return rc;
  int result = kOk;
  // Reads the result, then resets and unbinds, so that the same statement can take the next row.
  auto step = [&](sqlite3_stmt* st) {
    if (!st) return MapError(sqlite3_errcode(db_));
    int rc = sqlite3_step(st);
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    return rc == SQLITE_DONE ? kOk : MapError(rc);
  };
  sqlite3_stmt* ins = Prepare("INSERT INTO main.records(pos, data) VALUES(:p, :d)");
  for (size_t i = 0; result == kOk && i < records.size(); ++i) {
    if (!ins) { result = MapError(sqlite3_errcode(db_)); break; }
    BindInt(ins, ":p", records[i].first);
    BindBlob(ins, ":d", records[i].second.data(), static_cast<int>(records[i].second.size()));
    result = step(ins);
  }
  // OR REPLACE because a damaged table may deliver the same type and number more than once.
  sqlite3_stmt* res = Prepare("INSERT OR REPLACE INTO main.resources(type, number, name, data) VALUES(:t, :n, :name, :d)");
  for (size_t i = 0; result == kOk && i < kept.size(); ++i) {
    if (!res) { result = MapError(sqlite3_errcode(db_)); break; }
    BindInt(res, ":t", kept[i].type);
    BindInt(res, ":n", kept[i].number);
    sqlite3_bind_text(res, sqlite3_bind_parameter_index(res, ":name"), kept[i].name.c_str(), -1, SQLITE_TRANSIENT);
    BindBlob(res, ":d", kept[i].data.data(), static_cast<int>(kept[i].data.size()));
    result = step(res);
  }
  sqlite3_stmt* meta = Prepare("UPDATE main.isam_meta SET value = :v WHERE name = :n");
  // Puts the saved identity and generation over the new ones, in the same transaction as the
  // recovered rows.
  for (auto [name, value] : {std::pair<const char*, int64_t>{"uid", uid}, {"gen", generation}}) {
    if (result != kOk) break;
    if (!meta) { result = MapError(sqlite3_errcode(db_)); break; }
    BindInt(meta, ":v", value);
    sqlite3_bind_text(meta, sqlite3_bind_parameter_index(meta, ":n"), name, -1, SQLITE_STATIC);
    result = step(meta);
  }
  if (result == kOk) result = Commit();
  else Rollback();
  if (result != kOk) return result;
  uid_ = uid;
  generation_ = generation;
  SyncDirectoryOf(def_.name);
  return kOk;
}

// ---------------------------------------------------------------- transactions

int DataFile::Begin() {
  // IMMEDIATE claims the write lock now, so a conflict shows here and not halfway through the
  // changes.
  sqlite3_stmt* s = Prepare("BEGIN IMMEDIATE");
  if (!s) return MapError(sqlite3_errcode(db_));
  Reset r{s};
  return MapError(sqlite3_step(s));
}

int DataFile::Commit() {
  sqlite3_stmt* s = Prepare("COMMIT");
  int rc = s ? sqlite3_step(s) : sqlite3_errcode(db_);
  if (s) sqlite3_reset(s);
  // A failed COMMIT can leave the transaction open, and the next BEGIN would then fail, so it is
  // rolled back here. The commit's own code is kept for the caller.
  if (rc != SQLITE_DONE) {
    Rollback();
    return MapError(rc);
  }
  return kOk;
}

void DataFile::Rollback() {
  // After some errors, such as a full disk, SQLite has already rolled back by itself, and another
  // ROLLBACK would be an error. Autocommit being off shows that a transaction is still open.
  if (!sqlite3_get_autocommit(db_)) Exec("ROLLBACK");
}

int DataFile::BumpGeneration() {
  // Both databases get the same number in the transaction that carries the change. If generation 7
  // becomes 8 and only the data file's commit lands, the data says 8 and the index 7, which
  // CheckIndexMeta reports as stale.
  int64_t next = generation_ + 1;
  for (const char* sql : {"UPDATE main.isam_meta SET value = :v WHERE name = 'gen'",
                          "UPDATE ix.isam_meta SET value = :v WHERE name = 'gen'"}) {
    sqlite3_stmt* s = Prepare(sql);
    if (!s) return MapError(sqlite3_errcode(db_));
    Reset r{s};
    BindInt(s, ":v", next);
    int rc = sqlite3_step(s);
    if (rc != SQLITE_DONE) return MapError(rc);
  }
  generation_ = next;   // taken back by the caller when the commit fails
  return kOk;
}

void DataFile::Written() {
  // The new serial makes Next discard the rows it has read ahead, which may no longer match the
  // file.
  ++writeSerial_;
  aheadLimit_ = 1;
}

// ---------------------------------------------------------------- records

int DataFile::ReadRecord(int64_t pos, std::vector<uint8_t>& data) {
  sqlite3_stmt* s = Prepare("SELECT data FROM main.records WHERE pos = :p");
  if (!s) return MapError(sqlite3_errcode(db_));
  Reset r{s};
  BindInt(s, ":p", pos);
  int rc = sqlite3_step(s);
  // No row at this position: the current record is gone from the table.
  if (rc == SQLITE_DONE) return kNoCurrentRecord;
  if (rc != SQLITE_ROW) return MapError(rc);
  data = ColumnBlob(s, 0);
  return kOk;
}

// The record goes in first, because its new position is what each index row points to. The current
// record moves only after the commit, so a failed add leaves it where it was.
int DataFile::Add(const uint8_t* record, int length) {
  if (length < def_.recordLength || length > kMaxRecordLength) return kBadRecordLength;
  if (int rc = SettleHalfCommit()) return rc;
  int64_t savedGen = generation_;
  if (int rc = Begin()) return rc;
  int result = kOk;
  int64_t pos = 0;
  {
    // SQLite assigns the position, normally the highest one plus 1. If the record at the highest
    // position is deleted, the next add can get the same number, so a position does not identify a
    // record for good.
    sqlite3_stmt* s = Prepare("INSERT INTO main.records(data) VALUES(:d)");
    if (!s) result = MapError(sqlite3_errcode(db_));
    else {
      Reset r{s};
      BindBlob(s, ":d", record, length);
      int rc = sqlite3_step(s);
      if (rc != SQLITE_DONE) result = MapError(rc);
      pos = sqlite3_last_insert_rowid(db_);
    }
  }
  // Taking back an add needs just the position, so no old bytes are kept.
  Undo undo{Undo::Kind::Added, pos, {}, savedGen};
  uint8_t key[64];
  // Stops at the first key that fails. A key another record holds gives kDuplicateKey, and
  // EndWrite's rollback removes the record and the index rows added before it.
  for (size_t i = 0; result == kOk && i < def_.keys.size(); ++i) {
    sqlite3_stmt* s = Prepare("INSERT INTO " + KeyTable(def_.keys[i]) + "(k, pos) VALUES(:k, :p)");
    if (!s) { result = MapError(sqlite3_errcode(db_)); break; }
    Reset r{s};
    BuildRecordKey(def_.keys[i], record, key);
    BindBlob(s, ":k", key, def_.keys[i].keyLength);
    BindInt(s, ":p", pos);
    int rc = sqlite3_step(s);
    if (rc != SQLITE_DONE) result = MapError(rc);
  }
  if (int rc = EndWrite(result, std::move(undo))) return rc;
  current_.valid = true;
  current_.deleted = false;
  current_.pos = pos;
  current_.image.assign(record, record + def_.recordLength);
  current_.length = length;
  return kOk;
}

int DataFile::Rewrite(const uint8_t* record, int length) {
  if (length < def_.recordLength || length > kMaxRecordLength) return kBadRecordLength;
  if (!current_.valid || current_.deleted) return kNoCurrentRecord;
  if (int rc = SettleHalfCommit()) return rc;
  int64_t savedGen = generation_;
  if (int rc = Begin()) return rc;
  std::vector<uint8_t> old;
  // Read from the file because the current image holds just the fixed part, while undoing a half
  // commit needs the whole record.
  int result = ReadRecord(current_.pos, old);
  // Copied before the resize below, so an undo restores the stored bytes exactly and not a padded
  // version.
  Undo undo{Undo::Kind::Rewrote, current_.pos, old, savedGen};
  if (result == kOk && static_cast<int>(old.size()) < def_.recordLength) old.resize(def_.recordLength);
  uint8_t oldKey[64], newKey[64];
  for (size_t i = 0; result == kOk && i < def_.keys.size(); ++i) {
    const KeyDefinition& k = def_.keys[i];
    BuildRecordKey(k, old.data(), oldKey);
    BuildRecordKey(k, record, newKey);
    // An unchanged key keeps its index row, as the position does not change either.
    if (std::memcmp(oldKey, newKey, k.keyLength) == 0) continue;
    sqlite3_stmt* del = Prepare("DELETE FROM " + KeyTable(k) + " WHERE k = :k");
    sqlite3_stmt* ins = Prepare("INSERT INTO " + KeyTable(k) + "(k, pos) VALUES(:k, :p)");
    if (!del || !ins) { result = MapError(sqlite3_errcode(db_)); break; }
    {
      Reset r{del};
      BindBlob(del, ":k", oldKey, k.keyLength);
      int rc = sqlite3_step(del);
      if (rc != SQLITE_DONE) { result = MapError(rc); break; }
    }
    Reset r{ins};
    BindBlob(ins, ":k", newKey, k.keyLength);
    BindInt(ins, ":p", current_.pos);
    int rc = sqlite3_step(ins);
    if (rc != SQLITE_DONE) result = MapError(rc);
  }
  if (result == kOk) {
    sqlite3_stmt* s = Prepare("UPDATE main.records SET data = :d WHERE pos = :p");
    if (!s) result = MapError(sqlite3_errcode(db_));
    else {
      Reset r{s};
      BindBlob(s, ":d", record, length);
      BindInt(s, ":p", current_.pos);
      int rc = sqlite3_step(s);
      if (rc != SQLITE_DONE) result = MapError(rc);
    }
  }
  if (int rc = EndWrite(result, std::move(undo))) return rc;
  // Later walk steps start from this image, so they continue from the rewritten record's new key.
  current_.image.assign(record, record + def_.recordLength);
  current_.length = length;
  return kOk;
}

// Ends a writing call's transaction: commits what succeeded, rolls back what did not and
// gives the generation back, so a failed call leaves no trace in either file.
//
// SQLite commits the data file and its attached index one after the other: when the index's
// commit fails (its log cannot grow on a full disk), the data file may already hold the call.
// That half is then taken back in a transaction of the data file alone.
int DataFile::EndWrite(int result, Undo undo) {
  // The generation is raised last, once the changes themselves have succeeded and before they are
  // committed.
  if (result == kOk) result = BumpGeneration();
  if (result != kOk) {
    Rollback();
    generation_ = undo.generation;
    return result;
  }
  if (int rc = Commit()) {
    generation_ = undo.generation;
    // Kept in the object because taking it back can fail as well; the next writing call then tries
    // again before doing anything else. The caller gets the commit's error even when the undo
    // succeeds.
    halfCommit_ = std::move(undo);
    SettleHalfCommit();
    return rc;
  }
  Written();
  return kOk;
}

// Takes back the data file's half of a call whose index commit failed. Each step is harmless
// when the data file never took the call, so it need not be known which half failed. Until
// this succeeds the data file's generation stays ahead of its index, so that an open repairs
// the index from the data, and no other write is let through (it would hide that marker).
int DataFile::SettleHalfCommit() {
  if (halfCommit_.kind == Undo::Kind::None) return kOk;
  int result = Begin();
  if (result == kOk) {
    // An added record is deleted, a rewritten one gets its old bytes back, and a deleted one is
    // inserted again at its old position.
    const char* sql = halfCommit_.kind == Undo::Kind::Added
                          ? "DELETE FROM main.records WHERE pos = :p"
                          : halfCommit_.kind == Undo::Kind::Rewrote
                                ? "UPDATE main.records SET data = :d WHERE pos = :p"
                                : "INSERT OR REPLACE INTO main.records(pos, data) VALUES(:p, :d)";
    sqlite3_stmt* s = Prepare(sql);
    if (!s) result = MapError(sqlite3_errcode(db_));
    else {
      Reset r{s};
      BindInt(s, ":p", halfCommit_.pos);
      BindBlob(s, ":d", halfCommit_.old.data(), static_cast<int>(halfCommit_.old.size()));
      int rc = sqlite3_step(s);
      if (rc != SQLITE_DONE) result = MapError(rc);
    }
  }
  if (result == kOk) {
    // Touches the data file alone: the index's commit failed, so it still holds the earlier
    // generation.
    sqlite3_stmt* s = Prepare("UPDATE main.isam_meta SET value = :v WHERE name = 'gen'");
    if (!s) result = MapError(sqlite3_errcode(db_));
    else {
      Reset r{s};
      BindInt(s, ":v", halfCommit_.generation);
      int rc = sqlite3_step(s);
      if (rc != SQLITE_DONE) result = MapError(rc);
    }
  }
  if (result == kOk) result = Commit();
  else Rollback();
  if (result != kOk) return result;
  // The member and the pending undo change only after the commit, so a failure leaves everything
  // in place for another attempt.
  generation_ = halfCommit_.generation;
  halfCommit_ = Undo{};
  Written();
  return kOk;
}

int DataFile::Delete() {
  if (!current_.valid || current_.deleted) return kNoCurrentRecord;
  if (int rc = SettleHalfCommit()) return rc;
  int64_t savedGen = generation_;
  if (int rc = Begin()) return rc;
  std::vector<uint8_t> old;
  int result = ReadRecord(current_.pos, old);
  // Holds the whole record, variable tail included, so the delete can be reversed at the same
  // position.
  Undo undo{Undo::Kind::Deleted, current_.pos, old, savedGen};
  if (result == kOk && static_cast<int>(old.size()) < def_.recordLength) old.resize(def_.recordLength);
  uint8_t key[64];
  for (size_t i = 0; result == kOk && i < def_.keys.size(); ++i) {
    const KeyDefinition& k = def_.keys[i];
    // The position must match as well, so an entry that points to another record is left alone.
    sqlite3_stmt* del = Prepare("DELETE FROM " + KeyTable(k) + " WHERE k = :k AND pos = :p");
    if (!del) { result = MapError(sqlite3_errcode(db_)); break; }
    Reset r{del};
    BuildRecordKey(k, old.data(), key);
    BindBlob(del, ":k", key, k.keyLength);
    BindInt(del, ":p", current_.pos);
    int rc = sqlite3_step(del);
    if (rc != SQLITE_DONE) result = MapError(rc);
  }
  if (result == kOk) {
    sqlite3_stmt* s = Prepare("DELETE FROM main.records WHERE pos = :p");
    if (!s) result = MapError(sqlite3_errcode(db_));
    else {
      Reset r{s};
      BindInt(s, ":p", current_.pos);
      int rc = sqlite3_step(s);
      if (rc != SQLITE_DONE) result = MapError(rc);
    }
  }
  if (int rc = EndWrite(result, std::move(undo))) return rc;
  current_.deleted = true;   // its image stays: the next walk step continues from its keys
  return kOk;
}

// ---------------------------------------------------------------- searches

int DataFile::QueryRows(int keyIndex, Seek seek, const uint8_t* key, int limit,
                        std::vector<Row>& rows) {
  // Shared by the searches and Next. The caller chooses the starting side, and the descending
  // variants return the nearest lower key first. First takes no key, so key may be null there.
  rows.clear();
  const KeyDefinition& k = def_.keys[keyIndex];
  const char* where = "";
  switch (seek) {
    case Seek::Equal: where = "WHERE x.k = :k"; break;
    case Seek::AtOrAfter: where = "WHERE x.k >= :k ORDER BY x.k"; break;
    case Seek::After: where = "WHERE x.k > :k ORDER BY x.k"; break;
    case Seek::AtOrBefore: where = "WHERE x.k <= :k ORDER BY x.k DESC"; break;
    case Seek::Before: where = "WHERE x.k < :k ORDER BY x.k DESC"; break;
    case Seek::First: where = "ORDER BY x.k"; break;
  }
  // In SQLite, CROSS JOIN fixes the key table as the outer loop, so rows come out in key order and
  // each record is fetched by position. The limit and length are bound values, so each key and
  // kind of seek needs just one cached statement.
  sqlite3_stmt* s = Prepare(std::string("SELECT x.k, x.pos, substr(r.data, 1, :len), length(r.data) FROM ") +
                            KeyTable(k) + " AS x CROSS JOIN main.records AS r ON r.pos = x.pos " +
                            where + " LIMIT :lim");
  if (!s) return MapError(sqlite3_errcode(db_));
  Reset r{s};
  if (key) BindBlob(s, ":k", key, k.keyLength);
  BindInt(s, ":len", def_.recordLength);
  BindInt(s, ":lim", limit);
  int rc;
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
    Row row;
    row.key = ColumnBlob(s, 0);
    row.pos = sqlite3_column_int64(s, 1);
    row.fixed = ColumnBlob(s, 2);
    // Padded with zeros so that CopyFixed and key building can read the full fixed part of a short
    // record.
    row.fixed.resize(def_.recordLength, 0);
    // The full stored length, tail included, although just the fixed part was read.
    row.length = sqlite3_column_int64(s, 3);
    rows.push_back(std::move(row));
  }
  return rc == SQLITE_DONE ? kOk : MapError(rc);
}

void DataFile::SetCurrent(const Row& row) {
  current_.valid = true;
  current_.deleted = false;
  current_.pos = row.pos;
  current_.image = row.fixed;
  current_.length = row.length;
}

void DataFile::CopyFixed(const Row& row, uint8_t* recordOut) const {
  // A caller that only wants to move the current record may pass null.
  if (recordOut) std::memcpy(recordOut, row.fixed.data(), def_.recordLength);
}

// The current record changes only when a row is found; a miss or an error leaves it in place.
int DataFile::Find(int keyIndex, Seek seek, const uint8_t* key, uint8_t* recordOut) {
  std::vector<Row> rows;
  if (int rc = QueryRows(keyIndex, seek, key, 1, rows)) return rc;
  if (rows.empty()) return kNotFound;
  SetCurrent(rows[0]);
  CopyFixed(rows[0], recordOut);
  return kOk;
}

// The starting key is built from the current record's image, not from a remembered cursor. That is
// why a walk can go on after a delete or switch to another key of the same file.
int DataFile::Next(int keyIndex, uint8_t* recordOut) {
  if (!current_.valid) return kNoCurrentRecord;
  const KeyDefinition& k = def_.keys[keyIndex];
  std::vector<uint8_t> at(k.keyLength);
  BuildRecordKey(k, current_.image.data(), at.data());
  // A walk reads ahead while nothing is written; any write starts the read-ahead afresh and
  // small again, so delete loops do not pay for rows they will never use.
  if (ahead_.keyIndex == keyIndex && ahead_.serial == writeSerial_ && CompareKeys(ahead_.base, at) <= 0) {
    // The rows held are those that follow base, so the first one greater than the current key is
    // the next record. With 10, 20 and 30 held, a current key of 20 gives 30 and one of 15 gives
    // 20. A current key before base could skip records in between, hence the comparison in the
    // condition above.
    auto it = std::upper_bound(ahead_.rows.begin(), ahead_.rows.end(), at,
                               [](const std::vector<uint8_t>& v, const Row& row) {
                                 return CompareKeys(v, row.key) < 0;
                               });
    if (it != ahead_.rows.end()) {
      SetCurrent(*it);
      CopyFixed(*it, recordOut);
      return kOk;
    }
    // The last query already ran off the end and nothing has been written since, so no new query
    // is needed.
    if (ahead_.reachedEnd) return kNotFound;
  }
  std::vector<Row> rows;
  int limit = aheadLimit_;
  if (int rc = QueryRows(keyIndex, Seek::After, at.data(), limit, rows)) return rc;
  aheadLimit_ = std::min(aheadLimit_ * 4, kMaxReadAhead);
  ahead_.keyIndex = keyIndex;
  ahead_.serial = writeSerial_;
  ahead_.base = at;
  // Fewer rows than asked for proves the end. Exactly as many proves nothing: with 4 records left
  // and a limit of 4, the next step needs another query to find out.
  ahead_.reachedEnd = static_cast<int>(rows.size()) < limit;
  ahead_.rows = std::move(rows);
  if (ahead_.rows.empty()) return kNotFound;
  SetCurrent(ahead_.rows[0]);
  CopyFixed(ahead_.rows[0], recordOut);
  return kOk;
}

// Asks for one row per step, with no read-ahead, and starts from the image just as Next does.
int DataFile::Previous(int keyIndex, uint8_t* recordOut) {
  if (!current_.valid) return kNoCurrentRecord;
  const KeyDefinition& k = def_.keys[keyIndex];
  std::vector<uint8_t> at(k.keyLength);
  BuildRecordKey(k, current_.image.data(), at.data());
  return Find(keyIndex, Seek::Before, at.data(), recordOut);
}

// Reads the index alone and leaves the current record untouched. The key must already be in
// transformed form. An absent key and a failed query both answer 0, which SQLite does not assign
// to the first or later records of a table it numbers itself.
int32_t DataFile::KeyPosition(int keyIndex, Seek seek, const uint8_t* key, uint8_t* keyOut) {
  const KeyDefinition& k = def_.keys[keyIndex];
  const char* sql = seek == Seek::Equal ? "SELECT k, pos FROM %s WHERE k = :k"
                                        : "SELECT k, pos FROM %s WHERE k >= :k ORDER BY k LIMIT 1";
  char text[160];
  std::snprintf(text, sizeof text, sql, KeyTable(k).c_str());
  sqlite3_stmt* s = Prepare(text);
  if (!s) return 0;
  Reset r{s};
  BindBlob(s, ":k", key, k.keyLength);
  if (sqlite3_step(s) != SQLITE_ROW) return 0;
  if (keyOut) {
    std::vector<uint8_t> found = ColumnBlob(s, 0);
    found.resize(k.keyLength, 0);
    std::memcpy(keyOut, found.data(), k.keyLength);
  }
  return static_cast<int32_t>(sqlite3_column_int64(s, 1));
}

// ---------------------------------------------------------------- variable-length records

int DataFile::CurrentLength() {
  if (!current_.valid || current_.deleted) return 0;
  return static_cast<int>(current_.length);
}

int DataFile::ReadCurrent(uint8_t* buffer, int size) {
  // The record is read from the file again because the image holds just the fixed part. A buffer
  // smaller than the record gets its leading bytes and still kOk; CurrentLength tells the full
  // size.
  if (!current_.valid || current_.deleted) return kNoCurrentRecord;
  if (size < 0 || (size > 0 && !buffer)) return kBadArgument;
  std::vector<uint8_t> data;
  if (int rc = ReadRecord(current_.pos, data)) return rc;
  size_t n = std::min(data.size(), static_cast<size_t>(size));
  if (n) std::memcpy(buffer, data.data(), n);
  return kOk;
}

// ---------------------------------------------------------------- batches

int DataFile::Batch(int keyIndex, const uint8_t* target, BatchRequest* request, uint8_t* buffer,
                    int size, int mode) {
  // Handled before the other checks, so a batch can be closed without a request or a buffer.
  if (mode == kBatchClose) {
    batch_ = BatchState{};
    return kOk;
  }
  if (!request || !buffer) return kBadArgument;
  const KeyDefinition& k = def_.keys[keyIndex];
  int entrySize = 4 + def_.recordLength;
  // Room for less than one entry would give a limit of 0 and look like the end of the batch. With
  // 60-byte records an entry takes 64 bytes, so a 1000-byte buffer holds 15.
  if (size < entrySize) return kBadArgument;
  if (mode == kBatchFirst) {
    batch_ = BatchState{};
    int sig = request->significantLength;
    // Zero or more bytes than the key has means the whole key must match.
    if (sig <= 0 || sig > k.keyLength) sig = k.keyLength;
    const uint8_t* t = target ? target : request->target;
    batch_.low.assign(t, t + sig);
    // The first key past every key that starts with the prefix: the prefix plus one.
    batch_.high = batch_.low;
    // Trailing FF bytes turn to 00 and the byte before them goes up by one: prefix 80 01 FF gives
    // the upper bound 80 02 00. A prefix of nothing but FF has no such bound, so i reaches -1 and
    // the query runs to the end of the table.
    int i = sig - 1;
    while (i >= 0 && batch_.high[i] == 0xff) batch_.high[i--] = 0;
    batch_.bounded = i >= 0;
    if (batch_.bounded) ++batch_.high[i];
    batch_.keyIndex = keyIndex;
    batch_.active = true;
    // Counted once, when the batch starts; later calls report this same total.
    sqlite3_stmt* s = Prepare("SELECT count(*) FROM " + KeyTable(k) +
                              (batch_.bounded ? " WHERE k >= :lo AND k < :hi" : " WHERE k >= :lo"));
    if (!s) return MapError(sqlite3_errcode(db_));
    Reset r{s};
    BindBlob(s, ":lo", batch_.low.data(), sig);
    if (batch_.bounded) BindBlob(s, ":hi", batch_.high.data(), sig);
    int rc = sqlite3_step(s);
    if (rc != SQLITE_ROW) return MapError(rc);
    batch_.total = static_cast<uint32_t>(sqlite3_column_int64(s, 0));
  } else if (mode != kBatchNext) {
    return kBadArgument;
  }
  // Asking for more without a started batch, or through another key than the one it was started
  // on, is refused.
  if (!batch_.active || batch_.keyIndex != keyIndex) return kBadArgument;

  // The first call includes the lower bound, and later ones begin strictly after the last key
  // delivered. Because the place is held as a key and not as a row count, records added or deleted
  // between calls do not shift it.
  std::string sql = "SELECT x.k, x.pos, substr(r.data, 1, :len) FROM " + KeyTable(k) +
                    " AS x CROSS JOIN main.records AS r ON r.pos = x.pos WHERE " +
                    (batch_.started ? "x.k > :from" : "x.k >= :from") +
                    (batch_.bounded ? " AND x.k < :hi" : "") + " ORDER BY x.k LIMIT :lim";
  sqlite3_stmt* s = Prepare(sql);
  if (!s) return MapError(sqlite3_errcode(db_));
  Reset r{s};
  const std::vector<uint8_t>& from = batch_.started ? batch_.last : batch_.low;
  BindBlob(s, ":from", from.data(), static_cast<int>(from.size()));
  if (batch_.bounded) BindBlob(s, ":hi", batch_.high.data(), static_cast<int>(batch_.high.size()));
  BindInt(s, ":len", def_.recordLength);
  BindInt(s, ":lim", size / entrySize);
  uint32_t n = 0;
  int rc;
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
    uint8_t* e = buffer + static_cast<size_t>(n) * entrySize;
    uint32_t pos = static_cast<uint32_t>(sqlite3_column_int64(s, 1));
    // Written byte by byte, so the order is little-endian on any machine: position 0x01020304 is
    // stored as 04 03 02 01.
    for (int b = 0; b < 4; ++b) e[b] = static_cast<uint8_t>(pos >> (8 * b));
    // Clears the slot first, so a short record is padded with zeros and not with whatever the
    // caller's buffer held.
    std::memset(e + 4, 0, def_.recordLength);
    const void* p = sqlite3_column_blob(s, 2);
    int len = std::min(sqlite3_column_bytes(s, 2), def_.recordLength);
    if (p && len > 0) std::memcpy(e + 4, p, len);
    batch_.last = ColumnBlob(s, 0);
    ++n;
  }
  if (rc != SQLITE_DONE) return MapError(rc);
  batch_.started = true;
  batch_.delivered += n;
  request->total = batch_.total;
  request->returned = n;
  // Records added after the count can push the number delivered past the total; the unsigned
  // difference would then wrap round to a huge value.
  request->available = batch_.total > batch_.delivered ? batch_.total - batch_.delivered : 0;
  return n > 0 ? kOk : kNotFound;
}

// ---------------------------------------------------------------- resources

namespace {
// Expects a 4-byte little-endian type, a 4-byte little-endian number and a zero-terminated name
// from byte 8. Nine bytes is therefore the minimum: the two numbers and the terminator of an empty
// name.
bool ParseResource(const uint8_t* r, int length, uint32_t& type, uint32_t& number, std::string& name) {
  if (!r || length < 9) return false;
  // Bytes 01 02 00 00 give 513. The top byte is made unsigned before the shift, as 0x80 or more
  // would not fit a signed int.
  type = r[0] | r[1] << 8 | r[2] << 16 | static_cast<uint32_t>(r[3]) << 24;
  number = r[4] | r[5] << 8 | r[6] << 16 | static_cast<uint32_t>(r[7]) << 24;
  // The search stays within the given length; a name with no terminator inside it is refused.
  const uint8_t* end = static_cast<const uint8_t*>(std::memchr(r + 8, 0, length - 8));
  if (!end) return false;
  name.assign(reinterpret_cast<const char*>(r + 8), end - (r + 8));
  return true;
}
}  // namespace

// A resource record's type, number, name and bytes bound to one statement and run; the
// statement's own result is left in rc for the caller to read.
int DataFile::StepResource(const char* sql, const uint8_t* resource, int length, int& rc) {
  uint32_t type, number;
  std::string name;
  if (!ParseResource(resource, length, type, number, name)) return kBadArgument;
  sqlite3_stmt* s = Prepare(sql);
  if (!s) return MapError(sqlite3_errcode(db_));
  Reset r{s};
  BindInt(s, ":t", type);
  BindInt(s, ":n", number);
  sqlite3_bind_text(s, sqlite3_bind_parameter_index(s, ":name"), name.c_str(), -1, SQLITE_TRANSIENT);
  // The whole record is stored, with its type, number and name, so GetResource returns it in the
  // form it was given.
  BindBlob(s, ":d", resource, length);
  rc = sqlite3_step(s);
  // kOk here says that the statement ran, not that it succeeded; the caller must still look at rc.
  return kOk;
}

// A single statement outside a transaction commits by itself. The generation is not raised,
// because the index holds nothing about resources and stays in step.
int DataFile::AddResource(const uint8_t* resource, int length) {
  int rc = SQLITE_OK;
  const int e = StepResource("INSERT INTO main.resources(type, number, name, data) VALUES(:t, :n, :name, :d)",
                             resource, length, rc);
  if (e != kOk) return e;
  // Type and number together are the primary key. A name may occur more than once.
  if ((rc & 0xff) == SQLITE_CONSTRAINT) return kResourceExists;
  return rc == SQLITE_DONE ? kOk : MapError(rc);
}

int DataFile::UpdateResource(const uint8_t* resource, int length) {
  int rc = SQLITE_OK;
  const int e = StepResource("UPDATE main.resources SET name = :name, data = :d WHERE type = :t AND number = :n",
                             resource, length, rc);
  if (e != kOk) return e;
  if (rc != SQLITE_DONE) return MapError(rc);
  // An update that matches no row still ends with SQLITE_DONE, so the number of changed rows tells
  // whether the resource exists.
  return sqlite3_changes(db_) > 0 ? kOk : kResourceNotFound;
}

int DataFile::GetResource(const char* name, uint8_t* buffer, int size) {
  if (!name || size < 0 || (size > 0 && !buffer)) return kBadArgument;
  // When several resources share a name, the one with the lowest type and then the lowest number
  // is taken, so the answer does not depend on storage order.
  sqlite3_stmt* s = Prepare("SELECT data FROM main.resources WHERE name = :name ORDER BY type, number LIMIT 1");
  if (!s) return MapError(sqlite3_errcode(db_));
  Reset r{s};
  sqlite3_bind_text(s, sqlite3_bind_parameter_index(s, ":name"), name, -1, SQLITE_TRANSIENT);
  int rc = sqlite3_step(s);
  if (rc == SQLITE_DONE) return kResourceNotFound;
  if (rc != SQLITE_ROW) return MapError(rc);
  const void* p = sqlite3_column_blob(s, 0);
  // A larger resource is cut to the buffer's size and still answers kOk. A size of 0 copies
  // nothing and just tests whether the name exists.
  int n = std::min(sqlite3_column_bytes(s, 0), size);
  if (p && n > 0) std::memcpy(buffer, p, n);
  return kOk;
}

}  // namespace isam::detail
