#pragma once
// File steps the transfer shares: the working files in the dictionary folder, copies that
// never leave half a file at the target, and the removable medium's free space.
#include <cstdint>
#include <string>

namespace backupfiles {

// A working file ("ferolv.dat", "ferolv.zip", "ferold.zip") in DictionaryFolder, mapped.
std::string WorkPath(const char* name);
bool Exists(const std::string& path);
void Remove(const std::string& path);
// Size in bytes, -1 when the file cannot be examined.
int64_t FileSize(const std::string& path);
// Modification time, 0 when unknown.
int64_t ModificationTime(const std::string& path);
// Copies src over dst through a temporary beside dst, so that dst is either the old file or
// the complete copy; a dst that is src itself is left alone and counts as copied.
bool CopyReplacing(const std::string& src, const std::string& dst);
// Free bytes of the file system holding the folder of `path` (-1 unknown).
int64_t FreeBytes(const std::string& path);

}  // namespace backupfiles
