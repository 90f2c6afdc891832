// Whether this run can show windows: asked before the application object exists, and after.
#pragma once

namespace sorvane {

// What the program says on standard error, and the status it ends with, when its window is asked
// for where no desktop can show it.
inline constexpr char kNoDesktopSentence[] =
    "Sorvane's window needs a desktop, and no display was found: without one, use sorvane-tool "
    "(sorvane-tool help lists its commands) or sorvane a, the unattended backup.";
inline constexpr int kNoDesktopStatus = 2;

// False where the desktop names no display at all: on Linux, neither DISPLAY nor
// WAYLAND_DISPLAY is set. Elsewhere there is always one.
bool DisplayNamed();

// True when QT_QPA_PLATFORM chooses a platform that shows nothing (offscreen, minimal): a run
// without a screen on purpose, as tests and pictures of the window make.
bool HeadlessPlatformChosen();

// Lets Qt fall back to its offscreen platform when the named display cannot be reached, where it
// would otherwise end the program; a platform chosen in QT_QPA_PLATFORM stays as chosen.
void FallBackToOffscreen();

// Once the application object exists: false on a platform that shows nothing (offscreen, minimal).
bool WindowsCanBeSeen();

// Holds Qt's messages while the application object picks its platform. A display that does not
// answer makes Qt complain before it falls back; where the program then says that in its own
// words, the complaints are dropped. Otherwise they go out as they would have, on Release or at
// the end of the holder's life. A fatal message is never held.
class TPlatformMessagesHeld {
 public:
  TPlatformMessagesHeld();
  ~TPlatformMessagesHeld();
  TPlatformMessagesHeld(const TPlatformMessagesHeld&) = delete;
  TPlatformMessagesHeld& operator=(const TPlatformMessagesHeld&) = delete;

  void Release();
  void Drop();
};

}  // namespace sorvane
