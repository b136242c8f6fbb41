// Palette file parsing and layout, colour schemes, and the status-bar texts.
#include <gtest/gtest.h>

#include <memory>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/chart/ColorsMap.h"
#include "shell/Gadgets.h"
#include "shell/Globals.h"
#include "shell/ColourHelpers.h"
#include "shell/InfoValuesSource.h"
#include "chartwin/MapWindowTimer.h"
#include "userdata/TrackRecording.h"
#include "userdata/SetupRecord.h"
#include "shell/Palette.h"

namespace {

// Holds one palette file on disk and the palette loaded from it. The globals describe this file
// only while the object lives: the destructor resets them and removes the folder, so the next test
// starts without a palette.
struct PaletteFile {
  std::string folder;
  explicit PaletteFile(const std::string& body) {
    // mkdtemp overwrites the six X characters in place, so the template has to be a writable array
    // and not a string literal.
    char tmpl[] = "/tmp/palXXXXXX";
    folder = mkdtemp(tmpl);
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before LoadPaletteFile reads it.
    std::ofstream(folder + "/VARUZARU.INI") << "[VARUZARUE]\n" << body;
    ResetChartPaletteForTesting();
    LoadPaletteFile(folder.c_str());
  }
  ~PaletteFile() {
    ResetChartPaletteForTesting();
    std::filesystem::remove_all(folder);
  }
};

// Reads through the current palette object, so a palette must have been loaded before.
ui::COLORREF Entry(int i) { return ChartPalette->Entry(i); }

}  // namespace

TEST(PaletteFile, KeysGapsGroupsAndLowBytes) {
  // Keys 0, 1 and 5 give a count of 6, the highest accepted key plus one. The key x is not a
  // number, and 300 does not raise the count. Spaces around the numbers and around the bar are
  // allowed.
  PaletteFile f("0=1,2,3\n1= 10 , 20 , 30 | 1,2,3\n5=300,-1,7|4,5,6|7,8,9|10,11,12\nx=9,9,9\n300=9,9,9\n");
  EXPECT_EQ(FileColourCount, 6);
  ASSERT_EQ(ColourTable.size(), 6u);
  for (int i : {2, 3, 4})
    for (int s = 0; s < 4; ++s) EXPECT_EQ(ColourTable[i][s], 0u) << i;
  EXPECT_EQ(ColourTable[1][0], ui::RGB(10, 20, 30));
  EXPECT_EQ(ColourTable[1][1], ui::RGB(1, 2, 3));
  EXPECT_EQ(ColourTable[1][2], 0u);
  // Components keep their low 8 bits: 300 becomes 300 - 256 = 44 and -1 becomes 255. Neither is
  // clamped.
  EXPECT_EQ(ColourTable[5][0], ui::RGB(44, 255, 7)) << "low 8 bits";
  EXPECT_EQ(ColourTable[5][3], ui::RGB(10, 11, 12));
  // The palette has 236 entries although the file describes only 6 colours.
  EXPECT_EQ(PaletteEntryCount, 236);
  ASSERT_NE(ChartPalette, nullptr);
  EXPECT_EQ(ChartPalette->EntryCount(), 236);
}

TEST(PaletteFile, LayoutOverwritesWithSingleColourRangesAndClipsIndexes) {
  // Indexes 0..40: index i has day colour (i, 0, 0). The colour map positions 2, 4, 11, 0
  // name palette indexes that lie in the file.
  std::string body;
  // Day colours lie in the red channel and scheme 1 colours in the green one, so a single entry
  // shows both its index and the scheme it came from.
  for (int i = 0; i <= 40; ++i) body += std::to_string(i) + "=" + std::to_string(i) + ",0,0|0," + std::to_string(i) + ",0\n";
  PaletteFile f(body);
  // Half of the 236 entries. The single-colour ranges are placed relative to it: half - 96 is
  // entry 22, half - 64 is entry 54 and half - 1 is entry 117. Entry 21 is therefore the last one
  // below them.
  const int half = 118;
  EXPECT_EQ(Entry(21), ui::RGB(21, 0, 0)) << "below the first range the file colours stay";
  EXPECT_EQ(Entry(30), ui::RGB(chart::_anSp57ColorsMap[2], 0, 0)) << "index 30 is overwritten";
  EXPECT_EQ(Entry(half - 96), ui::RGB(chart::_anSp57ColorsMap[2], 0, 0));
  EXPECT_EQ(Entry(half - 64), ui::RGB(chart::_anSp57ColorsMap[4], 0, 0));
  EXPECT_EQ(Entry(half - 1), ui::RGB(chart::_anSp57ColorsMap[11], 0, 0));
  EXPECT_EQ(Entry(235), ui::RGB(chart::_anSp57ColorsMap[0], 0, 0));
  // A scheme switch replaces the entries in place: the same palette object, new colours.
  ui::Palette* before = ChartPalette;
  EXPECT_EQ(SetPaletteScheme(1), 0);
  EXPECT_EQ(ColourScheme, 1);
  EXPECT_EQ(ChartPalette, before);
  EXPECT_EQ(Entry(21), ui::RGB(0, 21, 0));
  EXPECT_EQ(ui::ResolveColour(ui::PALETTEINDEX(21)), ui::RGB(0, 21, 0)) << "drawing resolves through it";
  // Choosing the scheme already in force counts as success. Numbers outside 0 to 3 return -1 and
  // leave ColourScheme as it was.
  EXPECT_EQ(SetPaletteScheme(1), 0);
  EXPECT_EQ(SetPaletteScheme(4), -1);
  EXPECT_EQ(SetPaletteScheme(-1), -1);
  EXPECT_EQ(ColourScheme, 1);
}

TEST(PaletteFile, ColourMapIndexBeyondTheFileIsBlack) {
  PaletteFile f("0=50,50,50\n1=60,60,60\n");  // map positions 4 and 11 name indexes > 1
  EXPECT_EQ(Entry(118 - 64), 0u);
  EXPECT_EQ(Entry(118 - 96), ui::RGB(60, 60, 60)) << "position 2 names index 1, which the file gives";
  EXPECT_EQ(Entry(200), ui::RGB(50, 50, 50)) << "position 0 names index 0";
}

// Without colours from the file the chart would be drawn all black: the built-in day colours
// stand in, the schemes stay at day, and the program says so once it has a status line.
TEST(PaletteFile, MissingFileOrNoNumericKeyGivesTheBuiltInDayColours) {
  for (bool missing : {false, true}) {
    ResetChartPaletteForTesting();
    // Declared outside the branch so that the fixture lives to the end of the pass; created inside
    // the else, it would reset the palette before the checks.
    std::unique_ptr<PaletteFile> f;
    if (missing) LoadPaletteFile("/nonexistent/folder");
    else f = std::make_unique<PaletteFile>("name=1,2,3\n");
    ASSERT_NE(ChartPalette, nullptr) << (missing ? "missing file" : "no numeric key");
    EXPECT_TRUE(PaletteIsBuiltIn());
    EXPECT_EQ(FileColourCount, 22);
    EXPECT_EQ(Entry(1), ui::RGB(255, 255, 255));
    EXPECT_EQ(Entry(14), ui::RGB(212, 232, 246)) << "a sea colour, not black";
    // The built-in colours exist for day only, so another scheme is refused and ColourScheme stays
    // 0.
    EXPECT_EQ(SetPaletteScheme(2), -1);
    EXPECT_EQ(ColourScheme, 0);
  }
  ResetChartPaletteForTesting();
  EXPECT_FALSE(PaletteIsBuiltIn());
}

TEST(PaletteFile, KeyListIsLimitedTo388Bytes) {
  std::string body;
  // With one terminator per key name, keys 0 to 99 take 10 * 2 + 90 * 3 = 290 bytes. The other 98
  // bytes hold 24 four-byte keys, so about 124 of the 201 keys fit, and the bounds leave some room
  // around that.
  for (int i = 0; i <= 200; ++i) body += std::to_string(i) + "=1,1,1\n";
  PaletteFile f(body);
  EXPECT_GT(FileColourCount, 100);
  EXPECT_LT(FileColourCount, 130);
}

TEST(CoordText, FormatCoordTable) {
  // Angles count ten-thousandths of a minute: 35550100 is 3555.01 minutes, or 59 degrees 15.010.
  // Further digits are cut, not rounded, so 9 shows as 00.000. The sign alone picks the letter, so
  // -1 is S although its digits are zero. INT32_MIN has no positive int32_t counterpart and must
  // still print its magnitude.
  struct Case { int32_t angle; bool lon; const char* text; };
  const Case cases[] = {
      {35550100, false, " 59\xB0 15.010 N"},  {-6000000, true, " 10\xB0 00.000 W"},
      {0, false, "  0\xB0 00.000 N"},         {-1, false, "  0\xB0 00.000 S"},
      {108000000, true, "180\xB0 00.000 E"},  {9, true, "  0\xB0 00.000 E"},
      {INT32_MIN, true, "3579\xB0 08.364 W"},
  };
  for (const Case& c : cases) {
    char buf[40];
    int n = FormatCoord(c.angle, buf, c.lon);
    EXPECT_STREQ(buf, c.text) << c.angle;
    EXPECT_EQ(n, static_cast<int>(std::strlen(c.text)));
  }
  // FormatCoord writes the degree sign as the single byte B0. The space after it in the literal
  // also ends the hex escape, which would otherwise take in a following digit.
  EXPECT_EQ(Cp1252ToUtf8(" 59\xB0 15.010 N"), " 59° 15.010 N");
}

TEST(CoordText, GroupDigitsTable) {
  struct Case { const char* in; int width; const char* out; };
  const Case cases[] = {{"1500000", 0, "1 500 000"}, {"1500000", 12, "   1 500 000"}, {"999", 0, "999"},
                        {"1000", 0, "1 000"},        {"50000", 0, "50 000"},           {"20000000", 0, "20 000 000"},
                        {"12", 5, "   12"},          {"", 4, ""}};
  for (const Case& c : cases) {
    char buf[40];
    std::strcpy(buf, c.in);
    // Works in place, so the buffer needs room for the added spaces and the padding: seven digits
    // at width 12 grow to twelve characters. An empty text stays empty whatever the width.
    GroupDigits(buf, c.width);
    EXPECT_STREQ(buf, c.out) << c.in << " width " << c.width;
  }
  GroupDigits(nullptr, 3);
}

TEST(GadgetText, ScaleCoordinateAndInfoTexts) {
  TScaleGadget scale(1001);
  EXPECT_EQ(scale.Text(), "");
  scale.SetScale(50000);
  EXPECT_EQ(scale.Text(), "1: 50 000");
  scale.SetScale(20000000);
  EXPECT_EQ(scale.Text(), "1: 20 000 000");
  scale.SetScale(-3);
  EXPECT_EQ(scale.Text(), "");
  int before = scale.InvalidateCount();
  scale.SetScale(-3);
  EXPECT_EQ(scale.InvalidateCount(), before) << "the same value repaints once";

  TCoordGadget lat(1002, false, 0), lon(1003, true, 0);
  // Values beyond 180 on either side give an empty text, while 180 itself is still shown.
  lat.SetValue(181);
  EXPECT_EQ(lat.Text(), "");
  lon.SetValue(-181);
  EXPECT_EQ(lon.Text(), "");
  lon.SetValue(180);
  EXPECT_EQ(lon.Text(), "180° 00.000 E");
  lat.SetValue(59.25);
  EXPECT_EQ(lat.Text(), " 59° 15.000 N");

  struct Case { int kind; InfoValues v; const char* text; ui::COLORREF bg; };
  InfoValues none, gps, dgps, slave, sats, rec, full, trip, week, dist, clockDue;
  // 255 is the parser's mark that the next fix sets the clock (also the start value), not a count.
  clockDue.fixQuality = 1; clockDue.satellites = 255;
  gps.fixQuality = 1;
  dgps.fixQuality = 2;
  slave.fixQuality = 1; slave.linkPresent = true;
  sats.fixQuality = 1; sats.satellites = 7; sats.qualitySentences = true;
  rec.recordingToDatabase = true; rec.recordingPointNumber = 42; rec.blinkPhase = true; rec.trackColour = 3;
  full.trackRingFull = true;
  // 7559 seconds show as 2 hours 5 minutes, with the 59 seconds dropped. The next trip value is
  // one second more than a week (604800), and it shows as zero.
  trip.tripSeconds = 2 * 3600 + 5 * 60 + 59;
  week.tripSeconds = 604801;
  dist.tripDistance = 12.34;
  const Case cases[] = {
      {1, none, "GPS ERROR!", ui::RGB(255, 0, 0)}, {1, gps, " GPS ok", kButtonFace},
      {1, dgps, "DGPS ok", kButtonFace},            {1, slave, " GPS slave", kButtonFace},
      {1, sats, " GPS 7 sats.", ui::RGB(255, 255, 0)}, {1, clockDue, " GPS ok", kButtonFace},
      {2, rec, "Track: 42pt", ui::RGB(0, 255, 0)}, {2, full, "Track: FULL", kButtonFace},
      {2, none, "Track: 0pt", kButtonFace},         {4, trip, " 2 t.  05 m.", kButtonFace},
      {4, week, " 0 t.  00 m.", kButtonFace},       {5, dist, "12.3 Nm.", kButtonFace},
      {3, none, "", kButtonFace},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TInfoGadget::Text(c.kind, c.v), c.text) << c.kind << " " << c.text;
    EXPECT_EQ(TInfoGadget::Background(c.kind, c.v), c.bg) << c.kind << " " << c.text;
  }
}

// What the program installs for the gadgets carries the recording state and the blink phase.
TEST(InfoGadgetSource, LiveValuesCarryTheRecordingAndTheBlinkPhase) {
  const int savedId = RecordingTrackId, savedNumber = RecordingPointNumber, savedIndex = TrackRingIndex;
  const uint8_t savedBlink = BlinkPhase;
  RecordingTrackId = 17;
  RecordingPointNumber = 42;
  TrackRingIndex = 3;
  TrackColour = 3;
  for (uint8_t blink : {uint8_t{1}, uint8_t{0}}) {
    BlinkPhase = blink;
    InfoValues v = LiveInfoValues();
    EXPECT_EQ(TInfoGadget::Text(TInfoGadget::Track, v), "Track: 42pt");
    EXPECT_EQ(TInfoGadget::Background(TInfoGadget::Track, v), blink ? ColorIndexToRgb(3) : kButtonFace) << +blink;
  }
  // Without a recording track the text takes its number from the ring index, 3, and no longer from
  // the recording's point number, 42.
  RecordingTrackId = 0;
  EXPECT_EQ(TInfoGadget::Text(TInfoGadget::Track, LiveInfoValues()), "Track: 3pt");
  RecordingTrackId = savedId;
  RecordingPointNumber = savedNumber;
  TrackRingIndex = savedIndex;
  BlinkPhase = savedBlink;
}
