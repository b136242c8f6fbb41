/*
 * Builds two file definitions and the matching records, so that a test can create isam files in a
 * temporary folder, add headers or notes and look them up by key. The key segments give byte
 * offsets and lengths into the structs, so a struct and its definition must change together.
 * Target has to append the same fields in the same order as the segments of the key it serves.
 */
#pragma once
// Small record files for the ISAM tests: a header file keyed like the object file (type+id,
// type+position, id) and a note file with a variable tail.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/isam/Isam.h"

namespace isamtest {

struct Header {   // naturally aligned: no packing needed
  uint16_t reserved = 0;
  uint16_t type = 0;
  int32_t id = 0;
  int32_t lat = 0;
  int32_t lon = 0;
  char name[8] = {};
};
#pragma pack(push, 1)
// Packed so that id lies at offset 2, where the note key reads it. With natural alignment id would
// move to 4 and the size would grow to 12.
struct Note {
  uint16_t reserved = 0;
  int32_t id = 0;
  uint16_t zero = 0;
};
#pragma pack(pop)
static_assert(sizeof(Header) == 24);
static_assert(sizeof(Note) == 8);

constexpr int kHeaders = 0, kByTypeId = 1, kByTypePos = 2, kById = 3;
constexpr int kNotes = 4, kNoteKey = 5;

// base shifts the file number and the three key numbers together: base 10 gives file 10 with keys
// 11 to 13. Target compares with the unshifted numbers.
inline isam::FileDefinition HeaderFile(const std::string& name, int base = 0) {
  isam::FileDefinition d;
  d.name = name;
  d.dataFileNumber = base + kHeaders;
  d.recordLength = sizeof(Header);
  d.dataMode = 0x42;
  d.indexMode = 0x42;
  d.keys = {{base + kByTypeId, 6, 0, false, {{2, 2, 8}, {4, 4, 8}}},
            {base + kByTypePos, 10, 0, false, {{2, 2, 8}, {8, 4, 8}, {12, 4, 8}}},
            {base + kById, 4, 0, false, {{4, 4, 8}}}};
  return d;
}

inline isam::FileDefinition NoteFile(const std::string& name) {
  isam::FileDefinition d;
  d.name = name;
  d.dataFileNumber = kNotes;
  d.recordLength = sizeof(Note);
  d.dataMode = 0x46;
  d.indexMode = 0x42;
  d.keys = {{kNoteKey, 6, 0, false, {{2, 4, 8}, {6, 2, 8}}}};
  return d;
}

inline Header MakeHeader(uint16_t type, int32_t id, int32_t lat, int32_t lon, const char* name = "") {
  Header h;
  h.type = type;
  h.id = id;
  h.lat = lat;
  h.lon = lon;
  // A name of eight letters fills the field and leaves no terminating zero.
  std::strncpy(h.name, name, sizeof h.name);
  return h;
}

// Target of key `keyNumber` for a header, transformed the way every caller does it.
inline std::vector<uint8_t> Target(int keyNumber, const Header& h) {
  std::vector<uint8_t> t;
  auto put = [&](const void* p, size_t n) {
    auto b = static_cast<const uint8_t*>(p);
    t.insert(t.end(), b, b + n);
  };
  if (keyNumber == kByTypeId) { put(&h.type, 2); put(&h.id, 4); }
  if (keyNumber == kByTypePos) { put(&h.type, 2); put(&h.lat, 4); put(&h.lon, 4); }
  if (keyNumber == kById) put(&h.id, 4);
  EXPECT_EQ(isam::TFRMKEY(keyNumber, t.data()), isam::kOk);
  return t;
}

class TempFolder {
 public:
  TempFolder() {
    // mkdtemp overwrites the X's in place, so the pattern has to be a writable string.
    std::string pattern = (std::filesystem::temp_directory_path() / "isam-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

inline bool Exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

}  // namespace isamtest
