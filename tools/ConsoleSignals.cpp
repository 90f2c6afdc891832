// The console's terminal test and Ctrl-C, on POSIX systems and on Windows.
#include "tools/ConsoleSignals.h"

#include <atomic>
#include <csignal>
#include <cstdio>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace sorvane::tool {

namespace {

// Set from the signal handler: only a lock-free atomic may be touched there.
std::atomic<bool> interruptAsked{false};
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void OnInterrupt(int) {
  interruptAsked.store(true);
#ifdef _WIN32
  // Windows puts the default back before calling the handler: the next Ctrl-C ends the program.
#else
  // The next Ctrl-C ends the program (resetting a handler is async-signal-safe).
  struct sigaction usual{};
  usual.sa_handler = SIG_DFL;
  sigaction(SIGINT, &usual, nullptr);
#endif
}

}  // namespace

bool StandardErrorIsTerminal() {
#ifdef _WIN32
  return _isatty(_fileno(stderr)) != 0;
#else
  return isatty(STDERR_FILENO) == 1;
#endif
}

void StopOnInterrupt() {
#ifdef _WIN32
  std::signal(SIGINT, OnInterrupt);
#else
  // SA_RESTART: a read from the server that the signal breaks into goes on instead of failing;
  // the work notices the flag at its next row or table.
  struct sigaction stop{};
  stop.sa_handler = OnInterrupt;
  sigemptyset(&stop.sa_mask);
  stop.sa_flags = SA_RESTART;
  sigaction(SIGINT, &stop, nullptr);
#endif
}

bool InterruptAsked() { return interruptAsked.load(); }

}  // namespace sorvane::tool
