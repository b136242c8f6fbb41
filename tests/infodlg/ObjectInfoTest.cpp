/*
 * Drives the dialogs for stored objects, chart objects and lights, and checks what they show and
 * leave behind. For the first two a script is queued in ui::ScriptedDialogs before the dialog
 * opens; it runs while the dialog is up, reads or fills the fields and presses a button.
 * Stored-object results are then read back from the database, past the dialog. Those tests share
 * global state such as SelectedObject and ObjectPicked, which has to be set before the dialog or
 * the facts text is asked for. The light box needs no script: it is opened, inspected and closed
 * by direct calls.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <cstring>
#include <string>

#include "../dialogs/DialogTestSupport.h"
#include "../userdata/UserDbFixture.h"
#include "chartwin/MapWindowTimer.h"
#include "dialogs/ObjectInfo.h"
#include "platform/isam/Isam.h"
#include "routes/StoredObjects.h"
#include "shell/Globals.h"
#include "userdata/TrackRecording.h"

namespace {

class StoredObjectInfo : public userdbtest::UserDb {
 protected:
  // The database must be open before the record is added. The same symbol, id 77, goes both into
  // the file and into SelectedObject, so the dialog and the store start out equal.
  void SetUp() override {
    UserDb::SetUp();
    Open();
    // 600000 units make a degree: 36060000 is 60.1 degrees, shown as 60° 06.000 N, and 6000000 is
    // 10 degrees east.
    TObjectRecord r = Object(kSymbol, 77, 36060000, 6000000);
    // In centimetres 1234 is 12.34 m, which the facts show as 12.3.
    r.Length = 1234;
    r.Lat2 = r.Lat;  // depth word in centimetres
    std::strcpy(r.Name, "Skjaer");
    ObjectBuffer = r;
    ASSERT_EQ(isam::ADDREC(kIdFile, &ObjectBuffer), isam::kOk);
    SelectedObject = r;
    ObjectPicked = 1;
    ChartInfoRequested = 0;
    DepthNotMetric = 0;
  }

  std::string StoredNote(int32_t id) {
    TKey1 key = InfoKey(id);
    uint8_t fixed[8];
    if (isam::EQLREC(kInfoKey, key.b, fixed) != isam::kOk) return "<none>";
    const int length = isam::GETVLEN(kInfoFile);
    static TInfoRecord note;
    if (isam::REDVREC(kInfoFile, &note, sizeof note) != isam::kOk) return "<unreadable>";
    return std::string(note.Text, static_cast<size_t>(length - 8));
  }

  std::string StoredName(uint16_t type, int32_t id) {
    TObjectRecord r{};
    if (isam::EQLREC(kIdKeyTypeId, ObjectKey(type, id).b, &r) != isam::kOk) return "<none>";
    // A name that fills the field has no terminator, hence the bounded length.
    return std::string(r.Name, strnlen(r.Name, sizeof r.Name));
  }

  // Runs the dialog through the pick's hook with a script for it.
  void Run(std::function<void(ui::Dialog&)> script) {
    ui::ScriptedDialogs dialogs;
    // The script has to be queued first, because the hook below returns only after the dialog has
    // closed.
    dialogs.Push(std::move(script));
    InstallStoredObjectInfoDialog();
    ASSERT_NE(StoredObjectInfoDialog, nullptr);
    StoredObjectInfoDialog(100, 100);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0], 4);
  }
};

// Three runs on the same object: the first adds a note, the second replaces it, and the third
// saves an empty text, which removes the record.
TEST_F(StoredObjectInfo, NoteAddedEditedAndDeletedThroughTheDatabase) {
  std::string facts;
  Run([&](ui::Dialog& d) {
    // A cast to a reference throws if some other dialog was opened, so the script can't go on with
    // the wrong one.
    auto& dlg = dynamic_cast<TDbInfoDialog&>(d);
    facts = dlg.Facts.GetText();
    EXPECT_EQ(dlg.Name.GetText(), "Skjaer");
    EXPECT_EQ(dlg.Note.GetText(), "");
    EXPECT_EQ(NoteMissing, 1);
    dlg.Note.Type("Grunt ved lavvann, 2 m.");
    dlg.Name.SetText("Skjær");
    d.PressButton(1);
  });
  EXPECT_NE(facts.find("SYMBOL       ( id: 77 )"), std::string::npos) << facts;
  EXPECT_NE(facts.find("Dybde: 12.3 mtr."), std::string::npos) << facts;
  EXPECT_NE(facts.find("Pos.:  60° 06.000 N   10° 00.000 E"), std::string::npos) << facts;
  EXPECT_EQ(StoredNote(77), "Grunt ved lavvann, 2 m.");
  EXPECT_EQ(StoredName(kSymbol, 77), "Skj\xE6r");  // Windows-1252 in the store

  Run([&](ui::Dialog& d) {
    auto& dlg = dynamic_cast<TDbInfoDialog&>(d);
    EXPECT_EQ(dlg.Note.GetText(), "Grunt ved lavvann, 2 m.");
    EXPECT_EQ(NoteMissing, 0);
    dlg.Note.SetText("Merket med stake");
    d.PressButton(1);
  });
  EXPECT_EQ(StoredNote(77), "Merket med stake");

  Run([&](ui::Dialog& d) {
    dynamic_cast<TDbInfoDialog&>(d).Note.SetText("");
    d.PressButton(1);
  });
  EXPECT_FALSE(HasNote(77));
}

// A note of exactly the greatest length must be stored whole, and a second run that saves it
// unedited must not cost it a character.
TEST_F(StoredObjectInfo, NoteAtTheLimit) {
  const std::string full(kInfoTextMax, 'x');
  Run([&](ui::Dialog& d) {
    auto& dlg = dynamic_cast<TDbInfoDialog&>(d);
    dlg.Note.Type(full + "yyy");  // typing stops at the limit
    EXPECT_EQ(dlg.Note.GetText().size(), static_cast<size_t>(kInfoTextMax));
    d.PressButton(1);
  });
  EXPECT_EQ(StoredNote(77), full);
  Run([&](ui::Dialog& d) {
    EXPECT_EQ(dynamic_cast<TDbInfoDialog&>(d).Note.GetText(), full);
    d.PressButton(1);
  });
  EXPECT_EQ(StoredNote(77), full);
}

// The text holds a line break and Windows-1252 bytes, and the script only presses the button. The
// stored bytes have to come back identical, whatever the edit field does to show them.
TEST_F(StoredObjectInfo, UneditedNoteKeepsItsLinesAndHighBytes) {
  const std::string note = "Linje 1\r\nLinje 2 \xE6\xF8\xE5\x80";
  AddNote(77, note);
  Run([&](ui::Dialog& d) { d.PressButton(1); });
  EXPECT_EQ(StoredNote(77), note);
}

// Button 404 closes the dialog and raises the chart request but saves neither field; button 1 is
// the one that saves.
TEST_F(StoredObjectInfo, ChartInfoButtonLosesTheEdits) {
  AddNote(77, "gammel");
  Run([&](ui::Dialog& d) {
    auto& dlg = dynamic_cast<TDbInfoDialog&>(d);
    dlg.Note.SetText("ny");
    dlg.Name.SetText("annet");
    d.PressButton(404);
  });
  EXPECT_EQ(ChartInfoRequested, 1);
  EXPECT_EQ(StoredNote(77), "gammel");
  EXPECT_EQ(StoredName(kSymbol, 77), "Skjaer");

  ObjectPicked = 0;  // no pick: the button is off
  Run([&](ui::Dialog& d) {
    EXPECT_FALSE(d.GetControl(404)->IsWindowEnabled());
    d.PressButton(1);
  });
}

TEST_F(StoredObjectInfo, TrackFactsWithAndWithoutThePointRecord) {
  TObjectRecord r = Object(kTrack, 90, 36000000, 6000000);
  r.Length = 123;
  // The facts are built by a direct call here, so no dialog or script is involved.
  r.Count = 2;
  SelectedObject = r;
  PointBuffer = TPointRecord{};
  PointBuffer.OwnerId = 90;
  PointBuffer.Number = 2;
  PointBuffer.Lat = 36000000;
  PointBuffer.Lon = 6000000;
  // Speed and course are in tenths: 85 reads as 8.5 Kt. and 45 as 004.5 degrees.
  PointBuffer.Value1 = 85;
  PointBuffer.Value2 = 45;
  PointBuffer.Value4 = 123;
  PointBuffer.Value5 = 123;
  ASSERT_EQ(db->WritePointRecord(), isam::kOk);
  // Counts from 0, while point records are numbered from 1. StoredObjectFacts moves it on by one,
  // so 1 becomes 2 and matches Number above.
  PickedPointIndex = 1;  // the second point
  std::string facts = StoredObjectFacts();
  EXPECT_EQ(PickedPointIndex, 2);
  EXPECT_NE(facts.find("Lengde: 12.3 Nm.  2 punkter\n"), std::string::npos) << facts;
  EXPECT_NE(facts.find("\nKurs: 004.5 \xB0\nFart: 8.5 Kt.\nDybde: 12.3 mtr.\n"), std::string::npos) << facts;
  PickedPointIndex = 4;  // no such point: the text ends with its number
  facts = StoredObjectFacts();
  // The expected ending is nine characters long, line break included. Index 4 became point 5, for
  // which no record was written.
  EXPECT_EQ(facts.substr(facts.size() - 9), "\nPunkt: 5");
}

}  // namespace

namespace {

// Rows come out parent first, each level indented by two more blanks, and a node without a value
// shows a fixed text in place of its attributes.
TEST(ChartObjectInfo, TreeRowsAndAttributeText) {
  auto root = std::make_unique<TObjInfo>("Dekning", "");
  TObjInfo* light = root->Append();
  light->Name = "Fyr";
  light->Value = "COLOUR: hvit\nLITCHR: Fl";
  TObjInfo* part = light->Append();
  part->Name = "Lys";
  TObjInfo* buoy = root->Append();
  buoy->Name = "B\xF8ye";  // Windows-1252
  buoy->Value = "BOYSHP: 2";

  ui::ScriptedDialogs dialogs;
  std::vector<std::string> rows, values;
  // Runs inside Execute below and collects the texts; they are compared after the dialog is gone.
  dialogs.Push([&](ui::Dialog& d) {
    auto& dlg = dynamic_cast<TObjectInfoDialog&>(d);
    for (int i = 0; i < dlg.Tree.GetCount(); ++i) rows.push_back(dlg.Tree.GetString(i));
    for (int i = 0; i < dlg.Tree.GetCount(); ++i) {
      dlg.Tree.Choose(i);
      values.push_back(dlg.Value.GetText());
    }
    d.PressButton(1);
  });
  // Cleared first, so that the 1 checked at the end can only come from this dialog.
  RedrawRequest = 0;
  TObjectInfoDialog d(nullptr, ui::Point{10, 10}, std::move(root));
  d.Execute();
  EXPECT_EQ(rows, (std::vector<std::string>{"Dekning", "  Fyr", "    Lys", "  Bøye"}));
  ASSERT_EQ(values.size(), 4u);
  EXPECT_EQ(values[0], "- NO ATTRIBUTES -");
  EXPECT_NE(values[1].find("LITCHR: Fl"), std::string::npos);
  EXPECT_EQ(values[2], "- NO ATTRIBUTES -");
  EXPECT_EQ(values[3], "BOYSHP: 2");
  EXPECT_EQ(RedrawRequest.load(), 1);  // the chart is recomposed once the dialog is gone
}

}  // namespace

namespace {

TEST(LightBox, ShowsTheLightTextsAndAReopenReplacesTheBox) {
  std::strcpy(LightName, "Hellevik fyr");
  LightCharacter = "Fl(2)";
  LightGroup = "WRG";
  LightPeriod = "6s";
  TLightDlg* box = OpenLightBox(nullptr);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->Name.GetText(), "Hellevik fyr");
  // The three parts are joined with a blank in front and two between them.
  EXPECT_EQ(box->Character.GetText(), " Fl(2)  WRG  6s");
  // The first box is replaced here, so its pointer is not used again until it is reassigned.
  TLightDlg* again = OpenLightBox(nullptr);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(LightBoxCounter, 0);
  CloseLightBox(nullptr);
  CloseLightBox(nullptr);  // nothing open: nothing happens
  box = OpenLightBox(nullptr);
  ASSERT_NE(box, nullptr);
  box->CloseWindow(1);  // Enter closes it; the timer no longer sees it
  EXPECT_TRUE(box->HasEnded());
  // Lets Qt handle what the closing left pending before CloseLightBox is called with the box
  // already ended.
  QCoreApplication::processEvents();
  CloseLightBox(nullptr);
  // The light texts are globals and would otherwise carry over into later tests.
  ClearLightTexts();
}

}  // namespace
