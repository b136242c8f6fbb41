#pragma once
// Reads of INI files with the rules of the Windows private-profile functions, which the
// program's settings files were written for (QSettings differs on nearly every point):
// - sections and keys match case-insensitively; the first of duplicate sections or keys wins;
// - blanks around names and values are dropped, one pair of matching quotes around a value too;
// - a missing file, section or key reads as the default;
// - results are copied into the caller's bounded buffer and truncated the Windows way.
// The file name is mapped like every other path (see Paths.h).
#include <string>
#include <vector>

namespace os {

// While one lives, the reads of this thread from that file use the file as it was when the
// scope began, parsed once: a run of reads (the start-up takes some forty keys) then costs
// one pass over the file instead of one per key. Scopes nest and end in reverse order.
class ProfileReadScope {
 public:
  explicit ProfileReadScope(const std::string& fileName);
  ~ProfileReadScope();
  ProfileReadScope(const ProfileReadScope&) = delete;
  ProfileReadScope& operator=(const ProfileReadScope&) = delete;
};

// Copies the value of [section] key, or the default (trailing blanks removed, null is empty)
// into out[0..size-1], truncating to size-1 characters. Returns the characters copied.
//
// key == nullptr: copies every key name of the section, each ended by a NUL, plus a final
// NUL. When they do not fit, the last name is cut and followed by two NULs, and the result
// is size-2. section == nullptr: the same for the section names.
int GetPrivateProfileString(const char* section, const char* key, const char* defaultValue, char* out,
                            int size, const char* fileName);

// Decimal integer of [section] key: optional blanks and sign, then digits up to the first
// other character; text that does not start with a number gives 0. A missing or empty value
// gives the default.
int GetPrivateProfileInt(const char* section, const char* key, int defaultValue, const char* fileName);

// The same reads for our own code, without a caller's buffer.
std::string ProfileString(const std::string& section, const std::string& key, const std::string& defaultValue,
                          const std::string& fileName);
std::vector<std::string> ProfileKeys(const std::string& section, const std::string& fileName);

}  // namespace os
