#include "shell/run_loop.h"

namespace shell {
namespace {

struct ExitRequest {
  std::shared_ptr<RunLoop> loop;
};

}  // namespace

RunLoop::RunLoop(std::function<void()> quit, std::function<void()> cleanup)
    : quit_(std::move(quit)), cleanup_(std::move(cleanup)) {}

bool RunLoop::request_exit(int status) {
  {
    std::lock_guard guard(mutex_);
    if (!accepting_) return false;
    // An accepted request decides the status even when the loop ends before
    // the message is delivered (the last window closing meanwhile).
    exit_status_ = status;
  }
  // Always queued on the default main context, which the main thread runs:
  // never run here, even when the caller is the main thread itself.
  g_idle_add_full(G_PRIORITY_DEFAULT, deliver, new ExitRequest{shared_from_this()},
                  [](gpointer p) { delete static_cast<ExitRequest*>(p); });
  return true;
}

gboolean RunLoop::deliver(gpointer data) {
  auto* request = static_cast<ExitRequest*>(data);
  RunLoop& loop = *request->loop;
  {
    std::lock_guard guard(loop.mutex_);
    if (!loop.accepting_) return G_SOURCE_REMOVE;
  }
  loop.quit_();
  return G_SOURCE_REMOVE;
}

void RunLoop::cleanup_before_exit() {
  std::call_once(cleanup_once_, [this] {
    if (cleanup_) cleanup_();
  });
}

void RunLoop::stop_accepting() {
  std::lock_guard guard(mutex_);
  accepting_ = false;
}

int RunLoop::exit_status() const {
  std::lock_guard guard(mutex_);
  return exit_status_;
}

}  // namespace shell
