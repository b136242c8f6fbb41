/*
 * Checks how a light's group text, character number and period become a period class and a bit
 * pattern. SignalGroupFrom is tested on its own; the two tables then hand ClassifyLight the group
 * as a number, so a parsing error cannot disturb them. Periods go in as tenths of a second: "Fl
 * 3s" is 30. Class 9 is the answer for a light that is not animated.
 */
#include "chartwin/LightFlash.h"

#include <gtest/gtest.h>

namespace {

using chartwin::ClassifyLight;

TEST(LightFlash, SignalGroup) {
  // The number right after the opening bracket counts; in "(3+1)" the rest is dropped, giving 3.
  EXPECT_EQ(chartwin::SignalGroupFrom("(2)"), 2);
  EXPECT_EQ(chartwin::SignalGroupFrom("(3+1)"), 3);
  EXPECT_EQ(chartwin::SignalGroupFrom("2"), 0);  // shorter than two characters
  EXPECT_EQ(chartwin::SignalGroupFrom(""), 0);
}

TEST(LightFlash, PeriodClasses) {
  // A flashing light with no group keeps its period class.
  struct Case {
    double period;
    int cls;
  };
  // Limits are tested from both sides: 25.9 is still class 0 and 26 starts class 1, while 9.9 and
  // 151 fall outside the range and give 9.
  const Case cases[] = {{9.9, 9}, {10, 0}, {25.9, 0}, {26, 1}, {35, 1}, {36, 2}, {45, 2}, {46, 3},
                        {55, 3}, {56, 4}, {69, 4}, {70, 5}, {89, 5}, {90, 6}, {150, 6}, {151, 9}};
  for (const auto& c : cases) EXPECT_EQ(ClassifyLight(2, 0, c.period).PeriodClass, c.cls) << c.period;
}

TEST(LightFlash, CharacterTable) {
  struct Case {
    const char* what;
    int character, group;
    std::optional<double> period;
    int cls, pattern;
  };
  // The period can change both results: Q(2) at 20 gives class 0 with 0x20, at 100 class 7 with
  // 0x10. Without a period the class depends on the character, 4 for Fl but 7 for plain Q. Fl(5)
  // still has a pattern, so class 9 alone tells that it stays still.
  const Case cases[] = {
      {"Fl 3s", 2, 0, 30, 1, 0x10},
      {"Fl no period", 2, 0, std::nullopt, 4, 0x10},
      {"Fl(2) 5s", 2, 2, 50, 3, 0x20},
      {"LFl(3)", 3, 3, 100, 6, 0x40},
      {"Fl(4)", 2, 4, 120, 6, 0x80},
      {"Fl(5) not animated", 2, 5, 120, 9, 0x10},
      {"Q(2) fast class", 4, 2, 20, 0, 0x20},
      {"Q(3) class 3", 4, 3, 50, 3, 0x40},
      {"Q(4) no period", 4, 4, std::nullopt, 6, 0x80},
      {"Q plain", 4, 0, std::nullopt, 7, 0x08},
      {"Q(2) slow period", 4, 2, 100, 7, 0x10},
      {"Q(3) slow period", 4, 3, 100, 7, 0x20},
      {"Q(9)", 4, 9, std::nullopt, 7, 0x80},
      {"VQ(2) fast", 5, 2, 20, 0, 0x20},
      {"VQ(3) class 1", 5, 3, 30, 1, 0x40},
      {"VQ(4) no period", 5, 4, std::nullopt, 2, 0x80},
      {"VQ plain", 5, 0, std::nullopt, 7, 0x01},
      {"VQ(2) slow", 5, 2, 50, 7, 0x02},
      {"VQ(3) slow", 5, 3, 50, 7, 0x04},
      {"Iso no period", 7, 0, std::nullopt, 4, 0x01},
      {"Iso 4s", 7, 0, 40, 2, 0x01},
      {"Oc no period", 8, 0, std::nullopt, 4, 0x02},
      {"Oc(2) 8s", 8, 2, 80, 5, 0x04},
      {"Oc(3)", 8, 3, 60, 4, 0x08},
      {"Oc(4) not animated", 8, 4, 60, 9, 0x02},
      {"Q(6)+LFl", 25, 6, 150, 7, 0x40},
      {"VQ(6)+LFl", 26, 6, std::nullopt, 7, 0x40},
      {"Q+LFl other group", 25, 2, 150, 9, 0},
      {"fixed", 1, 0, 50, 9, 0},
  };
  for (const auto& c : cases) {
    const auto lc = ClassifyLight(c.character, c.group, c.period);
    EXPECT_EQ(lc.PeriodClass, c.cls) << c.what;
    EXPECT_EQ(lc.Pattern, c.pattern) << c.what;
  }
}

}  // namespace
