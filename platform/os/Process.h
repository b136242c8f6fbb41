#pragma once
// Child programs (3D generator and viewer, place-name program, text viewer, user guide).
// A command line is split into arguments the way the Windows runtime splits it (blanks
// separate, double quotes group, backslashes escape quotes) and run without a shell, in its
// own session so that it outlives a closed terminal. The program name is looked for in the
// program folder first (ignoring case, also without a ".exe"), then on the search path.
// A program that cannot be started changes nothing but the result.
#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace os {

struct ProcessInfo {
  bool started = false;  // tracked by this, not by the pid: a pid of 0 is never "running"
  pid_t pid = 0;
  bool exited = false;
  int exitCode = 0;
};

inline constexpr int kStillActive = 259;

std::vector<std::string> SplitCommandLine(const std::string& commandLine);

// Starts the program; info is filled in either way (started false on failure).
bool StartProcess(const std::string& commandLine, ProcessInfo& info, const std::string& workingDirectory = "");

// kStillActive while the child runs; its exit code (128+signal when killed) once it ended;
// -1 for an info that was never started.
int ProcessExitCode(ProcessInfo& info);
bool ProcessRunning(ProcessInfo& info);

// Ends the child at once (SIGKILL) and collects it; exitCode is what ProcessExitCode then
// reports. Harmless on a child that already ended or never started.
void TerminateProcess(ProcessInfo& info, int exitCode);

// Tests replace how processes are started. The starter gets the split argument list.
using ProcessStarter = std::function<bool(const std::vector<std::string>& args, const std::string& workingDirectory,
                                          ProcessInfo& info)>;
ProcessStarter SetProcessStarter(ProcessStarter starter);  // empty restores the real one

}  // namespace os
