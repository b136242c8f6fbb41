/*
 * Checks how Windows-style paths become names on this file system, using real folders in a
 * TempDir. The current directory and the removable media folder belong to the whole process, so
 * the test that changes them resets both at its end.
 */
#include "platform/os/Paths.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/os/TempDir.h"

namespace {

TEST(Paths, WindowsPathsMapToExistingNamesIgnoringCase) {
  TempDir dir;
  std::filesystem::create_directories(dir / "Log");
  dir.Write("Log/Route.TXT", "x");
  dir.Write("FEROLV.INI", "x");
  struct Case { std::string in, out; } cases[] = {
      {dir.path + "\\log\\route.txt", dir / "Log/Route.TXT"},
      {dir.path + "/ferolv.ini", dir / "FEROLV.INI"},
      {dir.path + "\\LOG\\new.txt", dir / "Log/new.txt"},        // new file in an existing folder
      {dir.path + "\\missing\\Sub\\x.txt", dir / "missing/Sub/x.txt"},  // the rest stays as written
  };
  for (const auto& c : cases) EXPECT_EQ(os::MapPath(c.in), c.out) << c.in;
}

TEST(Paths, RelativePathsResolveInTheCurrentDirectory) {
  TempDir dir;
  std::string old = os::CurrentDirectory();
  std::filesystem::create_directories(dir / "DATA");
  ASSERT_TRUE(os::SetCurrentDirectory(dir.path));
  // The folder exists as DATA, so that part takes the spelling on disk, while id has no match and
  // stays as written.
  EXPECT_EQ(os::MapPath("data\\id"), "DATA/id");
  EXPECT_TRUE(os::DirectoryExists("data"));
  EXPECT_TRUE(os::CreateDirectory("log"));
  EXPECT_FALSE(os::CreateDirectory("log"));
  EXPECT_TRUE(os::DirectoryExists("LOG"));
  os::SetRemovableMediaFolder(dir / "floppy");
  // With or without a backslash after the colon, the name lands directly in the media folder.
  EXPECT_EQ(os::MapPath("A:ferolv.zip"), dir / "floppy/ferolv.zip");
  EXPECT_EQ(os::MapPath("a:\\ferold.zip"), dir / "floppy/ferold.zip");
  os::SetRemovableMediaFolder("");
  ASSERT_TRUE(os::SetCurrentDirectory(old));
}

TEST(Paths, ProgramFolderIsTheExecutablesFolder) {
  EXPECT_TRUE(std::filesystem::equivalent(os::ProgramFolder(), FEROLUND_BIN_DIR));
}

}  // namespace
