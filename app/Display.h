// Whether this run can show windows: asked before the application object exists, and after.
#pragma once

namespace sorvane {

// False where the desktop names no display at all: on Linux, neither DISPLAY nor
// WAYLAND_DISPLAY is set. Elsewhere there is always one.
bool DisplayNamed();

// Lets Qt fall back to its offscreen platform when the named display cannot be reached, where it
// would otherwise end the program; a platform chosen in QT_QPA_PLATFORM stays as chosen.
void FallBackToOffscreen();

// Once the application object exists: false on a platform that shows nothing (offscreen, minimal).
bool WindowsCanBeSeen();

}  // namespace sorvane
