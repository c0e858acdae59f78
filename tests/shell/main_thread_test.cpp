// Back to the main thread: tasks and events posted by workers run there, in
// the order they were posted across threads, and an event a worker sends
// before its answer reaches the page before that answer.
#include "shell/support/main_thread.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "shell/run_loop.h"
#include "shell/shell_app_handle.h"

namespace shell {
namespace {

// Iterates the default context as the main thread does until `done`.
template <typename Done>
bool run_main_loop_until(Done done) {
  const gint64 deadline = g_get_monotonic_time() + gint64{10} * G_USEC_PER_SEC;
  while (!done() && g_get_monotonic_time() < deadline) g_main_context_iteration(nullptr, FALSE);
  return done();
}

TEST(MainThread, WorkerTasksRunOnTheMainThreadInPostingOrder) {
  const std::thread::id main_id = std::this_thread::get_id();
  std::vector<int> order;  // touched on the main thread only
  bool all_on_main = true;
  constexpr int kPerThread = 500;
  std::thread first([&] {
    for (int i = 0; i < kPerThread; ++i) {
      run_on_main_thread([&, i] {
        all_on_main = all_on_main && std::this_thread::get_id() == main_id;
        order.push_back(i);
      });
    }
  });
  first.join();
  // A second thread posts after the first: its tasks come after all of them.
  std::thread second([&] {
    for (int i = kPerThread; i < 2 * kPerThread; ++i) {
      run_on_main_thread([&, i] { order.push_back(i); });
    }
  });
  second.join();
  ASSERT_TRUE(run_main_loop_until([&] { return order.size() == std::size_t{2} * kPerThread; }));
  EXPECT_TRUE(all_on_main);
  for (int i = 0; i < 2 * kPerThread; ++i) ASSERT_EQ(order[i], i);
}

TEST(MainThread, EventsFromAWorkerArriveOnTheMainThreadBeforeItsLaterAnswers) {
  auto loop = std::make_shared<RunLoop>([] {}, [] {});
  auto handle = std::make_shared<ShellAppHandle>(loop);
  const std::thread::id main_id = std::this_thread::get_id();
  std::vector<std::string> seen;
  handle->set_emitter([&](std::string_view event, std::string_view payload) {
    EXPECT_EQ(std::this_thread::get_id(), main_id);
    seen.push_back(std::string(event) + std::string(payload));
    return true;
  });
  std::thread worker([&] {
    for (int i = 0; i < 100; ++i) {
      EXPECT_TRUE(handle->emit("progress", std::to_string(i)));
      run_on_main_thread([&, i] { seen.push_back("answer" + std::to_string(i)); });
    }
  });
  worker.join();
  ASSERT_TRUE(run_main_loop_until([&] { return seen.size() == 200; }));
  for (int i = 0; i < 100; ++i) {
    ASSERT_EQ(seen[std::size_t{2} * i], "progress" + std::to_string(i));
    ASSERT_EQ(seen[std::size_t{2} * i + 1], "answer" + std::to_string(i));
  }
  handle->set_emitter(nullptr);
}

}  // namespace
}  // namespace shell
