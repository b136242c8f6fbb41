/*
 * Maps Windows-style paths onto this file system and runs the file and folder calls on the result.
 * MapPath swaps the separators, replaces drive A: and then resolves the path part by part through
 * FindInFolder. The calls that take a path map it themselves, so callers pass it as written. The
 * media folder is guarded by its own mutex.
 */
#include "platform/os/Paths.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <mutex>
#include <vector>

namespace os {
namespace {

std::mutex mediaMutex;
std::string mediaFolder;

std::string Join(const std::string& a, const std::string& b) {
  if (a.empty()) return b;
  if (a.back() == '/') return a + b;
  return a + "/" + b;
}

// lstat does not follow links, so a link whose target is gone still counts as an entry.
bool Exists(const std::string& p) {
  struct stat st;
  return ::lstat(p.c_str(), &st) == 0;
}

}  // namespace

void SetRemovableMediaFolder(const std::string& folder) {
  std::lock_guard<std::mutex> lock(mediaMutex);
  mediaFolder = folder;
}

std::string RemovableMediaFolder() {
  std::lock_guard<std::mutex> lock(mediaMutex);
  return mediaFolder.empty() ? Join(CurrentDirectory(), "A") : mediaFolder;
}

std::string FindInFolder(const std::string& folder, const std::string& name) {
  // An empty folder is searched as "." but joined as empty, so a hit stays relative: "log", not
  // "./log".
  std::string dir = folder.empty() ? "." : folder;
  if (name.empty()) return "";
  if (Exists(Join(dir, name))) return Join(folder, name);
  DIR* d = ::opendir(dir.c_str());
  if (!d) return "";
  std::string found;
  while (dirent* e = ::readdir(d)) {
    // If several names differ in case alone, the first one readdir returns wins.
    if (::strcasecmp(e->d_name, name.c_str()) == 0) {
      found = Join(folder, e->d_name);
      break;
    }
  }
  ::closedir(d);
  return found;
}

std::string MapPath(const std::string& input) {
  std::string path = input;
  for (char& c : path)
    if (c == '\\') c = '/';
  if (path.size() >= 2 && path[1] == ':' && (path[0] == 'A' || path[0] == 'a')) {
    // "A:x.zip" and "A:\x.zip" both become x.zip in the media folder, because leading slashes are
    // dropped.
    std::string rest = path.substr(2);
    while (!rest.empty() && rest.front() == '/') rest.erase(0, 1);
    path = Join(RemovableMediaFolder(), rest);
  }
  if (path.empty()) return path;

  // Walk the parts: keep each one that exists as written, else take an entry that matches it
  // ignoring case; from the first part that matches nothing the rest stays as written.
  std::string result;
  size_t pos = 0;
  if (path[0] == '/') {
    result = "/";
    pos = 1;
  }
  bool resolving = true;
  // With a folder "log" present but no "New" in it, "LOG\New\x.txt" becomes "log/New/x.txt".
  // Setting pos one past the end stops the loop after the last part.
  while (pos <= path.size()) {
    size_t slash = path.find('/', pos);
    std::string part = path.substr(pos, slash == std::string::npos ? std::string::npos : slash - pos);
    pos = slash == std::string::npos ? path.size() + 1 : slash + 1;
    if (part.empty()) continue;
    if (resolving && part != "." && part != "..") {
      std::string hit = FindInFolder(result, part);
      if (!hit.empty()) {
        result = hit;
        continue;
      }
      resolving = false;
    }
    result = Join(result, part);
  }
  // The walk skips empty parts and so loses a trailing slash; it is put back here, without
  // doubling the one of a bare "/".
  if (!path.empty() && path.back() == '/' && (result.empty() || result.back() != '/')) result += '/';
  return result;
}

std::string CurrentDirectory() {
  std::vector<char> buf(PATH_MAX);
  if (!::getcwd(buf.data(), buf.size())) return ".";
  return buf.data();
}

bool SetCurrentDirectory(const std::string& path) { return ::chdir(MapPath(path).c_str()) == 0; }

bool CreateDirectory(const std::string& path) { return ::mkdir(MapPath(path).c_str(), 0777) == 0; }

bool FileExists(const std::string& path) {
  struct stat st;
  return ::stat(MapPath(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DirectoryExists(const std::string& path) {
  struct stat st;
  return ::stat(MapPath(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string ProgramFolder() {
  std::vector<char> buf(PATH_MAX);
  // readlink writes no terminating NUL, so the string is built from the returned length.
  ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
  if (n <= 0) return CurrentDirectory();
  std::string exe(buf.data(), static_cast<size_t>(n));
  size_t slash = exe.rfind('/');
  return slash == 0 ? "/" : exe.substr(0, slash);
}

}  // namespace os
