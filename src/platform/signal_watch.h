// The program's signals, read so that a terminating signal ends the program
// promptly whatever the main thread is doing.
//
// SIGINT, SIGHUP, SIGTERM and SIGWINCH are blocked and read from a signalfd. The
// main thread reads it while it pumps and turns each signal into a message (the
// designed path: Ctrl+Break, a close request, a size change). A watch thread looks
// after the same fd: a signal the main thread has not taken within 100 ms (it is
// busy, or stuck in a call that does not return) is taken by the watch thread and
// queued for the main thread. And once a terminating signal (SIGINT, SIGHUP,
// SIGTERM) has arrived, the program has 900 ms to end the orderly way; if it has
// not, the watch thread restores the terminal and ends it with the code that way
// would have given (EndProgramNow).
#pragma once

namespace platform::signal_watch {

// Blocks the signals in the calling thread (threads started afterwards inherit the
// mask), opens the signalfd and starts the watch thread. `wake_main` is called
// from the watch thread after it queued a signal. False when the fd cannot be had.
bool Start(void (*wake_main)());
// Stops the watch thread, closes the fd and unblocks the signals.
void Stop();
bool Started();

// The signalfd, for the main thread's poll; -1 when not started.
int Fd();

// Main thread: the next signal queued by the watch thread, then (with `read_fd`)
// the next one read from the fd; 0 when none. Taking a terminating signal starts
// the time limit of the end.
int TakeSignal(bool read_fd = true);

// The code a terminating signal ends the program with: 255 for SIGINT (Ctrl+Break),
// -1 (the exit code as it stands) for SIGHUP and SIGTERM (a close request).
int ExitCodeFor(int signo);

}  // namespace platform::signal_watch
