/*
 * Stores an ingested cell in one binary file and reads it back only if it still matches its
 * sources. SaveCell writes magic, format, dictionary version, source key and description, then a
 * checksum of these, the arrays, and a checksum of everything before it. LoadCell reads in the
 * same order and checks each stage before using it. Writer and Reader must therefore change
 * together, and a change of layout needs a new kFormat. Values are stored as raw memory bytes.
 */
#include "platform/chart/CellCache.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <type_traits>

#include "platform/chart/CellData.h"
#include "platform/chart/Dictionary.h"

namespace chart {

namespace fs = std::filesystem;

namespace {

constexpr char kMagic[8] = {'F', 'E', 'R', 'C', 'E', 'L', 'L', '1'};
// LoadCell accepts only this exact number, so raising it makes all older files stale and their
// cells are ingested anew.
constexpr uint32_t kFormat = 4;  // 4: the checksum in four lanes

// The file as pieces in order: the description and the arrays' counts gathered in a small
// buffer, the arrays themselves written from where they are (a cell's arrays are megabytes,
// which a copy into one buffer would first have to fault in and fill).
class Writer {
 public:
  template <typename T>
  void pod(const T& v) {
    static_assert(std::is_trivially_copyable_v<T>);
    small(reinterpret_cast<const char*>(&v), sizeof(T));
  }
  void str(const std::string& s) {
    pod<uint32_t>(static_cast<uint32_t>(s.size()));
    small(s.data(), s.size());
  }
  template <typename T>
  void vec(const std::vector<T>& v) {
    // The bytes are copied as they lie in memory, which is valid only for types without pointers
    // to manage or constructors to run.
    static_assert(std::is_trivially_copyable_v<T>);
    pod<uint64_t>(v.size());
    // Only the address is kept, so the vector must stay alive and unchanged until the last each().
    // An empty vector leaves just its count.
    if (!v.empty()) pieces_.push_back({reinterpret_cast<const char*>(v.data()), 0, v.size() * sizeof(T)});
  }
  // Everything so far, when it is all in the small buffer (the description).
  std::string_view gathered() const { return pieces_.size() <= 1 ? std::string_view(buf_) : std::string_view(); }
  size_t size() const {
    size_t n = 0;
    for (const Piece& p : pieces_) n += p.n;
    return n;
  }
  template <typename F>
  void each(F&& f) const {
    for (const Piece& p : pieces_) f(p.at ? p.at : buf_.data() + p.off, p.n);
  }

 private:
  struct Piece {
    const char* at;  // null: in buf_ at off
    size_t off, n;
  };
  void small(const char* p, size_t n) {
    // After an array a new buffered piece begins, which keeps the file order. The piece holds an
    // offset and not a pointer because buf_ may move as it grows.
    if (pieces_.empty() || pieces_.back().at) pieces_.push_back({nullptr, buf_.size(), 0});
    buf_.append(p, n);
    pieces_.back().n += n;
  }
  std::string buf_;
  std::vector<Piece> pieces_;
};

class Reader {
 public:
  Reader(const char* p, size_t n) : begin_(p), p_(p), end_(p + n) {}
  size_t pos() const { return static_cast<size_t>(p_ - begin_); }
  template <typename T>
  bool pod(T& v) {
    if (static_cast<size_t>(end_ - p_) < sizeof(T)) return false;
    std::memcpy(&v, p_, sizeof(T));
    p_ += sizeof(T);
    return true;
  }
  bool str(std::string& s) {
    uint32_t n;
    // The length is compared with the bytes left before anything is allocated or copied.
    if (!pod(n) || static_cast<size_t>(end_ - p_) < n) return false;
    s.assign(p_, n);
    p_ += n;
    return true;
  }
  template <typename T>
  bool vec(std::vector<T>& v) {
    uint64_t n;
    // Dividing the bytes left avoids an overflow that n * sizeof(T) could have with a damaged
    // count. With 10 bytes left and 4-byte elements, at most 2 are accepted.
    if (!pod(n) || n > static_cast<uint64_t>(end_ - p_) / sizeof(T)) return false;
    v.resize(n);
    if (n) std::memcpy(v.data(), p_, n * sizeof(T));
    p_ += n * sizeof(T);
    return true;
  }

 private:
  const char* begin_;
  const char* p_;
  const char* end_;
};

void WriteKey(Writer& w, const SourceKey& key) {
  w.pod<uint32_t>(static_cast<uint32_t>(key.size()));
  for (const SourceFile& f : key) {
    w.str(f.path);
    w.pod(f.size);
    w.pod(f.mtime);
  }
}

bool ReadKey(Reader& r, SourceKey& key) {
  uint32_t n;
  // The limit keeps a damaged count from causing a huge resize before the checksum has been
  // compared.
  if (!r.pod(n) || n > 1000) return false;
  key.resize(n);
  for (SourceFile& f : key) {
    if (!r.str(f.path) || !r.pod(f.size) || !r.pod(f.mtime)) return false;
  }
  return true;
}

void WriteInfo(Writer& w, const CellInfo& i) {
  w.str(i.name);
  w.str(i.path);
  w.pod<int32_t>(i.usageBand);
  w.pod<int32_t>(i.levels[0]);
  w.pod<int32_t>(i.levels[1]);
  w.pod(i.compilationScale);
  w.pod<int32_t>(i.agency);
  w.pod(i.extent);
  w.pod<int32_t>(i.updates);
  w.pod<int32_t>(i.edition);
  w.pod<int32_t>(i.updateNumber);
}

bool ReadInfo(Reader& r, CellInfo& i) {
  int32_t usage, l0, l1, agency, updates, edition, updn;
  // The order and widths must be those of WriteInfo; the int32_t locals fix the stored width
  // whatever the fields' own types are.
  if (!r.str(i.name) || !r.str(i.path) || !r.pod(usage) || !r.pod(l0) || !r.pod(l1) || !r.pod(i.compilationScale) ||
      !r.pod(agency) || !r.pod(i.extent) || !r.pod(updates) || !r.pod(edition) || !r.pod(updn)) {
    return false;
  }
  i.usageBand = usage;
  i.levels[0] = l0;
  i.levels[1] = l1;
  i.agency = agency;
  i.updates = updates;
  i.edition = edition;
  i.updateNumber = updn;
  return true;
}

// A checksum over the whole file, eight bytes at a time in four independent lanes (one
// chain of multiplications would make the processor wait on each word of a file of some
// megabytes, at every ingest and every load): a cache damaged on disk must be read again
// from the cell, never shown as a chart.
class Checksummer {
 public:
  // total: the number of bytes that will be fed, which the sum starts from.
  explicit Checksummer(size_t total)
      : lane_{0x9E3779B97F4A7C15ull ^ total, 0xC2B2AE3D27D4EB4Full ^ total, 0x165667B19E3779F9ull ^ total,
              0x27D4EB2F165667C5ull ^ total} {}
  // The sum doesn't depend on how the bytes are cut into pieces, so SaveCell can feed many pieces
  // and LoadCell one block. Pieces of 20 and 50 bytes: 20 are held, 12 complete a block, 32 go
  // straight through and 6 are held.
  void feed(const char* p, size_t n) {
    if (held_) {  // a block begun by the piece before
      const size_t take = std::min(n, sizeof block_ - held_);
      std::memcpy(block_ + held_, p, take);
      held_ += take;
      p += take;
      n -= take;
      if (held_ < sizeof block_) return;
      blocks(block_, sizeof block_);
      held_ = 0;
    }
    const size_t whole = n / sizeof block_ * sizeof block_;
    blocks(p, whole);
    std::memcpy(block_, p + whole, n - whole);
    held_ = n - whole;
  }
  uint64_t finish() const {
    uint64_t r = mix(mix(mix(lane_[0], lane_[1]), lane_[2]), lane_[3]);
    // The tail of fewer than 32 bytes is folded in byte by byte; the lanes themselves stay
    // unchanged.
    for (size_t i = 0; i < held_; ++i) r = (r ^ static_cast<unsigned char>(block_[i])) * 0x100000001B3ull;
    return r ^ (r >> 32);
  }

 private:
  static uint64_t mix(uint64_t h, uint64_t w) {
    h = (h ^ w) * 0xFF51AFD7ED558CCDull;
    return h ^ (h >> 29);
  }
  void blocks(const char* p, size_t n) {
    uint64_t a = lane_[0], b = lane_[1], c = lane_[2], d = lane_[3];
    // n must be a multiple of 32, which feed sees to.
    for (size_t i = 0; i < n; i += 32) {
      uint64_t w[4];
      std::memcpy(w, p + i, 32);
      a = mix(a, w[0]);
      b = mix(b, w[1]);
      c = mix(c, w[2]);
      d = mix(d, w[3]);
    }
    lane_[0] = a;
    lane_[1] = b;
    lane_[2] = c;
    lane_[3] = d;
  }
  uint64_t lane_[4];
  char block_[32];
  size_t held_ = 0;
};

uint64_t Checksum(const char* p, size_t n) {
  Checksummer sum(n);
  sum.feed(p, n);
  return sum.finish();
}

uint64_t Fnv1a(const std::string& s) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : s) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

}  // namespace

// An update that can't be read is left out of the key, so the key changes once it becomes
// readable. An unreadable base gives an empty key.
SourceKey MakeSourceKey(const std::string& base, const std::vector<std::string>& others) {
  SourceKey key;
  auto add = [&](const std::string& p) {
    std::error_code ec;
    const auto size = fs::file_size(p, ec);
    if (ec) return false;
    const auto time = fs::last_write_time(p, ec);
    if (ec) return false;
    // The time is only compared for equality with a stored one, so the clock's epoch doesn't
    // matter.
    key.push_back({p, static_cast<uint64_t>(size),
                   static_cast<int64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()).count())});
    return true;
  };
  if (!add(base)) return {};
  for (const std::string& p : others) add(p);
  return key;
}

std::string CacheFileFor(const std::string& folder, const std::string& sourcePath) {
  std::error_code ec;
  // The hash is taken over the absolute, normalised path, so cells with the same file name in
  // different folders get different cache files, while different spellings of one path share one.
  const std::string absolute = fs::absolute(sourcePath, ec).lexically_normal().string();
  // Sixteen hexadecimal digits and the terminating zero.
  char hash[17];
  std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(Fnv1a(absolute)));
  return (fs::path(folder) / (fs::path(sourcePath).stem().string() + "-" + hash + ".cell")).string();
}

bool SaveCell(const std::string& file, const SourceKey& key, const CellData& c) {
  Writer w;
  for (char m : kMagic) w.pod(m);
  w.pod(kFormat);
  w.pod(TGdbDictionary::tableVersion());
  WriteKey(w, key);
  WriteInfo(w, c.info);
  // Must come before the first vec(): once an array piece is added, gathered() returns an empty
  // view.
  const std::string_view description = w.gathered();
  const uint64_t descriptionSum = Checksum(description.data(), description.size());
  w.pod(descriptionSum);  // the description alone is read at start
  w.vec(c.objs);
  w.vec(c.coords);
  w.vec(c.parts);
  w.vec(c.depths);
  w.vec(c.slaves);
  w.vec(c.attrs);
  w.pod(c.gridExtent);
  w.pod(c.gridN);
  w.vec(c.bucketStart);
  w.vec(c.bucketItems);
  w.vec(c.bigObjects);
  // Seeded with the size before the sum itself is added; LoadCell gets the same number as the file
  // size less 8.
  Checksummer sum(w.size());
  w.each([&](const char* p, size_t n) { sum.feed(p, n); });
  w.pod(sum.finish());
  std::error_code ec;
  fs::create_directories(fs::path(file).parent_path(), ec);
  // Written beside and renamed, so that a reader never sees half a file.
  const std::string tmp = file + ".tmp" + std::to_string(::getpid());
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    w.each([&](const char* p, size_t n) { out.write(p, static_cast<std::streamsize>(n)); });
    out.close();  // what the stream still holds must reach the file, or the file is not used
    if (!out) {
      fs::remove(tmp, ec);
      return false;
    }
  }
  fs::rename(tmp, file, ec);
  if (ec) fs::remove(tmp, ec);
  return !ec;
}

// The caller's cell is changed only on success; with infoOnly just its info is replaced.
bool LoadCell(const std::string& file, const SourceKey& key, CellData& c, bool infoOnly) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  std::vector<char> data;
  if (infoOnly) {
    // The description sits near the start; a few kilobytes hold it.
    data.resize(64 * 1024);
    in.read(data.data(), static_cast<std::streamsize>(data.size()));
    // A file shorter than the block simply gives fewer bytes, and the reader's bounds checks deal
    // with the rest.
    data.resize(static_cast<size_t>(in.gcount()));
  } else {
    in.seekg(0, std::ios::end);
    const auto size = in.tellg();
    if (size <= 0) return false;
    in.seekg(0);
    data.resize(static_cast<size_t>(size));
    in.read(data.data(), size);
    if (in.gcount() != size) return false;
  }
  Reader r(data.data(), data.size());
  char magic[8];
  for (char& m : magic) {
    if (!r.pod(m)) return false;
  }
  uint32_t format, table;
  // The dictionary's table version must match too, so a file written under another table counts as
  // stale.
  if (std::memcmp(magic, kMagic, 8) || !r.pod(format) || format != kFormat || !r.pod(table) ||
      table != TGdbDictionary::tableVersion()) {
    return false;
  }
  SourceKey stored;
  // Path, size and time of each file must agree, in the same order, so an added or removed update
  // also makes the file stale.
  if (!ReadKey(r, stored) || stored != key) return false;
  CellData cell;
  if (!ReadInfo(r, cell.info) || cell.info.usageBand < 0 || cell.info.usageBand > 6) return false;
  const size_t headerEnd = r.pos();
  uint64_t headerSum;
  // Covers the bytes from the start of the file up to this sum, so a description can be trusted
  // without reading the arrays.
  if (!r.pod(headerSum) || headerSum != Checksum(data.data(), headerEnd)) return false;
  if (infoOnly) {
    c.info = cell.info;
    return true;
  }
  if (data.size() < 8) return false;
  uint64_t sum;
  std::memcpy(&sum, data.data() + data.size() - 8, 8);
  // Compared before the arrays are parsed, so that ordinary disk damage ends here.
  if (sum != Checksum(data.data(), data.size() - 8)) return false;
  if (!r.vec(cell.objs) || !r.vec(cell.coords) || !r.vec(cell.parts) || !r.vec(cell.depths) || !r.vec(cell.slaves) ||
      !r.vec(cell.attrs) || !r.pod(cell.gridExtent) || !r.pod(cell.gridN) || !r.vec(cell.bucketStart) ||
      !r.vec(cell.bucketItems) || !r.vec(cell.bigObjects)) {
    return false;
  }
  // A damaged file must not send a query out of bounds.
  const size_t nObjs = cell.objs.size();
  for (const ObjRec& o : cell.objs) {
    // Offset and count are 32 bits each; adding them in 64 bits keeps a large pair from wrapping
    // round and passing.
    if (o.coordOff + static_cast<uint64_t>(o.coordCount) > cell.coords.size() ||
        o.slaveOff + static_cast<uint64_t>(o.slaveCount) > cell.slaves.size() || o.attrOff > cell.attrs.size() ||
        (o.master >= 0 && static_cast<size_t>(o.master) >= nObjs)) {
      return false;
    }
    // For geometry type 6 partOff points into depths, with one depth for each coordinate.
    if (o.geom == 6 && o.partOff + static_cast<uint64_t>(o.coordCount) > cell.depths.size()) return false;
    if ((o.geom == 2 || o.geom == 3) && o.partOff + static_cast<uint64_t>(o.partCount) > cell.parts.size()) return false;
    for (uint32_t k = 0; (o.geom == 2 || o.geom == 3) && k < o.partCount; ++k) {
      if (cell.parts[o.partOff + k] > o.coordCount) return false;
    }
  }
  for (uint32_t s : cell.slaves) {
    if (s >= nObjs) return false;
  }
  // A grid of 3 needs 10 starts: nine buckets and the closing end. Grid 0 has none. 64 is the
  // largest grid BuildIndex makes.
  if (cell.gridN > 64 || cell.bucketStart.size() != (cell.gridN ? cell.gridN * cell.gridN + 1 : 0)) return false;
  for (size_t b = 0; b + 1 < cell.bucketStart.size(); ++b) {
    // Starts must not fall and must stay within bucketItems, since Candidates reads from one start
    // to the next without a check.
    if (cell.bucketStart[b] > cell.bucketStart[b + 1] || cell.bucketStart[b + 1] > cell.bucketItems.size()) return false;
  }
  for (uint32_t i : cell.bucketItems) {
    if (i >= nObjs) return false;
  }
  for (uint32_t i : cell.bigObjects) {
    if (i >= nObjs) return false;
  }
  // The dictionary pointer is not in the file, so the caller's is carried over before the cell is
  // replaced.
  cell.dict = c.dict;
  c = std::move(cell);
  return true;
}

}  // namespace chart
