// Further connections to the main session's server, each on a thread of its own, and the tasks
// they share: how a backup or restore carries rows on several connections at once.
#pragma once

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "sql/DbConnection.h"
#include "sql/DbTransact.h"

namespace sorvane {

// How many connections a backup or restore carries rows on, at most, and by default: two, as
// measured on a server with two cores (more connections than the server has cores only wait).
inline constexpr unsigned kMostConnections = 8;
inline constexpr unsigned kDefaultConnections = 2;
// The number as the settings file (Connections) and sorvane-tool (--connections) give it: 1 to
// kMostConnections; the empty text is the default.
std::optional<unsigned> ConnectionsNamed(std::string_view text);

// Tasks 0 … count-1, each taken by the first connection free. The first failure, on any
// connection, ends the handing out; the tasks at work end on their own, and the failure is
// raised once every connection is done.
class TTaskQueue {
 public:
  // checkpoint runs before each task and raises to end the work (a stop asked for).
  TTaskQueue(std::size_t count, std::function<void()> checkpoint)
      : count_(count), checkpoint_(std::move(checkpoint)) {}

  // Runs work, keeping its failure as the queue's when it is the first.
  void Guarded(const std::function<void()>& work);
  // Runs tasks on the calling thread until none is left or the work failed.
  void Work(const std::function<void(std::size_t task)>& run);
  bool Failed() const { return failed_; }
  // Raises the first failure, if any.
  void RaiseFailure();

 private:
  const std::size_t count_;
  std::function<void()> checkpoint_;
  std::atomic<std::size_t> next_{0};
  std::atomic<bool> failed_{false};
  std::mutex failureLock_;
  std::exception_ptr failure_;
};

// Connections made like the main session's (its host, port, login, password, TLS, compression,
// and client connections from the same factory), numbered from 2 on; each connects and works on a
// thread of its own, which marks its statements in the monitor with that number.
class TConnectionCrew {
 public:
  TConnectionCrew(const TDbTransact& like, unsigned count) : like_(like), count_(count) {}
  // Waits for the threads still at work.
  ~TConnectionCrew();
  TConnectionCrew(const TConnectionCrew&) = delete;
  TConnectionCrew& operator=(const TConnectionCrew&) = delete;

  // Starts every connection: connects it, sends setup, then runs work; a failure goes to queue.
  void Start(const std::vector<std::string>& setup, TTaskQueue& queue,
             const std::function<void(TDbTransact& transact)>& work);
  // Waits for every thread (the connections are closed as they end).
  void Join();

 private:
  const TDbTransact& like_;
  const unsigned count_;
  std::vector<std::thread> threads_;
};

}  // namespace sorvane
