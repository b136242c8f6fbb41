#include "userdata/Database.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/os/MessageBox.h"
#include "platform/os/Paths.h"
#include "shell/GlobalServices.h"
#include "shell/Globals.h"
#include "userdata/SetupRecord.h"

TObjectRecord ObjectBuffer;
TObjectRecord SelectedObject;
TPointRecord PointBuffer;
TInfoRecord InfoBuffer;
int16_t DbError;
DbaseWin* TheDatabase;

namespace {

constexpr int kIndexBuffers = 18, kFiles = 15, kNodeSectors = 8;
constexpr int kObjectMode = 0x42, kVariableMode = 0x46, kIndexMode = 0x42;

isam::KeyDefinition Key(int number, std::initializer_list<isam::KeySegment> segments) {
  isam::KeyDefinition k;
  k.keyNumber = number;
  k.segments = segments;
  for (const isam::KeySegment& s : segments) k.keyLength += s.length;
  return k;
}

isam::FileDefinition File(int nameIndex, int number, int recordLength, int mode,
                          std::initializer_list<isam::KeyDefinition> keys) {
  isam::FileDefinition d;
  d.name = os::MapPath(DbFileNames[nameIndex]);
  d.dataFileNumber = number;
  d.recordLength = recordLength;
  d.dataMode = mode;
  d.indexMode = kIndexMode;
  d.keys = keys;
  return d;
}

template <size_t N>
void Put(uint8_t (&key)[N], int& at, const void* field, int length) {
  std::memcpy(key + at, field, length);
  at += length;
}

void Report(int result, const std::string& caption) {
  DbError = static_cast<int16_t>(result);
  DbErrorBox(nullptr, caption.c_str());
}

}  // namespace

isam::FileDefinition IdFileDefinition() {
  return File(0, kIdFile, sizeof(TObjectRecord), kObjectMode,
              {Key(kIdKeyTypeId, {{2, 2, 8}, {4, 4, 8}}),
               Key(kIdKeyTypePos, {{2, 2, 8}, {8, 4, 8}, {12, 4, 8}}),
               Key(kIdKeyId, {{4, 4, 8}})});
}

isam::FileDefinition PointFileDefinition() {
  return File(1, kPointFile, sizeof(TPointRecord), kObjectMode, {Key(kPointKey, {{2, 4, 8}, {6, 2, 8}})});
}

isam::FileDefinition InfoFileDefinition() {
  return File(2, kInfoFile, 8, kVariableMode, {Key(kInfoKey, {{2, 4, 8}, {6, 2, 8}})});
}

isam::FileDefinition SeabedFileDefinition() {
  return File(3, kSeabedFile, kSeabedFixedPart, kVariableMode, {Key(kSeabedKey, {{2, 2, 8}, {4, 2, 8}})});
}

TKey1 ObjectKey(uint16_t type, int32_t id) {
  TKey1 k{};
  int at = 0;
  Put(k.b, at, &type, 2);
  Put(k.b, at, &id, 4);
  isam::TFRMKEY(kIdKeyTypeId, k.b);
  return k;
}

TKey2 PositionKey(uint16_t type, int32_t lat, int32_t lon) {
  TKey2 k{};
  int at = 0;
  Put(k.b, at, &type, 2);
  Put(k.b, at, &lat, 4);
  Put(k.b, at, &lon, 4);
  isam::TFRMKEY(kIdKeyTypePos, k.b);
  return k;
}

TKey4 IdKey(int32_t id) {
  TKey4 k{};
  int at = 0;
  Put(k.b, at, &id, 4);
  isam::TFRMKEY(kIdKeyId, k.b);
  return k;
}

TKey1 PointKey(int32_t ownerId, uint16_t number) {
  TKey1 k{};
  int at = 0;
  Put(k.b, at, &ownerId, 4);
  Put(k.b, at, &number, 2);
  isam::TFRMKEY(kPointKey, k.b);
  return k;
}

TKey1 InfoKey(int32_t id) {
  TKey1 k{};
  int at = 0;
  uint16_t zero = 0;
  Put(k.b, at, &id, 4);
  Put(k.b, at, &zero, 2);
  isam::TFRMKEY(kInfoKey, k.b);
  return k;
}

void DbErrorBox(void* /*owner*/, const char* caption) {
  char text[32];
  std::snprintf(text, sizeof text, "db-error: %d", DbError);
  os::MessageBox(text, caption, os::MB_TASKMODAL | os::MB_ICONEXCLAMATION | os::MB_OK);
}

DbaseWin::DbaseWin(double* chartMaxDepth) : chartMaxDepth_(chartMaxDepth) {
  PrepareSetupHeader();
  if (int rc = isam::INTISAM(kIndexBuffers, kFiles, kNodeSectors)) Report(rc, "Init");
  if (!OpenLadder(IdFileDefinition(), "ID", true)) return;
  if (!OpenLadder(PointFileDefinition(), "POINT", false)) return;
  if (!OpenLadder(InfoFileDefinition(), "INFO", false)) return;
  if (View3DAvailable) OpenLadder(SeabedFileDefinition(), "SEABED", false);
}

// Open; else rebuild the index and open; else create. Returns false when the database is
// held by another process, which ends the opening without touching any file.
bool DbaseWin::OpenLadder(const isam::FileDefinition& definition, const char* name, bool idFile) {
  const std::string n = name;
  // The files stay open for the whole run: a database object made again finds them open.
  bool open = isam::GETFIL(definition.dataFileNumber, isam::kFileMode) != -1;
  int rc = open ? isam::kOk : isam::OPNIFIL(definition);
  if (rc == isam::kOk) {
    if (idFile && isam::GETFIL(kIdFile, isam::kFileMode) != kObjectMode) {
      Report(1, "Use single user database and DLL!");
      FatalError("Exit");
      usable_ = false;
    }
    return true;
  }
  if (rc == isam::kLocked) {
    Report(rc, "Open " + n);
    FatalError("Exit");
    usable_ = false;
    return false;
  }
  // On a first run with the 3D link the seabed file simply does not exist yet.
  if (!(definition.dataFileNumber == kSeabedFile && rc == isam::kNoDataFile)) Report(rc, "Open " + n);
  // The rebuild replaces the index itself, under the file's lock, so an index is never
  // deleted from under another process.
  rc = isam::RBLIFIL(definition);
  if (rc == isam::kOk) {
    if ((rc = isam::OPNIFIL(definition)) != isam::kOk) {
      Report(rc, "ReOpen " + n);
      FatalError("Exit");
      usable_ = false;
    }
    return true;
  }
  Report(rc, "Rebuild " + n);
  if ((rc = isam::CREIFIL(definition)) != isam::kOk) {
    Report(rc, "Create " + n);
    FatalError("Exit");
    usable_ = false;
    return rc != isam::kLocked;
  }
  if (idFile && (rc = isam::ADDRES(kIdFile, &SetupBuffer, kSetupRecordSize)) != isam::kOk) Report(rc, "Add Resource");
  return true;
}

DbaseWin::~DbaseWin() {
  // The files stay open: every completed call is already on disk.
  if (TheDatabase == this) TheDatabase = nullptr;
}

void DbaseWin::SetupWindow() { TheDatabase = this; }

void DbaseWin::LoadSetup() {
  // Bytes a short stored record does not reach read as zero.
  std::memset(reinterpret_cast<uint8_t*>(&SetupBuffer) + offsetof(TSetupResource, RingIndex), 0,
              sizeof SetupBuffer - offsetof(TSetupResource, RingIndex));
  int result = isam::GETRES(kIdFile, "Setup", &SetupBuffer, kSetupRecordSize, isam::kResourceByName);
  // Defaults belong to a record that was never written: missing, or all zero after its header.
  bool fresh = result != isam::kOk || SetupBodyIsEmpty(SetupBuffer);
  if (result != isam::kOk) PrepareSetupHeader();
  UnpackSetup(fresh, chartMaxDepth_);
}

void DbaseWin::SaveSetup() {
  PrepareSetupHeader();
  PackSetup(chartMaxDepth_);
  int result = isam::UPDRES(kIdFile, &SetupBuffer, kSetupRecordSize);
  // A lost resource is written anew rather than the settings being dropped.
  if (result == isam::kResourceNotFound) result = isam::ADDRES(kIdFile, &SetupBuffer, kSetupRecordSize);
  if (result != isam::kOk) {
    DbError = static_cast<int16_t>(result);
    DbErrorBox(nullptr, "Update Resource");
  }
}

void DbaseWin::RebuildAll() {
  struct Step {
    isam::FileDefinition definition;
    const char* name;
  };
  std::vector<Step> steps = {{IdFileDefinition(), "ID"}, {PointFileDefinition(), "POINT"}, {InfoFileDefinition(), "INFO"}};
  if (View3DAvailable) steps.push_back({SeabedFileDefinition(), "SEABED"});
  for (const Step& s : steps) {
    const std::string n = s.name;
    int rc = isam::CLIFIL(s.definition);
    if (rc != isam::kOk) {
      Report(rc, "Close " + n);
      FatalError("Exit");
    }
    if ((rc = isam::RBLIFIL(s.definition)) != isam::kOk) {
      Report(rc, "Rebuild " + n);
      FatalError("Exit");
      usable_ = false;
      continue;
    }
    if ((rc = isam::OPNIFIL(s.definition)) != isam::kOk) {
      Report(rc, "ReOpen " + n);
      FatalError("Exit");
      usable_ = false;
    }
  }
}

int AddObjectHeader(TObjectRecord& header) {
  int rc = isam::ADDREC(kIdFile, &header);
  for (int tries = 0; rc == isam::kDuplicateKey && tries < 1000; ++tries) {
    ++header.Lon;
    rc = isam::ADDREC(kIdFile, &header);
  }
  return rc;
}

int DbaseWin::NewObjectId() {
  int id = 0;
  for (;;) {
    id = id + 1 + std::rand() % 100;
    // An id is free only when no header, no point and no note carries it: a new object must
    // not inherit what a lost one left behind.
    if (isam::EQLKEY(kIdKeyId, IdKey(id).b) != 0) continue;
    TKey1 first = PointKey(id, 0x8000), found{};   // the lowest point number of the id
    if (isam::FirstKeyAtOrAfter(kPointKey, first.b, found.b) != 0 && std::memcmp(first.b, found.b, 4) == 0) continue;
    if (isam::EQLKEY(kInfoKey, InfoKey(id).b) != 0) continue;
    return id;
  }
}

void DbaseWin::DeleteObject(int type, int id) {
  TObjectRecord header;
  TKey1 key = ObjectKey(static_cast<uint16_t>(type), id);
  if (isam::EQLREC(kIdKeyTypeId, key.b, &header) != isam::kOk || header.Type != type) return;
  DbError = static_cast<int16_t>(isam::DELREC(kIdFile));
  // From the lowest point number up: numbers past 32767 order below 0 in the signed key.
  TPointRecord point;
  TKey1 from = PointKey(id, 0x8000);
  for (int rc = isam::GTEREC(kPointKey, from.b, &point); rc == isam::kOk && point.OwnerId == id;
       rc = isam::NXTREC(kPointKey, &point))
    DbError = static_cast<int16_t>(isam::DELREC(kPointFile));
  // Ids are unique over all types, so the note goes only with the header it belongs to.
  uint8_t fixed[8];
  TKey1 note = InfoKey(id);
  if (isam::EQLKEY(kInfoKey, note.b) != 0 && isam::EQLREC(kInfoKey, note.b, fixed) == isam::kOk)
    DbError = static_cast<int16_t>(isam::DELVREC(kInfoFile));
}

int DbaseWin::WritePointRecord() {
  TPointRecord existing;
  TKey1 key = PointKey(PointBuffer.OwnerId, PointBuffer.Number);
  // The key answers first: a new point, the common case, needs no record read.
  if (isam::EQLKEY(kPointKey, key.b) == 0 || isam::EQLREC(kPointKey, key.b, &existing) != isam::kOk)
    return isam::ADDREC(kPointFile, &PointBuffer);
  return isam::RWTREC(kPointFile, &PointBuffer);
}
