// The ISAM calls: file and key numbers resolved to the open data files.
#include <cstring>
#include <map>
#include <memory>

#include "platform/isam/Isam.h"
#include "platform/isam/IsamFile.h"

namespace isam {

namespace {

using detail::DataFile;

// Points at a file without owning it; index is the key's place in that file's definition, which
// the DataFile calls expect instead of the key number.
struct KeySlot {
  DataFile* file = nullptr;
  int index = 0;
};

// The files map owns the open files and the keys map points into them, so a file's keys must go
// whenever the file does.
struct Registry {
  bool initialised = false;
  int maxFiles = 0;
  std::map<int, std::unique_ptr<DataFile>> files;
  std::map<int, KeySlot> keys;
};

Registry& Files() {
  static Registry registry;
  return registry;
}

DataFile* FileOf(int dataFile) {
  auto& r = Files();
  auto it = r.files.find(dataFile);
  return it == r.files.end() ? nullptr : it->second.get();
}

const KeySlot* KeyOf(int keyNumber) {
  auto& r = Files();
  auto it = r.keys.find(keyNumber);
  return it == r.keys.end() ? nullptr : &it->second;
}

// Data files and keys share one number range, from 0 to maxFiles - 1. With maxFiles 10, number 9
// is usable and 10 gives kBadDefinition; a number already held by an open file or by one of its
// keys gives kFileNumberInUse.
int CheckNumbersFree(const FileDefinition& d) {
  auto& r = Files();
  if (!r.initialised) return kNotInitialised;
  auto usable = [&](int n) { return n >= 0 && n < r.maxFiles; };
  if (!usable(d.dataFileNumber)) return kBadDefinition;
  if (r.files.count(d.dataFileNumber) || r.keys.count(d.dataFileNumber)) return kFileNumberInUse;
  for (const KeyDefinition& k : d.keys) {
    if (!usable(k.keyNumber)) return kBadDefinition;
    if (r.files.count(k.keyNumber) || r.keys.count(k.keyNumber)) return kFileNumberInUse;
  }
  return kOk;
}

// The raw pointer and the definition are taken before the move; moving the unique_ptr does not
// move the DataFile, so the key slots stay valid.
void Register(std::unique_ptr<DataFile> file) {
  auto& r = Files();
  DataFile* f = file.get();
  const FileDefinition& d = f->Definition();
  for (size_t i = 0; i < d.keys.size(); ++i) r.keys[d.keys[i].keyNumber] = KeySlot{f, static_cast<int>(i)};
  r.files[d.dataFileNumber] = std::move(file);
}

// Common path of the five positioning calls below. Only Seek::First may come without a target; the
// other seeks refuse a null one before the file is reached.
int Search(int keyNumber, DataFile::Seek seek, const void* target, void* record) {
  const KeySlot* k = KeyOf(keyNumber);
  if (!k) return kFileNotOpen;
  if (!target && seek != DataFile::Seek::First) return kBadArgument;
  return k->file->Find(k->index, seek, static_cast<const uint8_t*>(target), static_cast<uint8_t*>(record));
}

}  // namespace

// Must succeed before a file can be opened, created or rebuilt. Only the files argument is kept,
// as the upper limit of the numbers; the other two are just checked to be positive. A repeated
// call changes the limit and leaves open files as they are.
int INTISAM(int indexBuffers, int files, int nodeSectors) {
  if (indexBuffers <= 0 || files <= 0 || nodeSectors <= 0) return kBadArgument;
  auto& r = Files();
  r.initialised = true;
  r.maxFiles = files;
  return kOk;
}

int OPNIFIL(const FileDefinition& definition) {
  // The test relies on kOk being zero: any other code ends the call here, before the file is
  // opened and with nothing registered.
  if (int rc = CheckNumbersFree(definition)) return rc;
  std::unique_ptr<DataFile> f;
  if (int rc = DataFile::Open(definition, f)) return rc;
  Register(std::move(f));
  return kOk;
}

int CREIFIL(const FileDefinition& definition) {
  if (int rc = CheckNumbersFree(definition)) return rc;
  std::unique_ptr<DataFile> f;
  if (int rc = DataFile::Create(definition, f)) return rc;
  Register(std::move(f));
  return kOk;
}

// Needs the numbers to be free, so a file open under them must be closed first. The rebuilt file
// is not registered; OPNIFIL is still needed to use it.
int RBLIFIL(const FileDefinition& definition) {
  if (int rc = CheckNumbersFree(definition)) return rc;
  return DataFile::Rebuild(definition);
}

// Only the data file number of the definition matters here. The keys to drop are found by their
// file pointer, so the key list passed in need not match the one used at opening.
int CLIFIL(const FileDefinition& definition) {
  auto& r = Files();
  auto it = r.files.find(definition.dataFileNumber);
  if (it == r.files.end()) return kFileNotOpen;
  for (auto k = r.keys.begin(); k != r.keys.end();) {
    if (k->second.file == it->second.get()) k = r.keys.erase(k);
    else ++k;
  }
  // Destroys the DataFile, so it comes after the loop that compares against its address and
  // removes the slots pointing at it.
  r.files.erase(it);
  return kOk;
}

// Here -1 stands both for a file that is not open and for any request but kFileMode.
long GETFIL(int dataFile, int request) {
  DataFile* f = FileOf(dataFile);
  if (!f || request != kFileMode) return -1;
  return f->Definition().dataMode;
}

// For fixed-length files only: the length comes from the definition, so record must supply
// recordLength bytes. Variable-length files are refused and go through ADDVREC.
int ADDREC(int dataFile, const void* record) {
  DataFile* f = FileOf(dataFile);
  if (!f) return kFileNotOpen;
  if (!record || f->Variable()) return kBadArgument;
  return f->Add(static_cast<const uint8_t*>(record), f->Definition().recordLength);
}

int RWTREC(int dataFile, const void* record) {
  DataFile* f = FileOf(dataFile);
  if (!f) return kFileNotOpen;
  if (!record || f->Variable()) return kBadArgument;
  return f->Rewrite(static_cast<const uint8_t*>(record), f->Definition().recordLength);
}

// Takes no key or position: the record deleted is the one the DataFile holds as current, so
// position the file first.
int DELREC(int dataFile) {
  DataFile* f = FileOf(dataFile);
  if (!f) return kFileNotOpen;
  if (f->Variable()) return kBadArgument;
  return f->Delete();
}

int ADDVREC(int dataFile, const void* record, int length) {
  DataFile* f = FileOf(dataFile);
  if (!f) return kFileNotOpen;
  if (!record || !f->Variable()) return kBadArgument;
  return f->Add(static_cast<const uint8_t*>(record), length);
}

int RWTVREC(int dataFile, const void* record, int length) {
  DataFile* f = FileOf(dataFile);
  if (!f) return kFileNotOpen;
  if (!record || !f->Variable()) return kBadArgument;
  return f->Rewrite(static_cast<const uint8_t*>(record), length);
}

int DELVREC(int dataFile) {
  DataFile* f = FileOf(dataFile);
  if (!f) return kFileNotOpen;
  if (!f->Variable()) return kBadArgument;
  return f->Delete();
}

// Gives 0 instead of an error code when the file is not open. Useful for sizing the buffer before
// REDVREC.
int GETVLEN(int dataFile) {
  DataFile* f = FileOf(dataFile);
  return f ? f->CurrentLength() : 0;
}

// Unlike the add, rewrite and delete calls, this one accepts fixed-length and variable-length
// files alike.
int REDVREC(int dataFile, void* buffer, int size) {
  DataFile* f = FileOf(dataFile);
  if (!f) return kFileNotOpen;
  return f->ReadCurrent(static_cast<uint8_t*>(buffer), size);
}

int EQLREC(int keyNumber, const void* target, void* record) {
  return Search(keyNumber, DataFile::Seek::Equal, target, record);
}
int GTEREC(int keyNumber, const void* target, void* record) {
  return Search(keyNumber, DataFile::Seek::AtOrAfter, target, record);
}
int GTREC(int keyNumber, const void* target, void* record) {
  return Search(keyNumber, DataFile::Seek::After, target, record);
}
int LTEREC(int keyNumber, const void* target, void* record) {
  return Search(keyNumber, DataFile::Seek::AtOrBefore, target, record);
}
int FRSREC(int keyNumber, void* record) {
  return Search(keyNumber, DataFile::Seek::First, nullptr, record);
}

// No target is passed: the DataFile itself keeps the place from which Next and Previous go on.
int NXTREC(int keyNumber, void* record) {
  const KeySlot* k = KeyOf(keyNumber);
  if (!k) return kFileNotOpen;
  return k->file->Next(k->index, static_cast<uint8_t*>(record));
}

int PRVREC(int keyNumber, void* record) {
  const KeySlot* k = KeyOf(keyNumber);
  if (!k) return kFileNotOpen;
  return k->file->Previous(k->index, static_cast<uint8_t*>(record));
}

// Returns a position, not a status, so an unopened key or a null target gives 0 instead of an
// error code.
int32_t EQLKEY(int keyNumber, const void* target) {
  const KeySlot* k = KeyOf(keyNumber);
  if (!k || !target) return 0;
  return k->file->KeyPosition(k->index, DataFile::Seek::Equal, static_cast<const uint8_t*>(target), nullptr);
}

// Finds the first key not below the target, without reading its record; keyOut is handed down to
// receive the key found.
int32_t FirstKeyAtOrAfter(int keyNumber, const void* target, void* keyOut) {
  const KeySlot* k = KeyOf(keyNumber);
  if (!k || !target) return 0;
  return k->file->KeyPosition(k->index, DataFile::Seek::AtOrAfter, static_cast<const uint8_t*>(target),
                              static_cast<uint8_t*>(keyOut));
}

// Works in place: the target is overwritten with its transformed form, so keep a copy if the
// original is needed afterwards.
int TFRMKEY(int keyNumber, void* target) {
  const KeySlot* k = KeyOf(keyNumber);
  if (!k) return kFileNotOpen;
  if (!target) return kBadArgument;
  detail::TransformKey(k->file->Definition().keys[k->index], static_cast<uint8_t*>(target));
  return kOk;
}

// Returns the key length, with 0 for an unopened key or a null pointer. The target buffer needs
// room for keyLength bytes.
int BuildKey(int keyNumber, const void* record, void* target) {
  const KeySlot* k = KeyOf(keyNumber);
  if (!k || !record || !target) return 0;
  const KeyDefinition& key = k->file->Definition().keys[k->index];
  detail::BuildRecordKey(key, static_cast<const uint8_t*>(record), static_cast<uint8_t*>(target));
  return key.keyLength;
}

// The request must really point to a BatchRequest, since the cast cannot check it. Only the key
// number is tested here; the other arguments go to Batch as they are.
int BATSET(int keyNumber, const void* target, void* request, void* buffer, int size, int mode) {
  const KeySlot* k = KeyOf(keyNumber);
  if (!k) return kFileNotOpen;
  return k->file->Batch(k->index, static_cast<const uint8_t*>(target), static_cast<BatchRequest*>(request),
                        static_cast<uint8_t*>(buffer), size, mode);
}

int ADDRES(int dataFile, const void* resource, int length) {
  DataFile* f = FileOf(dataFile);
  if (!f) return kFileNotOpen;
  return f->AddResource(static_cast<const uint8_t*>(resource), length);
}

int UPDRES(int dataFile, const void* resource, int length) {
  DataFile* f = FileOf(dataFile);
  if (!f) return kFileNotOpen;
  return f->UpdateResource(static_cast<const uint8_t*>(resource), length);
}

int GETRES(int dataFile, const char* name, void* buffer, int size, int mode) {
  DataFile* f = FileOf(dataFile);
  if (!f) return kFileNotOpen;
  if (mode != kResourceByName) return kBadArgument;
  return f->GetResource(name, static_cast<uint8_t*>(buffer), size);
}

// Keys are cleared before the files they point at. Opening, creating and rebuilding then return
// kNotInitialised until INTISAM is called again.
void CloseAllFiles() {
  auto& r = Files();
  r.keys.clear();
  r.files.clear();
  r.initialised = false;
  r.maxFiles = 0;
}

}  // namespace isam
