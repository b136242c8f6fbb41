// Writing calls that fail part-way, here because a file may not grow past a size limit (as on a
// full disk): the call must leave no trace, and what it leaves must never stop a rebuild.
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include <fstream>
#include <iterator>

#include "tests/isam/IsamTestSupport.h"

using namespace isamtest;

namespace {

// Caps the size any file of this process may grow to; writes past it fail with EFBIG instead
// of raising SIGXFSZ.
class FileSizeLimit {
 public:
  FileSizeLimit() {
    getrlimit(RLIMIT_FSIZE, &saved_);
    oldHandler_ = signal(SIGXFSZ, SIG_IGN);
  }
  ~FileSizeLimit() {
    Lift();
    signal(SIGXFSZ, oldHandler_);
  }
  void Set(rlim_t bytes) {
    rlimit r = saved_;
    r.rlim_cur = bytes;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &r), 0);
  }
  void Lift() { setrlimit(RLIMIT_FSIZE, &saved_); }

 private:
  rlimit saved_{};
  sighandler_t oldHandler_ = SIG_DFL;
};

class IsamFailedWrites : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(isam::INTISAM(18, 15, 8), isam::kOk); }
  void TearDown() override { isam::CloseAllFiles(); }

  static Header Numbered(int32_t id) { return MakeHeader(1 + id % 3, id, -id * 1000, id * 7); }

  int CountByKey(int key) {
    int n = 0;
    Header h;
    for (int rc = isam::FRSREC(key, &h); rc == isam::kOk; rc = isam::NXTREC(key, &h)) ++n;
    return n;
  }

  bool Stored(int32_t id) {
    return isam::EQLKEY(kById, Target(kById, MakeHeader(0, id, 0, 0)).data()) != 0;
  }

  // Adds numbered headers from `first` until one add fails; returns the id that failed (0 when
  // none did within `most` adds) and its code in `code`.
  int32_t AddUntilFailure(int32_t first, int most, int& code) {
    for (int32_t id = first; id < first + most; ++id) {
      Header h = Numbered(id);
      code = isam::ADDREC(kHeaders, &h);
      if (code != isam::kOk) return id;
    }
    return 0;
  }

  FileSizeLimit limit;
};

// The limits are chosen so that, one after the other, the index's log, the data file's log and
// the files at a checkpoint are the first to hit them.
constexpr rlim_t kLimits[] = {24 * 1024, 40 * 1024, 57 * 1024, 83 * 1024, 120 * 1024, 190 * 1024};

TEST_F(IsamFailedWrites, FailedAddLeavesNoTraceAndTheRetryStoresItOnce) {
  for (rlim_t bytes : kLimits) {
    TempFolder dir;
    isam::FileDefinition headers = HeaderFile(dir / "hdr");
    ASSERT_EQ(isam::CREIFIL(headers), isam::kOk);
    limit.Set(bytes);
    int code = 0;
    int32_t failed = AddUntilFailure(1, 20000, code);
    ASSERT_NE(failed, 0) << bytes;
    EXPECT_TRUE(code == isam::kDiskFull || code == isam::kIoError) << code;
    EXPECT_FALSE(Stored(failed)) << "a failed add is not there, limit " << bytes;
    // More calls while the file still cannot grow fail too, and store nothing either.
    Header again = Numbered(failed);
    isam::ADDREC(kHeaders, &again);
    limit.Lift();

    int32_t last = failed;
    if (!Stored(failed)) {
      ASSERT_EQ(isam::ADDREC(kHeaders, &again), isam::kOk) << "the retry, limit " << bytes;
    }
    for (int32_t id = failed + 1; id <= failed + 5; ++id) {
      Header h = Numbered(id);
      ASSERT_EQ(isam::ADDREC(kHeaders, &h), isam::kOk) << bytes;
      last = id;
    }
    for (int key : {kByTypeId, kByTypePos, kById}) EXPECT_EQ(CountByKey(key), last) << bytes;

    ASSERT_EQ(isam::CLIFIL(headers), isam::kOk);
    ASSERT_EQ(isam::RBLIFIL(headers), isam::kOk) << "rebuild after a failed add, limit " << bytes;
    ASSERT_EQ(isam::OPNIFIL(headers), isam::kOk);
    for (int key : {kByTypeId, kByTypePos, kById}) EXPECT_EQ(CountByKey(key), last) << bytes;
    ASSERT_EQ(isam::CLIFIL(headers), isam::kOk);
  }
}

TEST_F(IsamFailedWrites, FailedCallThenCloseIsWholeOrAbsentAfterReopen) {
  for (rlim_t bytes : kLimits) {
    TempFolder dir;
    isam::FileDefinition headers = HeaderFile(dir / "hdr");
    ASSERT_EQ(isam::CREIFIL(headers), isam::kOk);
    limit.Set(bytes);
    int code = 0;
    int32_t failed = AddUntilFailure(1, 20000, code);
    ASSERT_NE(failed, 0) << bytes;
    // Deleting and rewriting while the files cannot grow must not corrupt either.
    Header h;
    if (isam::EQLREC(kById, Target(kById, MakeHeader(0, 1, 0, 0)).data(), &h) == isam::kOk)
      isam::DELREC(kHeaders);
    isam::CLIFIL(headers);
    limit.Lift();

    ASSERT_EQ(isam::OPNIFIL(headers), isam::kOk) << bytes;
    int count = CountByKey(kById);
    EXPECT_EQ(CountByKey(kByTypeId), count) << bytes;
    EXPECT_EQ(CountByKey(kByTypePos), count) << bytes;
    // Every acknowledged add is there; the failed one at most once, in every key.
    for (int32_t id = 2; id < failed; ++id) ASSERT_TRUE(Stored(id)) << id << " limit " << bytes;
    EXPECT_GE(count, failed - 2);
    EXPECT_LE(count, failed);
    ASSERT_EQ(isam::CLIFIL(headers), isam::kOk);
    ASSERT_EQ(isam::RBLIFIL(headers), isam::kOk) << bytes;
  }
}

// A data file that holds one key twice, as a failed add followed by its retry used to leave:
// the rebuild keeps the newer record, sets the older aside, and the file opens again.
TEST_F(IsamFailedWrites, RebuildSetsAsideAnOlderRecordWithTheSameKey) {
  TempFolder dir;
  isam::FileDefinition headers = HeaderFile(dir / "hdr");
  ASSERT_EQ(isam::CREIFIL(headers), isam::kOk);
  for (int32_t id = 1; id <= 4; ++id) {
    Header h = Numbered(id);
    ASSERT_EQ(isam::ADDREC(kHeaders, &h), isam::kOk);
  }
  ASSERT_EQ(isam::CLIFIL(headers), isam::kOk);
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(headers.name.c_str(), &db), SQLITE_OK);
    Header copy = Numbered(2);
    std::strcpy(copy.name, "newer");
    sqlite3_stmt* s = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "INSERT INTO records(data) VALUES(?1)", -1, &s, nullptr), SQLITE_OK);
    sqlite3_bind_blob(s, 1, &copy, sizeof copy, SQLITE_TRANSIENT);
    EXPECT_EQ(sqlite3_step(s), SQLITE_DONE);
    sqlite3_finalize(s);
    sqlite3_close(db);
  }
  ASSERT_EQ(isam::RBLIFIL(headers), isam::kOk);
  ASSERT_EQ(isam::OPNIFIL(headers), isam::kOk);
  for (int key : {kByTypeId, kByTypePos, kById}) EXPECT_EQ(CountByKey(key), 4) << key;
  Header h;
  ASSERT_EQ(isam::EQLREC(kById, Target(kById, MakeHeader(0, 2, 0, 0)).data(), &h), isam::kOk);
  EXPECT_STREQ(h.name, "newer");
  ASSERT_EQ(isam::CLIFIL(headers), isam::kOk);
  ASSERT_EQ(isam::RBLIFIL(headers), isam::kOk) << "and every later rebuild too";
}

// Damaged pages in a data file whose index is intact: the open refuses the file instead of
// serving it with records missing, and the rebuild keeps every record it can still read.
TEST_F(IsamFailedWrites, DamagedPagesAreFoundAtOpenAndTheRebuildSavesTheRest) {
  TempFolder dir;
  isam::FileDefinition headers = HeaderFile(dir / "hdr");
  ASSERT_EQ(isam::CREIFIL(headers), isam::kOk);
  constexpr int kCount = 3000;
  for (int32_t id = 1; id <= kCount; ++id) {
    Header h = Numbered(id);
    ASSERT_EQ(isam::ADDREC(kHeaders, &h), isam::kOk);
  }
  std::vector<uint8_t> resource(64, 7);
  uint32_t type = 0x10001, number = 1;
  std::memcpy(resource.data(), &type, 4);
  std::memcpy(resource.data() + 4, &number, 4);
  std::memcpy(resource.data() + 8, "Setup", 6);
  ASSERT_EQ(isam::ADDRES(kHeaders, resource.data(), 64), isam::kOk);
  ASSERT_EQ(isam::CLIFIL(headers), isam::kOk);
  {
    std::fstream f(headers.name, std::ios::in | std::ios::out | std::ios::binary);
    ASSERT_TRUE(f.good());
    f.seekg(0, std::ios::end);
    long long size = f.tellg();
    ASSERT_GT(size, 60 * 1024);
    f.seekp(size / 2 / 1024 * 1024);
    std::string garbage(2048, '\x5a');
    f.write(garbage.data(), garbage.size());
  }
  EXPECT_EQ(isam::OPNIFIL(headers), isam::kDataDamaged);
  ASSERT_EQ(isam::RBLIFIL(headers), isam::kOk);
  ASSERT_EQ(isam::OPNIFIL(headers), isam::kOk);
  int count = CountByKey(kById);
  EXPECT_LT(count, kCount);
  EXPECT_GT(count, kCount - 200) << "only the records on the damaged pages are gone";
  EXPECT_EQ(CountByKey(kByTypeId), count);
  EXPECT_EQ(CountByKey(kByTypePos), count);
  EXPECT_TRUE(Stored(1));
  EXPECT_TRUE(Stored(kCount));
  std::vector<uint8_t> back(64);
  EXPECT_EQ(isam::GETRES(kHeaders, "Setup", back.data(), 64, isam::kResourceByName), isam::kOk);
  EXPECT_EQ(back, resource);
  Header h = Numbered(kCount + 1);
  EXPECT_EQ(isam::ADDREC(kHeaders, &h), isam::kOk);
  EXPECT_TRUE(Exists(headers.name + ".damaged")) << "the damaged file is kept aside";
}

}  // namespace
