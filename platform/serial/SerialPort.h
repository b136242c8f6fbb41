#pragma once
// Serial communication for the navigation inputs: COMn names, port definitions as texts
// ("COM1:4800,N,8,1" or "COM1: baud=4800 parity=N data=8 stop=1"), exclusive opening,
// block reads with the 1 ms inter-character gap, stoppable waits and writes, modem lines,
// purge and break. Built on termios, ioctl, poll and eventfd.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace serial {

// A manual-reset stop signal that every wait of every serial thread includes.
class StopSignal {
 public:
  StopSignal();
  ~StopSignal();
  StopSignal(const StopSignal&) = delete;
  StopSignal& operator=(const StopSignal&) = delete;
  void Set();
  void Reset();
  bool IsSet() const;
  int fd() const { return fd_; }  // readable while set

 private:
  int fd_ = -1;
};

// A wake-up that a writer waits on together with the stop signal (manual reset).
using WriteEvent = StopSignal;

struct PortSettings {
  int baud = 9600;
  char parity = 'N';   // N, E, O, M, S
  int dataBits = 8;    // 5..8
  int stopBits = 1;    // 1 or 2 (1.5 is taken as 2)
  bool xonXoff = false;
  bool rtsCts = false;
  friend bool operator==(const PortSettings&, const PortSettings&) = default;
};

// The device name of a definition: everything up to the first ':' (or blank), upper case,
// so that COM10 and above are named whole. Empty when the text names no device.
std::string DefinitionDevice(const std::string& definition);

// Parses the settings part of a definition in either form. Unknown keys and out-of-range
// values make it fail with a short reason in *error. Baud abbreviations (11 110, 30 300,
// 60 600, 12 1200, 24 2400, 48 4800, 96 9600, 19 19200) are applied as the old mode
// command knew them.
bool ParseDefinition(const std::string& definition, PortSettings& settings, std::string* error);

// Maps a COM name to its device path: an override set for that number, else /dev/ttyS<n-1>.
// A name that is not COM<n> is returned as it stands.
std::string DevicePath(const std::string& device);
void SetDeviceOverride(int comNumber, const std::string& path);
void ClearDeviceOverrides();
// Reads the [SERIAL] section of an INI file (lines "COM1=/dev/ttyUSB0") into the overrides.
// Returns the number of overrides taken.
int LoadDeviceOverrides(const std::string& iniPath);

enum class WaitResult { Ready, Stopped, TimedOut, Failed };

// One open port. The real one is a tty; the fake records what a pseudo-terminal cannot show.
class Port {
 public:
  virtual ~Port() = default;
  virtual bool Apply(const PortSettings& settings) = 0;
  // Waits for input or the stop signal, at most timeoutMs.
  virtual WaitResult WaitReadable(const StopSignal& stop, int timeoutMs) = 0;
  // After WaitReadable said Ready: reads at most max bytes, returning as soon as more than
  // 1 ms passes without a character after the first. 0 for nothing, -1 for an error.
  virtual long ReadBlock(uint8_t* buffer, size_t max) = 0;
  // Writes all of data unless the stop signal comes first. False when stopped or failed.
  virtual bool Write(const void* data, size_t length, const StopSignal& stop) = 0;
  virtual void SetDtr(bool on) = 0;
  virtual void SetRts(bool on) = 0;
  virtual void Purge() = 0;
  virtual void SetBreak(bool on) = 0;
  virtual int fd() const { return -1; }
};

// Opens a device path for reading and writing, exclusively, without becoming its
// controlling terminal. Null with *error set (errno text and number) on failure.
std::unique_ptr<Port> OpenTty(const std::string& path, std::string* error, int* errorCode);

// Opening goes through a replaceable opener so that tests can hand out fakes.
using PortOpener = std::function<std::unique_ptr<Port>(const std::string& path, std::string* error, int* errorCode)>;
PortOpener SetPortOpener(PortOpener opener);  // empty restores OpenTty; returns the previous
std::unique_ptr<Port> OpenPort(const std::string& path, std::string* error, int* errorCode);

}  // namespace serial
