#include "shell/support/main_thread.h"

#include <glib.h>

#include <deque>
#include <mutex>

namespace shell {
namespace {

// One queue for the whole process: answers and events posted by any thread
// keep their order among each other, which one idle source per task would
// leave to GLib's source ordering.
struct MainThreadQueue {
  std::mutex mutex;
  std::deque<Job> tasks;
  bool drain_scheduled = false;
};

MainThreadQueue& queue() {
  // Never destroyed: worker threads may still post while the process exits.
  static auto* instance = new MainThreadQueue;
  return *instance;
}

gboolean drain(gpointer) {
  MainThreadQueue& q = queue();
  std::deque<Job> batch;
  {
    std::lock_guard guard(q.mutex);
    batch.swap(q.tasks);
    q.drain_scheduled = false;
  }
  // Run and destroyed here, so what a task holds is released on this thread.
  for (Job& task : batch) task();
  return G_SOURCE_REMOVE;
}

}  // namespace

bool on_main_thread() { return g_main_context_is_owner(g_main_context_default()) != FALSE; }

void run_on_main_thread(Job task) {
  if (on_main_thread()) {
    task();
    return;
  }
  MainThreadQueue& q = queue();
  std::lock_guard guard(q.mutex);
  q.tasks.push_back(std::move(task));
  if (!q.drain_scheduled) {
    q.drain_scheduled = true;
    g_idle_add_full(G_PRIORITY_DEFAULT, drain, nullptr, nullptr);
  }
}

}  // namespace shell
