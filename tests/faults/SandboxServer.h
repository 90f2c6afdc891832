// The sandbox server of this test run, stopped, killed and started again as a fault needs it.
#pragma once

#include <string>

namespace sorvane::testing {

// Empty when the tests run under "scripts/sandbox-server.sh run"; otherwise why they cannot.
std::string SandboxProblem();

// Kills the server at once, as a crash would, and returns once its port is closed.
void KillServer();
// Starts the server again on its data folder and returns once it answers.
void RestartServer();
// Stops the server's process where it stands, and lets it go on again (nothing when it is gone).
void PauseServer();
void ResumeServer();
// True when a client can log in.
bool ServerAnswers();

}  // namespace sorvane::testing
