// The sandbox server of this test run, stopped, killed and started again as a fault needs it.
#include "tests/faults/SandboxServer.h"

#include <signal.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "sql/MariaDbLink.h"
#include "tests/engine/EngineServerFixture.h"

namespace sorvane::testing {

namespace {

std::string SandboxDir() {
  const char* dir = std::getenv("SORVANE_SANDBOX_DIR");
  return dir ? dir : "";
}

void RunSandboxScript(const std::string& command) {
  const std::string line = "\"" SORVANE_SANDBOX_SCRIPT "\" " + command;
  if (std::system(line.c_str()) != 0) throw std::runtime_error("failed: " + line);
}

// Read at every use: a restart gives the server a new process.
pid_t ServerPid() {
  pid_t pid = 0;
  std::ifstream(SandboxDir() + "/server.pid") >> pid;
  if (pid <= 0) throw std::runtime_error("no server.pid in " + SandboxDir());
  return pid;
}

bool Signal(int signal) { return kill(ServerPid(), signal) == 0; }

}  // namespace

std::string SandboxProblem() {
  if (SandboxDir().empty())
    return "These tests stop and restart the server of their own run: start them with "
           "scripts/sandbox-server.sh run -- ctest -L fault";
  return {};
}

void KillServer() { RunSandboxScript("kill"); }
void RestartServer() { RunSandboxScript("restart"); }
void PauseServer() {
  if (!Signal(SIGSTOP)) throw std::runtime_error("cannot stop the sandbox server");
}
void ResumeServer() { Signal(SIGCONT); }

bool ServerAnswers() { return MakeMariaDbLink()->Connect(SandboxRoot()); }

}  // namespace sorvane::testing
