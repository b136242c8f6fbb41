/*
 * Starts child programs and tracks each through a ProcessInfo that the caller keeps. StartProcess
 * splits the command line and passes the arguments to the installed starter or to RealStart, which
 * finds the program and spawns it. The status and terminate calls go through Collect, which reaps
 * an ended child and stores the outcome in the info, so later calls answer from there. The info
 * itself has no lock; callers must pass the same object, not a copy, each time.
 */
#include "platform/os/Process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <strings.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

#include "platform/os/Paths.h"

extern char** environ;

namespace os {
namespace {

std::mutex starterMutex;
ProcessStarter customStarter;

std::string ResolveProgram(const std::string& name) {
  std::string mapped = name;
  for (char& c : mapped)
    if (c == '\\') c = '/';
  // "C:\Tools\View.exe" is cut to "View.exe" and looked up below, while "tools\view.exe" is mapped
  // as a path of its own.
  if (mapped.find('/') != std::string::npos) {
    // A Windows drive path names a program of the original installation: look for its
    // file name in our program folder.
    if (mapped.size() > 2 && mapped[1] == ':') mapped = mapped.substr(mapped.rfind('/') + 1);
    else return MapPath(mapped);
  }
  std::string folder = os::ProgramFolder();
  std::string hit = FindInFolder(folder, mapped);
  if (hit.empty() && mapped.size() > 4 && ::strcasecmp(mapped.c_str() + mapped.size() - 4, ".exe") == 0)
    hit = FindInFolder(folder, mapped.substr(0, mapped.size() - 4));
  if (!hit.empty() && ::access(hit.c_str(), X_OK) == 0) return hit;
  return mapped;  // posix_spawnp searches PATH for a bare name
}

bool RealStart(const std::vector<std::string>& args, const std::string& workingDirectory, ProcessInfo& info) {
  std::string program = ResolveProgram(args[0]);
  // The pointers refer to the strings in args and program, which must both stay alive and
  // unchanged until the spawn call returns.
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv[0] = const_cast<char*>(program.c_str());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attr);
  // Standard input is /dev/null, so a child that reads it sees end of file instead of taking the
  // terminal's input.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (!workingDirectory.empty()) posix_spawn_file_actions_addchdir_np(&actions, MapPath(workingDirectory).c_str());
  // Own session, default signal handling and an empty mask, whatever this process set up.
  sigset_t all, none;
  sigfillset(&all);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  pid_t pid = 0;
  int rc = program.find('/') != std::string::npos
               ? ::posix_spawn(&pid, program.c_str(), &actions, &attr, argv.data(), environ)
               : ::posix_spawnp(&pid, program.c_str(), &actions, &attr, argv.data(), environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;
  info.started = true;
  info.pid = pid;
  return true;
}

void Collect(ProcessInfo& info, bool block) {
  // A pid of 0 or less comes from a test's starter, which keeps the state itself; waitpid
  // must never see it (0 and -1 would wait for other children).
  if (!info.started || info.exited || info.pid <= 0) return;
  int status = 0;
  pid_t r;
  do r = ::waitpid(info.pid, &status, block ? 0 : WNOHANG);
  while (r < 0 && errno == EINTR);
  // With WNOHANG, waitpid returns 0 while the child runs; neither branch then applies and the info
  // stays as it was.
  if (r == info.pid) {
    info.exited = true;
    // A child killed by SIGKILL (9) reads as 128 + 9 = 137.
    info.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  } else if (r < 0) {
    // Not our child (any more): nothing left to wait for.
    info.exited = true;
  }
}

}  // namespace

std::vector<std::string> SplitCommandLine(const std::string& line) {
  std::vector<std::string> args;
  size_t i = 0, n = line.size();
  while (i < n) {
    while (i < n && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= n) break;
    std::string arg;
    bool quoted = false;
    while (i < n && (quoted || (line[i] != ' ' && line[i] != '\t'))) {
      // Backslashes count as escapes just before a quote. Three and a quote give one backslash and
      // a literal quote; two and a quote give one backslash, and the quote is left for the next
      // turn to open or close a group. Elsewhere, as in C:\dir, they are kept.
      if (line[i] == '\\') {
        size_t slashes = 0;
        while (i < n && line[i] == '\\') ++slashes, ++i;
        if (i < n && line[i] == '"') {
          arg.append(slashes / 2, '\\');
          if (slashes % 2) arg += line[i++];
        } else {
          arg.append(slashes, '\\');
        }
      } else if (line[i] == '"') {
        // Inside quotes a doubled quote stands for one quote character and the group stays open.
        if (quoted && i + 1 < n && line[i + 1] == '"') {
          arg += '"';
          i += 2;
        } else {
          quoted = !quoted;
          ++i;
        }
      } else {
        arg += line[i++];
      }
    }
    // A bare pair of quotes reaches this point with empty text and still counts as an argument.
    args.push_back(arg);
  }
  return args;
}

bool StartProcess(const std::string& commandLine, ProcessInfo& info, const std::string& workingDirectory) {
  // Clears the state of an earlier child, so a failed start is not taken for the old one.
  info = ProcessInfo{};
  std::vector<std::string> args = SplitCommandLine(commandLine);
  if (args.empty()) return false;
  ProcessStarter starter;
  {
    std::lock_guard<std::mutex> lock(starterMutex);
    starter = customStarter;
  }
  return starter ? starter(args, workingDirectory, info) : RealStart(args, workingDirectory, info);
}

int ProcessExitCode(ProcessInfo& info) {
  if (!info.started) return -1;
  Collect(info, false);
  // An exit status is at most 255, so a code stored by Collect cannot be mistaken for kStillActive
  // (259).
  return info.exited ? info.exitCode : kStillActive;
}

bool ProcessRunning(ProcessInfo& info) { return ProcessExitCode(info) == kStillActive; }

void TerminateProcess(ProcessInfo& info, int exitCode) {
  if (!info.started) return;
  // A child that has already ended is collected first, which keeps its own exit code instead of
  // the caller's.
  Collect(info, false);
  if (info.exited) return;
  if (info.pid > 0) ::kill(info.pid, SIGKILL);
  // Blocks until the killed child is reaped, leaving no zombie; the 137 it stores is then replaced
  // by exitCode.
  Collect(info, true);
  info.exited = true;
  info.exitCode = exitCode;
}

ProcessStarter SetProcessStarter(ProcessStarter starter) {
  std::lock_guard<std::mutex> lock(starterMutex);
  ProcessStarter previous = std::move(customStarter);
  customStarter = std::move(starter);
  return previous;
}

}  // namespace os
