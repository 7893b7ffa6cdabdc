#pragma once
// Runs the petshop executable from a test: exactly the given arguments (no shell in between),
// an optional environment of its own, and its error output captured.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace petshop::testing {

struct PetshopRun {
  int status = -1;  // the exit status, or -1 when it did not exit normally
  std::string errors;
};

// Starts petshop; stdout goes nowhere, stderr to `errorFile` (nowhere when empty).
inline pid_t startPetshop(const std::vector<std::string>& args, const std::string& errorFile = {},
                          const std::vector<std::string>* env = nullptr) {
  std::vector<std::string> argv_s = {PETSHOP_EXE};
  argv_s.insert(argv_s.end(), args.begin(), args.end());
  std::vector<char*> argv, envp;
  for (auto& a : argv_s) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_s = env ? *env : std::vector<std::string>{};
  for (auto& e : env_s) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, errorFile.empty() ? "/dev/null" : errorFile.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = -1;
  const int rc =
      posix_spawn(&pid, PETSHOP_EXE, &actions, nullptr, argv.data(), env ? envp.data() : environ);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

inline int waitForExit(pid_t pid) {
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs petshop to its end.
inline PetshopRun runPetshop(const std::vector<std::string>& args,
                             const std::vector<std::string>* env = nullptr) {
  char path[] = "/tmp/petshop-stderr-XXXXXX";
  const int fd = mkstemp(path);
  if (fd >= 0) close(fd);
  PetshopRun run;
  run.status = waitForExit(startPetshop(args, path, env));
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  run.errors = s.str();
  std::remove(path);
  return run;
}

}  // namespace petshop::testing
