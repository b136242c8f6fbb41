#include "navio/SerialPorts.h"

#include <poll.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "navio/NmeaParser.h"
#include "platform/os/Event.h"
#include "platform/os/MessageBox.h"
#include "platform/os/Quit.h"
#include "platform/serial/SerialPort.h"
#include "shell/GlobalServices.h"
#include "shell/Globals.h"

uint8_t ReadBuffers[kSerialSlots][121];
uint32_t BytesRead[kSerialSlots];
std::atomic<int> RdPort{-1};
char NmeaOutText[kNmeaOutSize];
std::mutex NmeaOutMutex;

namespace {

constexpr int kWaitMs = 500;
constexpr int kReadBlock = 120;

// Slots and threads are opened and closed on the GUI thread; the mutex keeps the alarm
// line and a late writer start from meeting a slot that is being closed.
std::mutex g_portsMutex;
std::unique_ptr<serial::Port> g_ports[kSerialSlots];
std::thread g_readers[kSerialSlots];

// Stops every serial thread; only CloseCommPorts sets it.
serial::StopSignal g_commStop;
serial::StopSignal& CommStop() { return g_commStop; }

struct Writer {
  std::thread thread;
  serial::WriteEvent event;
  std::atomic<bool> exists{false};
  int slot = -1;
};
Writer g_writers[2];
// Writers are started by reader threads and stopped by CloseCommPorts on the GUI thread.
std::mutex g_writerMutex;

// Takes the threads of the writers that serve slot (-1: all) for joining outside the lock.
std::vector<std::thread> TakeWriters(int slot) {
  std::vector<std::thread> out;
  std::lock_guard<std::mutex> lock(g_writerMutex);
  for (auto& w : g_writers) {
    if (slot >= 0 && w.slot != slot) continue;
    if (w.thread.joinable()) out.push_back(std::move(w.thread));
    if (slot < 0) {
      w.exists.store(false);
      w.slot = -1;
    }
  }
  return out;
}

// The thread that opens and closes the ports (start-up, shut-down) reports straight away.
std::atomic<std::thread::id> g_controlThread{std::this_thread::get_id()};

// A program that ends without closing its ports (exit from anywhere) still stops and joins
// the serial threads before the objects they use go away. Defined after them, so it is
// destroyed first.
struct CloseAtExit {
  ~CloseAtExit() { CloseCommPorts(); }
} g_closeAtExit;

bool WaitStop(int ms) {
  serial::StopSignal& stop = CommStop();
  pollfd p{stop.fd(), POLLIN, 0};
  return poll(&p, 1, ms) > 0;
}

// Hands one block's results to the timer: the data are in place, the flags follow.
void RaiseFlags(const ParseTally& t) {
  {
    NavDataLock lock(NavDataMutex);
    NavRecord.fixCounter = static_cast<uint8_t>(NavRecord.fixCounter + t.fixes);
    NavRecord.targetCounter = static_cast<uint8_t>(NavRecord.targetCounter + t.targetUpdates + t.targetsLost);
  }
  if (t.fixes) {
    NewFixFlag.store(1, std::memory_order_release);
    GpsAlive.store(1, std::memory_order_release);
  }
  if (t.targetUpdates) TargetUpdateFlag.store(1, std::memory_order_release);
  if (t.targetsLost) TargetLostFlag.store(1, std::memory_order_release);
  if (t.seabedBlocks) SeabedBlockFlag.store(1, std::memory_order_release);
}

void SendOverLink() {
  if (!LinkPresent.load()) return;
  BLPutRxFn put = _BLPutRx.load();
  if (!put) return;
  // The counter passed runs 1 .. 32000 and starts again at 1.
  int32_t c = LinkCounter.load(), n;
  do {
    n = c >= 32000 ? 1 : c + 1;
  } while (!LinkCounter.compare_exchange_weak(c, n));
  TNavRecord copy = NavRecordSnapshot();
  put(n, &copy, static_cast<int>(sizeof copy));
  if (n >= 32000) {
    int32_t expected = n;
    LinkCounter.compare_exchange_strong(expected, 0);
  }
}

void ProcessBlock(int slot) {
  if (slot == AlarmPort.load() && EventMarkCountdown.load() == 0) {
    float sog;
    {
      NavDataLock lock(NavDataMutex);
      sog = NavRecord.sog;
    }
    if (sog >= 1.0f) {
      // Input on the alarm line while under way is a press of the event-mark key.
      EventMarkCountdown.store(25, std::memory_order_release);
      BytesRead[slot] = 0;
      return;
    }
  }
  if (BytesRead[slot] == 0) return;
  ParseTally tally;
  ParseNmeaInput(slot, &tally);
  RaiseFlags(tally);
  if (tally.Any()) SendOverLink();
}

void ReaderThread(int slot, serial::Port* port) {
  serial::StopSignal& stop = CommStop();
  while (true) {
    serial::WaitResult w = port->WaitReadable(stop, kWaitMs);
    if (w == serial::WaitResult::Stopped) break;
    if (w == serial::WaitResult::TimedOut) continue;
    long n = w == serial::WaitResult::Ready ? port->ReadBlock(ReadBuffers[slot], kReadBlock) : -1;
    if (n <= 0) {
      // A broken or vanished line: wait a while and try again, still listening for stop.
      if (WaitStop(kWaitMs)) break;
      continue;
    }
    BytesRead[slot] = static_cast<uint32_t>(n);
    ProcessBlock(slot);
  }
}

void WriterThread(int which, int slot) {
  Writer& w = g_writers[which];
  serial::StopSignal& stop = CommStop();
  std::vector<char> copy;
  while (true) {
    pollfd fds[2] = {{w.event.fd(), POLLIN, 0}, {stop.fd(), POLLIN, 0}};
    int r = poll(fds, 2, -1);
    if (r < 0) {
      if (errno == EINTR) continue;
      ReportSerialError(which == 0 ? "WaitForObjectsWriterNav" : "WaitForObjectsWriterRd");
      if (WaitStop(kWaitMs)) return;
      continue;
    }
    if (fds[1].revents & POLLIN) return;
    w.event.Reset();
    {
      std::lock_guard<std::mutex> lock(NmeaOutMutex);
      size_t len = strnlen(NmeaOutText, sizeof NmeaOutText);
      copy.assign(NmeaOutText, NmeaOutText + len);
    }
    serial::Port* port = nullptr;
    {
      std::lock_guard<std::mutex> lock(g_portsMutex);
      if (slot >= 0 && slot < kSerialSlots) port = g_ports[slot].get();
    }
    // A failed write is not reported; the next composition goes out anyway. The port stays
    // open until this thread has been joined.
    if (port && !copy.empty()) port->Write(copy.data(), copy.size(), stop);
  }
}

}  // namespace

void ReportSerialError(const std::string& text) {
  if (std::this_thread::get_id() == g_controlThread.load() || os::IsGuiThread()) {
    FatalError(text.c_str());
    return;
  }
  os::PostToGuiThread([text] {
    os::MessageBox(text, "ERROR !!", os::MB_TASKMODAL | os::MB_ICONSTOP | os::MB_SETFOREGROUND | os::MB_OK);
  });
}

void PublishNmeaOutput(std::string_view text) {
  {
    std::lock_guard<std::mutex> lock(NmeaOutMutex);
    size_t n = text.size() < kNmeaOutSize - 1 ? text.size() : kNmeaOutSize - 1;
    std::memcpy(NmeaOutText, text.data(), n);
    NmeaOutText[n] = 0;
  }
  for (auto& w : g_writers)
    if (w.exists.load(std::memory_order_acquire)) w.event.Set();
}

bool OpenCommPort(int slot, const char* definition) {
  if (slot < 0 || slot >= kSerialSlots || definition == nullptr) return false;
  g_controlThread.store(std::this_thread::get_id());
  if (IniPath[0]) serial::LoadDeviceOverrides(IniPath);
  std::string def(definition);
  std::string device = serial::DefinitionDevice(def);
  serial::PortSettings settings;
  std::string why;
  if (device.empty() || !serial::ParseDefinition(def, settings, &why)) {
    // A mistyped definition is the station's own configuration, not a broken machine: it is
    // shown naming the slot, that port stays unused and the plotter goes on without it.
    char text[96];
    std::snprintf(text, sizeof text, "Comport%d: %s", slot + 1, def.c_str());
    os::MessageBox(text, "ERROR !!", os::MB_TASKMODAL | os::MB_ICONSTOP | os::MB_SETFOREGROUND | os::MB_OK);
    return false;
  }
  {
    std::lock_guard<std::mutex> lock(g_portsMutex);
    if (g_ports[slot]) return false;  // the slot is in use
  }
  std::string error;
  int code = 0;
  std::unique_ptr<serial::Port> port = serial::OpenPort(serial::DevicePath(device), &error, &code);
  if (!port || !port->Apply(settings)) {
    if (port) code = EINVAL;
    // The paired station holds the ports: not being able to open them is expected.
    if (StationPaired.load()) return false;
    char text[96];
    std::snprintf(text, sizeof text, "CreateCommFile %d: %ld\n", slot, static_cast<long>(code));
    ReportSerialError(std::string(text) + device);
    return false;
  }
  port->SetDtr(true);
  port->SetRts(true);
  serial::Port* raw = port.get();
  std::lock_guard<std::mutex> lock(g_portsMutex);
  g_ports[slot] = std::move(port);
  try {
    g_readers[slot] = std::thread(ReaderThread, slot, raw);
  } catch (const std::system_error&) {
    g_ports[slot].reset();
    if (!StationPaired.load()) ReportSerialError("CreateReaderThread");
    return false;
  }
  return true;
}

bool WriterExists(int which) { return which >= 0 && which < 2 && g_writers[which].exists.load(std::memory_order_acquire); }

void CreateWriterThread(int which) {
  if (which < 0 || which > 1) return;
  std::lock_guard<std::mutex> lock(g_writerMutex);
  Writer& w = g_writers[which];
  if (w.exists.load() || CommStop().IsSet()) return;  // started once; none while closing
  int slot = which == 0 ? NavPort.load() : RdPort.load();
  // Both writers send the same text: a port already served by the other gets no second one.
  Writer& other = g_writers[1 - which];
  w.slot = slot;
  if (other.exists.load() && other.slot == slot) {
    w.exists.store(true, std::memory_order_release);
    return;
  }
  w.event.Reset();
  try {
    w.thread = std::thread(WriterThread, which, slot);
  } catch (const std::system_error&) {
    ReportSerialError("CreateWriterThread");
    return;
  }
  w.exists.store(true, std::memory_order_release);
}

void CloseCommPorts() {
  serial::StopSignal& stop = CommStop();
  stop.Set();
  if (CommStopEvent) CommStopEvent->Set();
  for (int slot = 0; slot < kSerialSlots; ++slot) {
    serial::Port* port;
    {
      std::lock_guard<std::mutex> lock(g_portsMutex);
      port = g_ports[slot].get();
    }
    if (port) {
      port->SetDtr(false);
      port->SetRts(false);
      port->Purge();
      port->SetBreak(false);
    }
    if (g_readers[slot].joinable()) g_readers[slot].join();
    for (auto& t : TakeWriters(slot)) t.join();
    std::lock_guard<std::mutex> lock(g_portsMutex);
    g_ports[slot].reset();
  }
  // Writers whose slot has no port of its own (never opened, or closed earlier).
  for (auto& t : TakeWriters(-1)) t.join();
  stop.Reset();
  if (CommStopEvent) CommStopEvent->Reset();
}

int ResetLastFix(int slot) {
  if (slot == NavPort.load()) {
    NavDataLock lock(NavDataMutex);
    LastFix = TLastFix{};
  }
  return 0;
}

void SetAlarmLine(bool on) {
  int slot = AlarmPort.load();
  if (slot < 0 || slot >= kSerialSlots) return;
  std::lock_guard<std::mutex> lock(g_portsMutex);
  if (g_ports[slot]) g_ports[slot]->SetBreak(on);
}

bool SlotOpen(int slot) {
  if (slot < 0 || slot >= kSerialSlots) return false;
  std::lock_guard<std::mutex> lock(g_portsMutex);
  return g_ports[slot] != nullptr;
}
