// Stored symbols and event marks: what each key stores, when the information dialog opens,
// and the symbol image drawn from the strip.
#include <memory>
#include <string>

#include "navio/NavRecords.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/DC.h"
#include "platform/ui/Resources.h"
#include "resources/Resources.h"
#include "routes/EventMarks.h"
#include "tests/support/GuiEnvironment.h"
#include "tests/userdata/UserDbFixture.h"
#include "userdata/TrackRecording.h"

using namespace userdbtest;

namespace {

int dialogCalls = 0;
TObjectRecord dialogObject{};
void CountDialog(int, int) {
  ++dialogCalls;
  dialogObject = SelectedObject;
}

class Marks : public UserDb {
 protected:
  void SetUp() override {
    UserDb::SetUp();
    Open();
    boxes.clear();   // the first-run boxes of the new files
    previousCursor_ = ui::SetCursorService(std::make_unique<ui::RecordingCursor>());
    ui::SetCursorPos(300, 200);
    NowTime = 1700000000;
    NewObjectInfoOn = 0;
    EventMarkCountdown = 0;
    SymbolColour = 3;
    dialogCalls = 0;
    StoredObjectInfoDialog = &CountDialog;
    At(60.5, 5.25, 12.34f);
  }
  void TearDown() override {
    StoredObjectInfoDialog = nullptr;
    ui::SetCursorService(std::move(previousCursor_));
    UserDb::TearDown();
  }

  // Cursor and own ship at one place, the sounder at a depth.
  static void At(double lat, double lon, float depth) {
    CursorPosition = chart::GeoPoint{chart::deg2nrm(lon), chart::deg2nrm(lat)};
    NavDataLock lock(NavDataMutex);
    NavRecord.depth = depth;
  }

  // The one symbol stored at the cursor.
  TObjectRecord Stored() {
    TObjectRecord h{};
    TKey1 first = ObjectKey(kSymbol, 0);
    EXPECT_EQ(isam::GTEREC(kIdKeyTypeId, first.b, &h), isam::kOk);
    EXPECT_EQ(h.Type, kSymbol);
    return h;
  }
  int SymbolCount() {
    int n = 0;
    TObjectRecord h;
    for (int rc = isam::FRSREC(kIdKeyTypeId, &h); rc == isam::kOk; rc = isam::NXTREC(kIdKeyTypeId, &h))
      n += h.Type == kSymbol;
    return n;
  }

  std::unique_ptr<ui::CursorService> previousCursor_;
};

TEST_F(Marks, EachKeyStoresItsSymbolColourAndName) {
  struct Case {
    int key, colour;
    float depth;
    int symbol, storedColour, length;
    std::string name;
  };
  const Case cases[] = {
      {kDepthMarkKey, 2, 12.34f, 0, 3, 123, "@12.3"},   // 'Q' takes the tool box colour
      {kDepthMarkF5, 2, 12.34f, 0, 6, 123, "@12.3"},
      {kDepthMarkF5, 2, 0.0f, 0, 6, 0, "@0.0"},
      {kStartFlagKey, 4, 5.0f, 15, 4, 50, ""},
      {kStopFlagKey, 4, 5.0f, 16, 4, 50, ""},
      {kEventMarkF9, 5, 5.0f, 1, 5, 50, ""},
      {kEventMarkF10, 5, 5.0f, 3, 5, 50, ""},
      {kEventMarkF11, 5, 5.0f, 8, 5, 50, ""},
      {kManOverboardKey, 3, 5.0f, 10, 1, 50, "M.O.B."},   // always red
      {7, 2, 5.0f, 7, 2, 50, ""},                        // a tool-box symbol code
  };
  for (const Case& c : cases) {
    Open();   // a fresh set of files would carry the earlier ones; clear them instead
    TObjectRecord h;
    for (int rc = isam::FRSREC(kIdKeyTypeId, &h); rc == isam::kOk; rc = isam::NXTREC(kIdKeyTypeId, &h))
      isam::DELREC(kIdFile);
    At(60.5, 5.25, c.depth);
    AddSymbolMark(nullptr, c.key, c.colour);
    const TObjectRecord s = Stored();
    EXPECT_EQ(s.Count, c.symbol) << c.key;
    EXPECT_EQ(s.Colour, c.storedColour) << c.key;
    EXPECT_EQ(s.Length, c.length) << c.key;
    EXPECT_EQ(std::string(s.Name, strnlen(s.Name, sizeof s.Name)), c.name) << c.key;
    EXPECT_NEAR(s.Lat, 36300000, 1) << c.key;   // 60.5 degrees in store units
    EXPECT_NEAR(s.Lon, 3150000, 1) << c.key;
    EXPECT_EQ(s.Lat2, 0);
    EXPECT_EQ(s.Time, 1700000000);
    EXPECT_NE(s.Id, 0);
  }
}

TEST_F(Marks, OnlyHandPlacedSymbolsWithAKeyboardOpenTheDialog) {
  NewObjectInfoOn = 1;
  AddSymbolMark(nullptr, 16, 2);   // the stop-flag symbol from the tool box
  EXPECT_EQ(dialogCalls, 1);
  EXPECT_EQ(dialogObject.Count, 16);
  EXPECT_EQ(ui::Cursor().GetPos(), (ui::Point{300, 200}));

  At(60.6, 5.25, 1.0f);
  AddSymbolMark(nullptr, kStopFlagKey, 2);   // F7 never asks
  At(60.7, 5.25, 1.0f);
  AddSymbolMark(nullptr, kStartFlagKey, 2);
  EXPECT_EQ(dialogCalls, 1);

  At(60.8, 5.25, 1.0f);
  EventMarkCountdown = 25;                   // raised by the external event input
  AddSymbolMark(nullptr, 3, 2);
  EXPECT_EQ(dialogCalls, 1);

  EventMarkCountdown = 0;
  NewObjectInfoOn = 0;                       // no keyboard
  At(60.9, 5.25, 1.0f);
  AddSymbolMark(nullptr, 3, 2);
  EXPECT_EQ(dialogCalls, 1);
  EXPECT_EQ(SymbolCount(), 5);
}

TEST_F(Marks, SecondSymbolAtTheSamePlaceIsDroppedSilently) {
  NewObjectInfoOn = 1;
  AddSymbolMark(nullptr, 2, 2);
  AddSymbolMark(nullptr, 4, 2);
  EXPECT_EQ(SymbolCount(), 1);
  EXPECT_EQ(Stored().Count, 2);
  EXPECT_EQ(dialogCalls, 1);   // only for the stored one
  EXPECT_TRUE(boxes.empty());
}

class SymbolImage : public ::testing::Test {
 protected:
  void SetUp() override {
    resources::RegisterSymbolStrip();
    strip.reset(ui::LoadBitmap(resources::kSymbolStripBitmap));
    ASSERT_NE(strip, nullptr);
    ASSERT_EQ(strip->Width(), 340);
    ASSERT_EQ(strip->Height(), 119);
    target = std::make_unique<ui::Bitmap>(60, 60);
    dc.SelectObject(target.get());
  }
  void Fill(ui::COLORREF c) {
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < 60; ++x) dc.SetPixel(x, y, c);
  }
  std::unique_ptr<ui::Bitmap> strip, target;
  ui::MemoryDC dc;
};

TEST_F(SymbolImage, MaskAndColourRowsOfTheStrip) {
  ui::MemoryDC s;
  s.SelectObject(strip.get());
  // Symbol 2, a square of 9 x 9 pixels round the cell centre.
  EXPECT_EQ(s.GetPixel(2 * 17 + 8, 8), ui::RGB(0, 0, 0));           // mask: black inside
  EXPECT_EQ(s.GetPixel(2 * 17 + 1, 1), ui::RGB(255, 255, 255));     // white outside
  EXPECT_EQ(s.GetPixel(2 * 17 + 8, 17 + 8), ui::RGB(255, 0, 0));    // row 1 red
  EXPECT_EQ(s.GetPixel(2 * 17 + 1, 17 + 1), ui::RGB(0, 0, 0));      // on black
  EXPECT_EQ(s.GetPixel(2 * 17 + 8, 2 * 17 + 8), ui::RGB(0, 0, 255));
  EXPECT_EQ(s.GetPixel(2 * 17 + 8, 5 * 17 + 8), ui::RGB(255, 0, 255));
}

TEST_F(SymbolImage, DrawnCentredWithItsColourAndTheBackgroundKept) {
  const ui::COLORREF background = ui::RGB(10, 200, 30);
  Fill(background);
  DrawSymbolBitmap(strip.get(), &dc, 30, 30, 2, 1);   // red square, x/y 26..34
  EXPECT_EQ(dc.GetPixel(30, 30), ui::RGB(255, 0, 0));
  EXPECT_EQ(dc.GetPixel(26, 26), ui::RGB(255, 0, 0));
  EXPECT_EQ(dc.GetPixel(34, 34), ui::RGB(255, 0, 0));
  EXPECT_EQ(dc.GetPixel(25, 30), background);
  EXPECT_EQ(dc.GetPixel(35, 30), background);
  EXPECT_EQ(dc.GetPixel(22, 22), background);        // the cell's corner: not the symbol

  // Symbol 0 in colour 6: column 0, rows 0 and 6, the cell's corner 8 px up and left.
  Fill(background);
  DrawSymbolBitmap(strip.get(), &dc, 20, 20, 0, 6);
  EXPECT_EQ(dc.GetPixel(20, 20), ui::RGB(0, 0, 0));
  EXPECT_EQ(dc.GetPixel(17, 20), ui::RGB(0, 0, 0));   // radius 3
  EXPECT_EQ(dc.GetPixel(16, 20), background);
  int changed = 0;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 60; ++x)
      if (dc.GetPixel(x, y) != background) {
        ++changed;
        EXPECT_TRUE(x >= 12 && x < 29 && y >= 12 && y < 29) << x << "," << y;
      }
  EXPECT_EQ(changed, 29);   // the dot of radius 3

  Fill(background);
  DrawSymbolBitmap(strip.get(), &dc, 20, 20, 20, 1);   // past the strip: nothing
  DrawSymbolBitmap(strip.get(), &dc, 20, 20, -1, 1);
  EXPECT_EQ(dc.GetPixel(20, 20), background);
}

}  // namespace
