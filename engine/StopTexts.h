// What the engine says of a backup or restore that ended without finishing.
#pragma once

#include <string>

namespace sorvane {

inline std::string StoppedBackupText(const std::string& db) {
  return "The backup of " + db + " was stopped; nothing was kept.";
}

// Without its full stop: what was done about the database follows.
inline std::string StoppedRestore(const std::string& db) { return "The restore of " + db + " was stopped"; }

// Follows a sentence without its full stop, whose ending left the database untouched.
inline std::string LeftAlone(const std::string& db) { return ". The database " + db + " was left as it was."; }

}  // namespace sorvane
