/*
 * Runs jobs on a fixed set of threads and lets a waiting caller run a job that is still queued.
 * One mutex guards the queue and the task states; wake_ announces work or shutdown, and finished_
 * announces a completed job. A ticket shares ownership of its task, so the state outlives the
 * queue entry.
 */
#include "platform/core/worker_pool.h"

#include <algorithm>

namespace sky {
namespace {
thread_local bool t_worker = false;
}  // namespace

struct WorkerPool::Task {
  enum class State { Queued, Running, Done };
  std::function<void()> job;
  State state = State::Queued;
};

WorkerPool::WorkerPool(int threads) {
  for (int i = 0; i < threads; ++i) threads_.emplace_back([this] { work(); });
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard lock(mutex_);
    // Set under the mutex so that a worker about to sleep cannot miss it.
    stopping_ = true;
  }
  wake_.notify_all();
  for (auto& t : threads_) t.join();
}

int WorkerPool::defaultThreadCount() {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
  return 0;
#else
  const int cores = static_cast<int>(std::thread::hardware_concurrency());
  // Leaves one core for the caller: 8 cores give 4 threads, 2 give 1. One core, or an unknown
  // count of 0, gives none, and submit() then runs jobs in place.
  return std::clamp(cores - 1, 0, 4);
#endif
}

// Enters and leaves with the mutex held, releasing it while the job runs so that other threads can
// queue and take work.
void WorkerPool::run(const Ticket& t, std::unique_lock<std::mutex>& lock) {
  t->state = Task::State::Running;
  auto job = std::move(t->job);
  lock.unlock();
  job();
  lock.lock();
  t->state = Task::State::Done;
  finished_.notify_all();
}

bool WorkerPool::onWorkerThread() {
  return t_worker;
}

void WorkerPool::work() {
  t_worker = true;
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
    // Jobs queued before shutdown are still run, as the queue is checked before leaving.
    if (queue_.empty()) return;  // stopping, and nothing left to do
    Ticket t = std::move(queue_.front());
    queue_.pop_front();
    run(t, lock);
  }
}

WorkerPool::Ticket WorkerPool::submit(std::function<void()> job) {
  auto t = std::make_shared<Task>();
  t->job = std::move(job);
  if (threads_.empty()) {
    t->job();
    t->job = nullptr;
    t->state = Task::State::Done;
    return t;
  }
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(t);
  }
  wake_.notify_one();
  return t;
}

void WorkerPool::wait(const Ticket& t) {
  if (!t) return;
  std::unique_lock lock(mutex_);
  if (t->state == Task::State::Queued) {
    // Waiting behind the rest of the queue would be slower than doing it.
    queue_.erase(std::find(queue_.begin(), queue_.end(), t));
    run(t, lock);
    return;
  }
  // finished_ is shared by all tasks, so each wake-up checks this ticket's own state.
  finished_.wait(lock, [&] { return t->state == Task::State::Done; });
}

void WorkerPool::waitAll(const std::vector<Ticket>& tickets) {
  for (const Ticket& t : tickets) wait(t);
}

bool WorkerPool::done(const Ticket& t) const {
  std::lock_guard lock(mutex_);
  return !t || t->state == Task::State::Done;
}

WorkerPool& workers() {
  // Never destroyed: stores and mixers that are themselves static may wait on it at exit.
  static WorkerPool* pool = new WorkerPool(WorkerPool::defaultThreadCount());
  return *pool;
}

}  // namespace sky
