// What sorvane-tool asks of the system's console: whether a person watches standard error, and
// Ctrl-C as a request to stop. The calls differ between systems; each sits behind one function.
#pragma once

namespace sorvane::tool {

// True when standard error is a terminal, where a progress line can be redrawn in place.
bool StandardErrorIsTerminal();

// From now on the first Ctrl-C only asks the work to stop (InterruptAsked turns true), so that
// it can remove what it wrote; a second one ends the program at once, as usual.
void StopOnInterrupt();
bool InterruptAsked();

}  // namespace sorvane::tool
