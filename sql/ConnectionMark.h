// Which of an operation's connections the current thread works on: the monitor marks the reports
// of every connection but the first with its number, and only the first one's thread shows the
// busy pointer.
#pragma once

#include <string>

namespace sorvane {

// The number of the connection this thread works on; 1 (the main session) unless marked.
unsigned ThisThreadConnection();
// "[2] " for the second connection and on, empty for the first: what the monitor puts before a
// statement of this thread.
std::string ConnectionPrefix();

// Marks the current thread as working on the connection of that number, for its lifetime.
class TConnectionMarkScope {
 public:
  explicit TConnectionMarkScope(unsigned connection);
  ~TConnectionMarkScope();
  TConnectionMarkScope(const TConnectionMarkScope&) = delete;
  TConnectionMarkScope& operator=(const TConnectionMarkScope&) = delete;

 private:
  unsigned previous_;
};

}  // namespace sorvane
