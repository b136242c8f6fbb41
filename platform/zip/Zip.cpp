/*
 * Packs one file into a zip archive and takes one member out again through libzip, reporting by
 * result code. Pack writes the archive, reopens it and reads the member back before it reports
 * success. Unpack finds the member by its bare name, checks size and free space, inflates into a
 * temporary file beside the target and renames it, so a failed read or write leaves an existing
 * target as it was. Both read through ReadMember, which enforces the stated size and passes the
 * data to a callback.
 */
#include "platform/zip/Zip.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <zip.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

namespace zipfile {

namespace {

// zip_discard closes without writing, so an early return leaves pending changes unwritten. A
// successful zip_close frees the handle itself, which is why Pack then releases the pointer.
struct ArchiveCloser {
  void operator()(zip_t* za) const { zip_discard(za); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

struct MemberCloser {
  void operator()(zip_file_t* f) const { zip_fclose(f); }
};
using Member = std::unique_ptr<zip_file_t, MemberCloser>;

constexpr size_t kChunk = 64 * 1024;

// Null rather than an empty string tells libzip that there is no password, so an encrypted member
// is reported as needing one and not as having a wrong one.
const char* PasswordOrNull(const std::string& password) {
  return password.empty() ? nullptr : password.c_str();
}

int OpenError(zip_t* za) {
  switch (zip_error_code_zip(zip_get_error(za))) {
    case ZIP_ER_NOPASSWD: return kNeedPassword;
    case ZIP_ER_WRONGPASSWD: return kWrongPassword;
    case ZIP_ER_ENCRNOTSUPP:
    case ZIP_ER_COMPNOTSUPP: return kUnsupported;
    default: return kDamaged;
  }
}

// Reads the member through `sink` (which returns false to stop with kCannotWrite) and checks
// that exactly the stated number of bytes came out; libzip checks the CRC at the end.
template <typename Sink>
int ReadMember(zip_t* za, zip_int64_t index, const std::string& password, uint64_t maxSize, Sink&& sink) {
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat_index(za, static_cast<zip_uint64_t>(index), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) return kDamaged;
  // Refused on the stated size, before anything is inflated or handed to the sink.
  if (st.size > maxSize) return kTooLarge;
  if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE &&
      !zip_encryption_method_supported(st.encryption_method, 0))
    return kUnsupported;
  Member f(zip_fopen_index_encrypted(za, static_cast<zip_uint64_t>(index), 0, PasswordOrNull(password)));
  if (!f) return OpenError(za);
  std::vector<char> buffer(kChunk);
  uint64_t total = 0;
  for (;;) {
    zip_int64_t n = zip_fread(f.get(), buffer.data(), buffer.size());
    // Some wrong passwords pass the check at opening and show up only as bad data or a bad
    // checksum while reading; those come out as kDamaged.
    if (n < 0) {
      int code = zip_error_code_zip(zip_file_get_error(f.get()));
      return code == ZIP_ER_WRONGPASSWD ? kWrongPassword : kDamaged;
    }
    if (n == 0) break;
    total += static_cast<uint64_t>(n);
    // Tested before the sink sees the chunk, so it receives no more than the stated size. With
    // 100000 bytes stated, chunks of 65536 and 34464 pass and one further byte fails.
    if (total > st.size) return kDamaged;
    if (!sink(buffer.data(), static_cast<size_t>(n))) return kCannotWrite;
  }
  return total == st.size ? kOk : kDamaged;
}

// The member whose name, after its last folder separator ('/' or, from DOS tools, '\\'),
// equals `name` ignoring ASCII case; -1 when there is none.
zip_int64_t LocateMember(zip_t* za, const std::string& name) {
  zip_int64_t count = zip_get_num_entries(za, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    // Names are compared as the raw bytes in the archive, without character set conversion;
    // entries without a name are skipped.
    const char* full = zip_get_name(za, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
    if (!full) continue;
    std::string_view base(full);
    size_t cut = base.find_last_of("/\\");
    // "BACKUP\DATA.DB" is reduced to "DATA.DB" and matches "data.db". If several folders hold the
    // same name, the lowest index wins.
    if (cut != std::string_view::npos) base.remove_prefix(cut + 1);
    if (base.size() != name.size()) continue;
    bool same = true;
    // The casts matter: tolower is undefined for negative values, which bytes above 127 would be
    // where char is signed.
    for (size_t k = 0; k < base.size() && same; ++k)
      same = std::tolower(static_cast<unsigned char>(base[k])) == std::tolower(static_cast<unsigned char>(name[k]));
    if (same) return i;
  }
  return -1;
}

// write may take only part of the data: if 4096 of 65536 bytes go out, the loop carries on with
// the remaining 61440. An interrupted call is repeated.
bool WriteAll(int fd, const char* data, size_t length) {
  while (length > 0) {
    ssize_t n = ::write(fd, data, length);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    length -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

// The source is tested before zipPath is touched, so an unreadable file, a folder or a device
// leaves an earlier archive in place. Its size is kept for the comparison at the end.
int Pack(const PackRequest& request) {
  struct stat sb;
  int fd = ::open(request.sourcePath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return kSourceUnreadable;
  bool regular = ::fstat(fd, &sb) == 0 && S_ISREG(sb.st_mode);
  ::close(fd);
  if (!regular) return kSourceUnreadable;
  const uint64_t sourceSize = static_cast<uint64_t>(sb.st_size);

  // From here on failures remove whatever is at zipPath, so no half-made archive remains there.
  auto fail = [&](int result) {
    std::remove(request.zipPath.c_str());
    return result;
  };
  int error = 0;
  Archive za(zip_open(request.zipPath.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error));
  if (!za) return fail(kCannotCreate);
  // This only registers the source; its contents are read during zip_close, which is why read
  // errors are sorted out there.
  zip_source_t* source = zip_source_file(za.get(), request.sourcePath.c_str(), 0, -1);
  if (!source) return fail(kSourceUnreadable);
  zip_int64_t index = zip_file_add(za.get(), request.memberName.c_str(), source, ZIP_FL_OVERWRITE);
  if (index < 0) {
    // The archive takes over the source only when adding succeeds; after a failure it still has to
    // be freed here.
    zip_source_free(source);
    return fail(kCannotCreate);
  }
  // Kept within 1 to 9: 0 becomes 1 and 12 becomes 9.
  const int level = request.level < 1 ? 1 : request.level > 9 ? 9 : request.level;
  if (zip_set_file_compression(za.get(), static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, static_cast<zip_uint32_t>(level)) != 0)
    return fail(kCannotCreate);
  if (!request.password.empty() &&
      zip_file_set_encryption(za.get(), static_cast<zip_uint64_t>(index), ZIP_EM_TRAD_PKWARE, request.password.c_str()) != 0)
    return fail(kUnsupported);
  // libzip writes a temporary file beside the archive and renames it at close.
  if (zip_close(za.get()) != 0) {
    // After a failed close the handle is still valid, so its error can be read and the deleter
    // discards it.
    int code = zip_error_code_zip(zip_get_error(za.get()));
    return fail(code == ZIP_ER_READ || code == ZIP_ER_OPEN ? kSourceUnreadable : kCannotCreate);
  }
  (void)za.release();

  // A backup counts only once it reads back: the archive is opened again and the member
  // inflated and checked against the source's size and its own checksum.
  Archive check(zip_open(request.zipPath.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error));
  if (!check) return fail(kCannotCreate);
  zip_int64_t found = zip_name_locate(check.get(), request.memberName.c_str(), 0);
  if (found < 0) return fail(kCannotCreate);
  uint64_t seen = 0;
  // No size limit is needed, as the archive was just written here; the sink only counts bytes.
  int rc = ReadMember(check.get(), found, request.password, UINT64_MAX, [&](const char*, size_t n) {
    seen += n;
    return true;
  });
  if (rc != kOk || seen != sourceSize) return fail(kCannotCreate);
  return kOk;
}

int Unpack(const UnpackRequest& request) {
  int error = 0;
  Archive za(zip_open(request.zipPath.c_str(), ZIP_RDONLY, &error));
  // Covers a missing file as well as one that libzip cannot open as an archive.
  if (!za) return kNoArchive;
  zip_int64_t index = LocateMember(za.get(), request.memberName);
  if (index < 0) return kNoMember;
  // The size the archive states is checked before anything is written; a member that
  // inflates past it is stopped while reading (ReadMember).
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat_index(za.get(), static_cast<zip_uint64_t>(index), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
    return kDamaged;
  if (st.size > request.maxSize) return kTooLarge;
  {
    std::filesystem::path folder = std::filesystem::path(request.targetPath).parent_path();
    if (folder.empty()) folder = ".";
    struct statvfs fsInfo;
    // If the file system cannot be queried the check is skipped, and a full disk shows up as a
    // write error.
    if (::statvfs(folder.c_str(), &fsInfo) == 0) {
      const unsigned long long available = static_cast<unsigned long long>(fsInfo.f_bavail) * fsInfo.f_frsize;
      // The first test keeps the unsigned subtraction from wrapping. With 100 MB available, a 70
      // MB member and 40 MB to keep free, 30 is less than 40 and the result is kNoSpace.
      if (st.size > available || available - st.size < request.keepFree) return kNoSpace;
    }
  }

  // The temporary file lies in the target's folder, so the rename stays within one file system and
  // replaces the target in one step. mkstemp fills in the X characters, hence the writable copy.
  std::string temp = request.targetPath + ".XXXXXX";
  std::vector<char> name(temp.begin(), temp.end());
  name.push_back('\0');
  int fd = ::mkstemp(name.data());
  if (fd < 0) return kCannotWrite;
  temp.assign(name.data());
  int rc = ReadMember(za.get(), index, request.password, request.maxSize,
                      [&](const char* data, size_t n) { return WriteAll(fd, data, n); });
  // The data is forced to disk before the rename, so the target name does not come to point at
  // contents not yet written.
  if (rc == kOk && ::fsync(fd) != 0) rc = kCannotWrite;
  // The descriptor is closed whatever happened before, but its error counts only if there was no
  // earlier one.
  if (::close(fd) != 0 && rc == kOk) rc = kCannotWrite;
  if (rc == kOk) {
    // mkstemp creates the file readable by its owner only; the mode is widened before the rename,
    // so the target appears with its final permissions.
    if (::chmod(temp.c_str(), 0644) != 0 || std::rename(temp.c_str(), request.targetPath.c_str()) != 0) rc = kCannotWrite;
  }
  if (rc != kOk) ::unlink(temp.c_str());
  return rc;
}

const char* ResultText(int result) {
  switch (result) {
    case kOk: return "ok";
    case kSourceUnreadable: return "source unreadable";
    case kCannotCreate: return "cannot create archive";
    case kNoArchive: return "no archive";
    case kNoMember: return "no such member";
    case kNeedPassword: return "password needed";
    case kWrongPassword: return "wrong password";
    case kDamaged: return "damaged";
    case kCannotWrite: return "cannot write target";
    case kTooLarge: return "member too large";
    case kUnsupported: return "unsupported method";
    case kNoSpace: return "not enough free space";
  }
  return "unknown";
}

}  // namespace zipfile
