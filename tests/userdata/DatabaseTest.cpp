// The database object: opening ladder with its boxes, ids, deletion and point writing.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "platform/os/Quit.h"
#include "tests/userdata/UserDbFixture.h"

using namespace userdbtest;

namespace {

// The stream iterators copy each byte as it stands, whitespace included, so two results can be
// compared as exact file images. A path that cannot be opened gives an empty string.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(UserDb, FirstRunCreatesEveryFileWithOneBoxPerStep) {
  // Set before Open() so that the opening ladder takes in the fourth file, seadpt, as well as the
  // three others.
  View3DAvailable = 1;
  Open();
  // The comparison is by order as well as content: the ladder works through ID, POINT, INFO and
  // SEABED, and finishes one file before it touches the next.
  std::vector<Box> expected = {
      {"Open ID", "db-error: 15"},    {"Rebuild ID", "db-error: 15"},
      {"Open POINT", "db-error: 15"}, {"Rebuild POINT", "db-error: 15"},
      {"Open INFO", "db-error: 15"},  {"Rebuild INFO", "db-error: 15"},
      {"Rebuild SEABED", "db-error: 15"},   // no open box: the 3D file is new on a first run
  };
  EXPECT_EQ(boxes, expected);
  EXPECT_TRUE(db->Usable());
  EXPECT_EQ(TheDatabase, db.get());
  for (const char* f : {"id", "point", "info", "seadpt"}) {
    EXPECT_TRUE(Exists(Path(f))) << f;
    EXPECT_TRUE(Exists(Path(std::string(f) + ".idx"))) << f;
  }
  // The buffer is ten bytes longer than the record and filled with 0xEE. A read that ran too far
  // would overwrite the byte just past the record, and one that stopped short would leave 0xEE in
  // its last byte.
  std::vector<uint8_t> resource(kSetupRecordSize + 10, 0xEE);
  ASSERT_EQ(isam::GETRES(kIdFile, "Setup", resource.data(), static_cast<int>(resource.size()), isam::kResourceByName),
            isam::kOk);
  EXPECT_EQ(resource[kSetupRecordSize], 0xEE) << "the resource is exactly 10130 bytes";
  EXPECT_EQ(resource[kSetupRecordSize - 1], 0);
  // Six bytes are compared, the five letters and the terminating zero.
  EXPECT_EQ(std::memcmp(resource.data() + 8, "Setup", 6), 0);

  Open();
  EXPECT_EQ(boxes, std::vector<Box>{}) << "the next start opens silently";

  // A second database object in the same run finds the files open.
  DbaseWin again(nullptr);
  EXPECT_EQ(boxes, std::vector<Box>{});
  EXPECT_TRUE(again.Usable());
}

TEST_F(UserDb, DeletedIndexIsRebuiltWithDataAndSettings) {
  Open();
  TObjectRecord track = Object(kTrack, 77, -3000000, 1200000);
  ASSERT_EQ(isam::ADDREC(kIdFile, &track), isam::kOk);
  AddPoint(77, 0);
  AddPoint(77, 1);
  AddNote(77, "Fiskeplass");
  // SaveSetup() packs the whole record from the globals, so they are loaded first and only
  // MonitorInches differs from what was stored.
  db->LoadSetup();
  MonitorInches = 21;
  db->SaveSetup();

  // The object goes and the files are closed before the indexes are deleted, so the next Open()
  // has to meet the loss on disk.
  db.reset();
  isam::CloseAllFiles();
  std::remove(Path("id.idx").c_str());
  std::remove(Path("point.idx").c_str());
  Open();
  // Only the two files without an index give a box, and only for the failed open. Their rebuild
  // succeeds silently, and INFO opens as usual.
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].first, "Open ID");
  EXPECT_EQ(boxes[1].first, "Open POINT");
  EXPECT_TRUE(HasObject(kTrack, 77));
  // The object is also looked up by type and position, because the rebuild has to restore that
  // second key as well as the one by id.
  EXPECT_NE(isam::EQLKEY(kIdKeyTypePos, PositionKey(kTrack, -3000000, 1200000).b), 0);
  EXPECT_EQ(PointsOf(77), 2);
  EXPECT_TRUE(HasNote(77));
  // A different value is put in the global, so 21 can only come from the stored record, which
  // lives in the ID data file and not in its index.
  MonitorInches = 15;
  db->LoadSetup();
  EXPECT_EQ(MonitorInches, 21);
}

TEST_F(UserDb, SameTypeAtSamePositionAnswersDuplicate) {
  Open();
  TObjectRecord a = Object(kSymbol, 10, 36000000, -600000), b = Object(kSymbol, 11, 36000000, -600000);
  ASSERT_EQ(isam::ADDREC(kIdFile, &a), isam::kOk);
  EXPECT_EQ(isam::ADDREC(kIdFile, &b), isam::kDuplicateKey);
  // The refused add leaves no entry under the id key either, although id 11 itself was free.
  EXPECT_FALSE(HasObject(kSymbol, 11));
  // The writers' way out: one store unit east until it fits.
  while (isam::ADDREC(kIdFile, &b) == isam::kDuplicateKey) ++b.Lon;
  EXPECT_EQ(+b.Lon, -600000 + 1);
  TObjectRecord route = Object(kRoute, 12, 36000000, -600000);
  EXPECT_EQ(isam::ADDREC(kIdFile, &route), isam::kOk) << "another type may share the position";
}

TEST_F(UserDb, NewObjectIdPassesOverIdsThatOwnPointsOrANote) {
  Open();
  // The same seed is set twice. The first run of draws predicts the candidates: each lies 1 to 100
  // above the one before. The second lets NewObjectId() draw the same ones, so after three
  // occupied ids it must answer the fourth. An additional rand() call inside it would break this
  // prediction.
  std::srand(7);
  int first = 1 + std::rand() % 100;
  int second = first + 1 + std::rand() % 100;
  int third = second + 1 + std::rand() % 100;
  int fourth = third + 1 + std::rand() % 100;
  // A lost object left a point numbered past 32767, another a note, a third its header.
  AddPoint(first, 40000);
  AddNote(second, "orphan");
  TObjectRecord header = Object(kLine, third, 5, 5);
  ASSERT_EQ(isam::ADDREC(kIdFile, &header), isam::kOk);
  std::srand(7);
  EXPECT_EQ(db->NewObjectId(), fourth);
}

TEST_F(UserDb, DeleteObjectRemovesHeaderPointsAndNoteOnlyForItsType) {
  Open();
  TObjectRecord track = Object(kTrack, 50, 1, 1), other = Object(kRoute, 51, 2, 2);
  ASSERT_EQ(isam::ADDREC(kIdFile, &track), isam::kOk);
  ASSERT_EQ(isam::ADDREC(kIdFile, &other), isam::kOk);
  // Number 40000 lies above the signed 16-bit range, so the deletion must treat point numbers as
  // unsigned to reach it. Objects 49 and 51 sit directly beside 50 and show whether the point scan
  // stops at the borders of its own object.
  for (uint16_t n : {0, 1, 2, 40000}) AddPoint(50, n);
  AddPoint(51, 1);
  AddPoint(49, 1);
  AddNote(50, "note of the track");
  AddNote(51, "note of the route");

  db->DeleteObject(kLine, 50);   // no line 50: nothing at all goes
  EXPECT_TRUE(HasObject(kTrack, 50));
  EXPECT_EQ(PointsOf(50), 4);
  EXPECT_TRUE(HasNote(50));

  db->DeleteObject(kTrack, 50);
  EXPECT_FALSE(HasObject(kTrack, 50));
  EXPECT_EQ(PointsOf(50), 0);
  EXPECT_FALSE(HasNote(50));
  EXPECT_EQ(DbError, isam::kOk);
  EXPECT_TRUE(HasObject(kRoute, 51));
  EXPECT_EQ(PointsOf(51), 1);
  EXPECT_EQ(PointsOf(49), 1);
  EXPECT_TRUE(HasNote(51));
}

TEST_F(UserDb, DeleteInsideAHeaderWalkLetsTheWalkGoOn) {
  Open();
  for (int id = 1; id <= 5; ++id) {
    // The id also serves as both coordinates, which keeps the type and position key unique.
    TObjectRecord t = Object(kTrack, id, id, id);
    ASSERT_EQ(isam::ADDREC(kIdFile, &t), isam::kOk);
    AddPoint(id, 0);
  }
  std::vector<int> walked;
  TKey1 from = ObjectKey(kTrack, 0);
  // The walk starts at the first track with id 0 or higher and steps on from the current key.
  // Deleting 1, 3 and 5 while standing on them must neither lose that place nor skip 2 and 4.
  for (int rc = isam::GTEREC(kIdKeyTypeId, from.b, &ObjectBuffer); rc == isam::kOk && ObjectBuffer.Type == kTrack;
       rc = isam::NXTREC(kIdKeyTypeId, &ObjectBuffer)) {
    walked.push_back(ObjectBuffer.Id);
    if (ObjectBuffer.Id % 2) db->DeleteObject(kTrack, ObjectBuffer.Id);
  }
  EXPECT_EQ(walked, (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(PointsOf(2) + PointsOf(4), 2);
  EXPECT_EQ(PointsOf(1) + PointsOf(3) + PointsOf(5), 0);
}

TEST_F(UserDb, WritingAPointAgainReplacesIt) {
  Open();
  AddPoint(9, 3, 111);
  AddPoint(9, 3, 222);
  // Object and point number form the key, so the second write finds the first record and changes
  // it: one point remains, with latitude 222.
  EXPECT_EQ(PointsOf(9), 1);
  TPointRecord p;
  ASSERT_EQ(isam::EQLREC(kPointKey, PointKey(9, 3).b, &p), isam::kOk);
  EXPECT_EQ(+p.Lat, 222);
}

TEST_F(UserDb, RebuildAllKeepsEverything) {
  View3DAvailable = 1;
  Open();
  TObjectRecord t = Object(kTrack, 5, -10, -20);
  ASSERT_EQ(isam::ADDREC(kIdFile, &t), isam::kOk);
  AddPoint(5, 1);
  AddNote(5, "x");
  boxes.clear();
  db->RebuildAll();
  EXPECT_EQ(boxes, std::vector<Box>{});
  EXPECT_TRUE(db->Usable());
  EXPECT_TRUE(HasObject(kTrack, 5));
  EXPECT_EQ(PointsOf(5), 1);
  EXPECT_TRUE(HasNote(5));
}

TEST_F(UserDb, DatabaseHeldByAnotherProcessIsLeftAlone) {
  Open();
  // Everything is closed before the fork, so the child opens the files for itself and does not
  // inherit them from the parent.
  db.reset();
  isam::CloseAllFiles();
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t holder = fork();
  if (holder == 0) {
    DbaseWin other(nullptr);
    char c = other.Usable() ? 'y' : 'n';
    // The byte tells the parent that the files are now held. The child then sleeps in pause() to
    // keep them, and leaves by _exit() so that it does not run the parent's exit handlers.
    if (write(ready[1], &c, 1) != 1) _exit(1);
    pause();
    _exit(0);
  }
  char c = 0;
  // This read blocks until the child has reported, without which Open() below could get to the
  // files first.
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, 'y');
  std::string indexBefore = ReadAll(Path("id.idx"));

  Open();
  kill(holder, SIGKILL);
  waitpid(holder, nullptr, 0);
  close(ready[0]);
  close(ready[1]);

  // A locked file goes straight from the failed open to the exit box. There is no rebuild step,
  // since that would rewrite an index in use by the other process.
  std::vector<Box> expected = {{"Open ID", "db-error: " + std::to_string(isam::kLocked)}, {"ERROR !!", "Exit"}};
  EXPECT_EQ(boxes, expected);
  EXPECT_FALSE(db->Usable());
  EXPECT_EQ(ReadAll(Path("id.idx")), indexBefore);
  EXPECT_TRUE(Exists(Path("point.idx")));
}

TEST_F(UserDb, MissingFolderEndsTheProgramAndLaterCallsStaySafe) {
  PointAt(folder + "/absent");
  Open();
  // An assertion, because the entries are indexed below; further boxes may follow the four
  // checked.
  ASSERT_GE(boxes.size(), 4u);
  EXPECT_EQ(boxes[0], Box("Open ID", "db-error: 15"));
  EXPECT_EQ(boxes[1], Box("Rebuild ID", "db-error: 15"));
  EXPECT_EQ(boxes[2].first, "Create ID");
  EXPECT_EQ(boxes[3], Box("ERROR !!", "Exit"));
  EXPECT_FALSE(db->Usable());

  boxes.clear();
  // With no file open, the calls still return: an id is positive, a deletion is silent, a point
  // write answers kFileNotOpen, and loading and saving the settings show one box between them.
  EXPECT_GT(db->NewObjectId(), 0);
  db->DeleteObject(kTrack, 1);
  PointBuffer = TPointRecord{};
  EXPECT_EQ(db->WritePointRecord(), isam::kFileNotOpen);
  db->LoadSetup();
  db->SaveSetup();
  EXPECT_EQ(boxes, (std::vector<Box>{{"Update Resource", "db-error: " + std::to_string(isam::kFileNotOpen)}}));
}

TEST_F(UserDb, UnreadableObjectFileIsNeverReplaced) {
  {
    std::ofstream(Path("id"), std::ios::binary) << std::string(5000, 'q');
  }
  Open();
  ASSERT_GE(boxes.size(), 4u);
  EXPECT_EQ(boxes[0], Box("Open ID", "db-error: " + std::to_string(isam::kDataDamaged)));
  EXPECT_EQ(boxes[1], Box("Rebuild ID", "db-error: " + std::to_string(isam::kDataDamaged)));
  // Creation is the last step of the ladder, and it refuses a name that exists. That refusal keeps
  // the 5000 bytes in place.
  EXPECT_EQ(boxes[2], Box("Create ID", "db-error: " + std::to_string(isam::kFileExists)));
  EXPECT_EQ(boxes[3], Box("ERROR !!", "Exit"));
  EXPECT_EQ(ReadAll(Path("id")), std::string(5000, 'q'));
}

// The maintenance rebuild when one file's index cannot be written (a full disk, here a file-size
// limit): that file is reported and left closed, the others are rebuilt and reopened, and the
// program is asked to end. A later start rebuilds the file from its intact data.
TEST_F(UserDb, RebuildAllReportsAFileItCannotRebuildAndGoesOnWithTheRest) {
  Open();
  TObjectRecord t = Object(kTrack, 5, -10, -20);
  ASSERT_EQ(isam::ADDREC(kIdFile, &t), isam::kOk);
  for (uint16_t n = 0; n < 3000; ++n) AddPoint(5, n, n);
  AddNote(5, "x");
  db->RebuildAll();   // the logs go into the data files: the limit below meets only the rebuild
  ASSERT_TRUE(db->Usable());

  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  // Exceeding the file-size limit raises SIGXFSZ, which would end the test program. When it is
  // ignored, the write fails with an error that the rebuild can report.
  sighandler_t oldHandler = signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  // Only the soft limit is lowered, so it can be raised again afterwards.
  small.rlim_cur = 40 * 1024;   // more than the ID and INFO indexes need, less than POINT's
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  os::SetGuiThread();
  int code = 0;
  // This takes away a quit request left from earlier, so the one found after the rebuild belongs
  // to the rebuild.
  os::TakeQuitRequest(&code);
  boxes.clear();
  db->RebuildAll();
  // The limit holds for the whole process and is lifted before the checks and the next Open().
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, oldHandler);

  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].first, "Rebuild POINT");
  EXPECT_EQ(boxes[1], Box("ERROR !!", "Exit"));
  EXPECT_TRUE(os::TakeQuitRequest(&code));
  EXPECT_FALSE(db->Usable());
  EXPECT_TRUE(HasObject(kTrack, 5)) << "ID was rebuilt and reopened";
  EXPECT_TRUE(HasNote(5)) << "INFO after it too";
  EXPECT_EQ(isam::GETFIL(kPointFile, isam::kFileMode), -1) << "POINT is left closed";

  Open();
  EXPECT_EQ(PointsOf(5), 3000) << "the next start finds every point";
  EXPECT_TRUE(db->Usable());
}

}  // namespace
