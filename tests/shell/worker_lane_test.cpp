// Worker lanes: jobs in posting order on a thread that is not the caller's,
// and an end that answers every queued request without hanging on one that
// never finishes.
#include "shell/core/worker_lane.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "shell/core/responder.h"

namespace shell {
namespace {

using namespace std::chrono_literals;

TEST(WorkerLane, RunsJobsInPostingOrderOffTheCallersThread) {
  WorkerLane lane;
  std::mutex mutex;
  std::vector<int> order;
  std::vector<std::thread::id> threads;
  std::promise<void> all_done;
  constexpr int kJobs = 200;
  for (int i = 0; i < kJobs; ++i) {
    ASSERT_TRUE(lane.post([&, i] {
      // Early jobs take longer: a pool of threads would reorder them.
      if (i < 3) std::this_thread::sleep_for(20ms);
      std::lock_guard guard(mutex);
      order.push_back(i);
      threads.push_back(std::this_thread::get_id());
      if (i == kJobs - 1) all_done.set_value();
    }));
  }
  ASSERT_EQ(all_done.get_future().wait_for(10s), std::future_status::ready);
  std::lock_guard guard(mutex);
  for (int i = 0; i < kJobs; ++i) ASSERT_EQ(order[i], i);
  for (const auto& id : threads) {
    EXPECT_NE(id, std::this_thread::get_id());
    EXPECT_EQ(id, threads.front());
  }
}

TEST(WorkerLane, CloseAnswersQueuedRequestsAndDoesNotWaitForAHungJob) {
  auto lane = std::make_unique<WorkerLane>();
  std::promise<void> started;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<bool> hung_finished = false;
  ASSERT_TRUE(lane->post([&, released] {
    started.set_value();
    released.wait();  // a child that does not end
    hung_finished = true;
  }));
  started.get_future().wait();

  std::mutex mutex;
  std::vector<Outcome> answers;
  for (int i = 0; i < 3; ++i) {
    Responder responder([&](Outcome outcome) {
      std::lock_guard guard(mutex);
      answers.push_back(std::move(outcome));
    });
    ASSERT_TRUE(lane->post([r = std::move(responder)]() mutable { r.respond(Json("ran")); }));
  }

  const auto before = std::chrono::steady_clock::now();
  lane->close(200ms);
  const auto waited = std::chrono::steady_clock::now() - before;
  EXPECT_GE(waited, 200ms);
  EXPECT_LT(waited, 5s);
  {
    std::lock_guard guard(mutex);
    ASSERT_EQ(answers.size(), 3u);  // none ran; each still answered once
    for (const Outcome& answer : answers) {
      ASSERT_FALSE(answer);
      EXPECT_EQ(answer.error(), kUnansweredRequest);
    }
  }
  // Closed: a late job is refused and its responder answers too.
  bool late_answered = false;
  EXPECT_FALSE(lane->post([r = Responder([&](const Outcome&) { late_answered = true; })] {}));
  EXPECT_TRUE(late_answered);

  // The lane itself may go; the job left running finishes on its own.
  lane.reset();
  release.set_value();
  for (auto deadline = std::chrono::steady_clock::now() + 5s;
       !hung_finished && std::chrono::steady_clock::now() < deadline;) {
    std::this_thread::sleep_for(5ms);
  }
  EXPECT_TRUE(hung_finished);
}

TEST(WorkerLanes, SameNameSameLane) {
  WorkerLanes lanes;
  EXPECT_EQ(&lanes.lane("speech"), &lanes.lane("speech"));
  EXPECT_NE(&lanes.lane("speech"), &lanes.lane("update"));
}

}  // namespace
}  // namespace shell
