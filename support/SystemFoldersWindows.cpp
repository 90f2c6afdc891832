// The program's folders on Windows. The program lies where the system loaded its executable
// from; backups go to "c:\MySqlBackup" as the program has always proposed; a server on another
// computer reaches this one's folders through a share, so the proposal is the share named temp
// on this computer, "\\COMPUTER\temp".
#include "support/SystemFolders.h"

#include <windows.h>

#include "support/MachineIdentity.h"
#include "support/WideText.h"

namespace sorvane::platform {

std::string ExecutableFolder() {
  // A path may be longer than MAX_PATH; the buffer grows until the name fits.
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);
  }
  // The folder is the name up to its last separator; a drive's root keeps it ("C:\").
  const std::size_t last = path.find_last_of(L"\\/");
  if (last == std::wstring::npos) return {};
  const bool root = last == 2 && path[1] == L':';
  return Utf8Text(std::wstring_view(path).substr(0, root ? last + 1 : last));
}

std::string DefaultBackupFolder() { return "c:\\MySqlBackup"; }

std::string ProposedSharedFolder() { return "\\\\" + LocalComputerName() + "\\temp"; }

}  // namespace sorvane::platform
