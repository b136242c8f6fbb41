// The station link: the 125-byte navigation record exchanged with the paired stations of
// the same user. Every station binds a datagram socket "link-<pid>.sock" in the per-user
// runtime folder (mode 0700, so only this user's processes reach it); a record sent goes
// to every other station's socket, and each station keeps the newest record it received.
// Reader threads send and the GUI thread receives, so the socket is guarded.
#include <dirent.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/os/WindowRegistry.h"

namespace {

constexpr int kRecordSize = 125;
constexpr size_t kDatagramSize = 4 + kRecordSize;  // counter, record

struct Link {
  std::mutex mutex;
  bool opened = false;
  int fd = -1;
  std::string folder;
  std::string ownPath;
  std::vector<std::string> peers;
  std::chrono::steady_clock::time_point peersRead{};

  ~Link() { Close(); }

  bool Open() {
    if (opened) return fd >= 0;
    opened = true;
    folder = os::RegistryFolder();
    if (folder.empty()) return false;
    ownPath = folder + "/link-" + std::to_string(::getpid()) + ".sock";
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (ownPath.size() >= sizeof addr.sun_path) return false;
    std::memcpy(addr.sun_path, ownPath.c_str(), ownPath.size());
    fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return false;
    ::unlink(ownPath.c_str());  // a process of the same pid that died
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
      ::close(fd);
      fd = -1;
      return false;
    }
    return true;
  }

  void Close() {
    std::lock_guard<std::mutex> lock(mutex);
    if (fd >= 0) {
      ::close(fd);
      ::unlink(ownPath.c_str());
    }
    fd = -1;
  }

  // The other stations' sockets, read again at most once a second: a record goes out with
  // every parsed sentence.
  void RefreshPeers() {
    auto now = std::chrono::steady_clock::now();
    if (peersRead.time_since_epoch().count() != 0 && now - peersRead < std::chrono::seconds(1)) return;
    peersRead = now;
    peers.clear();
    DIR* d = ::opendir(folder.c_str());
    if (!d) return;
    while (dirent* e = ::readdir(d)) {
      std::string name = e->d_name;
      if (name.compare(0, 5, "link-") != 0 || name.size() < 10 || name.compare(name.size() - 5, 5, ".sock") != 0)
        continue;
      std::string path = folder + "/" + name;
      if (path != ownPath) peers.push_back(path);
    }
    ::closedir(d);
  }

  void Send(int counter, const void* record) {
    std::lock_guard<std::mutex> lock(mutex);
    if (!Open()) return;
    RefreshPeers();
    uint8_t datagram[kDatagramSize];
    int32_t c = counter;
    std::memcpy(datagram, &c, 4);
    std::memcpy(datagram + 4, record, kRecordSize);
    for (auto it = peers.begin(); it != peers.end();) {
      sockaddr_un addr{};
      addr.sun_family = AF_UNIX;
      std::memcpy(addr.sun_path, it->c_str(), std::min(it->size(), sizeof addr.sun_path - 1));
      ssize_t r = ::sendto(fd, datagram, sizeof datagram, MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
      if (r < 0 && errno == ECONNREFUSED) {
        // Nobody bound there any more: a station that ended without tidying up.
        ::unlink(it->c_str());
        it = peers.erase(it);
        continue;
      }
      ++it;  // a full queue (EAGAIN) loses this record only; the next one follows soon
    }
  }

  int Receive(void* record) {
    std::lock_guard<std::mutex> lock(mutex);
    if (!Open()) return 0;
    uint8_t datagram[kDatagramSize + 1];
    bool got = false;
    for (;;) {
      ssize_t r = ::recv(fd, datagram, sizeof datagram, 0);
      if (r < 0) {
        if (errno == EINTR) continue;
        break;
      }
      if (r != static_cast<ssize_t>(kDatagramSize)) continue;  // not ours: dropped
      std::memcpy(record, datagram + 4, kRecordSize);
      got = true;
    }
    return got ? 1 : 0;
  }
};

Link& TheLink() {
  static Link link;
  return link;
}

}  // namespace

extern "C" {

// Sends a copy of the navigation record to the paired stations. Only whole records go.
__attribute__((visibility("default"))) void _BLPutRx(int counter, const void* record, int length) {
  if (!record || length != kRecordSize) return;
  TheLink().Send(counter, record);
}

// Fills record with the newest record received since the last call; 0 when none arrived.
__attribute__((visibility("default"))) int _DLGetRx(void* record) {
  if (!record) return 0;
  return TheLink().Receive(record);
}

}  // extern "C"
