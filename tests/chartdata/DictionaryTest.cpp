/*
 * Checks the chart dictionary and the agency table against literal values, so that a renumbered
 * code or a changed lookup shows up as a failed test. The first two tests run unconditionally and
 * look at codes, acronyms, categories, types and the answers for unknown input. The last two look
 * at readable names and agencies, and are skipped when the folder of GDAL's S-57 tables is not
 * found. Each dictionary test builds its own dictionary, while the agency test reads the global
 * host table.
 */
#include <gtest/gtest.h>

#include <set>

#include "platform/chart/ChartDb.h"
#include "platform/chart/Dictionary.h"

using namespace chart;

TEST(Dictionary, CodesTheProgramHardWires) {
  TCm93Dictionary d("CM93Dictionary", "");
  struct Class { int code; const char* acronym; int category; } classes[] = {
      {3, "BCNLAT", kCatAids},       {9, "LNDMRK", kCatAids},     {11, "BCNCAR", kCatAids},
      {15, "BOYCAR", kCatAids},      {16, "BOYINB", kCatAids},    {17, "BOYISD", kCatAids},
      {18, "BOYLAT", kCatAids},      {19, "BOYSAW", kCatAids},    {20, "BOYSPP", kCatAids},
      {35, "COALNE", kCatBase},      {44, "DEPARE", kCatBase},    {45, "DEPCNT", kCatContours},
      {78, "LNDARE", kCatBase},      {86, "LIGHTS", kCatLights},  {147, "SOUNDG", kCatSoundings},
      {168, "WRECKS", kCatDangers},  {177, "M_QUAL", kCatOther},  {193, "M_SREL", kCatOther},
      {198, "M_NSYS", kCatOther},    {210, "M_CSCL", kCatOther},  {217, "M_COVR", kCatBase},
  };
  // Each row is looked up in both directions, so 86 must give "LIGHTS" and "LIGHTS" must give 86.
  // The category must also stand in the low four bits of the class record, where it has to agree
  // with category().
  for (const auto& c : classes) {
    EXPECT_STREQ(d.classAcronym(c.code), c.acronym) << c.code;
    EXPECT_EQ(d.classCode(c.acronym), c.code) << c.acronym;
    EXPECT_EQ(d.category(c.code), c.category) << c.acronym;
    ASSERT_NE(d.classRecord(c.code), nullptr);
    EXPECT_EQ(d.classRecord(c.code)->record & 0x0F, c.category);
  }
  struct Attr { int code; const char* acronym; AttrType type; } attrs[] = {
      {58, "LITCHR", kAttrEnum},   {59, "COLOUR", kAttrList},  {66, "DRVAL1", kAttrFloat}, {67, "DRVAL2", kAttrFloat},
      {69, "QUASOU", kAttrList},   {72, "SIGGRP", kAttrText},  {80, "OBJNAM", kAttrText},  {86, "SIGPER", kAttrFloat},
      {92, "TECSOU", kAttrList},   {100, "SECTR1", kAttrFloat}, {101, "SECTR2", kAttrFloat}, {111, "STATUS", kAttrList},
      {113, "VALDCO", kAttrFloat}, {116, "VALSOU", kAttrFloat}, {117, "NOBJNM", kAttrText}, {124, "CATWRK", kAttrEnum},
      {129, "INFORM", kAttrText},
  };
  // The type matters as much as the code, because it decides how a value is read: COLOUR is a
  // list, LITCHR a single enumerated value and DRVAL1 a number.
  for (const auto& a : attrs) {
    EXPECT_STREQ(d.attrAcronym(a.code), a.acronym) << a.code;
    EXPECT_EQ(d.attrCode(a.acronym), a.code) << a.acronym;
    ASSERT_NE(d.attrRecord(a.code), nullptr);
    EXPECT_EQ(d.attrRecord(a.code)->type, a.type) << a.acronym;
  }
  // The category switches the set-up dialog offers each have classes behind them.
  for (int cat : {kCatTexts, kCatSeabed, kCatCables, kCatAnchorages, kCatLand, kCatHarbour, kCatSmallCraft}) {
    int n = 0;
    // The comparison adds 1 for a class in this category and 0 otherwise.
    for (int code = 1; code <= d.maxClassCode(); ++code) n += d.category(code) == cat;
    EXPECT_GT(n, 0) << "category " << cat;
  }
}

TEST(Dictionary, CodesAreUniqueAndFitTheirStorage) {
  TCm93Dictionary d("CM93Dictionary", "");
  std::set<std::string> acronyms;
  for (int code = 1; code <= d.maxClassCode(); ++code) {
    // Codes may have gaps, so a null record is passed over. The set refuses a repeated acronym,
    // and second is then false.
    if (const ClassRecord* r = d.classRecord(code)) {
      EXPECT_TRUE(acronyms.insert(r->acronym).second) << r->acronym;
    }
  }
  EXPECT_GT(acronyms.size(), 160u);
  EXPECT_LE(d.maxClassCode(), 0xFFFF);
  EXPECT_LE(d.maxAttrCode(), 255) << "attribute codes are stored in one byte";
  // Code 0 and the code just past the highest have no record. An unknown acronym gives 0, which is
  // therefore free to mean "no class".
  EXPECT_EQ(d.classRecord(0), nullptr);
  EXPECT_EQ(d.classRecord(d.maxClassCode() + 1), nullptr);
  EXPECT_EQ(d.classCode("NOSUCH"), 0);
  // Acronyms are found whatever their case.
  EXPECT_EQ(d.classCode("lights"), cls::LIGHTS);
  EXPECT_STREQ(d.classAcronym(-3), "");
  EXPECT_EQ(d.category(0), -1);
}

TEST(Dictionary, NamesComeFromGdalsTables) {
  if (S57TableFolder().empty()) GTEST_SKIP() << "GDAL's S-57 tables not found";
  TCm93Dictionary d("CM93Dictionary", "");
  EXPECT_STREQ(d.className(cls::LIGHTS), "Light");
  EXPECT_STREQ(d.className(cls::M_COVR), "Coverage");
  EXPECT_STREQ(d.attrName(att::VALSOU), "Value of sounding");
  EXPECT_EQ(d.valueName(att::COLOUR, 1), "white");
  EXPECT_EQ(d.valueName(att::COLOUR, 3), "red");
  EXPECT_EQ(d.valueName(att::LITCHR, 2), "flashing");
  // An unknown value of a known attribute and an unknown attribute both give an empty name.
  EXPECT_EQ(d.valueName(att::COLOUR, 200), "");
  EXPECT_EQ(d.valueName(9999, 1), "");
}

TEST(HostTable, AgenciesFromGdalsList) {
  if (S57TableFolder().empty()) GTEST_SKIP() << "GDAL's S-57 tables not found";
  ASSERT_NE(LoadHostTable(), nullptr);
  ASSERT_GT(_nHosNum, 100);
  const int noaa = HostIndex(550);
  // HostIndex answers _nHosNum for an agency it does not know, one past the last row, so the index
  // is checked before it is used.
  ASSERT_LT(noaa, _nHosNum);
  EXPECT_STREQ(_HosTable[noaa].shortName, "US");
  EXPECT_STREQ(_HosTable[noaa].longName, "Office of Coast Survey, USA");
  EXPECT_EQ(HostIndex(-1), _nHosNum);
  // Names with commas and entities are whole.
  bool sawAmpersand = false;
  for (int i = 0; i < _nHosNum; ++i) sawAmpersand |= std::string(_HosTable[i].longName).find("&amp;") != std::string::npos;
  EXPECT_FALSE(sawAmpersand);
}
