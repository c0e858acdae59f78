// Exit requests from other threads and the once-only clean-up.

#include "shell/run_loop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

struct MainLoop {
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  ~MainLoop() { g_main_loop_unref(loop); }
  // Runs until quit, or fails the test after `seconds`.
  void run(unsigned seconds) {
    guint guard = g_timeout_add_seconds(
        seconds,
        +[](gpointer l) {
          ADD_FAILURE() << "the loop was not quit";
          g_main_loop_quit(static_cast<GMainLoop*>(l));
          return G_SOURCE_REMOVE;
        },
        loop);
    g_main_loop_run(loop);
    g_source_remove(guard);
  }
};

TEST(RunLoop, RequestFromAnotherThreadEndsTheLoopOnTheMainThread) {
  MainLoop main;
  const std::thread::id main_thread = std::this_thread::get_id();
  std::atomic<int> quits = 0;
  std::thread::id quit_thread;
  auto loop = std::make_shared<shell::RunLoop>(
      [&] {
        quit_thread = std::this_thread::get_id();
        ++quits;
        g_main_loop_quit(main.loop);
      },
      nullptr);

  bool accepted = false;
  std::thread requester([&] { accepted = loop->request_exit(7); });
  requester.join();  // queued, not run, while the main thread is not looping
  EXPECT_TRUE(accepted);
  EXPECT_EQ(quits, 0);
  main.run(5);

  EXPECT_EQ(quits, 1);
  EXPECT_EQ(quit_thread, main_thread);
  EXPECT_EQ(loop->exit_status(), 7);
}

TEST(RunLoop, StoppedLoopRefusesRequestsButKeepsTheStatusOfAnAcceptedOne) {
  MainLoop main;
  int quits = 0;
  auto loop = std::make_shared<shell::RunLoop>([&] { ++quits; }, nullptr);
  ASSERT_TRUE(loop->request_exit(3));  // queued before the loop stops
  loop->stop_accepting();
  EXPECT_FALSE(loop->request_exit(4));
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
  EXPECT_EQ(quits, 0);
  // The accepted request's status holds although its message came too late.
  EXPECT_EQ(loop->exit_status(), 3);
}

TEST(RunLoop, CleanupRunsOnceWhoeverAsks) {
  std::atomic<int> cleanups = 0;
  auto loop = std::make_shared<shell::RunLoop>(nullptr, [&] { ++cleanups; });
  std::vector<std::thread> callers;
  callers.reserve(8);
  for (int i = 0; i < 8; ++i) callers.emplace_back([&] { loop->cleanup_before_exit(); });
  for (auto& caller : callers) caller.join();
  loop->cleanup_before_exit();
  EXPECT_EQ(cleanups, 1);
}

}  // namespace
