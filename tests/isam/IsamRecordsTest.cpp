// Record-level behaviour of the ISAM layer: unique keys, key order, the current record,
// variable-length records, batches and resources.
#include <algorithm>
#include <climits>
#include <tuple>

#include "tests/isam/IsamTestSupport.h"

using namespace isamtest;

namespace {

// Runs the record calls on two newly created files: headers of fixed length under three unique
// keys, and notes of variable length under one. Most tests add records, make one current by a
// search or a walk step, and then rewrite, delete or step on from it. Order matters, because the
// rewrite and delete calls name only the file and act on whichever record is current. Search
// targets pass through Target or TFRMKEY before a search on an open file. Outcomes are judged by
// return codes, by the record handed back and by listing the ids in key order.
class IsamRecords : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(isam::INTISAM(18, 15, 8), isam::kOk);
    headers = HeaderFile(dir / "hdr");
    notes = NoteFile(dir / "note");
    ASSERT_EQ(isam::CREIFIL(headers), isam::kOk);
    ASSERT_EQ(isam::CREIFIL(notes), isam::kOk);
  }
  void TearDown() override { isam::CloseAllFiles(); }

  void Add(const Header& h) { ASSERT_EQ(isam::ADDREC(kHeaders, &h), isam::kOk) << h.id; }

  // Ids in the order a walk over `key` from its first record gives them.
  std::vector<int32_t> Walk(int key) {
    std::vector<int32_t> ids;
    Header h;
    // The walk moves the current record, so a test must finish with its own position before
    // calling this. A read error ends the loop like the end of the file and shows as a shorter
    // list.
    for (int rc = isam::FRSREC(key, &h); rc == isam::kOk; rc = isam::NXTREC(key, &h)) ids.push_back(h.id);
    return ids;
  }

  TempFolder dir;
  isam::FileDefinition headers, notes;
};

TEST_F(IsamRecords, DuplicateOnAnyKeyAnswersTwoAndStoresNothing) {
  Add(MakeHeader(1, 10, 100, 200));
  struct Case {
    const char* what;
    Header h;
  } cases[] = {
      {"same type and id", MakeHeader(1, 10, 5, 5)},
      {"same type and position", MakeHeader(1, 11, 100, 200)},
      {"same id under another type", MakeHeader(2, 10, 7, 7)},
  };
  // The second case clashes on position alone and the third on id alone, so the other keys of
  // those records would have been accepted. A layer that enters keys one after the other has to
  // take back those already entered.
  for (const Case& c : cases) {
    EXPECT_EQ(isam::ADDREC(kHeaders, &c.h), isam::kDuplicateKey) << c.what;
    // Nothing of the refused record may be left in any key.
    EXPECT_EQ(isam::EQLKEY(kByTypeId, Target(kByTypeId, c.h).data()) != 0, c.h.type == 1 && c.h.id == 10) << c.what;
    // A key may be found only where it belongs to the stored record. For the second case (1, 11)
    // must be absent, while its position is found because record 10 owns it.
    EXPECT_EQ(isam::EQLKEY(kByTypePos, Target(kByTypePos, c.h).data()) != 0, c.h.type == 1 && c.h.lat == 100) << c.what;
  }
  EXPECT_EQ(Walk(kById), std::vector<int32_t>{10});
  EXPECT_EQ(Walk(kByTypePos), std::vector<int32_t>{10});

  // The same type at a position one unit east is a different key.
  Add(MakeHeader(1, 12, 100, 201));
  EXPECT_EQ(Walk(kByTypePos), (std::vector<int32_t>{10, 12}));
}

// Stored as plain two's complement and compared as unsigned bytes, -1 would sort after 0 and
// INT32_MIN after INT32_MAX. The records sit on those edges in both position segments.
TEST_F(IsamRecords, SignedSegmentsOrderNumerically) {
  // Ids are given in the order the key must return them; they are added shuffled.
  std::vector<Header> expected = {
      MakeHeader(1, 1, INT32_MIN, 0),      MakeHeader(1, 2, -54000000, -10),
      MakeHeader(1, 3, -54000000, 5),      MakeHeader(1, 4, -1, INT32_MAX),
      MakeHeader(1, 5, 0, INT32_MIN),      MakeHeader(1, 6, 0, -1),
      MakeHeader(1, 7, 0, 0),              MakeHeader(1, 8, 1, -300),
      MakeHeader(1, 9, 36000000, 6000000), MakeHeader(1, 10, INT32_MAX, INT32_MAX),
      MakeHeader(2, 11, INT32_MIN, INT32_MIN),
  };
  std::vector<Header> shuffled = expected;
  std::reverse(shuffled.begin(), shuffled.end());
  // Reversed and then rotated by four, the ids are added as 7 down to 1, then 11 down to 8. The
  // order is mixed but the same on every run.
  std::rotate(shuffled.begin(), shuffled.begin() + 4, shuffled.end());
  for (const Header& h : shuffled) Add(h);

  std::vector<int32_t> ids;
  for (const Header& h : expected) ids.push_back(h.id);
  EXPECT_EQ(Walk(kByTypePos), ids);

  // A walk of one type from (type, lowest latitude) sees exactly that type.
  Header h, from = MakeHeader(1, 0, INT32_MIN, INT32_MIN);
  std::vector<int32_t> southFirst;
  for (int rc = isam::GTEREC(kByTypePos, Target(kByTypePos, from).data(), &h); rc == isam::kOk && h.type == 1;
       rc = isam::NXTREC(kByTypePos, &h))
    southFirst.push_back(h.id);
  // Ids 1 to 10 have type 1. Id 11 has the lowest possible position, but under type 2, so it comes
  // next and ends the loop.
  EXPECT_EQ(southFirst.size(), 10u);

  // Searches around a negative key.
  Header probe = MakeHeader(1, 0, -54000000, 0);
  // The probe's position (-54000000, 0) lies between record 2 at -10 and record 3 at 5. No key
  // equals it, so the two searches must land on different neighbours.
  ASSERT_EQ(isam::GTEREC(kByTypePos, Target(kByTypePos, probe).data(), &h), isam::kOk);
  EXPECT_EQ(h.id, 3);
  ASSERT_EQ(isam::LTEREC(kByTypePos, Target(kByTypePos, probe).data(), &h), isam::kOk);
  EXPECT_EQ(h.id, 2);
  // The target is record 3's own key, and a strict search has to pass over it to record 4. The
  // step back then returns to 3.
  ASSERT_EQ(isam::GTREC(kByTypePos, Target(kByTypePos, expected[2]).data(), &h), isam::kOk);
  EXPECT_EQ(h.id, 4);
  ASSERT_EQ(isam::PRVREC(kByTypePos, &h), isam::kOk);
  EXPECT_EQ(h.id, 3);
}

TEST_F(IsamRecords, WalkContinuesAfterDeletingTheCurrentRecord) {
  for (int id = 1; id <= 6; ++id) Add(MakeHeader(1, id, id * 10, 0));
  Header h;
  std::vector<int32_t> seen;
  // Delete every even record from inside the walk.
  for (int rc = isam::FRSREC(kById, &h); rc == isam::kOk; rc = isam::NXTREC(kById, &h)) {
    seen.push_back(h.id);
    if (h.id % 2 == 0) {
      // The delete leaves no current record to read, yet the next step must go on from the place
      // the deleted key had. Restarting or skipping would show in the ids seen.
      ASSERT_EQ(isam::DELREC(kHeaders), isam::kOk);
    }
  }
  EXPECT_EQ(seen, (std::vector<int32_t>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(Walk(kById), (std::vector<int32_t>{1, 3, 5}));
  EXPECT_EQ(Walk(kByTypePos), (std::vector<int32_t>{1, 3, 5}));

  // Backwards from a deleted record, and nothing more to do with it.
  ASSERT_EQ(isam::EQLREC(kById, Target(kById, MakeHeader(1, 3, 0, 0)).data(), &h), isam::kOk);
  ASSERT_EQ(isam::DELREC(kHeaders), isam::kOk);
  // Deleting and rewriting need a record and are refused, but the place in the key is kept. The
  // step back from 3 therefore works, and reaches 1 because 2 was deleted earlier.
  EXPECT_EQ(isam::DELREC(kHeaders), isam::kNoCurrentRecord);
  EXPECT_EQ(isam::RWTREC(kHeaders, &h), isam::kNoCurrentRecord);
  ASSERT_EQ(isam::PRVREC(kById, &h), isam::kOk);
  EXPECT_EQ(h.id, 1);
}

TEST_F(IsamRecords, RewriteMovesTheKeyAndTheWalkFollowsIt) {
  for (int id = 1; id <= 4; ++id) Add(MakeHeader(1, id, id * 10, 0));
  Header h;
  ASSERT_EQ(isam::EQLREC(kById, Target(kById, MakeHeader(1, 2, 0, 0)).data(), &h), isam::kOk);
  h.lat = 35;   // between records 3 and 4 by position
  std::strcpy(h.name, "moved");
  ASSERT_EQ(isam::RWTREC(kHeaders, &h), isam::kOk);
  // The record was found by id, but this step uses the position key and starts from the rewritten
  // value. From 35 the next is record 4 at 40; from the old 20 it would have been record 3.
  ASSERT_EQ(isam::NXTREC(kByTypePos, &h), isam::kOk);
  EXPECT_EQ(h.id, 4);
  EXPECT_EQ(Walk(kByTypePos), (std::vector<int32_t>{1, 3, 2, 4}));
  EXPECT_EQ(isam::EQLKEY(kByTypePos, Target(kByTypePos, MakeHeader(1, 0, 20, 0)).data()), 0);

  // A rewrite onto another record's position is refused and changes nothing.
  ASSERT_EQ(isam::EQLREC(kById, Target(kById, MakeHeader(1, 1, 0, 0)).data(), &h), isam::kOk);
  Header clash = h;
  // Type 1 at (30, 0) is record 3's position. The two searches below show that records 1 and 3 are
  // still found where they were.
  clash.lat = 30;
  EXPECT_EQ(isam::RWTREC(kHeaders, &clash), isam::kDuplicateKey);
  ASSERT_EQ(isam::EQLREC(kByTypePos, Target(kByTypePos, MakeHeader(1, 0, 10, 0)).data(), &h), isam::kOk);
  EXPECT_EQ(h.id, 1);
  ASSERT_EQ(isam::EQLREC(kByTypePos, Target(kByTypePos, MakeHeader(1, 0, 30, 0)).data(), &h), isam::kOk);
  EXPECT_EQ(h.id, 3);
}

TEST_F(IsamRecords, KeyLookupLeavesTheCurrentRecord) {
  for (int id = 1; id <= 5; ++id) Add(MakeHeader(1, id, id, id));
  Header h;
  ASSERT_EQ(isam::EQLREC(kById, Target(kById, MakeHeader(1, 2, 0, 0)).data(), &h), isam::kOk);
  // EQLKEY and FirstKeyAtOrAfter only ask the index. Had one of them moved the current record from
  // 2, the step below would not give 3.
  EXPECT_NE(isam::EQLKEY(kById, Target(kById, MakeHeader(1, 5, 0, 0)).data()), 0);
  EXPECT_EQ(isam::EQLKEY(kById, Target(kById, MakeHeader(1, 9, 0, 0)).data()), 0);
  uint8_t key[4];
  EXPECT_NE(isam::FirstKeyAtOrAfter(kById, Target(kById, MakeHeader(1, 4, 0, 0)).data(), key), 0);
  ASSERT_EQ(isam::NXTREC(kById, &h), isam::kOk);
  EXPECT_EQ(h.id, 3);
}

TEST_F(IsamRecords, ReadAheadNeverServesStaleRecords) {
  for (int id = 1; id <= 40; ++id) Add(MakeHeader(1, id, id, 0));
  Header h;
  ASSERT_EQ(isam::FRSREC(kById, &h), isam::kOk);
  // Ten steps in one direction give the layer reason to fetch records in advance, so 12 and 13 may
  // already be in memory when they are changed below.
  for (int i = 0; i < 10; ++i) ASSERT_EQ(isam::NXTREC(kById, &h), isam::kOk);
  ASSERT_EQ(h.id, 11);
  // Change a record further on through another search, then walk on.
  Header later;
  ASSERT_EQ(isam::EQLREC(kById, Target(kById, MakeHeader(1, 13, 0, 0)).data(), &later), isam::kOk);
  std::strcpy(later.name, "new");
  ASSERT_EQ(isam::RWTREC(kHeaders, &later), isam::kOk);
  ASSERT_EQ(isam::EQLREC(kById, Target(kById, MakeHeader(1, 12, 0, 0)).data(), &h), isam::kOk);
  ASSERT_EQ(isam::DELREC(kHeaders), isam::kOk);
  // Two stale answers are possible here: the deleted record 12, or record 13 with its old name.
  ASSERT_EQ(isam::NXTREC(kById, &h), isam::kOk);
  EXPECT_EQ(h.id, 13);
  EXPECT_STREQ(h.name, "new");
  Add(MakeHeader(1, 100, 100, 0));
  ASSERT_EQ(isam::EQLREC(kById, Target(kById, MakeHeader(1, 13, 0, 0)).data(), &h), isam::kOk);
  int count = 0;
  while (isam::NXTREC(kById, &h) == isam::kOk) ++count;
  EXPECT_EQ(count, 28);   // 14..40 and the new 100
  // The last NXTREC fails and must leave the caller's record as it was, so h still holds the final
  // one read.
  EXPECT_EQ(h.id, 100);
}

TEST_F(IsamRecords, VariableRecordsCopyOnlyTheFixedPartOnSearch) {
  std::vector<uint8_t> rec(8 + 300);
  Note n;
  n.id = 42;
  std::memcpy(rec.data(), &n, sizeof n);
  for (size_t i = 8; i < rec.size(); ++i) rec[i] = static_cast<uint8_t>('a' + i % 26);
  ASSERT_EQ(isam::ADDVREC(kNotes, rec.data(), static_cast<int>(rec.size())), isam::kOk);
  // The length differs but the key is the same, and the key alone decides what a duplicate is.
  EXPECT_EQ(isam::ADDVREC(kNotes, rec.data(), 9), isam::kDuplicateKey);
  // Seven bytes do not cover the fixed part of eight. The key is a duplicate as well, so the
  // length has to be checked first to give this answer.
  EXPECT_EQ(isam::ADDVREC(kNotes, rec.data(), 7), isam::kBadRecordLength);

  // The filler 0xEE lies outside the letters used in the record, so a byte written too far would
  // be seen.
  std::vector<uint8_t> buf(400, 0xEE);
  // The key is made of bytes 2 to 7 of the record. TFRMKEY changes this copy in place, and the
  // searches below reuse it as it then stands.
  std::vector<uint8_t> target(rec.begin() + 2, rec.begin() + 8);
  ASSERT_EQ(isam::TFRMKEY(kNoteKey, target.data()), isam::kOk);
  ASSERT_EQ(isam::EQLREC(kNoteKey, target.data(), buf.data()), isam::kOk);
  EXPECT_TRUE(std::equal(rec.begin(), rec.begin() + 8, buf.begin()));
  EXPECT_EQ(buf[8], 0xEE) << "a search copies the fixed part only";
  EXPECT_EQ(isam::GETVLEN(kNotes), 308);

  // Reads the current record, found by the search above, from its first byte. A caller's size
  // below the record's 308 bytes is no error.
  ASSERT_EQ(isam::REDVREC(kNotes, buf.data(), 100), isam::kOk);
  EXPECT_TRUE(std::equal(rec.begin(), rec.begin() + 100, buf.begin()));
  EXPECT_EQ(buf[100], 0xEE) << "the read stops at the caller's size";

  // Shorter rewrite, then delete.
  ASSERT_EQ(isam::RWTVREC(kNotes, rec.data(), 20), isam::kOk);
  // The length is asked twice, right after the rewrite and after a new search, so both the
  // remembered value and the stored one must be 20.
  EXPECT_EQ(isam::GETVLEN(kNotes), 20);
  ASSERT_EQ(isam::EQLREC(kNoteKey, target.data(), buf.data()), isam::kOk);
  EXPECT_EQ(isam::GETVLEN(kNotes), 20);
  ASSERT_EQ(isam::DELVREC(kNotes), isam::kOk);
  EXPECT_EQ(isam::GETVLEN(kNotes), 0);
  EXPECT_EQ(isam::EQLKEY(kNoteKey, target.data()), 0);
}

TEST_F(IsamRecords, BatchReadsAllRecordsOfOnePrefix) {
  // Points of owners 6, 7 and 8 stored in the header file's (type, id) key: type stands in
  // for the owner, id for the point number (negative numbers first).
  for (int owner : {8, 6, 7})
    for (int number = -2; number < (owner == 7 ? 1198 : 3); ++number)
      Add(MakeHeader(owner, owner * 100000 + number, owner * 100000 + number, 0));

  isam::BatchRequest request;
  // Only the first two bytes of the key are compared, and these hold the type. The id in the
  // target therefore plays no part in which records match.
  request.significantLength = 2;
  Header from = MakeHeader(7, 0, 0, 0);
  std::vector<uint8_t> target = Target(kByTypeId, from);
  constexpr int kEntry = 4 + sizeof(Header);
  // Holds 500 entries, and the ten spare bytes are too few for another. Owner 7 has the numbers -2
  // to 1197, which makes 1200 records delivered as 500, 500 and 200. Only whole entries may be
  // returned.
  std::vector<uint8_t> buffer(500 * kEntry + 10);
  std::vector<int32_t> numbers;
  std::vector<uint32_t> returned;
  for (int rc = isam::BATSET(kByTypeId, target.data(), &request, buffer.data(), static_cast<int>(buffer.size()), isam::kBatchFirst);
       rc == isam::kOk;
       rc = isam::BATSET(kByTypeId, target.data(), &request, buffer.data(), static_cast<int>(buffer.size()), isam::kBatchNext)) {
    EXPECT_EQ(request.total, 1200u);
    returned.push_back(request.returned);
    for (uint32_t i = 0; i < request.returned; ++i) {
      Header h;
      // Copied out rather than cast, because an entry's place in the byte buffer need not suit the
      // alignment of Header. The four bytes before it hold the record's position.
      std::memcpy(&h, buffer.data() + i * kEntry + 4, sizeof h);
      EXPECT_EQ(h.type, 7);
      uint32_t pos;
      std::memcpy(&pos, buffer.data() + i * kEntry, 4);
      EXPECT_NE(pos, 0u);
      numbers.push_back(h.id);
    }
    // What is available counts the records still to come after this call: 700, then 200, then 0.
    EXPECT_EQ(request.available, 1200u - numbers.size());
  }
  EXPECT_EQ(returned, (std::vector<uint32_t>{500, 500, 200}));
  ASSERT_EQ(numbers.size(), 1200u);
  // Number -2 of owner 7 is stored as 7 * 100000 - 2.
  EXPECT_EQ(numbers.front(), 699998);
  EXPECT_TRUE(std::is_sorted(numbers.begin(), numbers.end()));
  EXPECT_EQ(isam::BATSET(kByTypeId, nullptr, nullptr, nullptr, 0, isam::kBatchClose), isam::kOk);

  // An owner without records.
  std::vector<uint8_t> none = Target(kByTypeId, MakeHeader(9, 0, 0, 0));
  EXPECT_EQ(isam::BATSET(kByTypeId, none.data(), &request, buffer.data(), static_cast<int>(buffer.size()), isam::kBatchFirst),
            isam::kNotFound);
  // The request still carries the figures of the earlier batch, so a search that finds nothing has
  // to reset them.
  EXPECT_EQ(request.total, 0u);
  EXPECT_EQ(request.returned, 0u);
}

TEST_F(IsamRecords, ResourcesAreKeptByNameOutsideTheRecords) {
  std::vector<uint8_t> res(100);
  uint32_t type = 0x10001, number = 1;
  std::memcpy(res.data(), &type, 4);
  std::memcpy(res.data() + 4, &number, 4);
  std::memcpy(res.data() + 8, "Setup", 6);
  res[99] = 0x5A;
  // An update does not create: the resource has to be added first, and adding it a second time is
  // refused as well.
  EXPECT_EQ(isam::UPDRES(kHeaders, res.data(), 100), isam::kResourceNotFound);
  ASSERT_EQ(isam::ADDRES(kHeaders, res.data(), 100), isam::kOk);
  EXPECT_EQ(isam::ADDRES(kHeaders, res.data(), 100), isam::kResourceExists);
  // Without this change, the read below could not tell an update that was stored from one that was
  // merely accepted.
  res[50] = 7;
  ASSERT_EQ(isam::UPDRES(kHeaders, res.data(), 100), isam::kOk);

  // The buffer is 20 bytes longer than the resource, and what lies beyond the stored 100 bytes
  // must stay untouched.
  std::vector<uint8_t> got(120, 0xEE);
  ASSERT_EQ(isam::GETRES(kHeaders, "Setup", got.data(), 120, isam::kResourceByName), isam::kOk);
  EXPECT_TRUE(std::equal(res.begin(), res.end(), got.begin()));
  EXPECT_EQ(got[100], 0xEE);
  EXPECT_EQ(isam::GETRES(kHeaders, "Other", got.data(), 120, isam::kResourceByName), isam::kResourceNotFound);
  EXPECT_EQ(Walk(kById), std::vector<int32_t>{}) << "a resource is no record";
}

TEST_F(IsamRecords, CallsOnFilesNotOpenAnswerWithoutCrashing) {
  Header h;
  uint8_t buf[64] = {};
  isam::BatchRequest request;
  // The fixture opens nothing under this file number or this key number.
  const int kMissingFile = 8, kMissingKey = 9;
  // The calls run while the list is being built, so they have all returned before the first result
  // is compared.
  std::vector<std::pair<const char*, int>> results = {
      {"ADDREC", isam::ADDREC(kMissingFile, &h)},
      {"RWTREC", isam::RWTREC(kMissingFile, &h)},
      {"DELREC", isam::DELREC(kMissingFile)},
      {"ADDVREC", isam::ADDVREC(kMissingFile, buf, 10)},
      {"RWTVREC", isam::RWTVREC(kMissingFile, buf, 10)},
      {"DELVREC", isam::DELVREC(kMissingFile)},
      {"REDVREC", isam::REDVREC(kMissingFile, buf, 10)},
      {"EQLREC", isam::EQLREC(kMissingKey, buf, &h)},
      {"GTEREC", isam::GTEREC(kMissingKey, buf, &h)},
      {"GTREC", isam::GTREC(kMissingKey, buf, &h)},
      {"LTEREC", isam::LTEREC(kMissingKey, buf, &h)},
      {"FRSREC", isam::FRSREC(kMissingKey, &h)},
      {"NXTREC", isam::NXTREC(kMissingKey, &h)},
      {"PRVREC", isam::PRVREC(kMissingKey, &h)},
      {"TFRMKEY", isam::TFRMKEY(kMissingKey, buf)},
      {"BATSET", isam::BATSET(kMissingKey, buf, &request, buf, 64, isam::kBatchFirst)},
      {"ADDRES", isam::ADDRES(kMissingFile, buf, 20)},
      {"UPDRES", isam::UPDRES(kMissingFile, buf, 20)},
      {"GETRES", isam::GETRES(kMissingFile, "Setup", buf, 20, isam::kResourceByName)},
  };
  for (auto& [call, rc] : results) EXPECT_EQ(rc, isam::kFileNotOpen) << call;
  // These calls answer with a value and not a status code, so a file that is not open shows as 0,
  // or as -1 for GETFIL.
  EXPECT_EQ(isam::EQLKEY(kMissingKey, buf), 0);
  EXPECT_EQ(isam::GETVLEN(kMissingFile), 0);
  EXPECT_EQ(isam::GETFIL(kMissingFile, isam::kFileMode), -1);
  EXPECT_EQ(isam::GETFIL(kHeaders, isam::kFileMode), 0x42);
  // A walk step before any search has nothing to continue from.
  EXPECT_EQ(isam::NXTREC(kById, &h), isam::kNoCurrentRecord);
}

}  // namespace
