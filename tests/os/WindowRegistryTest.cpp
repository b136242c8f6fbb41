/*
 * Checks that window titles can be claimed by one holder at a time across registries that share a
 * folder. Two FileTitleRegistry objects on the same folder play two running programs. A claim
 * blocks the other side until Release, and Activate passes a request to the holder, whose handler
 * is then called with the title.
 */
#include "platform/os/WindowRegistry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "tests/os/TempDir.h"

namespace {

TEST(WindowRegistry, ClaimIsExclusiveAndReleased) {
  TempDir dir;
  std::string folder = dir / "reg";
  os::FileTitleRegistry first(folder), second(folder);
  struct stat st;
  ASSERT_EQ(::stat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  EXPECT_FALSE(second.Exists("Ferolund V"));
  EXPECT_TRUE(first.Claim("Ferolund V"));
  EXPECT_TRUE(second.Exists("Ferolund V"));
  EXPECT_TRUE(first.Exists("Ferolund V"));
  EXPECT_FALSE(second.Claim("Ferolund V"));
  // Differs from the claimed title in its last letter only.
  EXPECT_FALSE(second.Exists("Ferolund F"));  // whole titles only
  EXPECT_FALSE(second.Exists("Ferolund "));
  EXPECT_TRUE(second.Claim("Ferolund F"));

  first.Release("Ferolund V");
  EXPECT_FALSE(second.Exists("Ferolund V"));
  EXPECT_TRUE(second.Claim("Ferolund V"));
}

TEST(WindowRegistry, HolderIsAskedToTheFront) {
  TempDir dir;
  os::FileTitleRegistry holder(dir / "reg"), other(dir / "reg");
  std::atomic<int> asked{0};
  std::string title;
  os::SetWindowActivationHandler([&](const std::string& t) {
    title = t;
    // Counted after the title is stored, so once the loop below sees the count, the title can be
    // read.
    asked.fetch_add(1);
  });
  // Nobody holds the title yet, so there is no one to ask.
  EXPECT_FALSE(other.Activate("Ferolund R"));
  ASSERT_TRUE(holder.Claim("Ferolund R"));
  EXPECT_TRUE(other.Activate("Ferolund R"));
  for (int i = 0; i < 200 && asked.load() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(asked.load(), 1);
  EXPECT_EQ(title, "Ferolund R");
  os::SetWindowActivationHandler(nullptr);
}

TEST(WindowRegistry, FolderOpenToOthersIsMadePrivate) {
  TempDir dir;
  std::string folder = dir / "reg";
  ASSERT_EQ(::mkdir(folder.c_str(), 0777), 0);
  // mkdir's mode is reduced by the umask, so chmod makes sure the folder really starts out open to
  // others.
  ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
  os::FileTitleRegistry reg(folder);
  struct stat st;
  ASSERT_EQ(::stat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_TRUE(reg.Claim("Ferolund V"));
}

}  // namespace
