#pragma once
// Files and folders. The program builds Windows paths ("log\route.txt", "A:ferolv.zip",
// "FEROLV.INI"); MapPath turns them into paths of this machine: '\' becomes '/', "A:" is the
// removable-media folder, and each part that names an existing entry is matched without
// regard to case, so a file written as "ferolv.ini" is found as "FEROLV.INI".
#include <string>

namespace os {

std::string MapPath(const std::string& path);

// Folder that stands in for drive A: (backups and list imports). Default: the folder "A"
// in the current directory at the time of the call.
void SetRemovableMediaFolder(const std::string& folder);
std::string RemovableMediaFolder();

std::string CurrentDirectory();
bool SetCurrentDirectory(const std::string& path);
bool CreateDirectory(const std::string& path);  // false when it exists or cannot be made
bool FileExists(const std::string& path);       // a regular file (after mapping)
bool DirectoryExists(const std::string& path);

// The folder of the running executable: where the companion libraries and helper programs
// are taken from, whatever the current directory is.
std::string ProgramFolder();

// The entry of folder whose name equals name ignoring case (exact match preferred), as a
// full path; empty when there is none.
std::string FindInFolder(const std::string& folder, const std::string& name);

}  // namespace os
