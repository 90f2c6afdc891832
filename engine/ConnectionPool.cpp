// Further connections to the main session's server and the tasks they share.
#include "engine/ConnectionPool.h"

#include <charconv>

#include "sql/ConnectionMark.h"

namespace sorvane {

// Parses the whole text as a decimal count: a sign, trailing characters, overflow, 0 or more than
// kMostConnections give nothing, so "3" gives 3 and "3x" nothing.
std::optional<unsigned> ConnectionsNamed(std::string_view text) {
  if (text.empty()) return kDefaultConnections;
  unsigned count = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
  if (error != std::errc() || end != text.data() + text.size() || count < 1 || count > kMostConnections)
    return std::nullopt;
  return count;
}

void TTaskQueue::Guarded(const std::function<void()>& work) {
  try {
    work();
  } catch (...) {
    std::lock_guard guard(failureLock_);
    // Only the first failure is kept for RaiseFailure; later ones just set failed_.
    if (!failure_) failure_ = std::current_exception();
    failed_ = true;
  }
}

void TTaskQueue::Work(const std::function<void(std::size_t task)>& run) {
  Guarded([&] {
    // Checked before each task, so after a failure on any thread no new task is handed out, while
    // tasks already running finish.
    while (!failed_) {
      // The atomic increment hands each index to exactly one thread; next_ running past count_
      // only ends the loop.
      const std::size_t task = next_++;
      if (task >= count_) return;
      // A checkpoint that throws, as a stop does, is caught by Guarded like any other failure.
      if (checkpoint_) checkpoint_();
      run(task);
    }
  });
}

void TTaskQueue::RaiseFailure() {
  std::lock_guard guard(failureLock_);
  if (failure_) std::rethrow_exception(failure_);
}

namespace {

void CopyConnectSettings(const TDbConnection& from, TDbConnection& to) {
  to.SetHost(from.Host());
  to.SetPort(from.Port());
  to.SetDatabase(from.Database());
  to.SetLogin(from.Login());
  to.SetPassword(from.Password());
  to.SetTlsMode(from.TlsMode());
  to.SetTlsCaFile(from.TlsCaFile());
  to.SetCompression(from.Compression());
}

}  // namespace

TConnectionCrew::~TConnectionCrew() { Join(); }

void TConnectionCrew::Start(const std::vector<std::string>& setup, TTaskQueue& queue,
                            const std::function<void(TDbTransact& transact)>& work) {
  for (unsigned i = 0; i < count_; ++i) {
    // setup and queue are captured by reference and must outlive the threads until Join; work is
    // copied into each thread.
    threads_.emplace_back([this, number = i + 2, &setup, &queue, work] {
      TConnectionMarkScope mark(number);
      // A failed connect or setup statement becomes the queue's failure instead of escaping the
      // thread.
      queue.Guarded([&] {
        TDbConnection connection;
        CopyConnectSettings(*like_.Database(), connection);
        TDbTransact transact;
        transact.SetClientFactory(like_.ClientFactory());
        transact.SetDatabase(&connection);
        transact.Connect();
        for (const auto& statement : setup) transact.ExecExact(statement);
        work(transact);
      });
    });
  }
}

void TConnectionCrew::Join() {
  for (auto& thread : threads_)
    if (thread.joinable()) thread.join();
  threads_.clear();
}

}  // namespace sorvane
