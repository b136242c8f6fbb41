// Decoding rates of the navigation inputs: NMEA sentences per second for a GGA/RMC/VTG mix,
// AIS messages per second, and the same AIS capture decoded by gpsdecode (gpsd-clients) for
// comparison. Run: build/bin/navio_bench
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "navio/AisDecoder.h"
#include "navio/NavRecords.h"
#include "navio/NmeaParser.h"
#include "navio/SerialPorts.h"
#include "navio/TargetUpdate.h"
#include "platform/chart/GeoTypes.h"
#include "platform/os/Clock.h"
#include "shell/Globals.h"

// POSIX leaves it to the program to declare this; it hands our environment to the gpsdecode
// process.
extern char** environ;

namespace {

// Wraps a body as a full sentence. The checksum is the exclusive or of the characters between the
// dollar sign and the star, as two hex digits: "AB" gives 0x41 ^ 0x42 = 3, so "$AB*03" and CR LF.
std::string Nmea(const std::string& body) {
  unsigned x = 0;
  for (char c : body) x ^= static_cast<unsigned char>(c);
  char cs[8];
  std::snprintf(cs, sizeof cs, "*%02X\r\n", x);
  return "$" + body + cs;
}

// Gives each benchmark the same starting state, whatever ran before it. The own position and the
// AIS switch are set after the resets, so that these cannot undo them.
void Prepare() {
  os::SetClock(std::make_unique<os::FakeClock>());
  CloseCommPorts();
  ResetParserState();
  ResetNavRecords();
  NavPort = 5;  // fixes are counted but start no writer
  OwnPosition = {chart::deg2nrm(5.7058), chart::deg2nrm(52.8423)};
  AisEnabled = 1;
}

// Feeds text as the reader thread does, in blocks of at most 120 bytes.
int FeedBlocks(int slot, const std::string& text) {
  // Blocks are cut without regard to sentence ends: 250 bytes go in as 120, 120 and 10. The parser
  // therefore has to carry an unfinished sentence from one call to the next, separately from the
  // tally, which is new for each block.
  int results = 0;
  for (size_t at = 0; at < text.size(); at += 120) {
    size_t n = std::min<size_t>(120, text.size() - at);
    std::memcpy(ReadBuffers[slot], text.data() + at, n);
    BytesRead[slot] = static_cast<uint32_t>(n);
    ParseTally t;
    ParseNmeaInput(slot, &t);
    results += t.fixes + t.targetUpdates;
  }
  return results;
}

void BM_NmeaGgaRmcVtgMix(benchmark::State& state) {
  Prepare();
  std::string text;
  int sentences = 0;
  // Builds 100 rounds of three sentences, 300 in all. Seconds wrap at 60, so round 75 is stamped
  // 101515, and the minutes of latitude run from 30.100 to 30.199, which keeps the fraction at
  // three digits.
  for (int i = 0; i < 100; ++i) {
    char t[16];
    std::snprintf(t, sizeof t, "1015%02d", i % 60);
    text += Nmea(std::string("GPGGA,") + t + ".00,5230." + std::to_string(100 + i) + ",N,00500.123,E,1,08,0.9,12.5,M,45.8,M,,");
    text += Nmea(std::string("GPRMC,") + t + ".00,A,5230." + std::to_string(100 + i) + ",N,00500.123,E,6.2,45.3,070420,,,A");
    text += Nmea("GPVTG,45.3,T,44.1,M,6.2,N,11.5,K,A");
    sentences += 3;
  }
  for (auto _ : state) benchmark::DoNotOptimize(FeedBlocks(0, text));
  state.SetItemsProcessed(state.iterations() * sentences);
  state.counters["sentences/s"] = benchmark::Counter(static_cast<double>(state.iterations() * sentences), benchmark::Counter::kIsRate);
}
// Rates are taken over wall clock time, not processor time.
BENCHMARK(BM_NmeaGgaRmcVtgMix)->UseRealTime();

std::string g_aisCapture;  // the AIS sentences of the capture, CR LF, repeated
int g_aisMessages = 0;     // complete messages in g_aisCapture
// Filled in by RatioReporter and read by main; 0 means that the benchmark gave no rate.
double g_oursPerSecond = 0, g_gpsdecodePerSecond = 0;
constexpr int kRepeat = 100;  // so that gpsdecode's start-up weighs little

// The file is read once, and later calls find the text already there. False means that the file
// could not be opened.
bool LoadAisCapture() {
  if (!g_aisCapture.empty()) return true;
  std::ifstream in(std::string(FEROLUND_SHARED_DATA) + "/nmea/ais-nmea.log");
  if (!in) return false;
  std::string line, once;
  int messages = 0;
  while (std::getline(in, line)) {
    if (line.rfind("!AIVDM", 0) != 0) continue;
    once += line + "\r\n";
    // "!AIVDM,n,k,...": a message is complete at its last fragment.
    if (line.size() > 10 && line[7] == line[9]) ++messages;
  }
  for (int i = 0; i < kRepeat; ++i) g_aisCapture += once;
  // Scaled by the same factor as the text, so that rates count every message in one pass over it.
  g_aisMessages = messages * kRepeat;
  return true;
}

void BM_AisCaptureThroughParser(benchmark::State& state) {
  if (!LoadAisCapture()) {
    state.SkipWithError("no shared data");
    return;
  }
  Prepare();
  for (auto _ : state) benchmark::DoNotOptimize(FeedBlocks(1, g_aisCapture));
  state.counters["messages/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * g_aisMessages, benchmark::Counter::kIsRate);
  state.SetItemsProcessed(state.iterations() * g_aisMessages);
}
BENCHMARK(BM_AisCaptureThroughParser)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_AisDecodeOnly(benchmark::State& state) {
  Prepare();
  // A class A report 10 Nm north of the own ship.
  const char* payload = "13aEOK?P00PD2wVMdLDRhgvL289?";
  std::strcpy(AisPayload, payload);
  // One decode before the loop keeps whatever happens only at the first sight of this target out
  // of the timing.
  DecodeAisMessage(1, 'A');
  for (auto _ : state) {
    // The payload is copied in again so that each pass starts from the same text, whatever the
    // decoder did to the buffer.
    std::strcpy(AisPayload, payload);
    benchmark::DoNotOptimize(DecodeAisMessage(1, 'A'));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AisDecodeOnly);

// gpsdecode reading the same repeated capture from a file, its output thrown away.
void BM_GpsdecodeSameCapture(benchmark::State& state) {
  if (!LoadAisCapture()) {
    state.SkipWithError("no shared data");
    return;
  }
  if (access("/usr/bin/gpsdecode", X_OK) != 0) {
    state.SkipWithError("gpsdecode not installed");
    return;
  }
  // Has to be a writable array, because mkstemp puts the real name in place of the six X
  // characters.
  char path[] = "/tmp/navio-bench-XXXXXX";
  int fd = mkstemp(path);
  // A short write also counts as a failure, since the child would then decode fewer messages than
  // the rate assumes.
  if (fd < 0 || write(fd, g_aisCapture.data(), g_aisCapture.size()) != static_cast<ssize_t>(g_aisCapture.size())) {
    state.SkipWithError("temp file");
    return;
  }
  close(fd);
  for (auto _ : state) {
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // The file is opened afresh for each child, so every pass reads it from the start.
    posix_spawn_file_actions_addopen(&fa, 0, path, O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    char arg0[] = "gpsdecode";
    char* argv[] = {arg0, nullptr};
    pid_t pid;
    if (posix_spawn(&pid, "/usr/bin/gpsdecode", &fa, nullptr, argv, environ) == 0) {
      int status;
      // Waiting makes the measured time cover the whole run of gpsdecode, its start-up included,
      // and leaves no zombie process behind.
      waitpid(pid, &status, 0);
    }
    posix_spawn_file_actions_destroy(&fa);
  }
  unlink(path);
  // The counter has the same name and formula as in the parser benchmark; RatioReporter looks for
  // that name.
  state.counters["messages/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * g_aisMessages, benchmark::Counter::kIsRate);
  state.SetItemsProcessed(state.iterations() * g_aisMessages);
}
BENCHMARK(BM_GpsdecodeSameCapture)->Unit(benchmark::kMillisecond)->UseRealTime();

// Keeps the two AIS rates of this run for the closing ratio line.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // When the output is not a terminal, the table is kept but colours are left out.
  RatioReporter() : ConsoleReporter(isatty(1) ? OO_Defaults : OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& r : runs) {
      auto it = r.counters.find("messages/s");
      if (it == r.counters.end()) continue;
      // The library has already turned the counter into a rate by now. If a benchmark is reported
      // more than once, the last value stays.
      if (r.benchmark_name().find("AisCaptureThroughParser") != std::string::npos) g_oursPerSecond = it->second;
      if (r.benchmark_name().find("Gpsdecode") != std::string::npos) g_gpsdecodePerSecond = it->second;
    }
    // The base class still prints the usual table; without this call the run would show no
    // results.
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // Both rates are needed. A filter on the command line or a missing gpsdecode leaves one at 0,
  // and the test then also prevents a division by zero.
  if (g_oursPerSecond > 0 && g_gpsdecodePerSecond > 0)
    std::printf("AIS capture (%d messages per pass): ours %.0f msg/s, gpsdecode %.0f msg/s, ratio %.1f\n",
                g_aisMessages, g_oursPerSecond, g_gpsdecodePerSecond, g_oursPerSecond / g_gpsdecodePerSecond);
  benchmark::Shutdown();
  return 0;
}
