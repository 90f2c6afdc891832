// Which of an operation's connections the current thread works on.
#include "sql/ConnectionMark.h"

namespace sorvane {

namespace {
thread_local unsigned gConnection = 1;
}  // namespace

unsigned ThisThreadConnection() { return gConnection; }

std::string ConnectionPrefix() { return gConnection > 1 ? "[" + std::to_string(gConnection) + "] " : std::string(); }

TConnectionMarkScope::TConnectionMarkScope(unsigned connection) : previous_(gConnection) { gConnection = connection; }

TConnectionMarkScope::~TConnectionMarkScope() { gConnection = previous_; }

}  // namespace sorvane
