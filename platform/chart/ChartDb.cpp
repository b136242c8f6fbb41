/*
 * Finds the S-57 base cells below a root folder, keeps a slot for each accepted cell and coastline
 * set, and hands their data to queries by level and rectangle. The constructor adds chart cells
 * first and coastlines last, so one index names the same cell in cells_ and slots_. CellsFor walks
 * the slot indexes in bands_ for a level, loads matching slots from the disk cache or the source,
 * then evicts old data beyond the budget. It holds mutex_ while doing so, and Load and Evict count
 * on that. The status sink and cache folder are process-wide, with mutexes of their own.
 */
#include "platform/chart/ChartDb.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>

#include "platform/chart/CellCache.h"
#include "platform/chart/CellData.h"
#include "platform/chart/Dictionary.h"
#include "platform/chart/Gshhg.h"
#include "platform/chart/S57Ingest.h"

namespace chart {

namespace fs = std::filesystem;

// ---- status messages and folders -------------------------------------------------------

namespace {

std::mutex gStatusMutex;
ChartStatusSink gStatusSink;
std::mutex gFolderMutex;
std::string gCacheOverride;

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

void SetChartStatusSink(ChartStatusSink sink) {
  std::lock_guard<std::mutex> lock(gStatusMutex);
  gStatusSink = std::move(sink);
}

void ChartStatus(const std::string& message) {
  // The sink is copied under the lock and called after it is released, so a sink may itself call
  // SetChartStatusSink or ChartStatus without deadlock.
  ChartStatusSink sink;
  {
    std::lock_guard<std::mutex> lock(gStatusMutex);
    sink = gStatusSink;
  }
  if (sink) {
    sink(message);
  } else {
    std::cerr << message << '\n';
  }
}

// A TCm93Db copies the folder when it is constructed, so a change here reaches databases made
// later, not those already open.
void SetChartCacheFolder(const std::string& folder) {
  std::lock_guard<std::mutex> lock(gFolderMutex);
  gCacheOverride = folder;
}

std::string ChartCacheFolder() {
  {
    std::lock_guard<std::mutex> lock(gFolderMutex);
    if (!gCacheOverride.empty()) return gCacheOverride;
  }
  if (const char* e = std::getenv("FEROLUND_CHART_CACHE"); e && *e) return e;
  if (const char* x = std::getenv("XDG_CACHE_HOME"); x && *x) return std::string(x) + "/ferolund/charts";
  if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.cache/ferolund/charts";
  return "/tmp/ferolund-charts-" + std::to_string(::getuid());
}

std::string GshhgFolder() {
  if (const char* e = std::getenv("FEROLUND_GSHHG"); e && *e) return e;
  return "/usr/share/gmt-gshhg";
}

// ---- database --------------------------------------------------------------------------

struct TCm93Db::Slot {
  CellInfo info;
  // Identifies the source files the cache was made from; while it is empty the cache is not read.
  SourceKey key;
  std::string cacheFile;
  bool coastlines = false;
  // Bit l set means the slot is listed in bands_[l]; levels 2 and 3 give 0x0C.
  uint8_t levelMask = 0;
  // Set when Load cannot read the source, after which it returns null at once instead of trying
  // again at each query.
  bool failed = false;
  // Null until loaded. Callers of CellsFor share ownership, so eviction does not pull the data
  // from under a drawing in progress.
  std::shared_ptr<const CellData> data;
  uint64_t lastUse = 0;
};

TCm93Db::TCm93Db(TGdbDictionary& dictionary, const char* root, unsigned long bufferBytes, const char* /*folder*/)
    : dict_(dictionary), root_(root ? root : ""), budget_(bufferBytes), cacheFolder_(ChartCacheFolder()) {
  LoadHostTable();
  std::error_code ec;
  fs::create_directories(cacheFolder_, ec);
  if (::access(cacheFolder_.c_str(), W_OK) != 0) {
    ChartStatus("Kartbuffer kan ikke skrives: " + cacheFolder_);
  }

  // Every base cell (*.000, any case) at any depth below the root; unreadable folders are
  // passed over.
  std::vector<std::string> bases;
  if (!root_.empty() && !fs::is_directory(root_, ec)) ChartStatus("Kartmappe finnes ikke: " + root_);
  if (!root_.empty() && fs::is_directory(root_, ec)) {
    fs::recursive_directory_iterator it(root_, fs::directory_options::skip_permission_denied, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
      // A separate error code keeps a failed test of one entry from ending the loop, which stops
      // on ec.
      std::error_code fec;
      if (!it->is_regular_file(fec)) continue;
      if (Lower(it->path().extension().string()) == ".000") bases.push_back(it->path().string());
    }
  }
  // Directory order is unspecified; sorting makes slot order, and which of two equal duplicates
  // stays, repeatable.
  std::sort(bases.begin(), bases.end());
  for (const std::string& b : bases) AddCell(b);
  AddCoastlines();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    Evict({});
  }
}

// Defined here because destroying slots_ needs the complete Slot type, which the header just
// declares.
TCm93Db::~TCm93Db() = default;

// Builds a slot for one base cell, from the cache when that succeeds and by ingest otherwise. On a
// failed read, an unusable level or an older duplicate it returns early and the slot is discarded.
void TCm93Db::AddCell(const std::string& base) {
  auto slot = std::make_unique<Slot>();
  std::vector<std::string> updates;
  for (int u = 1, n = CountUpdates(base); u <= n; ++u) updates.push_back(UpdatePath(base, u));
  slot->key = MakeSourceKey(base, updates);
  slot->cacheFile = CacheFileFor(cacheFolder_, base);
  // Updates are applied in sequence up to the first one missing: a later one beside the cell
  // cannot be applied, and the navigator is told the cell is not fully corrected.
  {
    std::error_code ec;
    const fs::path b(base);
    std::set<int> beyond;   // numbers of the update files that cannot be applied
    for (const auto& e : fs::directory_iterator(b.parent_path(), ec)) {
      const std::string ext = e.path().extension().string();
      if (ext.size() != 4 || Lower(e.path().stem().string()) != Lower(b.stem().string())) continue;
      if (!std::all_of(ext.begin() + 1, ext.end(), [](char c) { return c >= '0' && c <= '9'; })) continue;
      // With updates 1 and 2 applied and .004 and .005 present, beyond holds 4 and 5, and the
      // message says update 3 is missing and 2 are unused. The base .000 gives 0 and is not
      // counted.
      const int number = std::atoi(ext.c_str() + 1);
      if (number > static_cast<int>(updates.size())) beyond.insert(number);
    }
    if (!beyond.empty()) {
      ChartStatus("Kartcelle " + b.filename().string() + ": oppdatering " + std::to_string(updates.size() + 1) +
                  " mangler, " + std::to_string(beyond.size()) + " ikke brukt");
    }
  }
  CellData cell;
  cell.dict = &dict_;
  // A cache hit supplies just the cell info here; slot->data stays empty until a query calls Load.
  if (!slot->key.empty() && LoadCell(slot->cacheFile, slot->key, cell, true)) {
    slot->info = cell.info;
  } else {
    std::string error;
    const IngestResult r = IngestS57(base, dict_, cell, error);
    if (r != IngestResult::kOk) {
      ChartStatus("Kartcelle " + fs::path(base).filename().string() + " ikke lest: " + error);
      return;
    }
    slot->info = cell.info;
    if (!SaveCell(slot->cacheFile, slot->key, cell)) {
      ChartStatus("Kartbuffer ikke lagret: " + slot->cacheFile);
    }
    // Moved last, because saving and copying the info both need cell intact.
    slot->data = std::make_shared<const CellData>(std::move(cell));
    slot->lastUse = ++clock_;
  }
  for (int l : slot->info.levels) {
    if (l >= 0 && l < 8) slot->levelMask |= static_cast<uint8_t>(1u << l);
  }
  if (!slot->levelMask) {
    ChartStatus("Kartcelle " + slot->info.name + " ikke lest: ukjent bruksområde");
    return;
  }
  // The same cell found twice (an old edition left in another folder): the newer edition,
  // or the one with more updates, is the chart; the other would show what was corrected.
  for (size_t i = 0; i < slots_.size(); ++i) {
    Slot& other = *slots_[i];
    if (other.coastlines || other.info.name != slot->info.name) continue;
    // Edition decides first, then the update number: edition 3 update 2 beats edition 2 update 9.
    // On a tie the slot already there stays.
    const auto rank = [](const CellInfo& c) { return std::pair(c.edition, c.updateNumber); };
    const bool newer = rank(slot->info) > rank(other.info);
    const std::string& dropped = newer ? other.info.path : slot->info.path;
    ChartStatus("Kartcelle " + slot->info.name + ": eldre utgave ikke brukt (" + dropped + ")");
    if (!newer) return;
    // The replaced slot keeps index i, but its levels may differ, so i is taken out of the lists
    // and entered again from the new mask.
    for (auto& band : bands_) band.erase(std::remove(band.begin(), band.end(), i), band.end());
    other = std::move(*slot);
    cells_[i] = other.info;
    for (int l = 0; l < 8; ++l) {
      if (other.levelMask & (1u << l)) bands_[l].push_back(i);
    }
    return;
  }
  cells_.push_back(slot->info);
  const size_t index = slots_.size();
  for (int l = 0; l < 8; ++l) {
    if (slot->levelMask & (1u << l)) bands_[l].push_back(index);
  }
  slots_.push_back(std::move(slot));
}

void TCm93Db::AddCoastlines() {
  // Crude outlines for the world level, the intermediate resolution for band A (1:3 000 000)
  // and the high one for band B (1:1 000 000): at those scales a coarser set turns bays and
  // estuaries into a few straight strokes. A missing set is stood in for by the next coarser
  // one present (the low set serves only so), or the next finer when none is coarser.
  const std::string folder = GshhgFolder();
  constexpr int kSets = 4;
  const char* const names[kSets] = {"binned_GSHHS_c.nc", "binned_GSHHS_l.nc", "binned_GSHHS_i.nc",
                                    "binned_GSHHS_h.nc"};
  const uint8_t wanted[kSets] = {1u << 7, 0, 1u << 0, 1u << 1};
  std::error_code ec;
  bool present[kSets];
  for (int k = 0; k < kSets; ++k) present[k] = fs::is_regular_file(folder + "/" + names[k], ec);
  uint8_t levels[kSets] = {};
  for (int k = 0; k < kSets; ++k) {
    if (!wanted[k]) continue;
    int from = k;
    while (from >= 0 && !present[from]) --from;
    if (from < 0) {  // nothing coarser either: the next finer set
      from = k;
      while (from < kSets && !present[from]) ++from;
    }
    // If just the high set is present, the three requests add up to 0x80 | 0x01 | 0x02 = 0x83 in
    // levels[3], and one slot serves them. With no set present, from reaches kSets and no slot is
    // made.
    if (from < kSets) levels[from] |= wanted[k];
  }
  std::unique_ptr<Slot> pending[kSets];
  for (int k = 0; k < kSets; ++k) {
    if (!levels[k]) continue;
    const std::string path = folder + "/" + names[k];
    auto slot = std::make_unique<Slot>();
    slot->coastlines = true;
    slot->key = MakeSourceKey(path, {});
    slot->cacheFile = CacheFileFor(cacheFolder_, path);
    slot->info.path = path;
    slot->info.name = fs::path(path).stem().string();
    slot->info.extent = kWorldRect;
    slot->levelMask = levels[k];
    pending[k] = std::move(slot);
  }
  for (auto& slot : pending) {
    if (!slot) continue;
    const size_t index = slots_.size();
    for (int l = 0; l < 8; ++l) {
      if (slot->levelMask & (1u << l)) bands_[l].push_back(index);
    }
    slots_.push_back(std::move(slot));
  }
}

// Returns the slot's data, trying memory, then the cache, then the source files. The caller must
// hold mutex_, as the slot is changed here.
std::shared_ptr<const CellData> TCm93Db::Load(Slot& slot) {
  if (slot.data || slot.failed) return slot.data;
  CellData cell;
  cell.dict = &dict_;
  if (!slot.key.empty() && LoadCell(slot.cacheFile, slot.key, cell, false)) {
    cell.dict = &dict_;
    slot.data = std::make_shared<const CellData>(std::move(cell));
    return slot.data;
  }
  // The cache is gone or the cell changed since the start: read the cell again.
  std::vector<std::string> updates;
  const std::string source = slot.info.path;
  if (!slot.coastlines) {
    for (int u = 1, n = CountUpdates(source); u <= n; ++u) updates.push_back(UpdatePath(source, u));
  }
  // The key is made afresh from the files as they are now, so the cache written below matches what
  // was read.
  slot.key = MakeSourceKey(source, updates);
  std::string error;
  bool ok;
  if (slot.coastlines) {
    ok = IngestGshhg(source, dict_, cell, error);
  } else {
    const IngestResult r = IngestS57(source, dict_, cell, error);
    ok = r == IngestResult::kOk;
  }
  if (!ok) {
    slot.failed = true;
    ChartStatus("Kartcelle " + fs::path(source).filename().string() + " ikke lest: " + error);
    return nullptr;
  }
  if (slot.coastlines) {
    cell.info.path = source;
    cell.info.extent = kWorldRect;
  } else {
    slot.info = cell.info;
  }
  SaveCell(slot.cacheFile, slot.key, cell);
  slot.data = std::make_shared<const CellData>(std::move(cell));
  return slot.data;
}

// Drops the least recently used data until the total fits the budget, passing over the slot
// indexes in keep. With a budget of 100 and cells of 60, 50 and 30, dropping the oldest, 60,
// leaves 80 and the loop ends.
void TCm93Db::Evict(const std::vector<size_t>& keep) {
  size_t total = 0;
  for (const auto& s : slots_) {
    if (s->data) total += s->data->bytes();
  }
  while (total > budget_) {
    Slot* victim = nullptr;
    for (size_t i = 0; i < slots_.size(); ++i) {
      Slot& s = *slots_[i];
      if (!s.data || std::find(keep.begin(), keep.end(), i) != keep.end()) continue;
      if (!victim || s.lastUse < victim->lastUse) victim = &s;
    }
    // What remains is in keep, so the budget is exceeded rather than dropping cells of the current
    // query.
    if (!victim) break;
    total -= victim->data->bytes();
    victim->data.reset();
  }
}

std::vector<std::shared_ptr<const CellData>> TCm93Db::CellsFor(int level, const GeoRect& rect) {
  std::vector<std::shared_ptr<const CellData>> out;
  if (level < 0 || level > 7 || !IsValid(rect)) return out;
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<size_t> used;
  for (size_t i : bands_[level]) {
    Slot& s = *slots_[i];
    if ((rect & s.info.extent).empty()) continue;
    if (auto data = Load(s)) {
      s.lastUse = ++clock_;
      used.push_back(i);
      out.push_back(std::move(data));
    }
  }
  // Runs after the loop, so that the whole result is protected; the budget can be passed while
  // loading.
  Evict(used);
  return out;
}

size_t TCm93Db::residentBytes() const {
  std::lock_guard<std::mutex> lock(mutex_);
  size_t total = 0;
  for (const auto& s : slots_) {
    if (s->data) total += s->data->bytes();
  }
  return total;
}

std::vector<std::string> TCm93Db::residentCells() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::string> out;
  for (const auto& s : slots_) {
    if (s->data) out.push_back(s->info.name);
  }
  return out;
}

}  // namespace chart
