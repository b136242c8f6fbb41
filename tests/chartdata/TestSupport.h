/*
 * Gives a test its own folder, removed with the TempDir object, and builds the path of a shared
 * chart cell that tests can check for before using it.
 */
#pragma once
// Temporary folders and the shared data location for the chart engine tests.
#include <cstdlib>
#include <filesystem>
#include <string>

namespace charttest {

class TempDir {
 public:
  TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "chartdata-XXXXXX").string();
    // mkdtemp replaces the X's in place; on failure path_ is empty and the destructor removes
    // nothing.
    path_ = ::mkdtemp(tmpl.data()) ? tmpl : std::string();
  }
  ~TempDir() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string sub(const std::string& name) const {
    const auto p = std::filesystem::path(path_) / name;
    std::filesystem::create_directories(p);
    return p.string();
  }

 private:
  std::string path_;
};

inline std::string NoaaCellFolder() { return std::string(FEROLUND_SHARED_DATA) + "/enc/US4MD81M"; }
inline bool HaveNoaaCell() { return std::filesystem::exists(NoaaCellFolder() + "/US4MD81M.000"); }

}  // namespace charttest
