/*
 * File helpers over std::filesystem whose queries and operations take an error_code, so trouble
 * comes back as false, -1 or 0 and not as an exception. The functions share no state and can be
 * called in any order.
 */
#include "userdata/BackupFiles.h"

#include <filesystem>
#include <system_error>

#include "platform/os/Paths.h"
#include "shell/Globals.h"

namespace fs = std::filesystem;

namespace backupfiles {

std::string WorkPath(const char* name) {
  // A separator is added only where the folder lacks one; an empty folder leaves the bare name,
  // which is then mapped as it is.
  std::string folder = DictionaryFolder;
  if (!folder.empty() && folder.back() != '\\' && folder.back() != '/') folder += '\\';
  return os::MapPath(folder + name);
}

bool Exists(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

void Remove(const std::string& path) {
  std::error_code ec;
  fs::remove(path, ec);
}

int64_t FileSize(const std::string& path) {
  std::error_code ec;
  auto n = fs::file_size(path, ec);
  return ec ? -1 : static_cast<int64_t>(n);
}

int64_t ModificationTime(const std::string& path) {
  std::error_code ec;
  auto t = fs::last_write_time(path, ec);
  if (ec) return 0;
  // The epoch of file_clock differs between libraries, so the time goes through the system clock
  // to count seconds from 1970.
  auto sys = std::chrono::file_clock::to_sys(t);
  return std::chrono::duration_cast<std::chrono::seconds>(sys.time_since_epoch()).count();
}

bool CopyReplacing(const std::string& src, const std::string& dst) {
  std::error_code ec;
  if (!fs::is_regular_file(src, ec)) return false;
  if (fs::exists(dst, ec) && fs::equivalent(src, dst, ec)) return true;
  // A read-only copy left from an earlier transfer must not stop this one.
  if (fs::exists(dst, ec)) fs::permissions(dst, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, ec);
  // The temporary lies in the folder of dst, so the rename stays within one file system. Until
  // that rename succeeds, the content of dst is untouched.
  const std::string temp = dst + ".part";
  fs::remove(temp, ec);
  if (!fs::copy_file(src, temp, fs::copy_options::overwrite_existing, ec)) {
    fs::remove(temp, ec);
    return false;
  }
  fs::rename(temp, dst, ec);
  if (ec) {
    fs::remove(temp, ec);
    return false;
  }
  return true;
}

int64_t FreeBytes(const std::string& path) {
  std::error_code ec;
  fs::path p(path);
  // A bare file name has no parent path, so the current folder stands in for it.
  fs::path folder = p.has_parent_path() ? p.parent_path() : fs::path(".");
  auto info = fs::space(folder, ec);
  return ec ? -1 : static_cast<int64_t>(info.available);
}

}  // namespace backupfiles
