// A private X display for the window's tests: an Xvfb server started once per
// test program (and shared with its death-test children through DISPLAY), so
// that tests never open windows on a person's desktop. Skips when Xvfb is missing.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace testing_console {

// The variable that tells a death-test child which display its parent started.
inline constexpr char kOwnDisplayVar[] = "KELBRIS_TEST_XVFB_DISPLAY";

inline bool XvfbInstalled() { return access("/usr/bin/Xvfb", X_OK) == 0 || std::system("command -v Xvfb >/dev/null 2>&1") == 0; }

// Starts Xvfb (1280x1024, 24 bits) and points DISPLAY at it; false when it
// cannot be started. The server ends with the test program.
inline bool StartPrivateDisplay() {
  static int started = -1;
  if (started >= 0) return started == 1;
  if (const char* own = std::getenv(kOwnDisplayVar); own && *own) {
    setenv("DISPLAY", own, 1);
    started = 1;
    return true;
  }
  started = 0;
  if (!XvfbInstalled()) return false;
  int fds[2];
  if (pipe(fds) != 0) return false;
  const pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    close(fds[0]);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    setsid();
    // The server starts with no signal blocked: the console's message queue
    // blocks SIGTERM in the test program, and the mask outlives exec.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    const std::string fd = std::to_string(fds[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
           "-noreset", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  std::string number;
  char c;
  while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  if (number.empty()) {
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    return false;
  }
  static pid_t server = pid;
  static pid_t starter = getpid();
  // Only the process that started the server ends it: a death-test child that
  // exits runs this too.
  std::atexit([] {
    if (getpid() != starter) return;
    kill(server, SIGKILL);  // nothing of the server is kept
    waitpid(server, nullptr, 0);
  });
  const std::string display = ":" + number;
  setenv("DISPLAY", display.c_str(), 1);
  setenv(kOwnDisplayVar, display.c_str(), 1);
  unsetenv("WAYLAND_DISPLAY");
  started = 1;
  return true;
}

}  // namespace testing_console
