// The shell's "open" on Linux: posix_spawn with an argument vector, detached.
#include "platform/shell.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

extern char** environ;

namespace platform {

namespace {

Spawner g_spawner = nullptr;

// Waits for one child on a thread of its own, so that the child is reaped when it
// ends and the caller never blocks on it.
void ReapWhenDone(pid_t pid) {
  try {
    std::thread([pid] {
      int status = 0;
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
    }).detach();
  } catch (...) {
    // No thread to spare: the child stays a zombie until the program ends, which
    // is harmless; the start itself succeeded.
  }
}

bool RealSpawn(const std::vector<std::string>& argv) {
  if (argv.empty() || argv[0].empty()) return false;
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  if (posix_spawn_file_actions_init(&actions) != 0) return false;
  if (posix_spawnattr_init(&attr) != 0) {
    posix_spawn_file_actions_destroy(&actions);
    return false;
  }
  bool ok = true;
  for (int fd = 0; fd <= 2 && ok; ++fd)
    ok = posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0) == 0;
  // Nothing of ours (the terminal, the wake-up descriptors) reaches the child.
  if (ok) ok = posix_spawn_file_actions_addclosefrom_np(&actions, 3) == 0;
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  if (ok) ok = posix_spawnattr_setsigmask(&attr, &none) == 0;
  if (ok) ok = posix_spawnattr_setsigdefault(&attr, &all) == 0;
  if (ok)
    ok = posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF) == 0;
  pid_t pid = -1;
  if (ok) {
    const bool search = argv[0].find('/') == std::string::npos;
    const int r = search ? posix_spawnp(&pid, args[0], &actions, &attr, args.data(), environ)
                         : posix_spawn(&pid, args[0], &actions, &attr, args.data(), environ);
    ok = r == 0;
  }
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  if (ok) ReapWhenDone(pid);
  return ok;
}

}  // namespace

std::vector<std::string> ShellOpenArguments(std::string_view program, std::string_view target) {
  std::string arg(target);
  // A name that looks like an option is given as a path in the working directory.
  if (!arg.empty() && arg[0] == '-') arg = "./" + arg;
  std::vector<std::string> argv;
  if (program.empty()) {
    if (arg.empty()) return argv;
    argv = {"xdg-open", arg};
  } else {
    argv.emplace_back(program);
    if (!arg.empty()) argv.push_back(arg);
  }
  return argv;
}

bool ShellOpen(std::string_view program, std::string_view target) {
  const std::vector<std::string> argv = ShellOpenArguments(program, target);
  if (argv.empty()) return false;
  return SpawnDetached(argv);
}

bool IsExecutableFile(const std::string& path) {
  struct stat st;
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

bool SpawnDetached(const std::vector<std::string>& argv) {
  if (g_spawner) return g_spawner(argv);
  return RealSpawn(argv);
}

void SetSpawnerForTests(Spawner spawner) { g_spawner = spawner; }

}  // namespace platform
