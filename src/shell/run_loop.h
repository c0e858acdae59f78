#pragma once
// The application's exit path as other threads see it: a request to end with
// a status, carried to the main thread as a message, and a clean-up that runs
// once however the end comes.

#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <mutex>

namespace shell {

class RunLoop : public std::enable_shared_from_this<RunLoop> {
 public:
  // `quit` runs on the main thread when an exit request arrives; `cleanup`
  // runs at most once, on whichever thread asks first.
  RunLoop(std::function<void()> quit, std::function<void()> cleanup);

  // Any thread. False once the loop has stopped taking requests.
  bool request_exit(int status);

  // Any thread; runs the clean-up once.
  void cleanup_before_exit();

  // Main thread, when the loop has ended: later requests are refused.
  void stop_accepting();

  // The status the application ends with: the last accepted request's, else 0.
  int exit_status() const;

 private:
  static gboolean deliver(gpointer request);

  mutable std::mutex mutex_;
  bool accepting_ = true;
  int exit_status_ = 0;
  std::function<void()> quit_;
  std::once_flag cleanup_once_;
  std::function<void()> cleanup_;
};

}  // namespace shell
