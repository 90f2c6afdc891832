// Another local account on the same machine, played by a root test: the shell commands and the
// child processes it runs drop to the account "nobody", as an ordinary login would be.
#pragma once

#include <grp.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>

namespace sorvane::testing {

inline constexpr uid_t kOtherAccount = 65534;
inline constexpr gid_t kOtherGroup = 65534;

inline bool CanPlayOtherAccount() { return geteuid() == 0; }

// Runs a shell command as the other account; true when it exits 0.
inline bool RunAsOtherAccount(const std::string& command) {
  const std::string wrapped = "setpriv --reuid=" + std::to_string(kOtherAccount) +
                              " --regid=" + std::to_string(kOtherGroup) + " --clear-groups sh -c '" + command + "'";
  return std::system(wrapped.c_str()) == 0;
}

// Runs `step` over and over in a child process of the other account (credentials dropped as
// setpriv --clear-groups does) until it is stopped; for races against the program.
class TOtherAccountLoop {
 public:
  explicit TOtherAccountLoop(const std::function<void()>& step) {
    pid_ = fork();
    if (pid_ != 0) return;
    if (setgroups(0, nullptr) != 0 || setresgid(kOtherGroup, kOtherGroup, kOtherGroup) != 0 ||
        setresuid(kOtherAccount, kOtherAccount, kOtherAccount) != 0) {
      _exit(2);
    }
    for (;;) step();
  }
  ~TOtherAccountLoop() { Stop(); }
  TOtherAccountLoop(const TOtherAccountLoop&) = delete;
  TOtherAccountLoop& operator=(const TOtherAccountLoop&) = delete;

  void Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
};

}  // namespace sorvane::testing
