#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "../dialogs/DialogTestSupport.h"
#include "dialogs/TargetDialogs.h"
#include "navio/NavRecords.h"
#include "platform/chart/GeoTypes.h"
#include "routes/TargetOverlays.h"
#include "shell/Globals.h"

namespace {

// Two units above the degree value: the coordinate texts truncate to 1/10000 minute.
int32_t Units(double degrees) { return static_cast<int32_t>(std::llround(degrees * chart::kUnitsPerDegree)) + 2; }

class TargetDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetNavRecords();
    OwnPosition = {Units(10.0), Units(60.0)};
    NavRecord.cog = 0;
    NavRecord.sog = 0;
    FollowShip = 0;
  }
  void TearDown() override {
    CloseTargetDialog(nullptr);
    ResetNavRecords();
  }
  static TTargetRecord& Radar(int slot) {
    TTargetRecord& t = TargetTable[slot];
    t.number = 12;
    t.kind = 0;
    t.position = {Units(10.0), Units(60.1)};
    t.distance = 6.0f;
    t.bearing = 0.0f;
    t.course = 180.0f;
    t.speed = 12.5f;
    t.cpa = 0.25f;
    t.tcpa = 14.4f;
    t.trailColour = 3;
    t.trailMode = 2;
    t.age = 0;
    std::strcpy(t.name, "RADAR 12");
    return t;
  }
  static TTargetRecord& Ais(int slot) {
    TTargetRecord& t = TargetTable[slot];
    t.number = 257123450;
    t.kind = 4;
    t.position = {Units(10.0), Units(60.1)};
    t.course = 180.0f;
    t.speed = 10.0f;
    t.aisPosition.sog = 100;
    t.aisPosition.cog = 1800;
    t.aisPosition.trueHeading = 181;
    t.aisPosition.rateOfTurn = 255;
    t.aisPosition.navigationStatus = 0;
    t.aisPosition.timeStamp = 7;
    t.aisPosition.channel = 'B';
    t.aisStatic.shipType = 36;
    std::strcpy(t.aisStatic.callSign, "LM4321");
    std::strcpy(t.aisStatic.destination, "BERGEN@@@@");
    t.aisStatic.imoOrPart = 9123456;
    t.aisStatic.etaMonth = 0;
    t.aisStatic.etaDay = 14;
    t.aisStatic.etaHour = 24;
    t.aisStatic.etaMinute = 60;
    t.aisStatic.dimensionA = 20;
    t.aisStatic.dimensionB = 10;
    t.aisStatic.dimensionC = 4;
    t.aisStatic.dimensionD = 3;
    t.aisStatic.draught = 255;
    return t;
  }
};

TEST(CpaTcpa, HeadOnSameCourseAndMovingAway) {
  const chart::GeoPoint own{Units(10.0), Units(60.0)};
  const chart::GeoPoint north{Units(10.0), Units(60.1)};  // 6 Nm north
  float tcpa = 0, cpa = 0;
  // Same course and speed: no relative motion, the present distance is the closest.
  ComputeCpaTcpa(own, 0, 10, north, 0, 10, tcpa, cpa);
  EXPECT_FLOAT_EQ(tcpa, 0.0f);
  EXPECT_NEAR(cpa, 6.0, 0.01);
  // Head-on at 10 knots each: closing at 20 knots, about 18 minutes to a collision.
  ComputeCpaTcpa(own, 0, 10, north, 180, 10, tcpa, cpa);
  EXPECT_NEAR(tcpa, 6.0 / 20.0 * 60.0 * (0.51444 / 0.51479) * (1852.0 / 1851.851852), 0.1);
  EXPECT_NEAR(cpa, 0.0, 0.01);
  // A target running away ahead shows the approach that lies in the past.
  ComputeCpaTcpa(own, 180, 10, north, 0, 10, tcpa, cpa);
  EXPECT_LT(tcpa, -17.0f);
  EXPECT_NEAR(cpa, 0.0, 0.01);
  // Passing abeam: a target 6 Nm east on a reciprocal course passes at 6 Nm.
  ComputeCpaTcpa(own, 0, 10, chart::GeoPoint{Units(10.2), Units(60.0)}, 180, 10, tcpa, cpa);
  EXPECT_NEAR(tcpa, 0.0, 0.5);
  EXPECT_NEAR(cpa, 6.0, 0.05);
}

TEST(AisShipType, RowsAndCargo) {
  struct Case { int type; const char* row; const char* cargo; } const cases[] = {
      {36, "36 Sailing", "- - -"},
      {42, "40 High speed craft  ", "Hazard or pollutant cat. B"},
      {57, "- - -                ", "- - -"},
      {99, "90 Other type of ship", "- - -"},  // cargo row 6
      {95, "90 Other type of ship", "None"},
      {0, "- - -                ", "- - -"},
      {-5, "- - -                ", "- - -"},
      {58, "58 Medical transport", "- - -"},
      {71, "70 Cargo ship", "Hazard or pollutant cat. A"},
  };
  for (const Case& c : cases) {
    TTargetRecord t;
    t.number = 1;
    t.aisStatic.shipType = c.type;
    const AisBoxTexts x = MakeAisBoxTexts(t);
    EXPECT_EQ(x.shipType, c.row) << c.type;
    EXPECT_EQ(x.cargo, c.cargo) << c.type;
  }
}

TEST(AisTexts, RateOfTurnHeadingAndMissingValues) {
  struct Case { int rot; const char* text; } const rots[] = {
      {128, "- - -"}, {0, "-- 0 --"}, {127, "---->"}, {129, "<----"}, {255, "-0.0 °/m."},
      {10, "4.5 °/m."}, {20, "18 °/m."}, {236, "-18 °/m."}, {300, "- - -"}, {-3, "- - -"},
  };
  for (const Case& c : rots) {
    TTargetRecord t;
    t.aisPosition.rateOfTurn = c.rot;
    EXPECT_EQ(MakeAisBoxTexts(t).rateOfTurn, c.text) << c.rot;
  }
  TTargetRecord t;
  t.aisPosition.trueHeading = 511;
  t.aisPosition.navigationStatus = 15;
  t.aisStatic.imoOrPart = 0;
  t.aisStatic.draught = 255;
  t.aisStatic.dimensionA = 30;
  const AisBoxTexts x = MakeAisBoxTexts(t);
  EXPECT_EQ(x.heading, "- - -");
  EXPECT_EQ(x.status, "- - -");
  EXPECT_EQ(x.imo, "- - -");
  EXPECT_EQ(x.size, "- - -");
  EXPECT_EQ(t.aisStatic.draught, 0);  // a class B 255 is taken as no draught
  EXPECT_EQ(x.eta, "- - -");
  EXPECT_EQ(x.callSign, "- - -");
  EXPECT_EQ(x.destination, "- - -");
}

TEST(AisTexts, UnterminatedAndHighBytesStayInTheirFields) {
  TTargetRecord t;
  std::memset(t.aisStatic.callSign, 'X', sizeof t.aisStatic.callSign);  // no terminator
  std::memset(t.aisStatic.destination, 0, sizeof t.aisStatic.destination);
  std::memcpy(t.aisStatic.destination, "TR\xD8MS\x01 @@", 9);
  t.aisStatic.shipType = 20;
  const AisBoxTexts x = MakeAisBoxTexts(t);
  EXPECT_EQ(x.callSign, "XXXXXXXX");
  EXPECT_EQ(x.destination, "TRØMS?");
}

TEST_F(TargetDialogTest, RadarTargetTexts) {
  Radar(5);
  TArpaDlg* d = OpenTargetDialog(nullptr, 5);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(CpaVectorsOn, 1);
  EXPECT_EQ(ShownTarget, 5);
  EXPECT_EQ(d->Name.GetText(), "RADAR 12");
  EXPECT_EQ(d->Bearing.GetText(), "   0.0 °");
  EXPECT_EQ(d->Distance.GetText(), " 6.00 Nm.");
  EXPECT_EQ(d->Course.GetText(), " 180.0 °");
  EXPECT_EQ(d->Speed.GetText(), " 12.5 kts.");
  EXPECT_EQ(d->Number.GetText(), " 12");
  EXPECT_EQ(d->CpaTcpa.GetText(), " 0.25 Nm. 14 min.");
  EXPECT_EQ(d->Latitude.GetText(), " 60° 06.000 N");
  EXPECT_EQ(d->Longitude.GetText(), " 10° 00.000 E");
  EXPECT_EQ(d->Mode2.GetCheck(), ui::BF_CHECKED);
  EXPECT_EQ(d->Mode0.GetCheck(), ui::BF_UNCHECKED);
  EXPECT_EQ(d->ThickSample.GetColor(), d->ThinSample.GetColor());
  EXPECT_EQ(d->AisBox(), nullptr);  // radar targets have no AIS box
  CloseTargetDialog(nullptr);
  EXPECT_EQ(CpaVectorsOn, 0);
  EXPECT_EQ(TargetTable[5].number, 12);  // a live target stays
}

TEST_F(TargetDialogTest, AisTargetTextsAndNotAvailableValues) {
  TTargetRecord& t = Ais(7);
  t.speed = 102.3f;
  t.aisPosition.sog = 1023;
  t.aisPosition.trueHeading = 511;
  TArpaDlg* d = OpenTargetDialog(nullptr, 7);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->Speed.GetText(), " - - -");
  EXPECT_EQ(d->CpaTcpa.GetText(), " - - -");
  EXPECT_EQ(d->Distance.GetText(), " 6.00 Nm.");  // computed here for AIS targets
  ASSERT_NE(d->AisBox(), nullptr);
  TAisDlg& box = *d->AisBox();
  EXPECT_EQ(box.Heading.GetText(), "- - -");
  EXPECT_EQ(box.RateOfTurn.GetText(), "-0.0 °/m.");
  EXPECT_EQ(box.CallSign.GetText(), "LM4321");
  EXPECT_EQ(box.Mmsi.GetText(), "257123450");
  EXPECT_EQ(box.Imo.GetText(), "009123456");
  EXPECT_EQ(box.ShipType.GetText(), "36 Sailing");
  EXPECT_EQ(box.Cargo.GetText(), "- - -");
  EXPECT_EQ(box.Status.GetText(), "Under way using engine");
  EXPECT_EQ(box.Destination.GetText(), "BERGEN");
  EXPECT_EQ(box.Eta.GetText(), "14/-- --:--");
  EXPECT_EQ(box.ShipSize.GetText(), "- - -");
  EXPECT_EQ(box.Second.GetText(), "07");
  EXPECT_EQ(box.Channel.GetText(), "B");

  // With a speed the AIS target gets its CPA from the own ship's course and speed.
  {
    NavDataLock lock(NavDataMutex);
    TargetTable[7].aisPosition.sog = 100;
    TargetTable[7].speed = 10.0f;
    TargetTable[7].aisStatic.draught = 52;
    NavRecord.sog = 10.0f;
  }
  RefreshTargetDialog(nullptr);
  EXPECT_EQ(d->Speed.GetText(), " 10.0 kts.");
  EXPECT_EQ(d->CpaTcpa.GetText(), " 0.00 Nm. 18 min.");
  EXPECT_EQ(box.ShipSize.GetText(), "len:30  brd:7  drg:5.2 m.");
}

// The AIS box and its target dialog are siblings under the MDI client, which deletes the
// younger box first when it goes: the dialog must not delete it a second time.
TEST_F(TargetDialogTest, AnAisBoxDeletedBeforeItsDialogIsForgotten) {
  Ais(7);
  TArpaDlg* d = OpenTargetDialog(nullptr, 7);
  ASSERT_NE(d, nullptr);
  ASSERT_NE(d->AisBox(), nullptr);
  delete d->AisBox();
  EXPECT_EQ(d->AisBox(), nullptr);
  RefreshTargetDialog(nullptr);
  EXPECT_NE(d->AisBox(), nullptr) << "the next refresh opens a new box";
  CloseTargetDialog(nullptr);  // takes the new box with it, and only that one
}

TEST_F(TargetDialogTest, TypingRenamesAndAnotherTargetReloads) {
  Radar(5);
  Ais(7).trailColour = 5;
  TArpaDlg* d = OpenTargetDialog(nullptr, 5);
  ASSERT_NE(d, nullptr);
  d->Name.SetText("");
  d->Name.Type("LOS BÅT");
  RefreshTargetDialog(nullptr);
  EXPECT_STREQ(TargetTable[5].name, "LOS B\xC5T");  // Windows-1252 in the record

  ASSERT_EQ(OpenTargetDialog(nullptr, 7), d);  // the open dialog shows the other target
  EXPECT_EQ(d->Name.GetText(), "");
  EXPECT_EQ(d->Mode0.GetCheck(), ui::BF_CHECKED);
  EXPECT_NE(d->AisBox(), nullptr);
  d->PressButton(919);  // not a button: a swatch click comes as a notification
  EXPECT_EQ(TargetTable[7].trailColour, 5);
  // A click on the third swatch, a colour the target does not have yet.
  auto* third = dynamic_cast<TColorControl*>(d->GetControl(919));
  ASSERT_NE(third, nullptr);
  third->EvLButtonDown(0, {2, 2});
  EXPECT_EQ(TargetTable[7].trailColour, 3);
  EXPECT_EQ(d->ThickSample.GetColor(), third->GetColor());
  EXPECT_EQ(d->ThinSample.GetColor(), third->GetColor());
  d->PressButton(912);
  EXPECT_EQ(TargetTable[7].trailMode, 1);

  ASSERT_EQ(OpenTargetDialog(nullptr, 5), d);
  EXPECT_EQ(d->Name.GetText(), "LOS BÅT");
  EXPECT_EQ(d->AisBox(), nullptr);  // the box goes with the AIS target
}

TEST_F(TargetDialogTest, TargetLostWhileOpen) {
  Radar(5);
  TArpaDlg* d = OpenTargetDialog(nullptr, 5);
  ASSERT_NE(d, nullptr);
  d->Name.SetText("");
  d->Name.Type("GAMMEL");
  // The target is lost and its slot freed; a new target takes the slot before the timer
  // refreshes: its name is not overwritten by what was typed for the old one.
  {
    NavDataLock lock(NavDataMutex);
    TTargetRecord& t = TargetTable[5];
    t = TTargetRecord();
    t.number = 44;
    t.kind = 0;
    std::strcpy(t.name, "NY");
  }
  RefreshTargetDialog(nullptr);
  EXPECT_STREQ(TargetTable[5].name, "NY");
  EXPECT_EQ(d->Name.GetText(), "NY");
  EXPECT_EQ(d->Number.GetText(), " 44");

  // Lost for more than 60 seconds: closing the dialog frees the slot.
  TargetTable[5].age = 999;
  d->PressButton(1);  // OK
  QCoreApplication::processEvents();  // the closed dialog goes at the next turn of the loop
  EXPECT_EQ(TargetTable[5].number, -1);
  EXPECT_EQ(CpaVectorsOn, 0);
  EXPECT_EQ(TargetDlgAtLeft, 0);
}

TEST_F(TargetDialogTest, OkStoresModeAndRemovesAnUnnamedManualTarget) {
  TTargetRecord& t = Radar(3);
  t.number = 270747;
  TArpaDlg* d = OpenTargetDialog(nullptr, 3);
  ASSERT_NE(d, nullptr);
  d->Name.SetText("");
  d->PressButton(1);
  EXPECT_EQ(TargetTable[3].number, -1);

  Radar(4).trailCount = 9;
  d = OpenTargetDialog(nullptr, 4);
  ASSERT_NE(d, nullptr);
  d->PressButton(915);
  EXPECT_EQ(TargetTable[4].trailCount, 0);
  d->PressButton(910);
  EXPECT_EQ(CpaVectorsOn, 0);
  d->Mode0.Click();
  d->PressButton(1);
  EXPECT_EQ(TargetTable[4].trailMode, 0);
  EXPECT_EQ(TargetTable[4].number, 12);
}

}  // namespace
