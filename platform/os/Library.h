#pragma once
// Companion libraries loaded by name. A Windows module name ("Vomrel7.DLL") names the shared
// object "Vomrel7.so" in the program folder (the running executable's folder), found
// ignoring case. The search path is never used: a library of that name elsewhere on the
// machine cannot be slipped in.
#include <string>

namespace os {

class Library {
 public:
  ~Library();
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;

  void* Symbol(const char* name) const;
  template <typename Fn>
  Fn Entry(const char* name) const {
    return reinterpret_cast<Fn>(Symbol(name));
  }
  const std::string& path() const { return path_; }

 private:
  friend Library* LoadLibrary(const std::string& name);
  Library(void* handle, std::string path) : handle_(handle), path_(std::move(path)) {}
  void* handle_;
  std::string path_;
};

// The full path the name maps to, empty when no such file is in the program folder.
std::string LibraryPath(const std::string& name);

// Null when the library is not there or does not load.
Library* LoadLibrary(const std::string& name);

// Unloads and nulls the pointer; harmless on null.
void FreeLibrary(Library*& library);

// Tests load from another folder; empty restores the program folder.
void SetLibraryFolder(const std::string& folder);

}  // namespace os
