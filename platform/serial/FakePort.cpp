/*
 * Plays a serial port in memory: reads come from a queue in the shared State, and writes and line
 * changes are recorded there. Feed puts bytes into the queue and then sets the ready signal of the
 * fakes on that State, which wakes WaitReadable; ReadBlock clears the signal once the queue is
 * empty. The State is shared, so a test can still inspect it after the port is gone.
 */
#include "platform/serial/FakePort.h"

#include <poll.h>

#include <algorithm>

namespace serial {

namespace {
// Each state can have one live fake; feeding wakes it through its ready signal.
std::mutex g_registryMutex;
// Holds plain pointers; the destructor removes its entry before the signal is destroyed.
std::vector<std::pair<FakePort::State*, StopSignal*>> g_registry;
}  // namespace

FakePort::FakePort(std::shared_ptr<State> state) : state_(std::move(state)) {
  std::lock_guard<std::mutex> lock(g_registryMutex);
  g_registry.emplace_back(state_.get(), &dataReady_);
  // Lock order is registry, then state. Feed lets go of the state mutex before Notify takes the
  // registry mutex, so the two cannot block each other.
  std::lock_guard<std::mutex> l2(state_->mutex);
  // Input queued before the port existed had no signal to set, so it is announced here.
  if (!state_->input.empty() || state_->readFails) dataReady_.Set();
}

FakePort::~FakePort() {
  {
    std::lock_guard<std::mutex> lock(g_registryMutex);
    g_registry.erase(std::remove_if(g_registry.begin(), g_registry.end(),
                                    [&](auto& e) { return e.second == &dataReady_; }),
                     g_registry.end());
  }
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->closed = true;
  state_->calls.push_back("close");
}

void FakePort::Notify(State& state) {
  std::lock_guard<std::mutex> lock(g_registryMutex);
  // Setting the signals under the registry mutex keeps them alive, since a destructor needs the
  // same mutex to remove its entry.
  for (auto& e : g_registry)
    if (e.first == &state) e.second->Set();
}

void FakePort::Feed(State& state, const std::string& bytes) {
  {
    std::lock_guard<std::mutex> lock(state.mutex);
    state.input.insert(state.input.end(), bytes.begin(), bytes.end());
  }
  Notify(state);
}

void FakePort::Wake() { dataReady_.Set(); }

bool FakePort::Apply(const PortSettings& settings) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->settings = settings;
  state_->calls.push_back("apply " + std::to_string(settings.baud) + settings.parity +
                          std::to_string(settings.dataBits) + std::to_string(settings.stopBits));
  return true;
}

WaitResult FakePort::WaitReadable(const StopSignal& stop, int timeoutMs) {
  pollfd fds[2] = {{dataReady_.fd(), POLLIN, 0}, {stop.fd(), POLLIN, 0}};
  int r = poll(fds, 2, timeoutMs);
  if (r < 0) return WaitResult::Failed;
  // A stop wins over waiting input, as in the real port.
  if (fds[1].revents & POLLIN) return WaitResult::Stopped;
  if (r == 0) return WaitResult::TimedOut;
  return WaitResult::Ready;
}

long FakePort::ReadBlock(uint8_t* buffer, size_t max) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  ++state_->reads;
  if (state_->readFails) return -1;  // the ready signal stays set, as a broken line would
  // With 10 bytes queued and room for 4, the first call takes 4 and leaves the signal set for the
  // other 6.
  size_t n = std::min(max, state_->input.size());
  std::copy_n(state_->input.begin(), n, buffer);
  state_->input.erase(state_->input.begin(), state_->input.begin() + static_cast<long>(n));
  // A read between Feed's insert and its Notify can leave the signal set with no input; the next
  // read then returns 0 and clears it.
  if (state_->input.empty()) dataReady_.Reset();
  return static_cast<long>(n);
}

bool FakePort::Write(const void* data, size_t length, const StopSignal& stop) {
  bool hold;
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    ++state_->writesStarted;
    hold = state_->holdWrites;
  }
  if (hold) {
    pollfd p{stop.fd(), POLLIN, 0};
    // Waits without the state mutex, so a test can go on using the State. The held data is dropped
    // and does not appear in written.
    poll(&p, 1, -1);
    return false;
  }
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->written.append(static_cast<const char*>(data), length);
  return true;
}

void FakePort::SetDtr(bool on) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->dtrOn = on;
  state_->calls.push_back(std::string("dtr ") + (on ? "1" : "0"));
}

void FakePort::SetRts(bool on) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->rtsOn = on;
  state_->calls.push_back(std::string("rts ") + (on ? "1" : "0"));
}

void FakePort::Purge() {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->calls.push_back("purge");
}

void FakePort::SetBreak(bool on) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->breakOn = on;
  state_->calls.push_back(std::string("break ") + (on ? "1" : "0"));
}

}  // namespace serial
