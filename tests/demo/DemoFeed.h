#pragma once
// A copy of the demo station in a temporary folder with the instrument replay running on its
// COM1 link, as scripts/demo.sh lays it out.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "tests/os/TempDir.h"

namespace demotest {

namespace fs = std::filesystem;

inline std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

struct DemoStation {
  TempDir dir;
  pid_t feed = -1;
  std::string station = dir / "station";

  // Copies demo/ (the chart too) and starts scripts/demo_feed.py; false when python3 is
  // missing or the line did not come up.
  bool Start() {
    std::error_code ec;
    fs::copy(fs::path(FEROLUND_SOURCE_DIR) / "demo", station, fs::copy_options::recursive, ec);
    if (ec) return false;
    const std::string script = std::string(FEROLUND_SOURCE_DIR) + "/scripts/demo_feed.py";
    const std::string ready = dir / "ready";
    std::string link = station + "/nmea-feed", capture = dir / "sent.txt";
    std::string pid = std::to_string(::getpid());
    const char* argv[] = {"python3", script.c_str(), "--link", link.c_str(), "--ready", ready.c_str(),
                          "--capture", capture.c_str(), "--stop-with", pid.c_str(), nullptr};
    if (posix_spawnp(&feed, "python3", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) {
      feed = -1;
      return false;
    }
    for (int i = 0; i < 500; ++i) {
      if (fs::file_size(ready, ec) > 0 && !ec) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  // What the plotter sent back on the line so far.
  std::string Sent() const { return Slurp(dir / "sent.txt"); }
  ~DemoStation() {
    if (feed > 0) {
      ::kill(feed, SIGTERM);
      ::waitpid(feed, nullptr, 0);
    }
  }
};

}  // namespace demotest
