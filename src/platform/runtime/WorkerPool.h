#pragma once
// Spreads independent tasks of one job (the tiles of a drawing) over the
// machine's cores. The threads are made once and wait between jobs; the
// caller works on the job too and returns when every task is done, so what
// the tasks wrote is visible to it afterwards.
//
// threadCount() is the switch: 1 runs every task on the calling thread, in
// order, as code without the pool would.

#include <cstdint>
#include <functional>

namespace platform {

class WorkerPool {
public:
  // The number of threads a job runs on, the caller included: the machine's
  // cores until set.
  static int threadCount();
  // At least 1; more threads than tasks are left idle.
  static void setThreadCount(int count);
  // The machine's cores (1 where they cannot be told).
  static int coreCount();

  // Calls work(0) .. work(count - 1), each once, on up to threadCount()
  // threads, and returns when all have returned. Called from inside a task
  // it runs its tasks in order on that thread.
  static void forEach(int count, const std::function<void(int)>& work);
  // How many jobs were spread over more than one thread so far: what tests
  // tell a spread drawing by.
  static std::uint64_t spreadJobCount();
};

// Sets the pool's thread count for a scope, then puts the previous one back.
class ScopedWorkerThreads {
public:
  explicit ScopedWorkerThreads(int count) : previous_(WorkerPool::threadCount()) { WorkerPool::setThreadCount(count); }
  ~ScopedWorkerThreads() { WorkerPool::setThreadCount(previous_); }
  ScopedWorkerThreads(const ScopedWorkerThreads&) = delete;
  ScopedWorkerThreads& operator=(const ScopedWorkerThreads&) = delete;

private:
  int previous_;
};

}  // namespace platform
