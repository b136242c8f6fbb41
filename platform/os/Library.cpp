/*
 * Turns a module name into a file in one folder, opens it with dlopen and looks up its symbols.
 * LibraryPath checks and resolves the name; LoadLibrary wraps the handle in an object whose
 * destructor closes it, so pointers from Symbol must not be used after FreeLibrary. The folder is
 * shared state, read under a mutex at each lookup.
 */
#include "platform/os/Library.h"

#include <dlfcn.h>
#include <strings.h>

#include <mutex>

#include "platform/os/Paths.h"

namespace os {
namespace {

std::mutex folderMutex;
std::string libraryFolder;

std::string Folder() {
  std::lock_guard<std::mutex> lock(folderMutex);
  return libraryFolder.empty() ? ProgramFolder() : libraryFolder;
}

}  // namespace

Library::~Library() {
  if (handle_) ::dlclose(handle_);
}

void* Library::Symbol(const char* name) const { return handle_ && name ? ::dlsym(handle_, name) : nullptr; }

std::string LibraryPath(const std::string& name) {
  std::string base = name;
  for (char& c : base)
    if (c == '\\') c = '/';
  // Only a plain module name: no folder parts may lead out of the program folder.
  if (base.empty() || base.find('/') != std::string::npos || base == "." || base == "..") return "";
  if (base.size() > 4 && ::strcasecmp(base.c_str() + base.size() - 4, ".dll") == 0) base.resize(base.size() - 4);
  std::string path = FindInFolder(Folder(), base + ".so");
  // FindInFolder matches entries of every type, so a folder named like the library is dropped
  // here.
  if (path.empty() || !FileExists(path)) return "";
  return path;
}

Library* LoadLibrary(const std::string& name) {
  std::string path = LibraryPath(name);
  if (path.empty()) return nullptr;
  void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) return nullptr;
  return new Library(handle, path);
}

void FreeLibrary(Library*& library) {
  delete library;
  library = nullptr;
}

void SetLibraryFolder(const std::string& folder) {
  std::lock_guard<std::mutex> lock(folderMutex);
  libraryFolder = folder;
}

}  // namespace os
