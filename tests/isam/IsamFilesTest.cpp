// File-level behaviour of the ISAM layer: open, create, rebuild, the lock against a second
// process, repair of a lagging index and survival of a killed writer.
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <random>

#include "tests/isam/IsamTestSupport.h"

using namespace isamtest;

namespace {

// Puts the ISAM layer's file calls through real files in a temporary folder and judges them by
// return code, by what is left on disk and by the records each key still reaches. A typical test
// creates and fills a file, closes it, alters or removes its bytes from outside, then opens or
// rebuilds it and counts again. The close has to come first, because the outside change must meet
// a file that no handle of this process is using. The layer's open files are process-wide state:
// set-up initialises it, tear-down closes everything, and forked children inherit a copy.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Truncation matters when the new bytes are shorter than the old file, since no old tail may
// survive. The temporary stream is destroyed at the end of the statement, so the bytes are written
// out before the next call opens the file.
void WriteAll(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Gives "ok" for a sound database, otherwise the first problem SQLite reports. "cannot open" also
// stands when the check itself cannot be prepared or stepped.
std::string IntegrityOf(const std::string& path) {
  sqlite3* db = nullptr;
  std::string result = "cannot open";
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
      result = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    // The statement has to go before the connection, because sqlite3_close refuses while one is
    // unfinalized. A null statement or connection is harmless here.
    sqlite3_finalize(s);
  }
  sqlite3_close(db);
  return result;
}

// Runs `body` in a child process and returns its exit status (the child never returns into
// the test: it must not close files that belong to the parent).
template <typename F>
int InChild(F body) {
  pid_t pid = fork();
  if (pid == 0) _exit(body());
  int status = 0;
  waitpid(pid, &status, 0);
  // A child killed by a signal gives -1, which no exit status can equal, as those lie between 0
  // and 255.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class IsamFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(isam::INTISAM(18, 15, 8), isam::kOk);
    headers = HeaderFile(dir / "hdr");
    notes = NoteFile(dir / "note");
  }
  void TearDown() override { isam::CloseAllFiles(); }

  // Each record is unique in all three keys: id 7, for instance, gets type 2 and position (-7000,
  // 49). The file is left open.
  void CreateWithRecords(int count) {
    ASSERT_EQ(isam::CREIFIL(headers), isam::kOk);
    for (int id = 1; id <= count; ++id) {
      Header h = MakeHeader(1 + id % 3, id, -id * 1000, id * 7);
      ASSERT_EQ(isam::ADDREC(kHeaders, &h), isam::kOk);
    }
  }

  // The six bytes copied to offset 8 include the terminator, so the fill byte cannot run on into
  // the name that GETRES searches for.
  std::vector<uint8_t> Resource(uint8_t fill) {
    std::vector<uint8_t> r(64, fill);
    uint32_t type = 0x10001, number = 1;
    std::memcpy(r.data(), &type, 4);
    std::memcpy(r.data() + 4, &number, 4);
    std::memcpy(r.data() + 8, "Setup", 6);
    return r;
  }

  // Any code but kOk ends the walk, so a read error shows up as a low count. Comparing the counts
  // of several keys reveals an entry that is missing from just one of them.
  int CountByKey(int key) {
    int n = 0;
    Header h;
    for (int rc = isam::FRSREC(key, &h); rc == isam::kOk; rc = isam::NXTREC(key, &h)) ++n;
    return n;
  }

  TempFolder dir;
  isam::FileDefinition headers, notes;
};

TEST_F(IsamFiles, MissingDataFileAnswersFifteen) {
  EXPECT_EQ(isam::OPNIFIL(headers), isam::kNoDataFile);
  EXPECT_EQ(isam::RBLIFIL(headers), isam::kNoDataFile);
  // A plain SQLite open creates a missing file, so the refused calls must be shown to have left
  // neither file behind.
  EXPECT_FALSE(Exists(headers.name));
  EXPECT_FALSE(Exists(headers.name + ".idx"));
  // A folder that does not exist is the same answer, not a crash.
  isam::FileDefinition elsewhere = HeaderFile(dir / "no/such/folder/hdr");
  EXPECT_EQ(isam::OPNIFIL(elsewhere), isam::kNoDataFile);
  EXPECT_EQ(isam::CREIFIL(elsewhere), isam::kNoDataFile);
}

TEST_F(IsamFiles, CreateNeverReplacesAnExistingDataFile) {
  CreateWithRecords(3);
  EXPECT_EQ(isam::CLIFIL(headers), isam::kOk);
  EXPECT_EQ(isam::CREIFIL(headers), isam::kFileExists);
  ASSERT_EQ(isam::OPNIFIL(headers), isam::kOk);
  EXPECT_EQ(CountByKey(kById), 3);
  // The same definition is already open, so its file number is what clashes. The same path under
  // another number answers kLocked instead, as the lock test shows.
  EXPECT_EQ(isam::OPNIFIL(headers), isam::kFileNumberInUse);
}

TEST_F(IsamFiles, CreationCutShortCountsAsNoFile) {
  // What a power loss can leave of a first creation: a database header, no tables.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(headers.name.c_str(), &db), SQLITE_OK);
  // Switching to WAL makes SQLite write the header page, so the file exists and is not empty.
  // Creation must still succeed here, although it refuses a file that holds tables or unreadable
  // bytes.
  ASSERT_EQ(sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  ASSERT_TRUE(Exists(headers.name));
  EXPECT_EQ(isam::OPNIFIL(headers), isam::kNoDataFile);
  EXPECT_EQ(isam::RBLIFIL(headers), isam::kNoDataFile);
  ASSERT_EQ(isam::CREIFIL(headers), isam::kOk);
  Header h = MakeHeader(1, 1, 1, 1);
  EXPECT_EQ(isam::ADDREC(kHeaders, &h), isam::kOk);
}

TEST_F(IsamFiles, DeletedIndexIsRebuiltWithRecordsAndResource) {
  CreateWithRecords(50);
  std::vector<uint8_t> res = Resource(0x33);
  ASSERT_EQ(isam::ADDRES(kHeaders, res.data(), 64), isam::kOk);
  ASSERT_EQ(isam::CLIFIL(headers), isam::kOk);
  ASSERT_EQ(std::remove((headers.name + ".idx").c_str()), 0);

  EXPECT_EQ(isam::OPNIFIL(headers), isam::kNoIndexFile);
  ASSERT_EQ(isam::RBLIFIL(headers), isam::kOk);
  EXPECT_EQ(isam::GETFIL(kHeaders, isam::kFileMode), -1) << "a rebuild leaves the file closed";
  ASSERT_EQ(isam::OPNIFIL(headers), isam::kOk);
  for (int key : {kByTypeId, kByTypePos, kById}) EXPECT_EQ(CountByKey(key), 50) << key;
  std::vector<uint8_t> got(64);
  ASSERT_EQ(isam::GETRES(kHeaders, "Setup", got.data(), 64, isam::kResourceByName), isam::kOk);
  EXPECT_EQ(got, res);
  // Type 2 and id 7 are already stored, while position (0, 0) is free. The refusal therefore
  // proves that the rebuilt index enforces the id keys again.
  Header dup = MakeHeader(1 + 7 % 3, 7, 0, 0);
  EXPECT_EQ(isam::ADDREC(kHeaders, &dup), isam::kDuplicateKey);
}

TEST_F(IsamFiles, DamagedIndexIsRefusedAndRebuilt) {
  CreateWithRecords(20);
  ASSERT_EQ(isam::CLIFIL(headers), isam::kOk);
  WriteAll(headers.name + ".idx", std::string(8192, 'x'));
  EXPECT_EQ(isam::OPNIFIL(headers), isam::kIndexDamaged);
  ASSERT_EQ(isam::RBLIFIL(headers), isam::kOk);
  ASSERT_EQ(isam::OPNIFIL(headers), isam::kOk);
  EXPECT_EQ(CountByKey(kByTypePos), 20);
}

// With both files unreadable, the data file's code must win over the index's. No call may then
// write to the data file, whose bytes are compared at the end.
TEST_F(IsamFiles, DamagedDataFileIsNeverOverwritten) {
  WriteAll(headers.name, std::string(4096, 'y'));
  WriteAll(headers.name + ".idx", std::string(10, 'z'));
  EXPECT_EQ(isam::OPNIFIL(headers), isam::kDataDamaged);
  EXPECT_EQ(isam::RBLIFIL(headers), isam::kDataDamaged);
  EXPECT_EQ(isam::CREIFIL(headers), isam::kFileExists);
  EXPECT_EQ(ReadAll(headers.name), std::string(4096, 'y'));
}

TEST_F(IsamFiles, LaggingIndexIsRepairedWhenOpened) {
  CreateWithRecords(3);
  ASSERT_EQ(isam::CLIFIL(headers), isam::kOk);
  // Taken after the close, so this copy is a complete index that knows ids 1, 2 and 3. The data
  // file will end with 1, 3, 4, 5 and 6, so the repair has to add three entries and drop one.
  std::string oldIndex = ReadAll(headers.name + ".idx");
  ASSERT_EQ(isam::OPNIFIL(headers), isam::kOk);
  for (int id = 4; id <= 6; ++id) {
    Header h = MakeHeader(1, id, id, id);
    ASSERT_EQ(isam::ADDREC(kHeaders, &h), isam::kOk);
  }
  Header h;
  // DELREC takes no key and removes the current record, so this search has to come first.
  ASSERT_EQ(isam::EQLREC(kById, Target(kById, MakeHeader(0, 2, 0, 0)).data(), &h), isam::kOk);
  ASSERT_EQ(isam::DELREC(kHeaders), isam::kOk);
  ASSERT_EQ(isam::CLIFIL(headers), isam::kOk);
  // The index as it was before the last writes, as a power loss may leave it.
  WriteAll(headers.name + ".idx", oldIndex);

  ASSERT_EQ(isam::OPNIFIL(headers), isam::kOk);
  for (int key : {kByTypeId, kByTypePos, kById}) EXPECT_EQ(CountByKey(key), 5) << key;
  EXPECT_EQ(isam::EQLKEY(kById, Target(kById, MakeHeader(0, 2, 0, 0)).data()), 0);
  EXPECT_NE(isam::EQLKEY(kByTypePos, Target(kByTypePos, MakeHeader(1, 0, 6, 6)).data()), 0);
}

TEST_F(IsamFiles, SecondOpenerIsLockedOutWithoutTouchingFiles) {
  CreateWithRecords(5);
  // Number 5 is free, so a refusal can come only from the lock on the file and not from a number
  // in use.
  isam::FileDefinition again = HeaderFile(headers.name, 5);
  EXPECT_EQ(isam::OPNIFIL(again), isam::kLocked) << "a second open in this process";

  int child = InChild([&] {
    // The child inherits this process's open files; it uses numbers of its own.
    int codes[3] = {isam::OPNIFIL(again), isam::RBLIFIL(again), isam::CREIFIL(again)};
    // Adding 10 carries the unexpected code into the exit status, where the parent's failed
    // comparison prints it.
    for (int c : codes)
      if (c != isam::kLocked) return 10 + c;
    return 0;
  });
  EXPECT_EQ(child, 0);
  EXPECT_TRUE(Exists(headers.name + ".idx"));
  EXPECT_EQ(CountByKey(kById), 5);

  ASSERT_EQ(isam::CLIFIL(headers), isam::kOk);
  EXPECT_EQ(InChild([&] {
              // The child drops the state it inherited and initialises its own, so the open that
              // follows is a fresh one.
              isam::CloseAllFiles();
              isam::INTISAM(18, 15, 8);
              return isam::OPNIFIL(headers);
            }),
            isam::kOk)
      << "once closed, another process may open the file";
}

TEST_F(IsamFiles, KilledWriterLeavesEveryCompletedCall) {
  ASSERT_EQ(isam::CREIFIL(headers), isam::kOk);
  ASSERT_EQ(isam::CREIFIL(notes), isam::kOk);
  // Closed before the fork because an SQLite connection must not be carried into a child process.
  // Parent and writer each open the files for themselves.
  isam::CloseAllFiles();
  std::mt19937 random(12345);
  int nextId = 1;
  // Kept across rounds, so a later kill that damaged records of an earlier round would be noticed
  // too.
  std::vector<int32_t> completed;   // ids whose header and note calls both returned
  for (int round = 0; round < 4; ++round) {
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    int firstId = nextId;
    pid_t pid = fork();
    if (pid == 0) {
      close(pipeFds[0]);
      isam::INTISAM(18, 15, 8);
      if (isam::OPNIFIL(headers) != isam::kOk || isam::OPNIFIL(notes) != isam::kOk) _exit(3);
      std::vector<uint8_t> note(8 + 700, 'n');
      std::fill(note.begin(), note.begin() + 8, 0);
      for (int32_t id = firstId;; ++id) {
        Header h = MakeHeader(1, id, -id * 97, id * 31);
        if (isam::ADDREC(kHeaders, &h) != isam::kOk) _exit(4);
        std::memcpy(note.data() + 2, &id, 4);
        // Lengths run from 8, the fixed part alone, to 707; id 705 gives 13. The id goes into the
        // pipe only after both calls have returned, which is what makes it an acknowledgement.
        if (isam::ADDVREC(kNotes, note.data(), 8 + id % 700) != isam::kOk) _exit(5);
        if (write(pipeFds[1], &id, 4) != 4) _exit(6);
      }
    }
    // While the parent held a write end, read would never see the end of the pipe and would hang
    // if the writer stopped early.
    close(pipeFds[1]);
    int acknowledged = 0, target = 30 + static_cast<int>(random() % 300);
    int32_t id = 0;
    while (acknowledged < target && read(pipeFds[0], &id, 4) == 4) {
      ++acknowledged;
      completed.push_back(id);
    }
    // SIGKILL cannot be caught, so the writer gets no chance to close or flush anything.
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    close(pipeFds[0]);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself, status " << status;
    ASSERT_EQ(acknowledged, target);

    ASSERT_EQ(isam::INTISAM(18, 15, 8), isam::kOk);
    ASSERT_EQ(isam::OPNIFIL(headers), isam::kOk) << "round " << round;
    ASSERT_EQ(isam::OPNIFIL(notes), isam::kOk) << "round " << round;
    for (int32_t done : completed) {
      Header h = MakeHeader(1, done, -done * 97, done * 31);
      ASSERT_NE(isam::EQLKEY(kByTypePos, Target(kByTypePos, h).data()), 0) << done;
      Note n;
      n.id = done;
      std::vector<uint8_t> t(reinterpret_cast<uint8_t*>(&n) + 2, reinterpret_cast<uint8_t*>(&n) + 8);
      ASSERT_EQ(isam::TFRMKEY(kNoteKey, t.data()), isam::kOk);
      ASSERT_EQ(isam::EQLREC(kNoteKey, t.data(), &n), isam::kOk) << done;
      ASSERT_EQ(isam::GETVLEN(kNotes), 8 + done % 700) << done;
    }
    // The writer may have run ahead of what was read from it, but what is there has no gap,
    // and the call that was cut off is either wholly there or not at all, in every key.
    int count = CountByKey(kById);
    EXPECT_GE(count, firstId - 1 + acknowledged);
    Header last;
    // Ids start at 1 and are unique, so a highest id equal to the count means that none is
    // missing.
    ASSERT_EQ(isam::LTEREC(kById, Target(kById, MakeHeader(0, INT32_MAX, 0, 0)).data(), &last), isam::kOk);
    EXPECT_EQ(last.id, count);
    EXPECT_EQ(CountByKey(kByTypePos), count);
    EXPECT_EQ(CountByKey(kByTypeId), count);
    // Counting on from what is stored, and not from the last acknowledged id, avoids duplicates
    // when the writer had run ahead. A header whose note was cut off stays without one, and as its
    // id was never acknowledged, no check asks for it.
    nextId = count + 1;
    isam::CloseAllFiles();
    for (const std::string& f : {headers.name, headers.name + ".idx", notes.name, notes.name + ".idx"})
      EXPECT_EQ(IntegrityOf(f), "ok") << f;
  }
}

}  // namespace
