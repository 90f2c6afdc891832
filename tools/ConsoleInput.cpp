// Reading from the console: line ends, and passwords typed without echo.
#include "tools/ConsoleInput.h"

#include <iostream>

#ifdef _WIN32
#include <windows.h>
#else
#include <termios.h>
#include <unistd.h>
#endif

namespace sorvane::tool {

void StripLineEnd(std::string& line) {
  if (!line.empty() && line.back() == '\r') line.pop_back();
}

namespace {

// Keeps a typed password off the screen: switches the terminal's echo off for its lifetime.
// Does nothing when standard input is not a terminal.
class TEchoOff {
 public:
  TEchoOff() {
#ifdef _WIN32
    input_ = GetStdHandle(STD_INPUT_HANDLE);
    active_ = GetConsoleMode(input_, &saved_) && SetConsoleMode(input_, saved_ & ~ENABLE_ECHO_INPUT);
#else
    if (isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &saved_) == 0) {
      termios quiet = saved_;
      quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
      active_ = tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
    }
#endif
  }
  ~TEchoOff() {
    if (!active_) return;
#ifdef _WIN32
    SetConsoleMode(input_, saved_);
#else
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_);
#endif
  }
  TEchoOff(const TEchoOff&) = delete;
  TEchoOff& operator=(const TEchoOff&) = delete;

  bool Active() const { return active_; }

 private:
#ifdef _WIN32
  HANDLE input_ = nullptr;
  DWORD saved_ = 0;
#else
  termios saved_{};
#endif
  bool active_ = false;
};

}  // namespace

std::string ReadPassword() {
  std::string password;
  TEchoOff echoOff;
  if (echoOff.Active()) std::cerr << "Password: " << std::flush;
  std::getline(std::cin, password);
  if (echoOff.Active()) std::cerr << '\n';
  StripLineEnd(password);
  return password;
}


}  // namespace sorvane::tool
