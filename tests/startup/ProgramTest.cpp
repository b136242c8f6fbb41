// The real program, started as a user would: single instance per station letter, the
// refused start without a chart folder, and the orderly end on SIGTERM.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/mman.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/os/WindowRegistry.h"
#include "tests/os/TempDir.h"
#include "tests/support/ProgramProcess.h"

namespace {

// A pid of -1 means there is no process to wait for. WaitExit puts it back to -1 once the process
// is reaped, so that TearDown does not signal a number the system may have given to another
// process.
struct Station {
  pid_t pid = -1;
  std::string log;
};

// Starts bin/ferolund in folder with its own runtime folder, headless, stderr to a file.
Station Start(const std::string& folder, const std::string& runtime, const std::string& pathPrefix = "") {
  Station s;
  s.log = folder + "/stderr.txt";
  // The mailbox prefix carries the test process's id, so runs side by side keep apart and TearDown
  // can build the same names to unlink them. A pathPrefix has to end in a colon, because it is set
  // directly before /usr/bin.
  std::vector<std::string> env = {"FEROLUND_HEADLESS=1", "QT_QPA_PLATFORM=offscreen", "XDG_RUNTIME_DIR=" + runtime,
                                  "FEROLUND_MAILBOX_PREFIX=ferolund-e2e-" + std::to_string(::getpid()),
                                  "PATH=" + pathPrefix + "/usr/bin:/bin", "HOME=" + folder};
  s.pid = testsupport::StartProgramProcess(folder, std::move(env), s.log);
  return s;
}

// Exit status, or -1000 when it was still running after timeoutMs.
int WaitExit(Station& s, int timeoutMs) {
  // Polls every 10 ms without blocking. A timeout of 300 gives 31 looks, the first at once and the
  // last after about 300 ms.
  for (int waited = 0; waited <= timeoutMs; waited += 10) {
    int status = 0;
    if (::waitpid(s.pid, &status, WNOHANG) == s.pid) {
      s.pid = -1;
      // An end by signal is moved above the range of exit statuses: signal 9 gives 1009, which
      // cannot be mistaken for a status from 0 to 255.
      return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // The pid is kept here, so the caller can wait again later or leave the process to TearDown.
  return -1000;
}

// A file that cannot be opened gives an empty string, so a missing log shows up as a failed search
// in the test.
std::string Slurp(const std::string& path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

struct ProgramTest : ::testing::Test {
  TempDir dir;
  // Built from dir, which therefore has to be declared before it.
  std::string runtime = dir / "run";
  std::vector<Station> running;
  void SetUp() override { ASSERT_EQ(::mkdir(runtime.c_str(), 0700), 0); }
  void TearDown() override {
    // Ends whatever a test left running, also after a failed assertion. This comes before the
    // unlinking below, because a killed program has no chance to remove its shared memory itself.
    for (auto& s : running)
      if (s.pid > 0) {
        ::kill(s.pid, SIGKILL);
        ::waitpid(s.pid, nullptr, 0);
      }
    std::string prefix = "/ferolund-e2e-" + std::to_string(::getpid());
    ::shm_unlink((prefix + "-view3d").c_str());
    ::shm_unlink((prefix + "-placenames").c_str());
  }
  std::string Folder(const std::string& name, const std::string& ini) {
    std::filesystem::create_directories(dir / name);
    if (!ini.empty()) dir.Write(name + "/FEROLV.INI", ini);
    return dir / name;
  }
  // The reference points into the vector and may dangle after the next Run, which can move the
  // elements. A test with several stations goes back to the earlier ones by index.
  Station& Run(const std::string& folder, const std::string& pathPrefix = "") {
    running.push_back(Start(folder, runtime, pathPrefix));
    return running.back();
  }
  // Looks into the same registry folder the started program uses, for about ten seconds at most. A
  // held title shows that the program got as far as claiming its station letter.
  bool WaitHeld(const std::string& title) {
    os::FileTitleRegistry reg(runtime + "/ferolund");
    for (int i = 0; i < 1000; ++i) {
      if (reg.Exists(title)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
};

// The text ends inside the LICENSE section, so anything appended for another section has to bring
// its own header.
std::string Ini(const char* suffix) {
  return std::string("[DIRECTORY]\nCM93ROOT=charts\n[LICENSE]\nWndSuffix=") + suffix + "\n";
}

TEST_F(ProgramTest, SameStationLetterRunsOnceDifferentLettersSideBySide) {
  Station& first = Run(Folder("v1", Ini("V")));
  ASSERT_GT(first.pid, 0);
  ASSERT_TRUE(WaitHeld("Ferolund V"));

  Station& second = Run(Folder("v2", Ini("V")));
  // The parent sees only the low eight bits of an exit status, so -1 arrives as 255.
  EXPECT_EQ(WaitExit(second, 20000), 255);  // -1
  EXPECT_NE(Slurp(second.log).find("Ferolund V: is active"), std::string::npos) << Slurp(second.log);

  Station& other = Run(Folder("r", Ini("R")));
  ASSERT_TRUE(WaitHeld("Ferolund R"));
  EXPECT_EQ(WaitExit(other, 300), -1000);  // still running

  // SIGTERM ends both in order, with a normal exit status.
  ::kill(running[0].pid, SIGTERM);
  ::kill(running[2].pid, SIGTERM);
  EXPECT_EQ(WaitExit(running[0], 20000), 0) << Slurp(running[0].log);
  EXPECT_EQ(WaitExit(running[2], 20000), 0) << Slurp(running[2].log);
}

TEST_F(ProgramTest, NoChartFolderRefusesTheStart) {
  Station& s = Run(Folder("none", "[DIRECTORY]\nDBROOT=db\n"));
  EXPECT_EQ(WaitExit(s, 20000), 255);
  EXPECT_NE(Slurp(s.log).find("ferolv.ini: ERROR"), std::string::npos) << Slurp(s.log);
  // Both folders are there although the start was refused, so making them does not depend on a
  // chart folder being set.
  EXPECT_TRUE(std::filesystem::is_directory(dir / "none/data"));
  EXPECT_TRUE(std::filesystem::is_directory(dir / "none/log"));
}

TEST_F(ProgramTest, PortThatCannotOpenEndsTheProgramWithAFailureStatus) {
  // COM9 is mapped to a path inside the temporary folder where nothing exists, so opening it fails
  // on any machine. Comport1 is slot 0 in the message, and the status is 1, unlike the 255 of a
  // refused start.
  Station& s = Run(Folder("port", Ini("V") + "[CM93LIB]\nComport1=COM9:4800,N,8,1\n[SERIAL]\nCOM9=" + dir.path +
                                      "/no-such-tty\n"));
  EXPECT_EQ(WaitExit(s, 20000), 1) << Slurp(s.log);
  EXPECT_NE(Slurp(s.log).find("ERROR !!: CreateCommFile 0"), std::string::npos) << Slurp(s.log);
}

// A mistyped port definition is shown naming its slot; the plotter runs on without that port.
TEST_F(ProgramTest, ABadPortDefinitionIsReportedAndThePlotterGoesOn) {
  Station& s = Run(Folder("baddef", Ini("V") + "[CM93LIB]\nComport2=COM2:4801,N,8,1\n"));
  ASSERT_TRUE(WaitHeld("Ferolund V"));
  EXPECT_EQ(WaitExit(s, 1500), -1000) << Slurp(s.log);
  EXPECT_NE(Slurp(s.log).find("ERROR !!: Comport2: COM2:4801,N,8,1"), std::string::npos) << Slurp(s.log);
  ::kill(s.pid, SIGTERM);
  EXPECT_EQ(WaitExit(s, 20000), 0) << Slurp(s.log);
}

// The 3D generator is started with the program; one that is still running when the program
// ends is given half a second and then ended, so no generator outlives its plotter.
TEST_F(ProgramTest, AGeneratorStillRunningAtTheEndIsEnded) {
  const std::string folder = Folder("gen", Ini("V"));
  const std::string bin = dir / "bin";
  std::filesystem::create_directories(bin);
  // The script writes its own pid and then replaces itself with sleep, which keeps that pid. The
  // number in the file is therefore the process the program must end, and 60 seconds is far longer
  // than the end should take.
  dir.Write("bin/Grelmo", "#!/bin/sh\necho $$ > \"" + folder + "/grelmo.pid\"\nexec sleep 60\n");
  ::chmod((bin + "/Grelmo").c_str(), 0755);
  Station& s = Run(folder, bin + ":");
  ASSERT_GT(s.pid, 0);
  ASSERT_TRUE(WaitHeld("Ferolund V"));
  pid_t generator = 0;
  for (int i = 0; i < 500 && generator <= 0; ++i) {
    // The file may still be missing or empty. The read then leaves the pid at 0 and is tried
    // again, for about five seconds in all.
    std::ifstream(folder + "/grelmo.pid") >> generator;
    if (generator <= 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_GT(generator, 0) << "the generator was started";
  // Signal 0 is not delivered; it only tests whether the process exists.
  EXPECT_EQ(::kill(generator, 0), 0);

  ::kill(s.pid, SIGTERM);
  EXPECT_EQ(WaitExit(s, 20000), 0) << Slurp(s.log);
  // A process that has ended but was not reaped still counts as existing here, so the check needs
  // the generator to be gone completely.
  EXPECT_NE(::kill(generator, 0), 0) << "the generator was ended with the program";
  if (::kill(generator, 0) == 0) ::kill(generator, SIGKILL);
}

}  // namespace
