/*
 * Starts real child processes from Windows-style command lines and follows them through
 * ProcessInfo: StartProcess fills it, ProcessRunning and ProcessExitCode poll it, and
 * TerminateProcess ends the child. The polling loops sleep at most 500 times 5 ms, about 2.5
 * seconds, so a hung child fails the test instead of blocking it. The starter is shared by the
 * whole process, so the test that replaces it sets it back to nullptr.
 */
#include "platform/os/Process.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <fstream>
#include <thread>

#include "tests/os/TempDir.h"

namespace {

TEST(Process, CommandLinesSplitLikeTheWindowsRuntime) {
  using V = std::vector<std::string>;
  // Backslashes are special only before a quote: four of them there become two and the quote still
  // opens a group, while the single ones in c:\namebase stay as they are.
  struct Case { const char* line; V args; } cases[] = {
      {"Grelmo", {"Grelmo"}},
      {"  dfrun.exe   c:\\namebase\\zovevir1.vd5 ", {"dfrun.exe", "c:\\namebase\\zovevir1.vd5"}},
      {"viewer \"log\\my route.txt\" x", {"viewer", "log\\my route.txt", "x"}},
      {"a \"say \\\"hi\\\"\" b", {"a", "say \"hi\"", "b"}},
      {"a \\\\\\\\\"b c\"", {"a", "\\\\b c"}},
      {"a; rm -rf x", {"a;", "rm", "-rf", "x"}},  // no shell: just words
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(os::SplitCommandLine(c.line), c.args) << c.line;
}

TEST(Process, StartsRunsAndEnds) {
  TempDir dir;
  std::string marker = dir / "out";
  os::ProcessInfo p;
  ASSERT_TRUE(os::StartProcess("sh -c \"echo $$ > " + marker + "; exit 3\"", p));
  EXPECT_TRUE(p.started);
  for (int i = 0; i < 500 && os::ProcessRunning(p); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(os::ProcessExitCode(p), 3);
  // The child ran in a session of its own, so a closed terminal does not take it along.
  std::ifstream in(marker);
  pid_t reported = 0;
  in >> reported;
  // The shell writes its own pid through $$, so a match shows that p.pid is the program itself and
  // not a helper in between.
  EXPECT_EQ(reported, p.pid);
}

TEST(Process, StillRunningChildIsTerminatedWithTheGivenCode) {
  os::ProcessInfo p;
  ASSERT_TRUE(os::StartProcess("sleep 30", p));
  EXPECT_EQ(os::ProcessExitCode(p), os::kStillActive);
  os::TerminateProcess(p, 1);
  EXPECT_EQ(os::ProcessExitCode(p), 1);
  EXPECT_FALSE(os::ProcessRunning(p));
  os::TerminateProcess(p, 1);  // again: nothing happens
}

TEST(Process, MissingProgramIsNotStartedAndNeverCountsAsRunning) {
  os::ProcessInfo p;
  EXPECT_FALSE(os::StartProcess("Grelmo-that-does-not-exist", p));
  EXPECT_FALSE(p.started);
  EXPECT_FALSE(os::ProcessRunning(p));
  // A child that was not started reads as -1, which keeps it apart from kStillActive.
  EXPECT_EQ(os::ProcessExitCode(p), -1);
  os::TerminateProcess(p, 1);
  os::ProcessInfo never;
  EXPECT_FALSE(os::ProcessRunning(never));
}

TEST(Process, StarterCanBeReplaced) {
  std::vector<std::string> seen;
  os::SetProcessStarter([&](const std::vector<std::string>& args, const std::string&, os::ProcessInfo& info) {
    seen = args;
    info.started = true;  // a fake child: pid 0, must never reach waitpid
    return true;
  });
  os::ProcessInfo p;
  EXPECT_TRUE(os::StartProcess("Grelmo --x", p));
  EXPECT_EQ(seen, (std::vector<std::string>{"Grelmo", "--x"}));
  EXPECT_EQ(os::ProcessExitCode(p), os::kStillActive);
  os::TerminateProcess(p, 1);
  os::SetProcessStarter(nullptr);
}

}  // namespace

namespace {

TEST(Process, ProgramFolderComesFirstAndNamesIgnoreCase) {
  TempDir dir;
  std::string name = "ferolund-probe-" + std::to_string(::getpid());
  std::string script = std::string(FEROLUND_BIN_DIR) + "/" + name;
  std::string marker = dir / "ran";
  std::ofstream(script) << "#!/bin/sh\necho \"$1\" > " << marker << "\n";
  ASSERT_EQ(::chmod(script.c_str(), 0755), 0);
  std::string upper = name;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  os::ProcessInfo p;
  // The script's name is lower case without an extension, so finding it takes both ignoring case
  // and dropping .exe.
  bool started = os::StartProcess(upper + ".exe arg1", p);
  for (int i = 0; i < 500 && started && os::ProcessRunning(p); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ::unlink(script.c_str());
  // Asserted only after the unlink, because a failing ASSERT returns at once and would leave the
  // script in the program folder.
  ASSERT_TRUE(started);
  std::string got;
  std::ifstream(marker) >> got;
  EXPECT_EQ(got, "arg1");
}

}  // namespace
