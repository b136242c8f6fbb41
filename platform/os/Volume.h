#pragma once
// The size of the medium that holds a folder, as the diskette check reads it.
#include <cstdint>
#include <string>

namespace os {

// Total bytes of the file system that holds the program path (mapped; "A:" is the
// removable-media folder); -1 when the path does not exist.
int64_t VolumeTotalBytes(const std::string& path);

// For tests: a fixed answer for every path (a negative value: none); nullopt-like reset
// with ClearVolumeSizeOverride.
void SetVolumeSizeOverride(int64_t bytes);
void ClearVolumeSizeOverride();

}  // namespace os
