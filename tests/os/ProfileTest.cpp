/*
 * Checks reads from INI files against the rules of the Windows profile calls: single values,
 * integers, lists of keys and lists of sections. The fixture writes one INI file into a fresh
 * folder for each test, and the reads name that file by its path. The last test covers
 * ProfileReadScope, which holds a file's content steady for the reads made while it lives.
 */
#include "platform/os/Profile.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/os/TempDir.h"

namespace {

// Line ends are mixed on purpose, CR LF in the first section and plain LF after it, so both must
// be taken off the values.
const char* kIni =
    "; settings\r\n"
    "[Directory]\r\n"
    "  cm93root =  /charts/cm93  \r\n"
    "Quoted=\"  two words  \"\r\n"
    "Empty=\r\n"
    "cm93root=second one loses\r\n"
    "[CM93LIB]\n"
    "SectorOffset=25\n"
    "Negative= -3\n"
    "Plus=+7x\n"
    "Text=abc\n"
    "Big=4294967297\n"
    "EmptyInt=\n"
    "[directory]\n"
    "CM93ROOT=duplicate section is not read\n";

struct ProfileTest : ::testing::Test {
  TempDir dir;
  // Uses dir in its initializer, so it must stay declared after dir.
  std::string ini = dir.Write("FEROLV.INI", kIni);
  std::string Read(const char* section, const char* key, const char* def, int size, int* count = nullptr) {
    // The buffer is filled with '#' and is 8 bytes longer than the size passed on, so a missing
    // terminator shows up as '#' in the returned text.
    std::string buf(static_cast<size_t>(size) + 8, '#');
    int n = os::GetPrivateProfileString(section, key, def, buf.data(), size, ini.c_str());
    if (count) *count = n;
    return std::string(buf.c_str());
  }
};

TEST_F(ProfileTest, StringReadsFollowWindowsRules) {
  struct Case { const char* section; const char* key; const char* def; int size; const char* text; int count; } cases[] = {
      {"DIRECTORY", "CM93ROOT", "", 256, "/charts/cm93", 12},       // names ignore case, blanks trimmed, first wins
      {"directory", "quoted", "", 256, "  two words  ", 13},        // one pair of quotes removed
      {"DIRECTORY", "Empty", "dflt", 256, "", 0},                   // present but empty is not the default
      {"DIRECTORY", "Missing", "dflt  ", 256, "dflt", 4},           // default without trailing blanks
      {"DIRECTORY", "Missing", nullptr, 256, "", 0},
      {"NOSECTION", "CM93ROOT", "V", 9, "V", 1},
      {"DIRECTORY", "CM93ROOT", "", 6, "/char", 5},                 // cut to size-1
      {"DIRECTORY", "CM93ROOT", "", 1, "", 0},
  };
  for (const auto& c : cases) {
    // Starts at -1, a count that no case expects, so a value left unset cannot pass for 0.
    int n = -1;
    EXPECT_EQ(Read(c.section, c.key, c.def, c.size, &n), c.text) << c.section << "/" << c.key << "/" << c.size;
    EXPECT_EQ(n, c.count) << c.section << "/" << c.key << "/" << c.size;
  }
}

TEST_F(ProfileTest, MissingFileReadsAsMissingKeys) {
  char buf[16];
  std::string none = dir / "nothing.ini";
  EXPECT_EQ(os::GetPrivateProfileString("DIRECTORY", "CM93ROOT", "", buf, sizeof buf, none.c_str()), 0);
  EXPECT_EQ(os::GetPrivateProfileInt("CM93LIB", "SectorOffset", 5, none.c_str()), 5);
}

TEST_F(ProfileTest, FileNameIsFoundIgnoringCase) {
  std::string lower = dir / "ferolv.ini";
  EXPECT_EQ(os::GetPrivateProfileInt("CM93LIB", "SectorOffset", 5, lower.c_str()), 25);
}

TEST_F(ProfileTest, IntegerReads) {
  // Digits are read up to the first other character, so +7x gives 7 and abc gives 0, not the
  // default 9. A missing or empty value does give the default. 4294967297 is 2^32 + 1 and wraps to
  // 1 in 32 bits.
  struct Case { const char* key; int def; int value; } cases[] = {
      {"SectorOffset", 5, 25}, {"Negative", 0, -3},  {"Plus", 0, 7},     {"Text", 9, 0},
      {"Big", 0, 1},           {"EmptyInt", 256, 256}, {"Missing", 256, 256},
  };
  for (const auto& c : cases) EXPECT_EQ(os::GetPrivateProfileInt("cm93lib", c.key, c.def, ini.c_str()), c.value) << c.key;
}

TEST_F(ProfileTest, KeyListIsBoundedTheWindowsWay) {
  // The 200 names need 20 + 270 + 400 = 690 bytes with their terminators, well over the 388 of the
  // buffer, so the list has to be cut.
  std::string text = "[P]\n";
  for (int i = 0; i < 200; ++i) text += std::to_string(i) + "=1,2,3\n";
  std::string palette = dir.Write("VARUZARU.INI", text);

  char buf[388];
  int n = os::GetPrivateProfileString("P", nullptr, "", buf, sizeof buf, palette.c_str());
  // A cut list returns the size less 2, since two zero bytes close it.
  EXPECT_EQ(n, 386);
  EXPECT_EQ(buf[386], '\0');
  EXPECT_EQ(buf[387], '\0');
  // Whole names up to the cut: "0".."9" take 20 bytes, "10".."99" 270, then "100".. 4 each.
  int last = -1;
  for (int pos = 0; pos < n && buf[pos];) {
    std::string name(buf + pos);
    pos += static_cast<int>(name.size()) + 1;
    if (pos <= n) last = std::stoi(name);
  }
  // After the 290 bytes of the one- and two-digit names, 96 are left up to 386. At 4 bytes each
  // that is 24 names, 100 to 123.
  EXPECT_EQ(last, 123);

  char small[16];
  std::string few = dir.Write("few.ini", "[S]\na=1\nbb=2\n");
  // Each name counts with its own terminator, 2 + 3 = 5; the extra zero that ends the list is not
  // counted.
  EXPECT_EQ(os::GetPrivateProfileString("S", nullptr, "", small, sizeof small, few.c_str()), 5);
  EXPECT_EQ(std::string(small, 6), std::string("a\0bb\0\0", 6));
}

TEST_F(ProfileTest, SectionNames) {
  char buf[64];
  int n = os::GetPrivateProfileString(nullptr, nullptr, "", buf, sizeof buf, ini.c_str());
  // The second [directory] differs only in case and is not listed again. The count is 10 + 8 = 18,
  // terminators included.
  EXPECT_EQ(std::string(buf, static_cast<size_t>(n)), std::string("Directory\0CM93LIB\0", 18));
}

}  // namespace

TEST(ProfileReadScopeTest, ReadsInAScopeSeeTheFileAsItWasAndLaterReadsSeeItNow) {
  TempDir dir;
  const std::string ini = dir.Write("FEROLV.INI", "[A]\nKey=first\n");
  char out[32];
  {
    os::ProfileReadScope scope(ini);
    dir.Write("FEROLV.INI", "[A]\nKey=again\n");   // same size, same second
    os::GetPrivateProfileString("A", "Key", "", out, sizeof out, ini.c_str());
    EXPECT_STREQ(out, "first");
    // ProfileString must see the same held content as the buffer call, and it too ignores the
    // key's case.
    EXPECT_EQ(os::ProfileString("A", "key", "", ini), "first");
  }
  os::GetPrivateProfileString("A", "Key", "", out, sizeof out, ini.c_str());
  EXPECT_STREQ(out, "again");
}
