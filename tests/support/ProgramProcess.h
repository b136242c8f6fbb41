#pragma once
// The program itself as a process, started as a user would start it: bin/ferolund in the given
// working folder with exactly the given environment, standard output dropped and standard
// error written to the log file.
#include <fcntl.h>
#include <spawn.h>
#include <sys/types.h>

#include <string>
#include <vector>

namespace testsupport {

// The process id, or -1 when the program could not be started.
inline pid_t StartProgramProcess(const std::string& folder, std::vector<std::string> env, const std::string& log) {
  std::string exe = std::string(FEROLUND_BIN_DIR) + "/ferolund";
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  char* argv[] = {exe.data(), nullptr};
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addchdir_np(&fa, folder.c_str());
  posix_spawn_file_actions_addopen(&fa, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  if (posix_spawn(&pid, exe.c_str(), &fa, nullptr, argv, envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&fa);
  return pid;
}

}  // namespace testsupport
