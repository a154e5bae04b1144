// The shell's "open": starts a program, or the desktop's opener (xdg-open), on one
// document or address. Programs are started directly with an argument vector,
// never through a command interpreter, so nothing in a name can become a command
// or an option: a target beginning with "-" is passed as "./" + target. The child
// runs in a session of its own with standard input, output and error on
// /dev/null (it can neither draw over the console nor take its keys), with the
// default signal dispositions and no blocked signals; it is reaped when it ends,
// without the caller ever waiting for it. Failures are results.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Opens `target` with `program`: a path, or a name looked up in PATH. An empty
// program means the desktop's opener, xdg-open. An empty target starts the
// program alone. Names are UTF-8. False when nothing could be started.
bool ShellOpen(std::string_view program, std::string_view target);

// The argument vector ShellOpen starts (empty when there is nothing to start).
std::vector<std::string> ShellOpenArguments(std::string_view program, std::string_view target);

// True when the path names a regular file the program may execute.
bool IsExecutableFile(const std::string& path);

// Starts argv[0] (looked up in PATH when it holds no "/") with the arguments,
// detached as described above. False when the process could not be started.
bool SpawnDetached(const std::vector<std::string>& argv);

// Tests: every start goes to `spawner` instead (nullptr: the real one).
using Spawner = bool (*)(const std::vector<std::string>& argv);
void SetSpawnerForTests(Spawner spawner);

}  // namespace platform
