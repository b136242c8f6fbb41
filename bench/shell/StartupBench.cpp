// Process start to the first painted frame: the program started in a folder holding the demo
// configuration, full screen, on the offscreen platform (or the display of the caller when
// FEROLUND_BENCH_DISPLAY is set), timed until it reports its first paint.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

struct DemoFolder {
  std::string path;
  DemoFolder() {
    char tmpl[] = "/tmp/ferolund-startXXXXXX";
    path = mkdtemp(tmpl);
    const fs::path demo = fs::path(FEROLUND_SOURCE_DIR) / "demo";
    std::ifstream in(demo / "FEROLV.INI");
    std::stringstream ini;
    ini << in.rdbuf();
    std::string text = ini.str();
    // Full screen, as on the bridge.
    if (auto p = text.find("AsWindow=1"); p != std::string::npos) text.replace(p, 10, "AsWindow=0");
    // No instrument replay here: the start is measured without serial ports.
    if (auto p = text.find("Comport1="); p != std::string::npos) text.erase(p + 9, text.find('\n', p) - p - 9);
    std::ofstream(path + "/FEROLV.INI") << text;
    fs::copy_file(demo / "VARUZARU.INI", path + "/VARUZARU.INI");
    fs::create_directories(path + "/charts");
    fs::create_directories(path + "/run");
    fs::permissions(path + "/run", fs::perms::owner_all, fs::perm_options::replace);
  }
  ~DemoFolder() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

// Seconds from fork to the child's first-frame byte; negative when it never came.
double StartOnce(const std::string& folder) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return -1;
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], 9);  // dup2 clears close-on-exec on the copy
    if (chdir(folder.c_str()) != 0) _exit(127);
    setenv("FEROLUND_FIRST_FRAME_FD", "9", 1);
    setenv("FEROLUND_HEADLESS", "1", 1);
    setenv("FEROLUND_CHART_CACHE", (folder + "/cache").c_str(), 1);
    // A plotter the user has running would make this one refuse to start.
    setenv("XDG_RUNTIME_DIR", (folder + "/run").c_str(), 1);
    if (!std::getenv("FEROLUND_BENCH_DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const std::string exe = std::string(FEROLUND_BIN_DIR) + "/ferolund_first_frame";
    execl(exe.c_str(), exe.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  pollfd p{fds[0], POLLIN, 0};
  char byte = 0;
  const bool painted = poll(&p, 1, 20000) == 1 && read(fds[0], &byte, 1) == 1;
  const auto end = std::chrono::steady_clock::now();
  close(fds[0]);
  if (pid > 0) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  return painted ? std::chrono::duration<double>(end - start).count() : -1;
}

void BM_ProcessStartToFirstPaintedFrame(benchmark::State& state) {
  DemoFolder folder;
  StartOnce(folder.path);  // the first start ingests the coastlines into the cache
  for (auto _ : state) {
    const double s = StartOnce(folder.path);
    if (s < 0) {
      state.SkipWithError("the program did not paint");
      break;
    }
    state.SetIterationTime(s);
  }
}
BENCHMARK(BM_ProcessStartToFirstPaintedFrame)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
