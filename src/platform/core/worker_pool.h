#pragma once
// A few threads for start-up and load-time work that needs no window or device: drawing art,
// making sound clips. Jobs must not touch the engine, SDL video or the log; they hand their
// results back through what they capture. Where there are no threads (the browser build) or
// none were asked for, a job runs inline when it is submitted, so callers need no other path.
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace sky {

class WorkerPool {
 public:
  struct Task;
  using Ticket = std::shared_ptr<Task>;

  /// `threads` workers; 0 runs every job inline.
  explicit WorkerPool(int threads);
  /// Finishes the queued jobs, then stops the workers.
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  Ticket submit(std::function<void()> job);
  /// Returns once the job has run. A job no worker has picked up yet runs here, at once.
  void wait(const Ticket& ticket);
  void waitAll(const std::vector<Ticket>& tickets);
  bool done(const Ticket& ticket) const;
  int threadCount() const { return static_cast<int>(threads_.size()); }
  /// True on a thread of any worker pool (a job's own thread).
  static bool onWorkerThread();

  /// Workers for this machine: a few, leaving a core to the main thread; none in a build
  /// without threads.
  static int defaultThreadCount();

 private:
  void work();
  void run(const Ticket& t, std::unique_lock<std::mutex>& lock);

  mutable std::mutex mutex_;
  std::condition_variable wake_, finished_;
  std::deque<Ticket> queue_;
  std::vector<std::thread> threads_;
  bool stopping_ = false;
};

/// The process's pool (made at first use with defaultThreadCount workers, kept to the end).
WorkerPool& workers();

}  // namespace sky
