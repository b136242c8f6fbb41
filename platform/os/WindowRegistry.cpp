/*
 * Makes a window title unique among one user's processes by locking a file named after it, and
 * lets a process ask the holder to come forward over a Unix socket beside that file. Claim takes
 * the lock, opens the socket and starts a listener thread; Activate connects and sends one word,
 * which the listener passes to the activation handler. The lock alone decides who holds a title,
 * and a claim stands even without a socket. The free functions share one process-wide registry,
 * created on first use.
 */
#include "platform/os/WindowRegistry.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

namespace os {
namespace {

std::mutex handlerMutex;
std::function<void(const std::string&)> activationHandler;

// Runs on a listener thread. The handler is copied under the lock and called outside it, so it may
// install another handler without a deadlock.
void NotifyActivation(const std::string& title) {
  std::function<void(const std::string&)> handler;
  {
    std::lock_guard<std::mutex> lock(handlerMutex);
    handler = activationHandler;
  }
  if (handler) handler(title);
}

// File names from titles: letters and digits stay, everything else is %XX.
std::string Encode(const std::string& title) {
  std::string out;
  for (unsigned char c : title) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_') {
      out += static_cast<char>(c);
    } else {
      // "Desk 1" becomes "Desk%201". The percent sign is encoded too, so different titles keep
      // different names, and a slash cannot lead out of the folder.
      char buf[4];
      std::snprintf(buf, sizeof buf, "%%%02X", c);
      out += buf;
    }
  }
  return out;
}

// Creates the folder or accepts an existing one. lstat does not follow links, so a symbolic link
// is refused even when it points to a proper folder; a folder of this user with wider rights is
// narrowed to 0700.
bool SafeFolder(const std::string& path) {
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) return false;
  if ((st.st_mode & 077) != 0 && ::chmod(path.c_str(), 0700) != 0) return false;
  return true;
}

bool FillAddress(const std::string& path, sockaddr_un& addr) {
  std::memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  // A path as long as the array is refused as well, because the last byte must remain the zero
  // that memset put there.
  if (path.size() >= sizeof addr.sun_path) return false;
  std::memcpy(addr.sun_path, path.c_str(), path.size());
  return true;
}

// Whether another open file description holds a write lock on the file.
bool LockHeld(const std::string& lockPath) {
  int fd = ::open(lockPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct flock fl{};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  // F_OFD_GETLK only tests: the kernel sets l_type to F_UNLCK when the lock could be had. Such
  // locks belong to the open file description, so a title claimed by this same process also shows
  // as held.
  bool held = ::fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
  ::close(fd);
  return held;
}

}  // namespace

struct FileTitleRegistry::Holding {
  std::string title;
  std::string socketPath;
  int lockFd = -1;
  int listenFd = -1;
  int stopFd = -1;
  std::thread listener;

  // The order matters: the listener is stopped and joined before its descriptors close, and the
  // socket file is removed while the lock is still held, so a new claimer's socket cannot be
  // deleted here.
  ~Holding() {
    if (stopFd >= 0) {
      uint64_t one = 1;
      ssize_t r = ::write(stopFd, &one, sizeof one);
      (void)r;
    }
    if (listener.joinable()) listener.join();
    if (listenFd >= 0) {
      ::close(listenFd);
      ::unlink(socketPath.c_str());
    }
    if (stopFd >= 0) ::close(stopFd);
    // The lock file stays: removing it would let a new claimer lock a file that a second
    // claimer is about to replace.
    if (lockFd >= 0) ::close(lockFd);
  }

  void Serve() {
    for (;;) {
      pollfd fds[2] = {{listenFd, POLLIN, 0}, {stopFd, POLLIN, 0}};
      int n = ::poll(fds, 2, -1);
      if (n < 0 && errno == EINTR) continue;
      // The stop signal is looked at first, so a waiting connection does not delay the end.
      if (n < 0 || (fds[1].revents & POLLIN)) return;
      if (!(fds[0].revents & POLLIN)) continue;
      int c = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
      if (c < 0) continue;
      // Only processes of this user reach the folder; still, take the word and nothing else.
      pollfd in{c, POLLIN, 0};
      char buf[16] = {};
      // A client that connects and stays silent holds up the listener for one second at the most.
      if (::poll(&in, 1, 1000) > 0) {
        // Reading one byte less than the buffer keeps a terminating zero for the comparison.
        ssize_t r = ::read(c, buf, sizeof buf - 1);
        if (r > 0 && std::strncmp(buf, "ACTIVATE", 8) == 0) NotifyActivation(title);
      }
      ::close(c);
    }
  }
};

std::string RegistryFolder() {
  const char* xdg = std::getenv("XDG_RUNTIME_DIR");
  if (xdg && *xdg) {
    std::string base = xdg;
    struct stat st;
    if (::stat(base.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid()) {
      std::string folder = base + "/ferolund";
      if (SafeFolder(folder)) return folder;
    }
  }
  // Used when the runtime directory is unset, belongs to another user or cannot hold a safe
  // folder. The user id keeps users apart in the shared /tmp.
  std::string folder = "/tmp/ferolund-" + std::to_string(::getuid());
  return SafeFolder(folder) ? folder : "";
}

FileTitleRegistry::FileTitleRegistry(std::string folder) : folder_(std::move(folder)) {
  if (folder_.empty()) folder_ = RegistryFolder();
  else if (!SafeFolder(folder_)) folder_.clear();
  usable_ = !folder_.empty();
  if (!usable_) std::fprintf(stderr, "window-title registry: no safe per-user folder, single-instance check off\n");
}

FileTitleRegistry::~FileTitleRegistry() = default;

bool FileTitleRegistry::Exists(const std::string& title) {
  if (!usable_) return false;
  return LockHeld(folder_ + "/" + Encode(title) + ".lock");
}

bool FileTitleRegistry::Claim(const std::string& title) {
  if (!usable_) return true;  // nothing to check against; the start must not fail for it
  for (const auto& h : held_)
    if (h->title == title) return true;
  auto h = std::make_unique<Holding>();
  h->title = title;
  std::string base = folder_ + "/" + Encode(title);
  h->lockFd = ::open((base + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  // Without a lock file the start goes on, but nothing enters held_, so Exists does not report the
  // title.
  if (h->lockFd < 0) return true;
  struct flock fl{};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  // F_OFD_SETLK does not wait. On refusal the Holding goes out of scope and closes its descriptor,
  // leaving the other holder's socket untouched.
  if (::fcntl(h->lockFd, F_OFD_SETLK, &fl) != 0) return false;  // another station holds it

  h->socketPath = base + ".sock";
  sockaddr_un addr;
  if (FillAddress(h->socketPath, addr)) {
    ::unlink(h->socketPath.c_str());  // left by a holder that died; we hold the lock now
    h->listenFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (h->listenFd >= 0 &&
        (::bind(h->listenFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(h->listenFd, 4) != 0)) {
      ::close(h->listenFd);
      h->listenFd = -1;
    }
  }
  if (h->listenFd >= 0) {
    h->stopFd = ::eventfd(0, EFD_CLOEXEC);
    // The thread keeps a plain pointer; moving the unique_ptr into held_ leaves the Holding at the
    // same address.
    if (h->stopFd >= 0) h->listener = std::thread([p = h.get()] { p->Serve(); });
  }
  held_.push_back(std::move(h));
  return true;
}

void FileTitleRegistry::Release(const std::string& title) {
  for (auto it = held_.begin(); it != held_.end(); ++it)
    if ((*it)->title == title) {
      // Erasing waits for the listener to end, so an activation handler still running delays this
      // call.
      held_.erase(it);
      return;
    }
}

bool FileTitleRegistry::Activate(const std::string& title) {
  if (!usable_ || !Exists(title)) return false;
  sockaddr_un addr;
  if (!FillAddress(folder_ + "/" + Encode(title) + ".sock", addr)) return false;
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  // True means that the word was sent, not that the window came forward.
  bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
            ::send(fd, "ACTIVATE\n", 9, MSG_NOSIGNAL) == 9;
  ::close(fd);
  return ok;
}

bool FakeTitleRegistry::Claim(const std::string& title) {
  if (others.count(title)) return false;
  claimed.insert(title);
  return true;
}

bool FakeTitleRegistry::Activate(const std::string& title) {
  // Recorded even when nobody holds the title, so a test sees failed requests too.
  activated.push_back(title);
  return Exists(title);
}

namespace {
std::mutex registryMutex;
std::unique_ptr<TitleRegistry>& RegistrySlot() {
  static std::unique_ptr<TitleRegistry> registry;
  return registry;
}
}  // namespace

TitleRegistry& CurrentTitleRegistry() {
  std::lock_guard<std::mutex> lock(registryMutex);
  auto& slot = RegistrySlot();
  // A null slot is filled here, which is how setting null brings the real registry back.
  if (!slot) slot = std::make_unique<FileTitleRegistry>();
  return *slot;
}

std::unique_ptr<TitleRegistry> SetTitleRegistry(std::unique_ptr<TitleRegistry> registry) {
  std::lock_guard<std::mutex> lock(registryMutex);
  // Null when no registry has been installed or used yet.
  std::unique_ptr<TitleRegistry> previous = std::move(RegistrySlot());
  RegistrySlot() = std::move(registry);
  return previous;
}

bool WindowTitleExists(const std::string& title) { return CurrentTitleRegistry().Exists(title); }
bool ClaimWindowTitle(const std::string& title) { return CurrentTitleRegistry().Claim(title); }
void ReleaseWindowTitle(const std::string& title) { CurrentTitleRegistry().Release(title); }
bool ActivateWindowTitle(const std::string& title) { return CurrentTitleRegistry().Activate(title); }

void SetWindowActivationHandler(std::function<void(const std::string&)> handler) {
  std::lock_guard<std::mutex> lock(handlerMutex);
  activationHandler = std::move(handler);
}

}  // namespace os
