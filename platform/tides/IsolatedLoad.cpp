/*
 * Reads one tide file in a forked child, so that a reader that crashes or hangs takes down the
 * child and not the caller. The child encodes its DataSet into a pipe; the parent collects the
 * bytes until end of file, reaps the child, decodes and checks the bytes, and merges the result
 * into the caller's set. Encoding and decoding must list the same fields in the same order, since
 * the stream carries no field tags. Numbers travel in native layout, which works because both ends
 * are the same running program. The caller's set changes only after everything before the merge
 * has succeeded.
 */
#include "platform/tides/IsolatedLoad.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <algorithm>
#include <map>
#include <type_traits>

namespace tides {

namespace {

constexpr uint32_t kMagic = 0x54444531;  // "TDE1"
// Far above the largest harmonics file's decoded size; a child never sends more.
constexpr size_t kMaxBytes = 256u << 20;
constexpr int kChildTimeoutMs = 60000;

class Writer {
 public:
  template <typename T>
  void Put(T v) {
    static_assert(std::is_trivially_copyable_v<T>);
    out_.append(reinterpret_cast<const char*>(&v), sizeof v);
  }
  // A 32-bit length goes before the bytes, so "abc" takes 7 bytes and needs no terminator.
  void Str(const std::string& s) {
    Put<uint32_t>(static_cast<uint32_t>(s.size()));
    out_ += s;
  }
  template <typename T>
  void Vec(const std::vector<T>& v) {
    Put<uint32_t>(static_cast<uint32_t>(v.size()));
    if (!v.empty()) out_.append(reinterpret_cast<const char*>(v.data()), v.size() * sizeof(T));
  }
  std::string& bytes() { return out_; }

 private:
  std::string out_;
};

// Holds a reference, so the input string must outlive the reader. pos_ never passes the end, which
// keeps the unsigned subtraction in the bounds checks from wrapping.
class Reader {
 public:
  explicit Reader(const std::string& in) : in_(in) {}
  template <typename T>
  bool Get(T& v) {
    if (in_.size() - pos_ < sizeof v) return false;
    std::memcpy(&v, in_.data() + pos_, sizeof v);
    pos_ += sizeof v;
    return true;
  }
  // Refuses a count whose elements, at unit bytes each, could not fit in what is left, before a
  // caller resizes to it. The product is taken in 64 bits so that it cannot wrap: 1000 elements of
  // 16 bytes need 16000 bytes remaining.
  bool Count(uint32_t& n, size_t unit) {
    return Get(n) && static_cast<uint64_t>(n) * unit <= in_.size() - pos_;
  }
  bool Str(std::string& s) {
    uint32_t n;
    if (!Count(n, 1)) return false;
    s.assign(in_.data() + pos_, n);
    pos_ += n;
    return true;
  }
  template <typename T>
  bool Vec(std::vector<T>& v) {
    uint32_t n;
    if (!Count(n, sizeof(T))) return false;
    v.resize(n);
    if (n) std::memcpy(v.data(), in_.data() + pos_, n * sizeof(T));
    pos_ += n * sizeof(T);
    return true;
  }
  bool AtEnd() const { return pos_ == in_.size(); }

 private:
  const std::string& in_;
  size_t pos_ = 0;
};

bool ReadAll(int fd, pid_t child, std::string& out) {
  // Set once for the whole transfer, so a child that trickles out bytes cannot extend its time.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kChildTimeoutMs);
  char buf[65536];
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // Also keeps a negative timeout from reaching poll, which would wait without limit.
    if (left.count() <= 0) {
      kill(child, SIGKILL);
      return false;
    }
    pollfd p{fd, POLLIN, 0};
    const int r = poll(&p, 1, static_cast<int>(left.count()));
    if (r < 0 && errno == EINTR) continue;
    // A poll that timed out goes round again to the deadline check, where the child is killed.
    if (r <= 0) continue;
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    // End of file only says that the write end is closed; the caller still has to look at the exit
    // status.
    if (n == 0) return true;
    out.append(buf, static_cast<size_t>(n));
    if (out.size() > kMaxBytes) {
      kill(child, SIGKILL);
      return false;
    }
  }
}

// One write may take only part of the data, so it resumes at the first byte not yet accepted.
bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

std::string EncodeDataSet(const DataSet& set) {
  Writer w;
  w.Put(kMagic);
  // Tables are shared between references; each goes once.
  std::map<const ConstituentTable*, uint32_t> tableIndex;
  // Keeps first-seen order, which the map, sorted by address, does not. References using tables A,
  // A, B give the list A, B and the indices 0, 0, 1.
  std::vector<const ConstituentTable*> tables;
  for (const auto& r : set.references)
    if (r.table && tableIndex.emplace(r.table.get(), static_cast<uint32_t>(tables.size())).second)
      tables.push_back(r.table.get());
  w.Put<uint32_t>(static_cast<uint32_t>(tables.size()));
  for (const auto* t : tables) {
    w.Put<uint32_t>(static_cast<uint32_t>(t->names.size()));
    for (const auto& n : t->names) w.Str(n);
    w.Vec(t->speed);
    w.Put<int32_t>(t->startYear);
    w.Put<int32_t>(t->years);
    w.Vec(t->equilibrium);
    w.Vec(t->nodeFactor);
  }
  w.Put<uint32_t>(static_cast<uint32_t>(set.references.size()));
  for (const auto& r : set.references) {
    // The index for a reference without a table; DecodeDataSet refuses it as out of range.
    w.Put<uint32_t>(r.table ? tableIndex[r.table.get()] : UINT32_MAX);
    w.Put(r.datumCm);
    w.Put(r.cmPerUnit);
    w.Vec(r.terms);
  }
  w.Put<uint32_t>(static_cast<uint32_t>(set.stations.size()));
  for (const auto& s : set.stations) {
    w.Str(s.name);
    w.Str(s.zoneName);
    w.Put(s.latitude);
    w.Put(s.longitude);
    w.Put(s.latMinutes);
    w.Put(s.lonMinutes);
    w.Put<int32_t>(s.zoneOffsetMinutes);
    w.Put<uint8_t>(s.subordinate ? 1 : 0);
    w.Put<int32_t>(s.reference);
    w.Put(s.offsets);
  }
  w.Put<int32_t>(set.filesLoaded);
  w.Put<int32_t>(set.currentsSkipped);
  w.Put<int32_t>(set.otherSkipped);
  return std::move(w.bytes());
}

// On failure out may be left partly filled, so pass a fresh DataSet and drop it when this returns
// false.
bool DecodeDataSet(const std::string& bytes, DataSet& out) {
  Reader r(bytes);
  uint32_t magic, ntables;
  if (!r.Get(magic) || magic != kMagic || !r.Count(ntables, 16)) return false;
  std::vector<std::shared_ptr<const ConstituentTable>> tables;
  for (uint32_t i = 0; i < ntables; ++i) {
    auto t = std::make_shared<ConstituentTable>();
    uint32_t nc;
    if (!r.Count(nc, 4)) return false;
    t->names.resize(nc);
    for (auto& n : t->names)
      if (!r.Str(n)) return false;
    int32_t start, years;
    if (!r.Vec(t->speed) || !r.Get(start) || !r.Get(years) || !r.Vec(t->equilibrium) || !r.Vec(t->nodeFactor))
      return false;
    t->startYear = start;
    t->years = years;
    // A negative year count is clamped here so that it does not turn into a huge size, then
    // refused below. The sizes must match because ArgumentsForYear indexes c * years + index
    // without a check: 37 constituents over 10 years need 370 cells.
    const size_t cells = static_cast<size_t>(nc) * static_cast<size_t>(std::max(years, 0));
    if (t->speed.size() != nc || years < 0 || t->equilibrium.size() != cells || t->nodeFactor.size() != cells)
      return false;
    tables.push_back(std::move(t));
  }
  uint32_t nrefs;
  if (!r.Count(nrefs, 20)) return false;
  out.references.resize(nrefs);
  for (auto& ref : out.references) {
    uint32_t ti;
    if (!r.Get(ti) || ti >= tables.size() || !r.Get(ref.datumCm) || !r.Get(ref.cmPerUnit) || !r.Vec(ref.terms))
      return false;
    ref.table = tables[ti];
    for (const auto& term : ref.terms)
      if (term.constituent < 0 || static_cast<size_t>(term.constituent) >= ref.table->names.size()) return false;
  }
  uint32_t nst;
  if (!r.Count(nst, 16)) return false;
  out.stations.resize(nst);
  for (auto& s : out.stations) {
    int32_t zo, ref;
    uint8_t sub;
    if (!r.Str(s.name) || !r.Str(s.zoneName) || !r.Get(s.latitude) || !r.Get(s.longitude) || !r.Get(s.latMinutes) ||
        !r.Get(s.lonMinutes) || !r.Get(zo) || !r.Get(sub) || !r.Get(ref) || !r.Get(s.offsets))
      return false;
    s.zoneOffsetMinutes = zo;
    s.subordinate = sub != 0;
    s.reference = ref;
    // With no references, any station fails here. Subordinate stations hold the index twice, and
    // both copies must agree because MergeDataSet shifts both.
    if (ref < 0 || static_cast<uint32_t>(ref) >= nrefs) return false;
    if (s.subordinate && s.offsets.reference != ref) return false;
  }
  int32_t files, currents, other;
  // Leftover bytes are refused too, which catches an encoder and decoder that have drifted apart.
  if (!r.Get(files) || !r.Get(currents) || !r.Get(other) || !r.AtEnd()) return false;
  out.filesLoaded = files;
  out.currentsSkipped = currents;
  out.otherSkipped = other;
  return true;
}

void MergeDataSet(DataSet& set, DataSet&& part) {
  // Taken before the append, as the part's indices count from its own first reference: with 3
  // references already held, a station's reference 1 becomes 4.
  const int base = static_cast<int>(set.references.size());
  for (auto& r : part.references) set.references.push_back(std::move(r));
  for (auto& s : part.stations) {
    s.reference += base;
    if (s.subordinate) s.offsets.reference += base;
    set.stations.push_back(std::move(s));
  }
  set.filesLoaded += part.filesLoaded;
  set.currentsSkipped += part.currentsSkipped;
  set.otherSkipped += part.otherSkipped;
}

bool LoadFileIsolated(const std::string& file, DataSet& set,
                      const std::function<bool(const std::string&, DataSet&)>& read) {
  int fds[2];
  // Without a pipe, or below without a child, the file is read in this process, unprotected but
  // with the same merge.
  if (pipe2(fds, O_CLOEXEC) != 0) {
    DataSet part;
    if (!read(file, part)) return false;
    MergeDataSet(set, std::move(part));
    return true;
  }
  const pid_t child = fork();
  if (child < 0) {
    close(fds[0]);
    close(fds[1]);
    DataSet part;
    if (!read(file, part)) return false;
    MergeDataSet(set, std::move(part));
    return true;
  }
  if (child == 0) {
    close(fds[0]);
    DataSet part;
    const bool ok = read(file, part) && WriteAll(fds[1], EncodeDataSet(part));
    // _exit skips the exit handlers and stdio buffers inherited from the parent, which would
    // otherwise run or be flushed twice.
    _exit(ok ? 0 : 1);
  }
  // Must come before ReadAll: while the parent holds a write end, the pipe never reports end of
  // file.
  close(fds[1]);
  std::string bytes;
  const bool complete = ReadAll(fds[0], child, bytes);
  // Closed before the wait, so a child still writing gets an error or SIGPIPE instead of blocking
  // on a full pipe.
  close(fds[0]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // A child that crashed midway also closes the pipe, so only a normal exit with status 0 vouches
  // for the bytes.
  if (!complete || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
  DataSet part;
  if (!DecodeDataSet(bytes, part)) return false;
  MergeDataSet(set, std::move(part));
  return true;
}

}  // namespace tides
