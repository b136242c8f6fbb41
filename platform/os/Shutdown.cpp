/*
 * Starts systemctl as a child process and takes its exit status as the answer, and keeps one
 * process-wide service behind a mutex. Setting another service hands the old one to the caller, so
 * a reference from CurrentShutdownService lives only as long as that returned pointer is kept.
 */
#include "platform/os/Shutdown.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <mutex>

extern char** environ;

namespace os {
namespace {

std::mutex serviceMutex;
std::unique_ptr<ShutdownService>& Slot() {
  static std::unique_ptr<ShutdownService> service = std::make_unique<SystemShutdown>();
  return service;
}

}  // namespace

bool SystemShutdown::PowerOff() {
  char arg0[] = "systemctl", arg1[] = "poweroff", arg2[] = "--no-ask-password";
  char* argv[] = {arg0, arg1, arg2, nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child reads from /dev/null, so it cannot take input from the program's terminal.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  pid_t pid = 0;
  int rc = ::posix_spawnp(&pid, "systemctl", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;
  int status = 0;
  pid_t r;
  do r = ::waitpid(pid, &status, 0);
  while (r < 0 && errno == EINTR);
  return r == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

ShutdownService& CurrentShutdownService() {
  std::lock_guard<std::mutex> lock(serviceMutex);
  return *Slot();
}

std::unique_ptr<ShutdownService> SetShutdownService(std::unique_ptr<ShutdownService> service) {
  std::lock_guard<std::mutex> lock(serviceMutex);
  std::unique_ptr<ShutdownService> previous = std::move(Slot());
  // The slot is refilled even for null, because CurrentShutdownService dereferences it without a
  // check.
  Slot() = service ? std::move(service) : std::make_unique<SystemShutdown>();
  return previous;
}

}  // namespace os
