// The plotter itself on the demo station with the instrument replay: it takes the fixes,
// follows the route it receives and steers the autopilot on the same line.
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <regex>
#include <vector>

#include "tests/demo/DemoFeed.h"
#include "tests/support/ProgramProcess.h"

namespace {

using namespace std::chrono_literals;

// Owns the plotter process: a failed assertion leaves the test early, and the destructor then
// kills and reaps it.
struct Plotter {
  pid_t pid = -1;
  std::string log;
  ~Plotter() {
    if (pid > 0) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  }
  // Exit status, or -1000 while it still runs.
  int Poll() {
    int status = 0;
    // WNOHANG makes this a poll. A death by signal gives 1000 plus its number, 1011 for SIGSEGV
    // for instance, clear of the exit codes 0 to 255.
    if (pid > 0 && ::waitpid(pid, &status, WNOHANG) == pid) {
      // Once reaped, the id may be given to another process, so the destructor must not signal it.
      // Later calls return -1000 again, so the caller has to keep the first status.
      pid = -1;
      return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
    }
    return -1000;
  }
};

void Start(Plotter& p, const std::string& folder, const std::string& runtime) {
  p.log = folder + "/stderr.txt";
  // The mailbox prefix carries the test's process id, not the plotter's, so the test can rebuild
  // the names and unlink them at the end.
  std::vector<std::string> env = {"FEROLUND_HEADLESS=1", "QT_QPA_PLATFORM=offscreen", "XDG_RUNTIME_DIR=" + runtime,
                                  "FEROLUND_MAILBOX_PREFIX=ferolund-demo-e2e-" + std::to_string(::getpid()),
                                  "PATH=/usr/bin:/bin", "HOME=" + folder, "XDG_CACHE_HOME=" + folder + "/cache"};
  p.pid = testsupport::StartProgramProcess(folder, std::move(env), p.log);
}

// Latitudes in minutes of the $GPRMC sentences the plotter sent, in order.
std::vector<double> RmcLatitudes(const std::string& sent) {
  std::vector<double> out;
  // Takes only valid (A) northern fixes. The field is degrees and minutes run together: 3836.50
  // gives 38 * 60 + 36.50 = 2316.50.
  static const std::regex rmc(R"(\$GPRMC,[0-9.]*,A,(\d\d)(\d\d\.\d+),N,)");
  for (auto it = std::sregex_iterator(sent.begin(), sent.end(), rmc); it != std::sregex_iterator(); ++it)
    out.push_back(std::stod((*it)[1]) * 60 + std::stod((*it)[2]));
  return out;
}

TEST(DemoProgram, FollowsTheShipAndTheReceivedRouteAndSteersTheAutopilot) {
  demotest::DemoStation demo;
  if (!demo.Start()) GTEST_SKIP() << "python3 cannot run the instrument replay here";
  const std::string runtime = demo.dir / "run";
  ASSERT_EQ(::mkdir(runtime.c_str(), 0700), 0);
  // Declared after demo and so destroyed before it: the plotter is gone before the replay stops.
  Plotter plotter;
  Start(plotter, demo.station, runtime);
  ASSERT_GT(plotter.pid, 0);

  // The route comes two seconds into the replay; give route following a few fixes after it.
  std::string sent;
  for (int waited = 0; waited < 30000; waited += 100) {
    // An early end of the plotter fails at once with its log, without waiting out the 30 seconds.
    ASSERT_EQ(plotter.Poll(), -1000) << demotest::Slurp(plotter.log);
    sent = demo.Sent();
    if (RmcLatitudes(sent).size() >= 4 && sent.find("$GPRMB,A") != std::string::npos &&
        sent.find("$GPAPB,A") != std::string::npos)
      break;
    std::this_thread::sleep_for(100ms);
  }
  const std::vector<double> lat = RmcLatitudes(sent);
  ASSERT_GE(lat.size(), 4u) << sent << demotest::Slurp(plotter.log);
  EXPECT_GT(lat.back(), lat.front()) << "the own ship heads north up the channel";
  EXPECT_NE(sent.find("$GPRMB,A"), std::string::npos) << sent;
  EXPECT_NE(sent.find("$GPAPB,A"), std::string::npos) << sent;

  // Taken before SIGTERM, so messages written while shutting down are not judged.
  const std::string log = demotest::Slurp(plotter.log);
  EXPECT_EQ(log.find("ERROR"), std::string::npos) << log;
  EXPECT_EQ(log.find("QPainter"), std::string::npos) << log;

  ::kill(plotter.pid, SIGTERM);
  int status = -1000;
  for (int waited = 0; waited < 20000 && status == -1000; waited += 50) {
    std::this_thread::sleep_for(50ms);
    status = plotter.Poll();
  }
  // Needs an orderly exit: a plotter simply killed by the SIGTERM would give 1015, and one still
  // running after the wait -1000.
  EXPECT_EQ(status, 0) << demotest::Slurp(plotter.log);
  const std::string prefix = "/ferolund-demo-e2e-" + std::to_string(::getpid());
  ::shm_unlink((prefix + "-view3d").c_str());
  ::shm_unlink((prefix + "-placenames").c_str());
}

}  // namespace
