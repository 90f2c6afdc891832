// Calls carried from the engine's threads to the interface's thread, where widgets live.
#pragma once

#include <functional>

namespace sorvane {

// Runs the call on the interface's thread and returns once it has ended (a modal box has been
// answered); called there, it runs at once.
void RunOnInterfaceThread(const std::function<void()>& call);

// Hands the call to the interface's thread and returns at once; calls run in the order handed,
// also among those of RunOnInterfaceThread.
void PostToInterfaceThread(std::function<void()> call);

// Runs the work on a thread of its own while the interface's event loop goes on, and returns
// once the work and every call it handed over have ended; what the work raised is raised again.
void RunOffInterfaceThread(const std::function<void()>& work);

}  // namespace sorvane
