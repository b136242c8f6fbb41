#pragma once
// A port that records what a pseudo-terminal cannot show (break, DTR, RTS, purge) and lets
// a test feed input and hold writes back, while staying stoppable like the real one.
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "platform/serial/SerialPort.h"

namespace serial {

class FakePort final : public Port {
 public:
  struct State {
    std::mutex mutex;
    std::vector<std::string> calls;  // "dtr 1", "rts 0", "purge", "break 1", "apply 4800N81"
    std::string written;
    std::deque<uint8_t> input;
    bool holdWrites = false;  // a write waits until stopped, as on a blocked line
    bool readFails = false;
    int reads = 0;
    int writesStarted = 0;
    bool breakOn = false, dtrOn = false, rtsOn = false;
    PortSettings settings;
    bool closed = false;
  };

  explicit FakePort(std::shared_ptr<State> state);
  ~FakePort() override;

  bool Apply(const PortSettings& settings) override;
  WaitResult WaitReadable(const StopSignal& stop, int timeoutMs) override;
  long ReadBlock(uint8_t* buffer, size_t max) override;
  bool Write(const void* data, size_t length, const StopSignal& stop) override;
  void SetDtr(bool on) override;
  void SetRts(bool on) override;
  void Purge() override;
  void SetBreak(bool on) override;

  // Queues input and wakes a waiting reader.
  static void Feed(State& state, const std::string& bytes);
  // Wakes the reader without data (for read-failure tests).
  void Wake();

 private:
  std::shared_ptr<State> state_;
  StopSignal dataReady_;  // set while input is queued or a failure is due
  static void Notify(State& state);
};

}  // namespace serial
