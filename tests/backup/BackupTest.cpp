// Backup to zip or the removable medium, restore from them, and what a failure leaves.
#include <random>

#include <zip.h>

#include "tests/backup/BackupFixture.h"

namespace backuptest {
namespace {

// Transfer flags in the data page's order.
int Export(bool tracks, bool routes, bool symbols, bool lines, bool selection = false, bool area = false) {
  // False then true in the first two flags asks for an export; a move sets the first, and a
  // restore leaves both false. The last flag is for depths, which have tests of their own.
  return TransferUserData(false, true, false, selection, area, tracks, routes, symbols, lines, false);
}
int Restore(bool tracks = true, bool routes = true, bool symbols = true, bool lines = true) {
  return TransferUserData(false, false, false, false, false, tracks, routes, symbols, lines, false);
}

class Backup : public BackupTest {
 protected:
  // One of every kind, with points and notes where a kind has them.
  void StoreSample() {
    // The objects lie 100000 units apart, a sixth of a degree, so Find can tell them apart by
    // position. The line, the circle zone and the rectangle are all counted as lines, hence
    // lines:3 after a full restore.
    track = Store(Object(kTrack, 0, 36000000, 6000000), 3, "track note");
    route = Store(Object(kRoute, 0, 36100000, 6100000), 2);
    symbol = Store(Object(kSymbol, 0, 36200000, 6200000), 0, "symbol note");
    line = Store(Object(kLine, 0, 36300000, 6300000), 4);
    Store(Object(kCircleZone, 0, 36400000, 6400000));
    Store(Object(kRectangle, 0, 36500000, 6500000));
  }
  int32_t track = 0, route = 0, symbol = 0, line = 0;
};

TEST_F(Backup, ZipBackupRestoresEveryObjectWithPointsAndNotes) {
  // The second password holds a byte above 127, so the round trip also covers passwords outside
  // ASCII.
  for (const char* password : {"", "Sj\xF8" "mann"}) {
    SCOPED_TRACE(password);
    PointAt(folder + "/db1");
    Open();
    // The second round finds the first round's objects still in db1; without deleting them the
    // sample would be there twice.
    for (const TObjectRecord& o : Objects()) db->DeleteObject(o.Type, o.Id);
    StoreSample();
    std::snprintf(ZipPassword, sizeof ZipPassword, "%s", password);
    SetDataFile(folder + "\\BACKUP.ZIP");
    // An archive left from the first round would bring up the question whether to replace it, and
    // no answer is queued for that.
    fs::remove(folder + "/BACKUP.ZIP");
    ASSERT_EQ(Export(true, true, true, true), 1);
    ASSERT_TRUE(Exists(Path("BACKUP.ZIP")));
    std::vector<TObjectRecord> before = Objects();

    // The second database must start empty in both rounds, because a restore skips objects that
    // are already there.
    fs::remove_all(folder + "/db2");
    fs::create_directory(folder + "/db2");
    OpenSecondDatabase();
    ASSERT_EQ(Restore(), 1);
    EXPECT_EQ(TransferredBox(), "tracks:1 routes:1 symbols:1 lines:3 error:0");
    std::vector<TObjectRecord> after = Objects();
    ASSERT_EQ(after.size(), before.size());
    // Objects are matched by type and position, since the restore gives them ids of its own.
    for (const TObjectRecord& b : before) {
      const TObjectRecord* a = Find(b.Type, b.Lat, b.Lon);
      ASSERT_NE(a, nullptr) << "type " << b.Type;
      EXPECT_EQ(std::memcmp(a->Name, b.Name, sizeof b.Name), 0);
      EXPECT_EQ(a->Time, b.Time);
      const int32_t id = a->Id;
      // The counts StoreSample gave: three for the track, two for the route, four for the line,
      // none for the other kinds.
      const int expected = b.Type == kTrack ? 3 : b.Type == kRoute ? 2 : b.Type == kLine ? 4 : 0;
      std::vector<TPointRecord> points = Points(id);
      ASSERT_EQ(static_cast<int>(points.size()), expected);
      for (size_t i = 0; i < points.size(); ++i) {
        // Store numbered the points from 0, so the first one comes back as 1 while its position
        // and value are unchanged.
        EXPECT_EQ(points[i].Number, i + 1) << "numbered from 1 in the stream";
        EXPECT_EQ(points[i].Lat, b.Lat + 1000 * static_cast<int>(i));
        EXPECT_EQ(points[i].Value1, 10 + i);
      }
      if (b.Type == kTrack) {
        EXPECT_EQ(Note(id), "track note");
      }
      if (b.Type == kSymbol) {
        EXPECT_EQ(Note(id), "symbol note");
      }
    }
  }
}

TEST_F(Backup, RestoringTheSameBackupTwiceAddsNothingTheSecondTime) {
  StoreSample();
  SetDataFile(folder + "\\TWICE.ZIP");
  ASSERT_EQ(Export(true, true, true, true), 1);
  OpenSecondDatabase();
  Restore();
  const size_t first = Objects().size();
  // Without this TransferredBox would return the first restore's counts.
  boxes.clear();
  Restore();
  EXPECT_EQ(Objects().size(), first);
  // Objects already present are neither counted as restored nor reported as errors.
  EXPECT_EQ(TransferredBox(), "tracks:0 routes:0 symbols:0 lines:0 error:0");
}

TEST_F(Backup, WrongPasswordRestoresNothingAndSaysSo) {
  StoreSample();
  std::strcpy(ZipPassword, "riktig");
  SetDataFile(folder + "\\PW.ZIP");
  ASSERT_EQ(Export(true, true, true, true), 1);
  OpenSecondDatabase();
  // Both no password and a wrong one must fail, each with the box and without a single object
  // stored.
  for (const char* attempt : {"", "galt"}) {
    boxes.clear();
    std::strcpy(ZipPassword, attempt);
    // The result is 1 although nothing came back: it tells that a transfer was carried out, and
    // only the boxes tell how it ended. A result of 0 means that nothing was chosen or the
    // navigator said no.
    EXPECT_EQ(Restore(), 1);
    EXPECT_TRUE(SawBox("FEROLV.DAT", "Error un-zip !")) << attempt;
    EXPECT_TRUE(Objects().empty());
  }
}

TEST_F(Backup, StreamCountsThePointsItCarriesNotTheHeader) {
  // A stale header count: five claimed, three stored. The next object must keep its own points.
  TObjectRecord stale = Object(kTrack, 0, 37000000, 7000000);
  // If the stream repeated the five, the reader would take the bytes of the next object for the
  // two absent points.
  stale.Count = 5;
  Store(stale, 3);
  TObjectRecord fresh = Object(kTrack, 0, 37100000, 7100000);
  fresh.Count = 0;   // not yet known, as after a list import
  Store(fresh, 4);
  TObjectRecord single = Object(kRoute, 0, 37200000, 7200000);
  single.Count = 2;
  Store(single, 1);
  SetDataFile(folder + "\\COUNT.ZIP");
  ASSERT_EQ(Export(true, true, false, false), 1);
  OpenSecondDatabase();
  Restore();
  // The route with one point is left out without being counted as an error, so only the two tracks
  // appear.
  EXPECT_EQ(TransferredBox(), "tracks:2 routes:0 symbols:0 lines:0 error:0");
  ASSERT_NE(Find(kTrack, 37000000, 7000000), nullptr);
  EXPECT_EQ(Points(Find(kTrack, 37000000, 7000000)->Id).size(), 3u);
  ASSERT_NE(Find(kTrack, 37100000, 7100000), nullptr);
  EXPECT_EQ(Points(Find(kTrack, 37100000, 7100000)->Id).size(), 4u);
  EXPECT_EQ(Find(kRoute, 37200000, 7200000), nullptr) << "a route of one point is not a route";
}

// Each object stands for one rule: red passes the colour filter, blue fails it but is picked by
// id, green has neither. Of the two routes only the active one goes along.
TEST_F(Backup, SelectionTakesFiltersPickedObjectsAndTheActiveRoute) {
  TObjectRecord red = Object(kTrack, 0, 38000000, 8000000);
  red.Colour = 1;
  Store(red, 2);
  TObjectRecord blue = Object(kTrack, 0, 38100000, 8100000);
  blue.Colour = 2;
  const int32_t blueId = Store(blue, 2);
  TObjectRecord green = Object(kTrack, 0, 38200000, 8200000);
  green.Colour = 3;
  Store(green, 2);
  const int32_t active = Store(Object(kRoute, 0, 38300000, 8300000), 2);
  Store(Object(kRoute, 0, 38400000, 8400000), 2);
  TrackFilterByColour = 1;
  TrackFilterColour = 1;
  SelectedTrackId = blueId;
  ActiveRouteId = active;
  SetDataFile(folder + "\\SEL.ZIP");
  ASSERT_EQ(Export(true, true, false, false, true), 1);
  // An id belongs to its own database; kept, it could point at some other route in the second one.
  ActiveRouteId = 0;
  OpenSecondDatabase();
  Restore();
  EXPECT_NE(Find(kTrack, 38000000, 8000000), nullptr);
  EXPECT_NE(Find(kTrack, 38100000, 8100000), nullptr);
  EXPECT_EQ(Find(kTrack, 38200000, 8200000), nullptr);
  EXPECT_NE(Find(kRoute, 38300000, 8300000), nullptr);
  EXPECT_EQ(Find(kRoute, 38400000, 8400000), nullptr);
}

// The label is compared whole, byte for byte, including the closing NUL. Lines are not chosen in
// the first export, so the label has no entry for them.
TEST_F(Backup, LabelSaysWhatWasWrittenAndIsNulTerminated) {
  StoreSample();
  std::strcpy(DataFileTitle, "tur.zip");
  SetDataFile(folder + "\\TUR.ZIP");
  ASSERT_EQ(Export(true, true, true, false), 1);
  EXPECT_EQ(ReadFile(Path("TUR.txt")),
            std::string("Ferolund V backup 18/12-2025: \n--> tur.zip\n1 tracks, all\n1 routes, all\n1 symbols, all\n") +
                '\0');

  // An area with filtered symbols; the password is named, never written.
  Store(Object(kSymbol, 0, 36200100, 6200100));
  // The letter x occurs nowhere else in the expected label, so searching for it at the end proves
  // that the password was not written.
  std::strcpy(ZipPassword, "x");
  SymbolFilterByTime = SymbolFilterByColour = 1;
  SymbolFilterColour = 2;
  SymbolFilterFrom = 1766016000;   // 18 Dec 2025 00:00 UTC
  // The last second of the same day, 86399 after the start, so both ends of the period print as
  // 18/12.
  SymbolFilterTo = 1766102399;
  SymbolFilterAfter = 1767225600;  // 1 Jan 2026
  // One degree is 600000 units: 36000000 is 60 degrees north and 36300000 is 60 degrees 30
  // minutes. The label prints the lower bound first although the area holds the upper one first.
  TransferAreaStore = {36300000, 36000000, 6300000, 6000000};
  // TUR.ZIP exists from the first export, so this one asks before replacing it.
  answers = {os::IDYES};
  ASSERT_EQ(Export(false, true, true, false, true, true), 1);
  std::string label = ReadFile(Path("TUR.txt"));
  // The degree sign and the å are single Latin-1 bytes, written as escapes so that the encoding of
  // the source does not matter.
  EXPECT_EQ(label, std::string("Ferolund V backup 18/12-2025: \n--> tur.zip (Passord !)\n"
                               " 60\xB0 00.000 N -  60\xB0 30.000 N\n 10\xB0 00.000 E -  10\xB0 30.000 E\n"
                               "0 routes, 0 symbols, 18/12-2025 -> 18/12-2025 + 01/01-2026 +bl\xE5\n") +
                       '\0');
  EXPECT_EQ(label.find('x'), std::string::npos);
}

TEST_F(Backup, ExistingTargetIsReplacedOnlyWhenTheNavigatorAgrees) {
  StoreSample();
  SetDataFile(folder + "\\KEEP.ZIP");
  // The old file is no zip at all: the question depends on the file being there, not on what it
  // contains.
  WriteFile(Path("KEEP.ZIP"), "older backup");
  boxes.clear();
  answers = {os::IDNO};
  EXPECT_EQ(Export(true, false, false, false), 0);
  EXPECT_EQ(ReadFile(Path("KEEP.ZIP")), "older backup");
  // Exactly one box shows that a refusal ends the export at once, with no error box after it.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], (userdbtest::Box{"Ferolund Backup", "Fil inneholder data !\nSlette data og fortsette ?"}));
  answers = {os::IDYES};
  EXPECT_EQ(Export(true, false, false, false), 1);
  EXPECT_NE(ReadFile(Path("KEEP.ZIP")), "older backup");
  EXPECT_EQ(Export(false, false, false, false), 0) << "nothing chosen";
}

TEST_F(Backup, DisketteBackupReplacesTheMediumsFilesAndRestoresFromThem) {
  StoreSample();
  WriteFile(folder + "/A/ferolv.zip", "old");
  WriteFile(folder + "/A/ferold.zip", "old depths");
  // One answer is queued for two old files: a single yes covers both the object archive and the
  // depth archive.
  answers = {os::IDYES};
  ASSERT_EQ(Export(true, false, true, false), 1);   // DataFilePath empty: the medium
  // The old depth archive goes even though this export holds no depths, so the medium does not mix
  // two backups.
  EXPECT_FALSE(fs::exists(folder + "/A/ferold.zip"));
  EXPECT_TRUE(fs::exists(folder + "/A/ferolv.zip"));
  // The 42 characters are the heading and the title line; with DataFileTitle empty the title is
  // plain ferolv.
  EXPECT_EQ(ReadFile(folder + "/A/ferolv.txt").substr(0, 42), "Ferolund V backup 18/12-2025: \n--> ferolv\n");
  OpenSecondDatabase();
  Restore();
  EXPECT_EQ(TransferredBox(), "tracks:1 routes:0 symbols:1 lines:0 error:0");
}

TEST_F(Backup, DisketteRefusesAnArchiveTooLargeForItAndLabelsTheError) {
  // Notes of random bytes do not compress: some 310 of them fill more than a diskette holds.
  std::mt19937 gen(11);
  // 310 notes of 4792 bytes make 1485520 bytes, just above the limit of 1450000 that the label
  // names. The fixed seed gives the same bytes in each run.
  for (int i = 0; i < 310; ++i) {
    std::string note(4792, '\0');
    for (char& c : note) c = static_cast<char>(gen());
    // Adding i to the latitude gives each symbol a position of its own.
    Store(Object(kSymbol, 0, 36000000 + i, 6000000), 0, note);
  }
  ASSERT_EQ(Export(false, false, true, false), 1);
  EXPECT_TRUE(SawBox("Ferolund Backup", "Datamengde for stor til diskett !\nReduser utvalg og prøv igjen !"));
  EXPECT_FALSE(fs::exists(folder + "/A/ferolv.zip"));
  // The archive is built in the dictionary folder and measured there, so it can still be read
  // after the medium has refused it. The label on the medium carries its size in place of a normal
  // heading.
  const std::string size = std::to_string(fs::file_size(Path("ferolv.zip")));
  EXPECT_EQ(ReadFile(folder + "/A/ferolv.txt"),
            "Ferolund V backup error !\n" + size + " bytes (max: 1450000)\n\n310 symbols, all\n" + std::string(1, '\0'));
}

TEST_F(Backup, MoveDeletesOnlyWhatIsSafelyInTheArchive) {
  StoreSample();
  // The stream cannot be written: nothing may be deleted, and no success is reported.
  std::snprintf(DictionaryFolder, sizeof DictionaryFolder, "%s/no-such-folder/", folder.c_str());
  // The first flag makes this a move: export first, delete afterwards. With the dictionary folder
  // missing the export fails, and all six objects must still be there.
  EXPECT_EQ(TransferUserData(true, false, false, false, false, true, true, true, true, false), 1);
  EXPECT_TRUE(SawBox("Ferolund Backup", "Error zip !"));
  EXPECT_EQ(Objects().size(), 6u);
  // The label is held back too, so nothing on disk suggests a finished move.
  EXPECT_FALSE(fs::exists(folder + "/data/deleted.txt"));

  std::snprintf(DictionaryFolder, sizeof DictionaryFolder, "%s/", folder.c_str());
  SelectedTrackId = track;
  EXPECT_EQ(TransferUserData(true, false, false, false, false, true, false, false, false, false), 1);
  // One track of six objects is gone, together with its three points and its note.
  EXPECT_EQ(Objects().size(), 5u);
  EXPECT_FALSE(HasObject(kTrack, track));
  EXPECT_EQ(PointsOf(track), 0);
  EXPECT_FALSE(HasNote(track));
  // The move sets DataFilePath to its own archive, which is why the restore below needs no
  // SetDataFile.
  EXPECT_EQ(std::string(DataFilePath), std::string(ProgramFolder) + "\\data\\deleted.zip");
  // What was moved out comes back from there.
  Restore(true, false, false, false);
  EXPECT_EQ(TransferredBox(), "tracks:1 routes:0 symbols:0 lines:0 error:0");
}

TEST_F(Backup, ASecondMoveAsksBeforeItReplacesTheFirstMovesArchive) {
  StoreSample();
  SelectedTrackId = track;
  ASSERT_EQ(TransferUserData(true, false, false, false, false, true, false, false, false, false), 1);
  ASSERT_FALSE(HasObject(kTrack, track));
  const std::string archive = folder + "/data/deleted.zip";
  // Kept as bytes so that the later comparison shows an untouched file and not merely an existing
  // one.
  const std::string first = ReadFile(archive);
  ASSERT_FALSE(first.empty());
  // The navigator picks another file on the data page; a move still writes the archive.
  SetDataFile(folder + "\\ELSEWHERE.ZIP");
  boxes.clear();
  answers = {os::IDNO};
  EXPECT_EQ(TransferUserData(true, false, false, false, false, false, true, false, false, false), 0);
  // Comparing the whole list proves that the question was the only box, and that the file picked
  // on the data page did not spare the navigator from it.
  EXPECT_EQ(boxes, (std::vector<userdbtest::Box>{{"Ferolund Backup", "Fil inneholder data !\nSlette data og fortsette ?"}}));
  EXPECT_EQ(ReadFile(archive), first) << "the first move's objects are still there";
  EXPECT_TRUE(HasObject(kRoute, route)) << "nothing moved";
  EXPECT_FALSE(fs::exists(Path("ELSEWHERE.ZIP")));
}

TEST_F(Backup, RestoreFromTheWorkingCopyItselfKeepsIt) {
  StoreSample();
  SetDataFile(folder + "\\X.ZIP");
  ASSERT_EQ(Export(true, true, true, true), 1);
  // The working copy in the dictionary folder chosen as the file to restore.
  SetDataFile(folder + "\\FEROLV.ZIP");
  OpenSecondDatabase();
  Restore();
  EXPECT_EQ(TransferredBox(), "tracks:1 routes:1 symbols:1 lines:3 error:0");
  // Source and working copy are the same file here, and copying a file onto itself could empty it;
  // a size above 100 bytes shows that the contents survived.
  EXPECT_GT(fs::file_size(Path("ferolv.zip")), 100u);
}

constexpr const char* kStreamBox = "FEROLV.DAT";

// Streams as another station or a damaged medium may hand them over.
class DamagedStream : public BackupTest {
 protected:
  // Builds the archive without the export code, so a stream can hold what an export would not
  // write. A failed assertion here leaves only this helper, not the test that called it.
  void Pack(const std::string& stream) {
    WriteFile(Path("made.dat"), stream);
    ASSERT_EQ(zipfile::Pack({Path("IN.ZIP"), Path("made.dat"), "ferolv.dat", 6, ""}), zipfile::kOk);
    SetDataFile(folder + "\\IN.ZIP");
  }
  // The stream carries the record as its plain memory image, followed by Count points and then the
  // note.
  static std::string Header(TObjectRecord o) { return std::string(reinterpret_cast<const char*>(&o), sizeof o); }
  // A two-byte length comes before the text, and an object without a note still needs it: two zero
  // bytes. Left out, the reader would take the start of the next header for the length.
  static std::string Note(const std::string& text) {
    uint16_t n = static_cast<uint16_t>(text.size());
    return std::string(reinterpret_cast<const char*>(&n), 2) + text;
  }
};

// Three of the cases put a good symbol before the damage and must keep it; the fourth puts it
// after a record that is only skipped. So each case ends with exactly that symbol and no track.
TEST_F(DamagedStream, BadRecordsEndTheReadingAndLeaveNoHalfObject) {
  TObjectRecord symbol = Object(kSymbol, 77, 36000000, 6000000);
  std::memset(symbol.Name, 'N', sizeof symbol.Name);   // no NUL anywhere
  TObjectRecord track = Object(kTrack, 78, 36100000, 6100000);
  track.Count = 3;
  TPointRecord p{};
  std::string onePoint(reinterpret_cast<const char*>(&p), sizeof p);
  TObjectRecord badType = Object(9, 79, 1, 1);
  // Type 4 is counted as an error and the reading goes on, whereas type 9 ends it with a box.
  TObjectRecord type4 = Object(4, 80, 2, 2);
  struct Case {
    const char* what;
    std::string stream;
    std::pair<std::string, std::string> box;
  } cases[] = {
      {"truncated points", Header(symbol) + Note("") + Header(track) + onePoint,
       {"Check file !", "Error file type or password !"}},
      {"type out of range", Header(symbol) + Note("") + Header(badType) + Note(""),
       {"Check file !", "Error file type or password !"}},
      {"note too long", Header(symbol) + Note("") + Header(track) + onePoint + onePoint + onePoint + Note(std::string(4801, 'i')),
       {"FEROLV.DAT", "Error info-len !"}},
      {"type 4 counted as an error", Header(type4) + Note("") + Header(symbol) + Note(""),
       {"Transfered", "tracks:0 routes:0 symbols:1 lines:0 error:1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The same symbol returns in each case and would be skipped as already present if it stayed
    // from the case before.
    for (const TObjectRecord& o : Objects()) db->DeleteObject(o.Type, o.Id);
    boxes.clear();
    Pack(c.stream);
    Restore();
    EXPECT_TRUE(SawBox(c.box.first, c.box.second));
    ASSERT_NE(Find(kSymbol, 36000000, 6000000), nullptr);
    // The name came in filled to its last byte, so the restore has to cut it to 29 characters and
    // a NUL before strlen may run over it.
    EXPECT_EQ(std::strlen(Find(kSymbol, 36000000, 6000000)->Name), 29u);
    // In the note case all three points were read before the bad length, and still nothing of the
    // track may be stored.
    EXPECT_EQ(Find(kTrack, 36100000, 6100000), nullptr);
    EXPECT_EQ(Objects().size(), 1u);
  }
}

TEST_F(DamagedStream, ObjectsOffTheEarthAreRefusedAndTheRestRestored) {
  TObjectRecord good = Object(kSymbol, 81, 36000000, 6000000);
  // At 600000 units a degree the pole lies at 54000000, so this is one unit beyond it.
  TObjectRecord north = Object(kSymbol, 82, 54000001, 6000000);
  std::strcpy(north.Name, "Nord");
  TObjectRecord zone = Object(kRectangle, 83, 36000000, 6000000);
  zone.Lat2 = 36000100;
  // One unit beyond 180 degrees west, in the second corner only: checking just the first corner
  // would let the rectangle through.
  zone.Lon2 = -108000001;
  TObjectRecord route = Object(kRoute, 84, 36200000, 6200000);
  route.Count = 2;
  TPointRecord p{};
  p.Lat = 36200000;
  p.Lon = 6200000;
  std::string points(reinterpret_cast<const char*>(&p), sizeof p);
  // The first point is good and the second is not, so the route must be refused as a whole and not
  // stored with one point.
  p.Lat = -999999999;   // -1666 degrees
  points.append(reinterpret_cast<const char*>(&p), sizeof p);
  // The good symbol comes last: it is found only if the reader has passed over each refused object
  // completely, points and note included.
  Pack(Header(north) + Note("") + Header(zone) + Note("") + Header(route) + points + Note("") + Header(good) + Note(""));
  Restore();
  EXPECT_EQ(TransferredBox(), "tracks:0 routes:0 symbols:1 lines:0 error:3");
  EXPECT_TRUE(SawBox("Check file !",
                     "Symbol \"Nord\" ikke lagret: umulig posisjon\nRektangel ikke lagret: umulig posisjon\n"
                     "Rute ikke lagret: umulig posisjon\n"));
  ASSERT_EQ(Objects().size(), 1u);
  EXPECT_NE(Find(kSymbol, 36000000, 6000000), nullptr);
}

TEST_F(DamagedStream, AZipBombIsRefusedAndADamagedStreamIsNotLeftOnDisk) {
  // 300 MiB of zeros in a member of 300 kB, made as any zip tool would.
  {
    // A libzip source that makes its zeros on request, so the test needs neither a 300 MiB buffer
    // nor a file of that size.
    struct Zeros {
      uint64_t left = 300ull << 20;
      zip_error_t error;
      static zip_int64_t Source(void* state, void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
        auto* z = static_cast<Zeros*>(state);
        switch (cmd) {
          case ZIP_SOURCE_OPEN: return 0;
          case ZIP_SOURCE_READ: {
            // Hands out what is asked for until the amount is used up; the 0 returned after that
            // is the end of the data for libzip.
            const zip_uint64_t n = std::min<zip_uint64_t>(len, z->left);
            std::memset(data, 0, n);
            z->left -= n;
            return static_cast<zip_int64_t>(n);
          }
          case ZIP_SOURCE_CLOSE: return 0;
          case ZIP_SOURCE_STAT: {
            auto* st = static_cast<zip_stat_t*>(data);
            // No size is filled in, so libzip takes it as unknown and reads until the end. It
            // expects the size of the structure as the return value.
            zip_stat_init(st);
            return sizeof(*st);
          }
          case ZIP_SOURCE_ERROR: return zip_error_to_data(&z->error, data, len);
          // Tells libzip which commands this source handles; the -1 ends the argument list.
          case ZIP_SOURCE_SUPPORTS: return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                                                          ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
          // ZIP_SOURCE_FREE ends up here: the state lives on the test's stack, so there is nothing
          // to release.
          default: return 0;
        }
      }
    } zeros;
    zip_error_init(&zeros.error);
    int error = 0;
    zip_t* za = zip_open(Path("IN.ZIP").c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(za, nullptr);
    zip_source_t* src = zip_source_function(za, &Zeros::Source, &zeros);
    const zip_int64_t i = zip_file_add(za, "ferolv.dat", src, 0);
    ASSERT_GE(i, 0);
    zip_set_file_compression(za, static_cast<zip_uint64_t>(i), ZIP_CM_DEFLATE, 1);
    // libzip reads the source only now, so zeros must live until this call returns, and its error
    // record is released after it.
    ASSERT_EQ(zip_close(za), 0);
    zip_error_fini(&zeros.error);
    SetDataFile(folder + "\\IN.ZIP");
  }
  // Makes sure that the archive is small: the refusal has to come from what it unpacks to, not
  // from its size on disk.
  ASSERT_LT(fs::file_size(Path("IN.ZIP")), 2u << 20);
  Restore();
  EXPECT_TRUE(SawBox(kStreamBox, "Error un-zip !"));
  EXPECT_FALSE(fs::exists(Path("ferolv.dat")));
  // Looks for any name that begins with ferolv.dat, so a partly unpacked file with an added ending
  // would be found as well.
  for (const auto& e : fs::directory_iterator(folder))
    EXPECT_EQ(e.path().filename().string().rfind("ferolv.dat", 0), std::string::npos) << e.path();

  // A stream that unpacks but proves damaged is removed after its error box.
  boxes.clear();
  Pack(Header(Object(9, 79, 1, 1)) + Note(""));
  Restore();
  EXPECT_TRUE(SawBox("Check file !", "Error file type or password !"));
  EXPECT_FALSE(fs::exists(Path("ferolv.dat")));
}

TEST_F(DamagedStream, MissingSourceSaysNoDataAvailable) {
  SetDataFile(folder + "\\ABSENT.ZIP");
  EXPECT_EQ(Restore(), 1);
  EXPECT_TRUE(SawBox("Ferolund backup diskette", "Ingen data tilgjengelig !"));
  boxes.clear();
  DataFilePath[0] = 0;   // the medium, which holds neither a zip nor a list
  EXPECT_EQ(Restore(), 1);
  EXPECT_TRUE(SawBox("Ferolund backup diskette", "Ingen data tilgjengelig !"));
  // Nothing chosen is settled before any source is looked for, so the result is 0 and not 1.
  EXPECT_EQ(Restore(false, false, false, false), 0) << "nothing chosen";
}

// Depths: the seabed grid's side is a recorder here.
struct DepthRecorder {
  // The state is static so that the hooks, which capture nothing, can reach it. It therefore
  // outlives a test, and Install has to reset it.
  static inline std::vector<std::tuple<int32_t, int32_t, float>> soundings;
  static inline int begins = 0, ends = 0;
  static inline bool refuse = false;
  static void Install() {
    soundings.clear();
    begins = ends = 0;
    refuse = false;
    SeabedTransfer.addSounding = [](int32_t x, int32_t y, float m) {
      if (refuse) return false;
      soundings.emplace_back(x, y, m);
      return true;
    };
    SeabedTransfer.beginImport = [] { ++begins; };
    SeabedTransfer.endImport = [] { ++ends; };
    // The number the label prints as "2 depths"; it is not taken from the stream, which has three
    // points in the test below.
    SeabedTransfer.exportCount = [] { return 2; };
  }
};

TEST_F(Backup, DepthStreamGoesToTheGridInsideTheArea) {
  DepthRecorder::Install();
  // Position, then depth in tenths of a metre: 125 arrives as 12.5 m and 9999 as 999.9 m. The
  // middle point lies outside the area 0 to 1000 set further down.
  TDepthPoint points[] = {{100, 200, 125}, {5000, 5000, 40}, {300, 400, 9999}};
  WriteFile(Path("ferolv.dat"), std::string(reinterpret_cast<const char*>(points), sizeof points));
  SetDataFile(folder + "\\DYBDER.ZIP");
  // The export walk has written the stream; the transfer zips it and labels it.
  ASSERT_EQ(TransferUserData(false, true, false, false, true, true, false, false, false, true), 1);
  EXPECT_TRUE(Exists(Path("ferold.zip")));
  EXPECT_NE(ReadFile(Path("DYBDER.txt")).find("2 depths"), std::string::npos);
  // With the loose stream gone, the import has to unpack it from the archive.
  fs::remove(Path("ferolv.dat"));

  ExportArea = {0, 0, 1000, 1000};
  EXPECT_EQ(TransferUserData(false, false, false, false, true, false, false, false, false, true), 1);
  EXPECT_EQ(TransferredBox(), "depths:2");
  ASSERT_EQ(DepthRecorder::soundings.size(), 2u);
  EXPECT_FLOAT_EQ(std::get<2>(DepthRecorder::soundings[0]), 12.5f);
  EXPECT_FLOAT_EQ(std::get<2>(DepthRecorder::soundings[1]), 999.9f);
  EXPECT_EQ(DepthRecorder::begins, 1);
  EXPECT_EQ(DepthRecorder::ends, 1);

  boxes.clear();
  // Now the grid turns down the first sounding. The import must stop with its box and still call
  // endImport, which brings ends from 1 to 2.
  DepthRecorder::refuse = true;
  TransferUserData(false, false, false, false, false, false, false, false, false, true);
  EXPECT_TRUE(SawBox("FEROLV.DAT", "Error dpt-data !"));
  EXPECT_EQ(DepthRecorder::ends, 2) << "live soundings are let in again after a refusal";
}

TEST_F(Backup, DisketteImportWithoutItsArchiveEndsAndLeavesTheListAlone) {
  // An object restore from the medium needs ferolv.zip; a list alone does not replace it, however
  // readable its lines are.
  WriteFile(folder + "/A/ferol.lst", "$PFRXS,5,10,6000.000,N,01030.000,E,BOJE\n");
  DataFilePath[0] = 0;   // the medium
  boxes.clear();
  EXPECT_EQ(Restore(), 1);
  EXPECT_TRUE(SawBox("Ferolund backup diskette", "Ingen data tilgjengelig !"));
  EXPECT_EQ(TransferredBox(), "") << "no transfer is reported";
  EXPECT_TRUE(Objects().empty()) << "the list on the medium is not read";
}

TEST_F(Backup, DisketteDepthImportUnpacksItsZipThenReadsTheList) {
  DepthRecorder::Install();
  WriteFile(folder + "/A/ferol.lst", "$PFRXD,12.5,6000.000,N,01030.000,E\n$PFRXD,3,6001.000,N,01030.000,E\n");
  // A depth archive that cannot be unpacked ends the import before the list is read, so the two
  // good lines below it give nothing.
  WriteFile(folder + "/A/ferold.zip", "not a zip");
  TransferUserData(false, false, false, false, false, false, false, false, false, true);
  EXPECT_TRUE(SawBox("FEROLV.DAT", "Error un-zip !"));
  EXPECT_TRUE(DepthRecorder::soundings.empty());

  // The member only has to unpack: its text holds no soundings, and the two depths reported come
  // from the two lines of ferol.lst.
  WriteFile(Path("made.dat"), "depth stream");
  ASSERT_EQ(zipfile::Pack({folder + "/A/ferold.zip", Path("made.dat"), "ferolv.dat", 6, ""}), zipfile::kOk);
  boxes.clear();
  TransferUserData(false, false, false, false, false, false, false, false, false, true);
  EXPECT_EQ(TransferredBox(), "depths:2");
  EXPECT_EQ(DepthRecorder::soundings.size(), 2u);
}

// Both ends of the range count as depths: 0 m and 6500 m are taken, -0.1 m and 6500.5 m are not.
// NaN needs its own case because it compares false with any limit.
TEST(AddDepthPoint, RefusesWhatNoSeabedHolds) {
  DepthRecorder::Install();
  // This is 2^32 / 360 rounded down. At this scale 91 degrees is 1085672224 and still fits an
  // int32_t, so a latitude beyond the pole can reach the function and has to be refused by its
  // value.
  const int32_t deg = 11930464;   // chart units per degree, roughly
  struct Case {
    int32_t x, y;
    float metres;
    bool taken;
  } cases[] = {
      {10 * deg, 60 * deg, 12.0f, true},   {10 * deg, 60 * deg, 0.0f, true},   {10 * deg, 60 * deg, 6500.0f, true},
      {10 * deg, 60 * deg, -0.1f, false},  {10 * deg, 60 * deg, 6500.5f, false}, {10 * deg, 91 * deg, 10.0f, false},
      {10 * deg, -91 * deg, 10.0f, false}, {10 * deg, 60 * deg, std::nanf(""), false},
  };
  for (const Case& c : cases) EXPECT_EQ(AddDepthPoint(c.x, c.y, c.metres), c.taken) << c.y / deg << " " << c.metres;
  // Removes the recorder's hooks, so even a sounding that would otherwise be accepted has nowhere
  // to go.
  SeabedTransfer = {};
  EXPECT_FALSE(AddDepthPoint(0, 0, 10.0f)) << "without the grid nothing is stored";
}

}  // namespace
}  // namespace backuptest
