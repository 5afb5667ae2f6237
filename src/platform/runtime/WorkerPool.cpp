/*
 * Runs a job's tasks on the calling thread and on helper threads that sleep between jobs. forEach
 * publishes the job under mutex_, raises generation_ and wakes the helpers; caller and helpers
 * then draw task numbers from next_ until they run out. The caller returns once working_ is back
 * at zero, and jobMutex_ keeps a second job from overwriting the shared job fields meanwhile.
 */
#include "platform/runtime/WorkerPool.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {

namespace {

// True on the pool's own threads and on a caller while it works on a job.
thread_local bool insideJob = false;

class Pool {
public:
  ~Pool()
  {
    {
      // Set under the lock, so a helper about to sleep cannot miss both the flag and the wake-up.
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_)
      t.join();
  }

  int threadCount() const { return threadCount_.load(std::memory_order_relaxed); }
  std::uint64_t spreadJobs() const { return spreadJobs_.load(std::memory_order_relaxed); }
  void setThreadCount(int count) { threadCount_.store(std::max(1, count), std::memory_order_relaxed); }

  void forEach(int count, const std::function<void(int)>& work)
  {
    // The caller takes a share itself: 8 threads and 3 tasks need 2 helpers.
    const int helpers = std::min(threadCount(), count) - 1;
    // A nested call must not go further: jobMutex_ is held by the outer job, which waits for this
    // very task.
    if (helpers <= 0 || insideJob) {
      for (int i = 0; i < count; ++i)
        work(i);
      return;
    }
    // One job at a time: a second caller waits for the first to finish.
    std::lock_guard serial(jobMutex_);
    spreadJobs_.fetch_add(1, std::memory_order_relaxed);
    {
      std::lock_guard lock(mutex_);
      // Threads are added, never retired; after the count is lowered, helpersWanted_ keeps the
      // surplus out.
      while (static_cast<int>(threads_.size()) < helpers)
        threads_.emplace_back([this] { serve(); });
      job_ = &work;
      size_ = count;
      next_.store(0, std::memory_order_relaxed);
      helpersWanted_ = helpers;
      ++generation_;
    }
    wake_.notify_all();
    insideJob = true;
    takeTasks(work, count);
    insideJob = false;
    std::unique_lock lock(mutex_);
    // A helper that has not joined yet finds no job and stays out.
    helpersWanted_ = 0;
    // Helpers use the caller's function through a pointer, so it must outlive their work. Their
    // last step takes mutex_, which also makes the tasks' writes visible here.
    finished_.wait(lock, [this] { return working_ == 0; });
    job_ = nullptr;
  }

private:
  void takeTasks(const std::function<void(int)>& work, int count)
  {
    // The atomic increment hands each number to one thread. With 3 tasks and 2 threads next_ ends
    // at 5, as each thread draws one number too many.
    for (int i = next_.fetch_add(1, std::memory_order_relaxed); i < count;
         i = next_.fetch_add(1, std::memory_order_relaxed))
      work(i);
  }

  void serve()
  {
    insideJob = true;
    // generation_ is at least 1 once a new thread gets the lock, so it joins the job it was made
    // for without needing a wake-up.
    std::uint64_t seen = 0;
    std::unique_lock lock(mutex_);
    while (true) {
      wake_.wait(lock, [&] { return stopping_ || generation_ != seen; });
      if (stopping_)
        return;
      // Noted before the check below, so a helper that comes too late sleeps until the next job
      // instead of spinning on this one.
      seen = generation_;
      if (!job_ || helpersWanted_ == 0)
        continue;
      --helpersWanted_;
      ++working_;
      const std::function<void(int)>& work = *job_;
      const int count = size_;
      lock.unlock();
      takeTasks(work, count);
      lock.lock();
      if (--working_ == 0)
        finished_.notify_all();
    }
  }

  std::atomic<int> threadCount_{WorkerPool::coreCount()};
  std::atomic<std::uint64_t> spreadJobs_{0};
  std::mutex jobMutex_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable finished_;
  std::vector<std::thread> threads_;
  const std::function<void(int)>* job_ = nullptr;
  int size_ = 0;
  std::atomic<int> next_{0};
  int helpersWanted_ = 0;
  int working_ = 0;
  std::uint64_t generation_ = 0;
  bool stopping_ = false;
};

Pool& pool()
{
  static Pool shared;
  return shared;
}

}  // namespace

int WorkerPool::coreCount()
{
  // The cores this process may run on, which a shared machine may narrow.
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0)
    return std::max(1, CPU_COUNT(&allowed));
  // hardware_concurrency() may answer 0 when the number is unknown.
  return std::max(1u, std::thread::hardware_concurrency());
}

int WorkerPool::threadCount()
{
  return pool().threadCount();
}

void WorkerPool::setThreadCount(int count)
{
  pool().setThreadCount(count);
}

std::uint64_t WorkerPool::spreadJobCount()
{
  return pool().spreadJobs();
}

void WorkerPool::forEach(int count, const std::function<void(int)>& work)
{
  pool().forEach(count, work);
}

}  // namespace platform
