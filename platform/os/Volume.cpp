/*
 * Asks statvfs for the size of the file system behind a mapped path, unless an override answers
 * instead.
 */
#include "platform/os/Volume.h"

#include <sys/statvfs.h>

#include <atomic>

#include "platform/os/Paths.h"

namespace os {
namespace {
std::atomic<bool> overridden{false};
std::atomic<int64_t> overrideBytes{0};
}  // namespace

int64_t VolumeTotalBytes(const std::string& path) {
  if (overridden.load()) return overrideBytes.load();
  struct statvfs s {};
  if (::statvfs(MapPath(path).c_str(), &s) != 0) return -1;
  return static_cast<int64_t>(s.f_blocks) * static_cast<int64_t>(s.f_frsize);
}

void SetVolumeSizeOverride(int64_t bytes) {
  // Stored before the flag, so a reader that sees the flag also sees this value.
  overrideBytes = bytes;
  overridden = true;
}
void ClearVolumeSizeOverride() { overridden = false; }

}  // namespace os
