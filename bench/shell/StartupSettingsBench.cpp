// Reading the start-up settings from an INI file that has grown large (a tool that appends
// to it, a log written into it by mistake): the start must cost time in proportion to the
// file's size, not to its size times the number of settings read.
#include <benchmark/benchmark.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/os/Event.h"
#include "platform/os/Library.h"
#include "platform/os/Paths.h"
#include "platform/os/WindowRegistry.h"
#include "shell/Globals.h"
#include "shell/StartupSettings.h"

namespace fs = std::filesystem;

namespace {

void BM_StartupSettingsOfALargeIni(benchmark::State& state) {
  char tmpl[] = "/tmp/ferolund-iniXXXXXX";
  const std::string folder = mkdtemp(tmpl);
  const size_t megabytes = static_cast<size_t>(state.range(0));
  {
    std::ofstream ini(folder + "/FEROLV.INI", std::ios::binary);
    ini << "[DIRECTORY]\nCM93ROOT=" << folder << "\n[VESSEL]\nStem=10\n[CM93LIB]\nSectorOffset=5\n[NOTES]\n";
    char line[64];
    for (size_t written = 0, i = 0; written < megabytes << 20; ++i) {
      const int n = std::snprintf(line, sizeof line, "Entry%09zu=an unrelated value of some length\n", i);
      ini.write(line, n);
      written += static_cast<size_t>(n);
    }
  }
  const std::string prefix = "ferolund-bench-" + std::to_string(::getpid());
  ::setenv("FEROLUND_MAILBOX_PREFIX", prefix.c_str(), 1);
  const std::string old = os::CurrentDirectory();
  os::SetCurrentDirectory(folder);
  // Without the companions in the program folder only the settings themselves are timed.
  os::SetLibraryFolder(folder);
  for (auto _ : state) {
    os::SetTitleRegistry(std::make_unique<os::FakeTitleRegistry>());
    if (!LoadStartupSettings()) {
      state.SkipWithError("the start was refused");
      break;
    }
    os::CloseEvent(CommStopEvent);
    CommStopEvent = nullptr;
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(megabytes << 20));
  os::SetTitleRegistry(nullptr);
  os::SetLibraryFolder("");
  os::SetCurrentDirectory(old);
  std::error_code ec;
  fs::remove_all(folder, ec);
}
BENCHMARK(BM_StartupSettingsOfALargeIni)->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
