// The zip layer: one-member archives made and read back, with and without the traditional
// password, and archives made elsewhere (other tools, hostile names, damage).
#include <gtest/gtest.h>
#include <zip.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "platform/zip/Zip.h"

namespace fs = std::filesystem;

namespace {

class ZipLayer : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "zipXXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  static void Write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static std::string RandomBytes(size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(gen());
    return s;
  }
  // An archive written straight through libzip, as another program might have made it.
  void MakeArchive(const std::string& zipPath, const std::string& member, const std::string& bytes) {
    int error = 0;
    zip_t* za = zip_open(zipPath.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(za, nullptr);
    zip_source_t* src = zip_source_buffer(za, bytes.data(), bytes.size(), 0);
    ASSERT_GE(zip_file_add(za, member.c_str(), src, 0), 0);
    ASSERT_EQ(zip_close(za), 0);
  }

  fs::path dir_;
};

TEST_F(ZipLayer, PackedMemberReadsBackByteForByte) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string password;
  } cases[] = {
      {"empty, plain", "", ""},
      {"text, plain", std::string(5000, 'x') + "end", ""},
      {"random, plain", RandomBytes(300000, 1), ""},
      {"empty, password", "", "hemmelig"},
      {"random, password", RandomBytes(300000, 2), "hemmelig"},
      {"single-byte password", RandomBytes(1000, 3), "\xE6\xF8\xE5"},   // æøå as typed
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Write(Path("ferolv.dat"), c.bytes);
    ASSERT_EQ(zipfile::Pack({Path("out.zip"), Path("ferolv.dat"), "ferolv.dat", 6, c.password}), zipfile::kOk);
    ASSERT_EQ(zipfile::Unpack({Path("out.zip"), "ferolv.dat", Path("back.dat"), c.password}), zipfile::kOk);
    EXPECT_EQ(Read(Path("back.dat")), c.bytes);
  }
}

TEST_F(ZipLayer, PasswordMakesTraditionalEncryptionOfTheOneMember) {
  Write(Path("ferolv.dat"), RandomBytes(2000, 4));
  ASSERT_EQ(zipfile::Pack({Path("out.zip"), Path("ferolv.dat"), "ferolv.dat", 6, "pw"}), zipfile::kOk);
  int error = 0;
  zip_t* za = zip_open(Path("out.zip").c_str(), ZIP_RDONLY, &error);
  ASSERT_NE(za, nullptr);
  ASSERT_EQ(zip_get_num_entries(za, 0), 1);
  zip_stat_t st;
  ASSERT_EQ(zip_stat_index(za, 0, 0, &st), 0);
  EXPECT_STREQ(st.name, "ferolv.dat");
  EXPECT_EQ(st.encryption_method, ZIP_EM_TRAD_PKWARE);
  EXPECT_EQ(st.comp_method, ZIP_CM_DEFLATE);
  zip_discard(za);
}

TEST_F(ZipLayer, MissingOrWrongPasswordLeavesTheTargetAlone) {
  Write(Path("ferolv.dat"), RandomBytes(5000, 5));
  ASSERT_EQ(zipfile::Pack({Path("out.zip"), Path("ferolv.dat"), "ferolv.dat", 6, "rett"}), zipfile::kOk);
  Write(Path("target.dat"), "current");
  EXPECT_EQ(zipfile::Unpack({Path("out.zip"), "ferolv.dat", Path("target.dat"), ""}), zipfile::kNeedPassword);
  // The one-byte check of the traditional header lets about one wrong password in 256 pass;
  // the checksum then refuses it.
  int rc = zipfile::Unpack({Path("out.zip"), "ferolv.dat", Path("target.dat"), "feil"});
  EXPECT_TRUE(rc == zipfile::kWrongPassword || rc == zipfile::kDamaged) << zipfile::ResultText(rc);
  EXPECT_EQ(Read(Path("target.dat")), "current");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator{}), 3) << "no temporary left";
}

TEST_F(ZipLayer, MemberPathFromTheArchiveNeverChoosesWhereBytesGo) {
  fs::create_directory(dir_ / "inner");
  for (const char* member : {"../../escaped/FEROLV.DAT", "/tmp/ferolv.dat", "data\\..\\FeRoLv.dat", "sub/dir/ferolv.dat"}) {
    SCOPED_TRACE(member);
    MakeArchive(Path("hostile.zip"), member, "payload");
    fs::remove(dir_ / "inner" / "ferolv.dat");
    ASSERT_EQ(zipfile::Unpack({Path("hostile.zip"), "ferolv.dat", (dir_ / "inner" / "ferolv.dat").string(), ""}), zipfile::kOk);
    EXPECT_EQ(Read((dir_ / "inner" / "ferolv.dat").string()), "payload");
  }
  EXPECT_FALSE(fs::exists(dir_.parent_path().parent_path() / "escaped"));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "inner"), fs::directory_iterator{}), 1);
}

TEST_F(ZipLayer, UnpackFailuresAreReportedAndChangeNothing) {
  Write(Path("target.dat"), "current");
  Write(Path("notzip.zip"), "PK but not really a zip file at all");
  MakeArchive(Path("other.zip"), "readme.txt", "hello");
  EXPECT_EQ(zipfile::Unpack({Path("absent.zip"), "ferolv.dat", Path("target.dat"), ""}), zipfile::kNoArchive);
  EXPECT_EQ(zipfile::Unpack({Path("notzip.zip"), "ferolv.dat", Path("target.dat"), ""}), zipfile::kNoArchive);
  EXPECT_EQ(zipfile::Unpack({Path("other.zip"), "ferolv.dat", Path("target.dat"), ""}), zipfile::kNoMember);
  MakeArchive(Path("big.zip"), "ferolv.dat", std::string(1000, 'a'));
  EXPECT_EQ(zipfile::Unpack({Path("big.zip"), "ferolv.dat", Path("target.dat"), "", 999}), zipfile::kTooLarge);
  EXPECT_EQ(Read(Path("target.dat")), "current");
}

TEST_F(ZipLayer, AMemberTheDiskCannotTakeIsRefusedBeforeAByteIsWritten) {
  Write(Path("target.dat"), "current");
  MakeArchive(Path("in.zip"), "ferolv.dat", std::string(100000, 'z'));
  zipfile::UnpackRequest r{Path("in.zip"), "ferolv.dat", Path("target.dat"), ""};
  r.keepFree = UINT64_MAX - 1000;   // more than any disk has: as if it were full
  EXPECT_EQ(zipfile::Unpack(r), zipfile::kNoSpace);
  EXPECT_EQ(Read(Path("target.dat")), "current");
  r.keepFree = 0;
  r.maxSize = 99999;
  EXPECT_EQ(zipfile::Unpack(r), zipfile::kTooLarge);
  size_t files = 0;
  for (const auto& e : fs::directory_iterator(dir_)) files += e.is_regular_file();
  EXPECT_EQ(files, 2u) << "no partial output left beside the target";
  r.maxSize = 100000;
  EXPECT_EQ(zipfile::Unpack(r), zipfile::kOk);
  EXPECT_EQ(Read(Path("target.dat")).size(), 100000u);
}

TEST_F(ZipLayer, DamagedMemberFailsItsChecksum) {
  std::string bytes = RandomBytes(20000, 6);
  MakeArchive(Path("good.zip"), "ferolv.dat", bytes);
  std::string archive = Read(Path("good.zip"));
  // Stored random data is not deflated by libzip's default; flip bytes in the middle of it.
  archive[archive.size() / 2] ^= 0x5A;
  archive[archive.size() / 2 + 1] ^= 0x5A;
  Write(Path("bad.zip"), archive);
  Write(Path("target.dat"), "current");
  EXPECT_EQ(zipfile::Unpack({Path("bad.zip"), "ferolv.dat", Path("target.dat"), ""}), zipfile::kDamaged);
  EXPECT_EQ(Read(Path("target.dat")), "current");
}

TEST_F(ZipLayer, PackFailuresLeaveNoArchive) {
  EXPECT_EQ(zipfile::Pack({Path("out.zip"), Path("absent.dat"), "ferolv.dat", 6, ""}), zipfile::kSourceUnreadable);
  EXPECT_FALSE(fs::exists(Path("out.zip")));
  Write(Path("ferolv.dat"), "data");
  EXPECT_EQ(zipfile::Pack({Path("no/such/folder/out.zip"), Path("ferolv.dat"), "ferolv.dat", 6, ""}), zipfile::kCannotCreate);
}

// Archives from and for the standard zip tools, when the machine has them.
TEST_F(ZipLayer, StandardToolsReadOursAndWeReadTheirs) {
  if (std::system("command -v zip >/dev/null 2>&1 && command -v unzip >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "zip and unzip are not installed";
  std::string bytes = RandomBytes(40000, 7) + std::string(40000, 'z');
  Write(Path("ferolv.dat"), bytes);
  ASSERT_EQ(zipfile::Pack({Path("ours.zip"), Path("ferolv.dat"), "ferolv.dat", 6, "Pass1"}), zipfile::kOk);
  fs::create_directory(dir_ / "tool");
  std::string cmd = "cd '" + (dir_ / "tool").string() + "' && unzip -qq -P Pass1 '" + Path("ours.zip") + "'";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  EXPECT_EQ(Read((dir_ / "tool" / "ferolv.dat").string()), bytes);

  cmd = "cd '" + (dir_ / "tool").string() + "' && zip -qq -P Pass2 theirs.zip ferolv.dat";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  ASSERT_EQ(zipfile::Unpack({(dir_ / "tool" / "theirs.zip").string(), "ferolv.dat", Path("back.dat"), "Pass2"}), zipfile::kOk);
  EXPECT_EQ(Read(Path("back.dat")), bytes);
}

}  // namespace
