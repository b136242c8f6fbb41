/*
 * Checks that companion libraries load by their Windows names from the program folder and from
 * nowhere else.
 */
#include "platform/os/Library.h"

#include <gtest/gtest.h>

#include "tests/os/TempDir.h"

namespace {

TEST(Library, LoadsCompanionsByWindowsNameFromTheProgramFolder) {
  // Neither letter case nor a missing extension may matter.
  for (const char* name : {"Zarbek.DLL", "zarbek.dll", "ZARBEK"}) {
    os::Library* lib = os::LoadLibrary(name);
    ASSERT_NE(lib, nullptr) << name;
    EXPECT_NE(lib->Symbol("_tPutRec"), nullptr);
    EXPECT_EQ(lib->Symbol("_noSuchEntry"), nullptr);
    os::FreeLibrary(lib);
    EXPECT_EQ(lib, nullptr);
  }
}

TEST(Library, NeverUsesTheSearchPathOrLeavesTheFolder) {
  for (const char* name : {"libm.so.6", "libm", "../bin/Zarbek.DLL", "/usr/lib/x86_64-linux-gnu/libm.so.6", ""})
    EXPECT_EQ(os::LoadLibrary(name), nullptr) << name;
  TempDir empty;
  // The name that loads from the program folder must fail once the folder is an empty one.
  os::SetLibraryFolder(empty.path);
  EXPECT_EQ(os::LoadLibrary("Zarbek.DLL"), nullptr);
  os::SetLibraryFolder("");
  os::Library* none = nullptr;
  // Freeing a null handle must do nothing.
  os::FreeLibrary(none);
}

}  // namespace
