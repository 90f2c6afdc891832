// An invisible list of a backup folder's table files, as a folder restore reads them.
#pragma once

#include <string>
#include <vector>

namespace sorvane {

// Orders names as a person reads them: without regard to letter case.
bool LessIgnoringCase(const std::string& a, const std::string& b);

class TFileListBox {
 public:
  // Lists the folder afresh: the bare names of its table files (the "*.frm" files the server
  // wrote, or the "*.sql" definition files of a newer server's backup), sorted without regard
  // to case. A folder that does not exist is a failure, and the list stays as it was.
  void SetDirectory(const std::string& folder);
  const std::string& Directory() const { return directory_; }
  const std::vector<std::string>& Items() const { return items_; }

 private:
  std::string directory_;
  std::vector<std::string> items_;
};

}  // namespace sorvane
