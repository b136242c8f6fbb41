// The set-up dialog's data page on a real database and real files: backups to a zip file
// with and without a password, the restore into an empty database, a list import, the
// depth export of a marked area and the depth delete, the label note, and the page's rules.
#include <functional>

#include "dialogs/ToolDialog.h"
#include "navio/ParserLinks.h"
#include "platform/os/Volume.h"
#include "platform/ui/FileDialog.h"
#include "shell/Globals.h"
#include "tests/backup/BackupFixture.h"
#include "tests/dialogs/DialogTestSupport.h"
#include "userdata/SeabedGrid.h"
#include "userdata/SeabedWalk.h"

namespace {

namespace fs = std::filesystem;
using std::filesystem::exists;

class DataPage : public backuptest::BackupTest {
 protected:
  void SetUp() override {
    BackupTest::SetUp();
    fs::create_directory(folder + "/data");
    previousFiles = ui::SetFileDialogDriver([this](bool save, ui::FileDialogData& data) {
      fileDialogs.push_back(save ? "save" : "open");
      filters.push_back(data.filter);
      if (nextFiles.empty()) return false;
      data.fileName = nextFiles.front();
      nextFiles.pop_front();
      return !data.fileName.empty();
    });
    CopyRequest = {};
    TrackDisplayOn = LineDisplayOn = SymbolDisplayOn = 0;
  }
  void TearDown() override {
    ui::SetFileDialogDriver(previousFiles);
    os::ClearVolumeSizeOverride();
    CopyRequest = {};
    EditObjectType = 0;
    EditBusy = 0;
    HandleDepthHook.store(nullptr);
    ResetSeabedGrid();
    BackupTest::TearDown();
  }

  // Opens the dialog without a chart window, shows the data page and runs the script; the
  // further scripts answer the dialogs it opens in turn (the password prompt).
  int Run(std::function<void(TToolDlg&)> script, std::vector<std::function<void(ui::Dialog&)>> more = {}) {
    ui::ScriptedDialogs fake;
    fake.Push([&](ui::Dialog& d) {
      auto& t = static_cast<TToolDlg&>(d);
      t.Tabs().Choose(4);
      script(t);
      if (!t.HasEnded()) t.PressButton(1);
    });
    for (auto& m : more) fake.Push(m);
    TToolDlg dialog(nullptr, 11);
    return dialog.Execute();
  }
  static void Pick(TToolDlg& d, std::initializer_list<int> ids) {
    for (int id : ids) d.PressButton(id);
  }
  static std::function<void(ui::Dialog&)> Password(const std::string& text) {
    return [text](ui::Dialog& d) {
      d.Get<ui::Edit>(2802)->Type(text);
      d.PressButton(1);
    };
  }
  void StoreSample() {
    Store(Object(kTrack, 0, 36000000, 6000000), 3, "track note");
    Store(Object(kRoute, 0, 36100000, 6100000), 2);
    Store(Object(kSymbol, 0, 36200000, 6200000), 0, "symbol note");
    Store(Object(kLine, 0, 36300000, 6300000), 4);
  }
  // Every sounding of the grid, as the depth export writes them.
  size_t Soundings() {
    const chart::GeoRect saved = ExportArea;
    ExportArea = chart::kWorldRect;
    ForEachSeabedCell(nullptr, nullptr, ExportArea, kSeabedDepthExport);
    ExportArea = saved;
    return ReadFile(Path("ferolv.dat")).size() / sizeof(TDepthPoint);
  }

  std::deque<std::string> nextFiles;
  std::vector<std::string> fileDialogs, filters;
  ui::FileDialogDriver previousFiles;
};

TEST_F(DataPage, BackupToAFileWithAndWithoutPasswordRestoresIntoAnEmptyDatabase) {
  for (const char* password : {"", "sjomann"}) {
    SCOPED_TRACE(password);
    const std::string sub = std::string("src") + (*password ? "pw" : "");
    fs::create_directory(folder + "/" + sub);
    PointAt(folder + "/" + sub);
    Open();
    StoreSample();
    const size_t stored = Objects().size();
    nextFiles = {folder + "/data/tur" + (*password ? "pw" : "")};   // the extension comes by default
    std::string note;
    Run(
        [&](TToolDlg& d) {
          Pick(d, {TToolDlg::kFile, TToolDlg::kTracks, TToolDlg::kRoutes, TToolDlg::kSymbols, TToolDlg::kLines});
          if (*password) d.PressButton(TToolDlg::kPassword);
          d.PressButton(TToolDlg::kExecute);
          note = d.Note().GetText();
        },
        {Password(password)});
    const std::string zip = folder + "/data/TUR" + (*password ? "PW" : "") + ".ZIP";
    ASSERT_TRUE(exists(zip)) << "the chosen name, upper case, with its extension";
    EXPECT_EQ(fileDialogs.back(), "save");
    EXPECT_EQ(filters.back(), "Ferolund data|*.zip");
    EXPECT_NE(note.find("Ferolund V backup"), std::string::npos) << "the label of what was written: " << note;
    EXPECT_EQ(std::string(DataFileTitle), std::string("tur") + (*password ? "pw" : "") + ".zip");

    // Into an empty database, from the same file.
    const std::string dst = std::string("dst") + (*password ? "pw" : "");
    fs::create_directory(folder + "/" + dst);
    PointAt(folder + "/" + dst);
    Open();
    ASSERT_TRUE(Objects().empty());
    ZipPassword[0] = 0;
    nextFiles = {zip};
    Run(
        [&](TToolDlg& d) {
          Pick(d, {TToolDlg::kImportIn, TToolDlg::kFile});
          EXPECT_EQ(d.Get<ui::CheckBox>(TToolDlg::kSelectAll)->GetCheck(), ui::BF_CHECKED);
          EXPECT_FALSE(d.GetControl(TToolDlg::kSelectFilter)->IsWindowEnabled());
          Pick(d, {TToolDlg::kTracks, TToolDlg::kRoutes, TToolDlg::kSymbols, TToolDlg::kLines});
          if (*password) d.PressButton(TToolDlg::kPassword);
          d.PressButton(TToolDlg::kExecute);
        },
        {Password(password)});
    EXPECT_EQ(fileDialogs.back(), "open");
    EXPECT_EQ(filters.back(), "Ferolund data|*.zip|Import data|*.lst");
    EXPECT_EQ(TransferredBox(), "tracks:1 routes:1 symbols:1 lines:1 error:0");
    EXPECT_EQ(Objects().size(), stored);
    EXPECT_EQ(RedrawRequest.load(), 1);
  }
}

TEST_F(DataPage, ListImportFromAFile) {
  WriteFile(Path("data/import.lst"),
            "$PFRXS,15,10,5930.000,N,01045.000,E,240399 1530 Brygge\r\n"
            "$PFRXS,16,8,5931.000,N,01045.000,E,240310 1530\r\n");
  nextFiles = {folder + "/data/import.lst"};
  Run([](TToolDlg& d) {
    Pick(d, {TToolDlg::kImportIn, TToolDlg::kFile, TToolDlg::kSymbols});
    d.PressButton(TToolDlg::kExecute);
  });
  EXPECT_EQ(TransferredBox(), "tracks:0 routes:0 symbols:2 lines:0 error:0");
  EXPECT_EQ(Objects().size(), 2u);
}

TEST_F(DataPage, CancelledFileChoiceCopiesNothing) {
  StoreSample();
  boxes.clear();  // a new database's files being made
  nextFiles = {""};
  Run([](TToolDlg& d) {
    Pick(d, {TToolDlg::kFile, TToolDlg::kTracks});
    d.PressButton(TToolDlg::kExecute);
  });
  EXPECT_EQ(DataFilePath[0], 0);
  EXPECT_TRUE(fs::is_empty(folder + "/data"));
  for (const auto& [caption, text] : boxes) ADD_FAILURE() << caption << ": " << text;
}

// The two openings of a copy of a marked area: the first closes for the rectangle, the
// second (as the chart opens it after the rectangle) exports the soundings inside it and then
// the objects step with the same choices; the delete goes the same way.
TEST_F(DataPage, DepthExportOfAMarkedAreaAndDepthDelete) {
  OpenWithSeabed("db1");
  const int32_t lat = chart::deg2nrm(60.0), lon = chart::deg2nrm(10.0), step = chart::deg2nrm(0.002);
  TDepthPoint given[] = {{lon, lat, 125}, {lon + step, lat, 300}, {lon + 20 * step, lat + 20 * step, 800}};
  WriteFile(Path("given.dat"), std::string(reinterpret_cast<const char*>(given), sizeof given));
  ASSERT_EQ(zipfile::Pack({Path("GIVEN.ZIP"), Path("given.dat"), "ferolv.dat", 6, ""}), zipfile::kOk);
  SetDataFile(folder + "\\GIVEN.ZIP");
  TransferUserData(false, false, false, false, false, false, false, false, false, true);
  ASSERT_EQ(Soundings(), 3u);

  // "3D dybder" going out needs the area.
  int first = Run([](TToolDlg& d) {
    Pick(d, {TToolDlg::kFile, TToolDlg::kDepths});
    EXPECT_EQ(d.Get<ui::CheckBox>(TToolDlg::kDepths)->GetCheck(), ui::BF_UNCHECKED) << "not without an area";
    Pick(d, {TToolDlg::kSelectArea, TToolDlg::kDepths});
    EXPECT_EQ(d.Get<ui::CheckBox>(TToolDlg::kDepths)->GetCheck(), ui::BF_CHECKED);
    EXPECT_FALSE(d.GetControl(TToolDlg::kTracks)->IsWindowEnabled()) << "depths go alone";
    d.PressButton(TToolDlg::kExecute);
  });
  EXPECT_EQ(first, 2);
  ASSERT_TRUE(SawBox("Område", "Marker rektangel !"));
  EXPECT_TRUE(CopyRequest.Pending());
  EXPECT_TRUE(CopyRequest.ExportOut && CopyRequest.File && CopyRequest.Depths);
  EXPECT_EQ(EditObjectType, 7);
  EXPECT_EQ(EditBusy, 1);
  EXPECT_EQ(ObjectBuffer.Colour, 1);

  // The rectangle covers the first two soundings.
  ExportArea = {lon - 4 * step, lat - 4 * step, lon + 4 * step, lat + 4 * step};
  EditObjectType = EditBusy = 0;
  nextFiles = {folder + "/data/dybder.zip"};
  bool resumed = false;
  Run([&](TToolDlg& d) {
    resumed = d.CurrentPage() == 4 && d.Get<ui::CheckBox>(TToolDlg::kSelectArea)->GetCheck() == ui::BF_CHECKED &&
              d.Get<ui::CheckBox>(TToolDlg::kDepths)->GetCheck() == ui::BF_CHECKED;
  });
  EXPECT_TRUE(resumed) << "the choices come back on the data page";
  EXPECT_FALSE(CopyRequest.Pending());
  ASSERT_TRUE(exists(folder + "/data/DYBDER.ZIP"));
  EXPECT_NE(ReadFile(Path("data/DYBDER.txt")).find("2 depths"), std::string::npos) << ReadFile(Path("data/DYBDER.txt"));
  EXPECT_EQ(ViewSettled, 0);

  // Delete: "Slette" takes the area and no medium.
  boxes.clear();
  Run([](TToolDlg& d) {
    d.PressButton(TToolDlg::kDelete);
    EXPECT_EQ(d.Get<ui::CheckBox>(TToolDlg::kSelectArea)->GetCheck(), ui::BF_CHECKED);
    for (int id : {TToolDlg::kSelectAll, TToolDlg::kDiskette, TToolDlg::kFile, TToolDlg::kPassword})
      EXPECT_FALSE(d.GetControl(id)->IsWindowEnabled()) << id;
    d.Tabs().Choose(3);
    d.Tabs().Choose(4);
    EXPECT_FALSE(d.GetControl(TToolDlg::kSelectAll)->IsWindowEnabled()) << "still after a page switch";
    d.PressButton(TToolDlg::kDepths);
    d.PressButton(TToolDlg::kExecute);
  });
  ASSERT_TRUE(CopyRequest.Delete && CopyRequest.Depths);
  ExportArea = {lon - 4 * step, lat - 4 * step, lon + 4 * step, lat + 4 * step};
  Run([](TToolDlg&) {});
  EXPECT_FALSE(CopyRequest.Pending());
  EXPECT_EQ(Soundings(), 1u) << "the one outside the area stays";
}

TEST_F(DataPage, AreaPromptCancelledLeavesEverything) {
  answers = {os::IDCANCEL};
  int result = Run([](TToolDlg& d) {
    Pick(d, {TToolDlg::kSelectArea, TToolDlg::kTracks});
    d.PressButton(TToolDlg::kExecute);
    EXPECT_FALSE(d.HasEnded());
    d.CmCancel();  // the close box: no Cancel button on this dialog
  });
  EXPECT_EQ(result, 2);
  EXPECT_FALSE(CopyRequest.Pending());
  EXPECT_EQ(EditObjectType, 0);
}

TEST_F(DataPage, DisketteLabelTexts) {
  struct Row { const char* file; const char* bytes; int64_t size; std::string shown; };
  const Row rows[] = {
      {nullptr, nullptr, 1457664, "Diskett er tom !"},
      {nullptr, nullptr, -1, "Ikke Ferolund diskett !"},
      {nullptr, nullptr, 720000, "Ikke Ferolund diskett !"},
      {"ferolv.txt", "Ferolund V backup 18/12-2025: \n--> ferolv\n\0rest", 0, "Ferolund V backup 18/12-2025: \n--> ferolv\n"},
  };
  for (const Row& row : rows) {
    fs::remove_all(folder + "/A");
    fs::create_directory(folder + "/A");
    if (row.file) WriteFile(Path(std::string("A/") + row.file), std::string(row.bytes, std::strlen(row.bytes) + 5));
    os::SetVolumeSizeOverride(row.size);
    std::string shown;
    Run([&](TToolDlg& d) {
      d.PressButton(TToolDlg::kFileInfo);
      shown = d.Note().GetText();
    });
    EXPECT_EQ(shown, row.shown);
  }
  // A diskette with a backup's data stream but no label shows its date.
  fs::remove_all(folder + "/A");
  fs::create_directory(folder + "/A");
  WriteFile(Path("A/ferolv.dat"), "x");
  std::string shown;
  Run([&](TToolDlg& d) {
    d.PressButton(TToolDlg::kFileInfo);
    shown = d.Note().GetText();
  });
  EXPECT_EQ(shown.rfind("Ferolund V ", 0), 0u) << shown;
}

// A note read from a label is written back, NUL-terminated, to that label only; choosing
// another file for a copy leaves the note with no label, so the zip or list chosen is never
// overwritten with the note's text.
TEST_F(DataPage, NoteGoesBackToItsLabelNeverOverADataFile) {
  WriteFile(Path("data/TUR.ZIP"), "PK-not-really");
  WriteFile(Path("data/TUR.txt"), std::string("Tur til Hvaler\0", 15));
  WriteFile(Path("data/ANNEN.LST"), "$PFRXS,15,10,5930.000,N,01045.000,E,x\r\n");
  nextFiles = {folder + "/data/TUR.ZIP"};
  Run([](TToolDlg& d) {
    d.PressButton(TToolDlg::kFile);
    d.PressButton(TToolDlg::kFileInfo);
    EXPECT_EQ(d.Note().GetText(), "Tur til Hvaler");
    EXPECT_TRUE(d.NoteLoaded());
    d.Note().Type(" og Koster");
    d.Tabs().Choose(5);  // the page switch writes the changed note
  });
  EXPECT_EQ(ReadFile(Path("data/TUR.txt")), std::string("Tur til Hvaler og Koster\0", 25));
  EXPECT_EQ(ReadFile(Path("data/TUR.ZIP")), "PK-not-really");

  nextFiles = {folder + "/data/TUR.ZIP", folder + "/data/ANNEN.LST"};
  Run([](TToolDlg& d) {
    Pick(d, {TToolDlg::kFile, TToolDlg::kFileInfo});
    ASSERT_TRUE(d.NoteLoaded());
    Pick(d, {TToolDlg::kImportIn, TToolDlg::kSymbols, TToolDlg::kExecute});
    d.Note().Type("skrevet etter importen");
    d.Tabs().Choose(5);
  });
  EXPECT_EQ(ReadFile(Path("data/ANNEN.LST")), "$PFRXS,15,10,5930.000,N,01045.000,E,x\r\n");
  EXPECT_EQ(ReadFile(Path("data/TUR.txt")), std::string("Tur til Hvaler og Koster\0", 25));
  EXPECT_EQ(Objects().size(), 1u) << "the import itself ran";
}

}  // namespace
