/*
 * Tests the companion libraries across a real process boundary: the test loads a library itself,
 * acts on one side and lets a spawned companion_peer act on the other. The fixture exports a
 * mailbox prefix and a private runtime folder before any library is loaded, and the peer inherits
 * both, so the two processes meet in the same mailboxes. Results come back as the peer's exit
 * status, as its stdout captured in a file, or as values read through the test's own library.
 * Later tests keep the peer hanging, kill it or shrink the shared memory, to see that calls still
 * return.
 */
#include <fcntl.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <signal.h>

#include <atomic>
#include <chrono>
#include <future>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/os/Event.h"
#include "platform/os/Library.h"
#include "platform/os/Paths.h"
#include "platform/os/WindowRegistry.h"
#include "shell/Globals.h"
#include "shell/StartupSettings.h"
#include "tests/os/TempDir.h"

extern char** environ;

namespace {

// The process id keeps test programs running side by side apart. Within one process the name is
// the same for every test, so TearDown has to remove the mailboxes.
std::string Prefix() { return "ferolund-ctest-" + std::to_string(::getpid()); }

struct Peer {
  pid_t pid = -1;
  std::string out;
};

Peer StartPeer(const TempDir& dir, std::vector<std::string> args) {
  Peer p;
  p.out = dir / ("peer-" + args[0] + ".txt");
  std::string exe = std::string(FEROLUND_BIN_DIR) + "/companion_peer";
  args.insert(args.begin(), exe);
  // These pointers reach into the strings of args, so the program path is inserted before they are
  // taken and args must not change until the spawn.
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  // The child's stdout goes straight to a file, so no pipe has to be drained while it runs; its
  // stderr stays that of the test.
  posix_spawn_file_actions_addopen(&fa, 1, p.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (posix_spawn(&p.pid, exe.c_str(), &fa, nullptr, argv.data(), environ) != 0) p.pid = -1;
  posix_spawn_file_actions_destroy(&fa);
  return p;
}

// Waits without a time limit. The result is -1 for a peer that never started, was already reaped
// or died of a signal, which keeps it apart from the peer's own exit codes.
int Finish(Peer& p) {
  int status = 0;
  if (p.pid <= 0 || ::waitpid(p.pid, &status, 0) != p.pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Reads the file afresh at each call, so it can be polled while the peer still runs; a file not
// yet there gives an empty string.
std::string Output(const Peer& p) {
  std::ifstream in(p.out);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

struct CompanionTest : ::testing::Test {
  TempDir dir;
  void SetUp() override {
    ::setenv("FEROLUND_MAILBOX_PREFIX", Prefix().c_str(), 1);
    std::string run = dir / "run";
    ::mkdir(run.c_str(), 0700);
    ::setenv("XDG_RUNTIME_DIR", run.c_str(), 1);
  }
  // Shared memory outlives both processes; without the unlink the next test would find the values
  // of this one.
  void TearDown() override {
    ::shm_unlink(("/" + Prefix() + "-view3d").c_str());
    ::shm_unlink(("/" + Prefix() + "-placenames").c_str());
  }
};

TEST_F(CompanionTest, StartUpRecordIsReadBackByASecondProcess) {
  std::string old = os::CurrentDirectory();
  os::SetTitleRegistry(std::make_unique<os::FakeTitleRegistry>());
  dir.Write("FEROLV.INI", "[DIRECTORY]\nCM93ROOT=charts\n");
  ASSERT_TRUE(os::SetCurrentDirectory(dir.path));
  ASSERT_TRUE(LoadStartupSettings());
  os::SetCurrentDirectory(old);
  ASSERT_EQ(View3DAvailable, 1);

  Peer p = StartPeer(dir, {"zarbek-dump"});
  ASSERT_EQ(Finish(p), 0);
  std::istringstream in(Output(p));
  std::vector<int> words(31);
  for (int& w : words) in >> w;
  std::string bar;
  // Both stay at -1 if the output ends before them, so a short line cannot pass for two zero
  // status words.
  int a = -1, b = -1;
  in >> bar >> a >> b;
  EXPECT_EQ(words[0], 800);
  EXPECT_EQ(words[1], 600);
  EXPECT_EQ(words[2], 800000);
  EXPECT_EQ(words[3], 600000);
  // Word 19, at byte offset 76 of the record.
  EXPECT_EQ(words[76 / 4], 1);
  // 96 bytes fill words 0 to 23; the peer asks for all 124, so words 24 to 30 show what lies
  // behind them.
  for (int i = 96 / 4; i < 31; ++i) EXPECT_EQ(words[i], 0) << "beyond the 96 bytes handed over: " << i;
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 0);
  os::SetTitleRegistry(nullptr);
  os::CloseEvent(CommStopEvent);
  os::FreeLibrary(LinkLibrary);
  os::FreeLibrary(PlaceNameLibrary);
  os::FreeLibrary(MailboxLibrary);
}

TEST_F(CompanionTest, StatusBitsSetByTheOtherSideAreSeen) {
  os::Library* lib = os::LoadLibrary("Zarbek.DLL");
  ASSERT_NE(lib, nullptr);
  auto putB = lib->Entry<void (*)(int)>("_tPutStatB");
  auto getB = lib->Entry<int (*)()>("_tGetStatB");
  auto putC = lib->Entry<void (*)(int)>("_tPutStatC");
  putB(0x1);
  putC(0x1);
  // Word 1 is B: 0x1 with 256 (0x100) set in it gives 0x101.
  Peer p = StartPeer(dir, {"zarbek-or", "1", "256"});
  ASSERT_EQ(Finish(p), 0);
  EXPECT_EQ(getB(), 0x101);
  // Only the low half of 0x10005 is kept. The 0x100 set by the peer goes too, as a put replaces
  // the word where the peer's call adds bits.
  putB(0x10000 | 0x5);  // words are 16 bits
  EXPECT_EQ(getB(), 0x5);
  os::FreeLibrary(lib);
}

TEST_F(CompanionTest, PlaceNameMailboxIsShared) {
  os::Library* lib = os::LoadLibrary("Pindu.DLL");
  ASSERT_NE(lib, nullptr);
  // The active value travels to the peer and the mark comes back, so both directions are covered.
  lib->Entry<void (*)(int)>("_TPutActive")(3);
  Peer p = StartPeer(dir, {"pindu-mark", "600000", "-1200000"});
  ASSERT_EQ(Finish(p), 0);
  EXPECT_EQ(Output(p), "3\n");
  int x = 0, y = 0;
  lib->Entry<void (*)(int*, int*)>("_TGetMark")(&x, &y);
  EXPECT_EQ(x, 600000);
  EXPECT_EQ(y, -1200000);
  os::FreeLibrary(lib);
}

bool WaitForOutput(const Peer& p, const char* text) {
  for (int i = 0; i < 500; ++i) {
    if (Output(p).find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// Runs fn on another thread; false when it has not returned within a few seconds, which
// is what a call waiting for a hung peer's lock would do.
template <class Fn>
bool ReturnsWhileLockIsHeld(Fn fn) {
  auto done = std::async(std::launch::async, fn);
  // Five seconds is less than the ten a peer holds its lock. On a timeout the future's destructor
  // still waits for fn to end, so what fn captured by reference stays valid.
  return done.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
}

// Freed at every return, a failed assertion's too.
struct Loaded {
  os::Library* lib;
  explicit Loaded(const char* name) : lib(os::LoadLibrary(name)) {}
  ~Loaded() { os::FreeLibrary(lib); }
  os::Library* operator->() const { return lib; }
};

TEST_F(CompanionTest, AHungPeerHoldingTheLockCostsOnlyThatCall) {
  Loaded pindu("Pindu.DLL"), zarbek("Zarbek.DLL");
  ASSERT_NE(pindu.lib, nullptr);
  ASSERT_NE(zarbek.lib, nullptr);
  auto putMark = pindu->Entry<void (*)(int, int)>("_TPutMark");
  auto getMark = pindu->Entry<void (*)(int*, int*)>("_TGetMark");
  auto putLimit = pindu->Entry<void (*)(int32_t, int32_t, int32_t, int32_t, int32_t)>("_TPutLimit");
  auto putCursor = pindu->Entry<void (*)(int32_t, int32_t)>("_TPut_Cursor");
  auto putRec = zarbek->Entry<void (*)(void*, int)>("_tPutRec");
  auto getRec = zarbek->Entry<void (*)(void*, int)>("_tGetRec");
  putMark(123, 456);
  int x = 0, y = 0;
  // This read matters: it gives the library the mark that it falls back on while the lock is held.
  getMark(&x, &y);
  int32_t rec[31] = {7};
  putRec(rec, 124);

  Peer holdPlaces = StartPeer(dir, {"hold", "placenames"});
  Peer hold3d = StartPeer(dir, {"hold", "view3d"});
  ASSERT_TRUE(WaitForOutput(holdPlaces, "locked"));
  ASSERT_TRUE(WaitForOutput(hold3d, "locked"));

  EXPECT_TRUE(ReturnsWhileLockIsHeld([&] {
    // Cleared first, so that 123 and 456 below can only have been written by getMark.
    x = y = 0;
    getMark(&x, &y);  // the mark last read: unchanged as far as the chart can tell
    putLimit(1, 2, 3, 4, 5);
    putCursor(6, 7);
  }));
  EXPECT_EQ(x, 123);
  EXPECT_EQ(y, 456);
  int32_t back[31] = {};
  EXPECT_TRUE(ReturnsWhileLockIsHeld([&] {
    // Tried while the lock is held, so the 8 must be dropped and the 7 stored before must survive.
    rec[0] = 8;
    putRec(rec, 124);
    getRec(back, 124);
  }));
  EXPECT_EQ(back[0], 0) << "nothing may be read without the lock";

  // A peer that dies holding the lock leaves it to be taken over.
  ::kill(holdPlaces.pid, SIGKILL);
  ::kill(hold3d.pid, SIGKILL);
  // Waits until the killed peers are really gone, since kill only sends the signal. The status of
  // -1 is expected and ignored.
  Finish(holdPlaces);
  Finish(hold3d);
  putMark(-5, -6);
  getMark(&x, &y);
  EXPECT_EQ(x, -5);
  EXPECT_EQ(y, -6);
  getRec(back, 124);
  // Still 7: the refused write of 8 was neither stored nor kept for later.
  EXPECT_EQ(back[0], 7);
}

TEST_F(CompanionTest, AMailboxCutShortByAnotherProgramIsTreatedAsAbsent) {
  Loaded pindu("Pindu.DLL"), zarbek("Zarbek.DLL");
  ASSERT_NE(pindu.lib, nullptr);
  ASSERT_NE(zarbek.lib, nullptr);
  auto putMark = pindu->Entry<void (*)(int, int)>("_TPutMark");
  auto getMark = pindu->Entry<void (*)(int*, int*)>("_TGetMark");
  auto putActive = pindu->Entry<void (*)(int)>("_TPutActive");
  auto getActive = pindu->Entry<int (*)()>("_TGetActive");
  auto putRec = zarbek->Entry<void (*)(void*, int)>("_tPutRec");
  auto getRec = zarbek->Entry<void (*)(void*, int)>("_tGetRec");
  auto putA = zarbek->Entry<void (*)(int)>("_tPutStatA");
  auto getA = zarbek->Entry<int (*)()>("_tGetStatA");
  auto orStat = zarbek->Entry<int (*)(int, int)>("_tOrStat");
  // Both mailboxes are mapped and in use before the cut, so the calls below meet mappings whose
  // memory has gone.
  putMark(1, 2);
  putActive(1);
  putA(0x8);
  ASSERT_EQ(getA(), 0x8);

  for (const char* which : {"-placenames", "-view3d"}) {
    int fd = ::shm_open(("/" + Prefix() + which).c_str(), O_RDWR, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, 0), 0);
    ::close(fd);
  }
  // Every entry touches the mapping; any of them would die of SIGBUS.
  testing::internal::CaptureStderr();
  // Starting from -1 shows that getMark writes zeros here and does not leave the arguments alone.
  int x = -1, y = -1;
  getMark(&x, &y);
  putMark(3, 4);
  putActive(2);
  int32_t rec[31] = {9};
  putRec(rec, 124);
  getRec(rec, 124);
  putA(0x1);
  orStat(1, 0x100);
  const std::string report = testing::internal::GetCapturedStderr();
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  EXPECT_EQ(getActive(), 0);
  EXPECT_EQ(getA(), 0);
  // getRec leaves the caller's buffer as it was.
  EXPECT_EQ(rec[0], 9);
  size_t reports = 0;
  // Seven calls ran under the capture, three on one mailbox and four on the other, yet each
  // mailbox may report only once.
  for (size_t at = report.find("cut short"); at != std::string::npos; at = report.find("cut short", at + 1)) ++reports;
  EXPECT_EQ(reports, 2u) << report;  // once for each mailbox
}

TEST_F(CompanionTest, StationLinkExchangesWholeRecordsBetweenStations) {
  os::Library* lib = os::LoadLibrary("Vomrel7.DLL");
  ASSERT_NE(lib, nullptr);
  auto put = lib->Entry<void (*)(int, const void*, int)>("_BLPutRx");
  auto get = lib->Entry<int (*)(void*)>("_DLGetRx");
  unsigned char rec[125];
  EXPECT_EQ(get(rec), 0);  // nothing yet (and our socket is bound)

  Peer p = StartPeer(dir, {"link-echo"});
  for (int i = 0; i < 500 && Output(p).find("ready") == std::string::npos; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_NE(Output(p).find("ready"), std::string::npos);

  unsigned char sent[125];
  // Multiples of 7 modulo 256 do not repeat within 125 bytes, so a shifted or swapped byte shows.
  // Byte 0 is 0 and must come back as 1.
  for (int i = 0; i < 125; ++i) sent[i] = static_cast<unsigned char>(i * 7);
  put(1, sent, 124);  // not a whole record: not sent
  // Reader threads send while the GUI thread polls.
  std::atomic<bool> got{false};
  // Records are sent repeatedly until an answer arrives; the peer answers only the first it
  // receives.
  std::vector<std::thread> readers;
  for (int t = 0; t < 3; ++t)
    readers.emplace_back([&] {
      for (int i = 0; i < 200 && !got.load(); ++i) {
        put(i + 1, sent, 125);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    });
  unsigned char back[125] = {};
  for (int i = 0; i < 1000 && !got.load(); ++i) {
    if (get(back)) got = true;
    else std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // Joined before the next ASSERT, because returning with a joinable thread would terminate the
  // program.
  for (auto& t : readers) t.join();
  EXPECT_EQ(Finish(p), 0);
  ASSERT_TRUE(got.load());
  EXPECT_EQ(back[0], sent[0] + 1);
  EXPECT_EQ(std::memcmp(back + 1, sent + 1, 124), 0);
  // The peer answered once and ended, so a record here would be one of this station's own.
  EXPECT_EQ(get(back), 0);  // nothing new
  os::FreeLibrary(lib);
}

}  // namespace
