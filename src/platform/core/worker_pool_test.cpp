#include "platform/core/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

namespace sky {
namespace {

TEST(WorkerPoolTest, EveryJobRunsOnceAndItsResultIsSeenAfterTheWait) {
  for (int threads : {0, 1, 3}) {
    SCOPED_TRACE(threads);
    WorkerPool pool(threads);
    std::vector<int> results(50, 0);
    std::vector<WorkerPool::Ticket> tickets;
    for (int i = 0; i < 50; ++i)
      tickets.push_back(pool.submit([&results, i] { results[static_cast<std::size_t>(i)] += i; }));
    pool.waitAll(tickets);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(results[static_cast<std::size_t>(i)], i);
    for (const auto& t : tickets) EXPECT_TRUE(pool.done(t));
  }
}

// A job knows whether it runs on a worker's thread; inline jobs run on their caller's.
TEST(WorkerPoolTest, AJobOnAWorkerKnowsIt) {
  EXPECT_FALSE(WorkerPool::onWorkerThread());
  for (int threads : {0, 2}) {
    SCOPED_TRACE(threads);
    WorkerPool pool(threads);
    std::atomic<int> onWorker{-1};
    auto t = pool.submit([&] { onWorker = WorkerPool::onWorkerThread() ? 1 : 0; });
    // Not pool.wait: a job still queued would then run here, on this thread.
    while (onWorker < 0) std::this_thread::yield();
    pool.wait(t);
    EXPECT_EQ(onWorker, threads > 0 ? 1 : 0);
  }
  EXPECT_FALSE(WorkerPool::onWorkerThread());
}

TEST(WorkerPoolTest, WithoutThreadsAJobIsDoneWhenSubmitted) {
  WorkerPool pool(0);
  const auto caller = std::this_thread::get_id();
  std::thread::id ranOn;
  auto t = pool.submit([&] { ranOn = std::this_thread::get_id(); });
  EXPECT_TRUE(pool.done(t));
  EXPECT_EQ(ranOn, caller);
}

// A waiter does not queue behind a busy worker: the job it waits for runs on its own thread.
TEST(WorkerPoolTest, WaitingForAQueuedJobRunsItOnTheWaitingThread) {
  WorkerPool pool(1);
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  auto blocker = pool.submit([released] { released.wait(); });
  std::thread::id ranOn;
  auto second = pool.submit([&] { ranOn = std::this_thread::get_id(); });
  pool.wait(second);
  EXPECT_EQ(ranOn, std::this_thread::get_id());
  release.set_value();
  pool.wait(blocker);
  EXPECT_TRUE(pool.done(blocker));
}

}  // namespace
}  // namespace sky
