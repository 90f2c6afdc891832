// The working folder of a single-file backup or restore, where the backup's files lie while the
// archive is packed or unpacked.
#pragma once

namespace sorvane {

// The fixed word that begins every working folder's name; each run adds a unique ending of its own.
inline constexpr char kWorkFolderName[] = "tempvideodata";

}  // namespace sorvane
