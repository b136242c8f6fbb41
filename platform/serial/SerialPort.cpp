/*
 * Parses textual port definitions, maps COM names to device paths, and drives the tty behind them.
 * After opening a port the caller must use Apply, since OpenTty sets no speed or framing. Waits
 * poll the tty together with a StopSignal, so another thread can end a read wait or a blocked
 * write. The device overrides and the replaceable opener are process-wide, each under its own
 * mutex.
 */
#include "platform/serial/SerialPort.h"
#include "platform/serial/TermiosSettings.h"
#include "platform/os/Profile.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

namespace serial {

// ---------------------------------------------------------------- StopSignal

StopSignal::StopSignal() { fd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK); }

StopSignal::~StopSignal() {
  if (fd_ >= 0) close(fd_);
}

// The descriptor stays readable until Reset, so one Set reaches every thread that polls it,
// including one that starts waiting later.
void StopSignal::Set() {
  uint64_t one = 1;
  // The counter only ever holds 0 or a small number; a full counter cannot happen here.
  [[maybe_unused]] ssize_t n = write(fd_, &one, sizeof one);
}

void StopSignal::Reset() {
  uint64_t value;
  // The first read takes the whole counter and zeroes it; the next one fails at once because the
  // descriptor is non-blocking, which ends the loop.
  while (read(fd_, &value, sizeof value) > 0) {
  }
}

bool StopSignal::IsSet() const {
  pollfd p{fd_, POLLIN, 0};
  // A zero timeout only looks; the signal is not consumed.
  return poll(&p, 1, 0) > 0 && (p.revents & POLLIN);
}

// ---------------------------------------------------------------- definitions

namespace {

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}

bool ToInt(const std::string& s, int& out) {
  // Nine digits give at most 999999999, so the sum below cannot overflow an int. Signs and blanks
  // are refused.
  if (s.empty() || s.size() > 9) return false;
  int v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  out = v;
  return true;
}

bool BaudFromText(const std::string& text, int& baud) {
  int v;
  if (!ToInt(text, v)) return false;
  // Two-digit forms the old mode command accepted.
  static const std::map<int, int> kAbbrev = {{11, 110}, {15, 150}, {30, 300}, {60, 600}, {12, 1200},
                                             {24, 2400}, {48, 4800}, {96, 9600}, {19, 19200}};
  auto a = kAbbrev.find(v);
  // "96" becomes 9600, while "9600" is not in the map and passes unchanged. Both must then match a
  // listed rate, so "97" fails.
  if (a != kAbbrev.end()) v = a->second;
  static const int kRates[] = {110, 150, 300, 600, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};
  for (int r : kRates) {
    if (r == v) {
      baud = v;
      return true;
    }
  }
  return false;
}

bool ParityFromText(const std::string& text, char& parity) {
  if (text.size() != 1) return false;
  char p = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
  if (std::strchr("NEOMS", p) == nullptr) return false;
  parity = p;
  return true;
}

bool DataFromText(const std::string& text, int& data) {
  int v;
  if (!ToInt(text, v) || v < 5 || v > 8) return false;
  data = v;
  return true;
}

bool StopFromText(const std::string& text, int& stop) {
  // "1.5" is stored as 2, the value for which FillTermios sets CSTOPB.
  if (text == "1") stop = 1;
  else if (text == "2" || text == "1.5") stop = 2;
  else return false;
  return true;
}

bool OnOff(const std::string& text, bool& value) {
  std::string u = Upper(text);
  if (u == "ON") value = true;
  else if (u == "OFF") value = false;
  else return false;
  return true;
}

// Lets the parser set the message and return false in one statement; a null error pointer is
// allowed.
bool Fail(std::string* error, const std::string& why) {
  if (error) *error = why;
  return false;
}

}  // namespace

// " com2: 9600,n,8,1" gives "COM2"; "9600,n,8,1" gives an empty string because it starts with a
// digit. The name is not checked against real devices here.
std::string DefinitionDevice(const std::string& definition) {
  std::string t = Trim(definition);
  size_t end = 0;
  while (end < t.size() && t[end] != ':' && !std::isspace(static_cast<unsigned char>(t[end])) && t[end] != ',')
    ++end;
  // A text that starts with the settings names no device.
  if (end == 0 || std::isdigit(static_cast<unsigned char>(t[0]))) return {};
  return Upper(t.substr(0, end));
}

// Fills only what the text names; fields left out keep the values that the caller passed in, so
// settings must hold the defaults beforehand. With nothing after the device it succeeds and
// changes nothing.
bool ParseDefinition(const std::string& definition, PortSettings& settings, std::string* error) {
  std::string t = Trim(definition);
  size_t colon = t.find(':');
  std::string rest;
  if (!DefinitionDevice(t).empty()) {
    // "COM1:4800,N,8,1" is cut at the colon, which is then dropped, leaving "4800,N,8,1".
    size_t end = t.find_first_of(": \t,");
    rest = end == std::string::npos ? std::string() : t.substr(end);
    if (!rest.empty() && rest[0] == ':') rest = rest.substr(1);
  } else {
    rest = colon == std::string::npos ? t : t.substr(colon + 1);
  }
  rest = Trim(rest);
  // Work goes on in a copy, so a definition that fails halfway leaves the caller's settings
  // untouched.
  PortSettings s = settings;
  if (rest.empty()) {
    settings = s;
    return true;
  }
  // One equals sign anywhere selects the key form for the whole text.
  if (rest.find('=') != std::string::npos) {
    // Key form: "baud=4800 parity=N data=8 stop=1 to=off xon=off ..."
    size_t pos = 0;
    while (pos < rest.size()) {
      while (pos < rest.size() && (std::isspace(static_cast<unsigned char>(rest[pos])) || rest[pos] == ',')) ++pos;
      if (pos >= rest.size()) break;
      size_t end = pos;
      while (end < rest.size() && !std::isspace(static_cast<unsigned char>(rest[end])) && rest[end] != ',') ++end;
      std::string item = rest.substr(pos, end - pos);
      // Moved on before the item is examined, so each round starts behind the previous item.
      pos = end;
      size_t eq = item.find('=');
      if (eq == std::string::npos) return Fail(error, "no value: " + item);
      std::string key = Upper(item.substr(0, eq));
      std::string value = item.substr(eq + 1);
      bool flag;
      if (key == "BAUD") {
        if (!BaudFromText(value, s.baud)) return Fail(error, "baud: " + value);
      } else if (key == "PARITY") {
        if (!ParityFromText(value, s.parity)) return Fail(error, "parity: " + value);
      } else if (key == "DATA") {
        if (!DataFromText(value, s.dataBits)) return Fail(error, "data: " + value);
      } else if (key == "STOP") {
        if (!StopFromText(value, s.stopBits)) return Fail(error, "stop: " + value);
      } else if (key == "XON") {
        if (!OnOff(value, s.xonXoff)) return Fail(error, "xon: " + value);
      } else if (key == "OCTS") {
        if (!OnOff(value, s.rtsCts)) return Fail(error, "octs: " + value);
      } else if (key == "TO" || key == "ODSR" || key == "IDSR") {
        // Checked for on or off, but the value is not kept: PortSettings is left as it was.
        if (!OnOff(value, flag)) return Fail(error, Upper(key) + ": " + value);
      } else if (key == "DTR" || key == "RTS") {
        // The port raises both lines itself after opening; handshake modes are not used.
        std::string u = Upper(value);
        if (u != "ON" && u != "OFF" && u != "HS" && u != "TG") return Fail(error, key + ": " + value);
      } else {
        return Fail(error, "unknown key: " + key);
      }
    }
  } else {
    // Positional form: baud[,parity[,data[,stop[,retry]]]]
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
      size_t comma = rest.find(',', start);
      // "9600,,7" gives "9600", an empty field and "7": parity keeps its earlier value and the
      // data bits become 7.
      parts.push_back(Trim(rest.substr(start, comma == std::string::npos ? std::string::npos : comma - start)));
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
    if (parts.size() > 5) return Fail(error, "too many fields");
    if (!parts[0].empty() && !BaudFromText(parts[0], s.baud)) return Fail(error, "baud: " + parts[0]);
    if (parts.size() > 1 && !parts[1].empty() && !ParityFromText(parts[1], s.parity))
      return Fail(error, "parity: " + parts[1]);
    if (parts.size() > 2 && !parts[2].empty() && !DataFromText(parts[2], s.dataBits))
      return Fail(error, "data: " + parts[2]);
    if (parts.size() > 3 && !parts[3].empty() && !StopFromText(parts[3], s.stopBits))
      return Fail(error, "stop: " + parts[3]);
    if (parts.size() > 4 && !parts[4].empty()) {
      std::string r = Upper(parts[4]);
      // The fifth field can only switch a handshake on; leaving it empty keeps what the caller
      // had.
      if (r == "X") s.xonXoff = true;
      else if (r == "P") s.rtsCts = true;
      else return Fail(error, "retry: " + parts[4]);
    }
  }
  settings = s;
  return true;
}

// ---------------------------------------------------------------- device names

namespace {
std::mutex g_overrideMutex;
std::map<int, std::string> g_overrides;

// Gives 3 for "com3" and -1 for text that is no COM name or has a number outside 1 to 256.
int ComNumber(const std::string& device) {
  std::string u = Upper(device);
  if (u.size() < 4 || u.compare(0, 3, "COM") != 0) return -1;
  int n;
  if (!ToInt(u.substr(3), n) || n < 1 || n > 256) return -1;
  return n;
}
}  // namespace

// An override comes first; otherwise COM numbers count from 1 and ttyS from 0, so COM1 is
// /dev/ttyS0. Text that is no COM name is returned as it stands, which lets a caller pass a path
// directly.
std::string DevicePath(const std::string& device) {
  int n = ComNumber(device);
  if (n < 0) return device;
  std::lock_guard<std::mutex> lock(g_overrideMutex);
  auto it = g_overrides.find(n);
  if (it != g_overrides.end()) return it->second;
  return "/dev/ttyS" + std::to_string(n - 1);
}

void SetDeviceOverride(int comNumber, const std::string& path) {
  std::lock_guard<std::mutex> lock(g_overrideMutex);
  // An empty path takes the override away, and the default name applies again.
  if (path.empty()) g_overrides.erase(comNumber);
  else g_overrides[comNumber] = path;
}

void ClearDeviceOverrides() {
  std::lock_guard<std::mutex> lock(g_overrideMutex);
  g_overrides.clear();
}

// Adds to the overrides already set instead of replacing them all. The result counts accepted
// entries, so two keys for the same number count twice and the later one stays.
int LoadDeviceOverrides(const std::string& iniPath) {
  int taken = 0;
  for (const std::string& key : os::ProfileKeys("SERIAL", iniPath)) {
    int n = ComNumber(Trim(key));
    std::string path = Trim(os::ProfileString("SERIAL", key, "", iniPath));
    if (n < 0 || path.empty()) continue;
    SetDeviceOverride(n, path);
    ++taken;
  }
  return taken;
}

// ---------------------------------------------------------------- the tty

namespace {

speed_t SpeedConstant(int baud) {
  switch (baud) {
    case 110: return B110;
    case 150: return B150;
    case 300: return B300;
    case 600: return B600;
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    // B0 marks a rate without a constant. FillTermios turns it into a failure, because setting it
    // on a line would mean hanging up.
    default: return B0;
  }
}

}  // namespace

// Changes a termios that the caller has filled from the device. An unsupported rate is refused
// before t is touched.
bool FillTermios(const PortSettings& s, termios& t) {
  speed_t sp = SpeedConstant(s.baud);
  if (sp == B0) return false;
  cfmakeraw(&t);
  // cfmakeraw leaves stop bits and hardware flow control alone, so they are cleared here;
  // otherwise a second Apply would inherit them from the first.
  t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
  t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
  // CLOCAL makes the line work without a carrier signal, and CREAD turns the receiver on.
  t.c_cflag |= CLOCAL | CREAD;
  switch (s.dataBits) {
    case 5: t.c_cflag |= CS5; break;
    case 6: t.c_cflag |= CS6; break;
    case 7: t.c_cflag |= CS7; break;
    default: t.c_cflag |= CS8; break;
  }
  switch (s.parity) {
    case 'E': t.c_cflag |= PARENB; break;
    case 'O': t.c_cflag |= PARENB | PARODD; break;
    // With CMSPAR the parity bit is constant: PARODD makes it mark, and without PARODD it is
    // space.
    case 'M': t.c_cflag |= PARENB | CMSPAR | PARODD; break;
    case 'S': t.c_cflag |= PARENB | CMSPAR; break;
    default: break;
  }
  if (s.stopBits == 2) t.c_cflag |= CSTOPB;
  if (s.rtsCts) t.c_cflag |= CRTSCTS;
  if (s.xonXoff) t.c_iflag |= IXON | IXOFF;
  // With both at zero a read returns at once with what is there, possibly nothing; ReadBlock
  // relies on this and does its own waiting.
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  cfsetispeed(&t, sp);
  cfsetospeed(&t, sp);
  return true;
}

namespace {

// Hides interruptions by signals. Each retry starts with the full timeout again, so the wait can
// last longer than asked.
int PollRetry(pollfd* fds, nfds_t n, int timeoutMs) {
  while (true) {
    int r = poll(fds, n, timeoutMs);
    if (r >= 0 || errno != EINTR) return r;
  }
}

// Owns the descriptor from construction on and closes it in the destructor.
class TtyPort final : public Port {
 public:
  explicit TtyPort(int fd) : fd_(fd) {}
  ~TtyPort() override {
    // Ends a break that is still on, so the line is not left in that state.
    ioctl(fd_, TIOCCBRK);
    close(fd_);
  }

  bool Apply(const PortSettings& s) override {
    termios t{};
    // Starting from the current attributes keeps the fields that FillTermios does not set.
    if (tcgetattr(fd_, &t) != 0) return false;
    if (!FillTermios(s, t)) return false;
    return tcsetattr(fd_, TCSANOW, &t) == 0;
  }

  WaitResult WaitReadable(const StopSignal& stop, int timeoutMs) override {
    pollfd fds[2] = {{fd_, POLLIN, 0}, {stop.fd(), POLLIN, 0}};
    int r = PollRetry(fds, 2, timeoutMs);
    if (r < 0) return WaitResult::Failed;
    // Stop is tested before data, so a line that keeps sending cannot hold up the end.
    if (fds[1].revents & POLLIN) return WaitResult::Stopped;
    if (r == 0) return WaitResult::TimedOut;
    if (fds[0].revents & POLLIN) return WaitResult::Ready;
    return WaitResult::Failed;  // hang-up or error without data
  }

  // Gathers one block: 4 bytes, then 6 more within the gap, come back as 10. The result is 0 when
  // nothing was waiting and -1 on an error with nothing read.
  long ReadBlock(uint8_t* buffer, size_t max) override {
    size_t got = 0;
    while (got < max) {
      ssize_t n = read(fd_, buffer + got, max - got);
      if (n > 0) {
        got += static_cast<size_t>(n);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      // Bytes already read are handed over first; an error that lasts shows up in the next call.
      if (n < 0 && errno != EAGAIN) return got > 0 ? static_cast<long>(got) : -1;
      // Does not wait for the first byte; that is the job of WaitReadable.
      if (got == 0) return 0;
      // The block ends when the line stays quiet for more than a millisecond.
      pollfd p{fd_, POLLIN, 0};
      timespec gap{0, 1000000};
      int r;
      do {
        r = ppoll(&p, 1, &gap, nullptr);
      } while (r < 0 && errno == EINTR);
      if (r <= 0 || !(p.revents & POLLIN)) break;
    }
    return static_cast<long>(got);
  }

  // False means an error or a stop, and part of the data may be out already. The stop signal is
  // looked at only when the device takes no more, so data that fits its buffer goes through even
  // after a stop.
  bool Write(const void* data, size_t length, const StopSignal& stop) override {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    size_t done = 0;
    while (done < length) {
      ssize_t n = write(fd_, p + done, length - done);
      if (n > 0) {
        done += static_cast<size_t>(n);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno != EAGAIN) return false;
      // Waits without a time limit for room or for a stop, so on a line held by flow control the
      // signal is the way out.
      pollfd fds[2] = {{fd_, POLLOUT, 0}, {stop.fd(), POLLIN, 0}};
      if (PollRetry(fds, 2, -1) < 0) return false;
      if (fds[1].revents & POLLIN) return false;
      if (fds[0].revents & (POLLERR | POLLNVAL)) return false;
      if ((fds[0].revents & POLLHUP) && !(fds[0].revents & POLLOUT)) {
        // Nobody at the other end: give the line a moment instead of spinning.
        pollfd s{stop.fd(), POLLIN, 0};
        if (PollRetry(&s, 1, 100) > 0) return false;
      }
    }
    return true;
  }

  void SetDtr(bool on) override { ModemBit(TIOCM_DTR, on); }
  void SetRts(bool on) override { ModemBit(TIOCM_RTS, on); }
  void Purge() override { tcflush(fd_, TCIOFLUSH); }
  void SetBreak(bool on) override { ioctl(fd_, on ? TIOCSBRK : TIOCCBRK); }
  int fd() const override { return fd_; }

 private:
  // Sets or clears just the given line and leaves the other modem lines alone.
  void ModemBit(int bit, bool on) { ioctl(fd_, on ? TIOCMBIS : TIOCMBIC, &bit); }
  int fd_;
};

std::mutex g_openerMutex;
// Empty means that OpenPort uses OpenTty.
PortOpener g_opener;

}  // namespace

std::unique_ptr<Port> OpenTty(const std::string& path, std::string* error, int* errorCode) {
  auto fail = [&](int code) -> std::unique_ptr<Port> {
    if (errorCode) *errorCode = code;
    if (error) *error = std::strerror(code);
    return nullptr;
  };
  // O_NONBLOCK keeps open from waiting for a carrier and makes a full output buffer report EAGAIN,
  // on which Write depends. O_NOCTTY keeps the port from becoming the controlling terminal.
  int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return fail(errno);
  if (!isatty(fd)) {
    close(fd);
    return fail(ENOTTY);
  }
  // TIOCEXCL keeps other openers out (root excepted); the advisory lock also stops a
  // second opener with privileges that cooperates.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0 || ioctl(fd, TIOCEXCL) != 0) {
    // errno is saved before close can change it. A lock held elsewhere is reported as EBUSY, the
    // same code that open gives for a port under TIOCEXCL.
    int e = errno == EWOULDBLOCK ? EBUSY : errno;
    close(fd);
    return fail(e);
  }
  return std::make_unique<TtyPort>(fd);
}

// Returns the opener it replaces, so a test can put it back afterwards.
PortOpener SetPortOpener(PortOpener opener) {
  std::lock_guard<std::mutex> lock(g_openerMutex);
  PortOpener old = std::move(g_opener);
  g_opener = std::move(opener);
  return old;
}

std::unique_ptr<Port> OpenPort(const std::string& path, std::string* error, int* errorCode) {
  PortOpener opener;
  {
    std::lock_guard<std::mutex> lock(g_openerMutex);
    // Called through a copy outside the lock, so a slow open does not block SetPortOpener.
    opener = g_opener;
  }
  if (opener) return opener(path, error, errorCode);
  return OpenTty(path, error, errorCode);
}

}  // namespace serial
