#pragma once
// Packing one file into a standard zip archive and taking one member back out: the two
// entries the backup and restore are written against.
//
// What callers rely on:
//  - Pack makes a zip with exactly one member, deflated at the given level and, when a
//    password is given, encrypted with the traditional PKWARE method so that archives made
//    by earlier stations open both ways. The archive is complete on disk, and has been read
//    back and checked, when Pack returns kOk; on any failure no archive is left at the path.
//  - Unpack writes the member only to the target path the caller names; names and paths
//    stored in the archive never choose where anything is written. The member is looked up
//    by its name without regard to case or folder. The target is replaced only once the
//    whole member has been read and its checksum holds; on any failure it is left as it was
//    and nothing of the member is left on disk. A member larger than the caller allows, or
//    than the target's file system can take with the caller's reserve kept free, is refused
//    before a byte of it is written.
// Passwords are the bytes as typed (single-byte text), not UTF-8.
#include <cstdint>
#include <string>

namespace zipfile {

enum Result : int {
  kOk = 0,
  kSourceUnreadable = 1,   // the file to pack cannot be read
  kCannotCreate = 2,       // the archive cannot be written
  kNoArchive = 3,          // the archive does not exist or is not a zip
  kNoMember = 4,           // the archive has no member of that name
  kNeedPassword = 5,       // the member is encrypted and no password was given
  kWrongPassword = 6,
  kDamaged = 7,            // the member cannot be inflated or fails its checksum
  kCannotWrite = 8,        // the target cannot be written
  kTooLarge = 9,           // the member is larger than the caller allows
  kUnsupported = 10,       // an encryption or compression method this layer does not read
  kNoSpace = 11,           // the target's file system has not room for the member
};

struct PackRequest {
  std::string zipPath;      // the archive to make (replaced when it exists)
  std::string sourcePath;   // the file to pack
  std::string memberName;   // its name in the archive, without a folder
  int level = 6;            // deflate level 1..9
  std::string password;     // empty: not encrypted
};

struct UnpackRequest {
  std::string zipPath;
  std::string memberName;
  std::string targetPath;   // where the member's bytes go, whatever the archive calls it
  std::string password;     // empty: none
  uint64_t maxSize = UINT64_MAX;
  uint64_t keepFree = 0;    // bytes that must stay free on the target's file system
};

int Pack(const PackRequest& request);
int Unpack(const UnpackRequest& request);

// Text for a result, for logs and tests.
const char* ResultText(int result);

}  // namespace zipfile
