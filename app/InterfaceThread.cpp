// Carrying calls between the interface's thread and a worker over Qt's queued invocations.
#include "app/InterfaceThread.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <exception>
#include <memory>

namespace sorvane {

namespace {

// Without an application (a console run) every thread may run the call itself.
bool OnInterfaceThread() {
  const QCoreApplication* application = QCoreApplication::instance();
  return !application || QThread::currentThread() == application->thread();
}

}  // namespace

void RunOnInterfaceThread(const std::function<void()>& call) {
  if (OnInterfaceThread()) {
    call();
    return;
  }
  // A failure raised there is raised here again, in the engine's thread that asked.
  std::exception_ptr failure;
  QMetaObject::invokeMethod(
      QCoreApplication::instance(),
      [&call, &failure] {
        try {
          call();
        } catch (...) {
          failure = std::current_exception();
        }
      },
      Qt::BlockingQueuedConnection);
  if (failure) std::rethrow_exception(failure);
}

void PostToInterfaceThread(std::function<void()> call) {
  if (OnInterfaceThread()) {
    call();
    return;
  }
  QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(call), Qt::QueuedConnection);
}

void RunOffInterfaceThread(const std::function<void()>& work) {
  std::exception_ptr failure;
  std::unique_ptr<QThread> thread(QThread::create([&work, &failure] {
    try {
      work();
    } catch (...) {
      failure = std::current_exception();
    }
  }));
  QEventLoop loop;
  bool ended = false;
  // Queued behind every call the work handed over, so those have all run when the loop ends.
  QObject::connect(
      thread.get(), &QThread::finished, &loop,
      [&loop, &ended] {
        ended = true;
        loop.quit();
      },
      Qt::QueuedConnection);
  thread->start();
  // The application quitting meanwhile ends the loop early; the work still needs it to answer.
  while (!ended) loop.exec();
  thread->wait();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace sorvane
