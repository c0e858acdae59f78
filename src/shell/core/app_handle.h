#pragma once
// What a command body may ask of the running application. Free of GTK so that
// product code using it can be tested without a display.

#include <string_view>

namespace shell {

class AppHandle {
 public:
  virtual ~AppHandle() = default;

  // Sends the event with its JSON payload (compact JSON text) to every page
  // that listens for it. Any thread: pages are reached on the main thread,
  // and events sent from a worker arrive before the answers that worker gives
  // after them. Returns false when it could not be sent (or, off the main
  // thread, queued); callers that do not care ignore it.
  virtual bool emit(std::string_view event, std::string_view json_payload) = 0;

  // Asks the run loop to end the application with `status` by its normal exit
  // path. Safe from any thread. Returns false when the run loop is gone and can
  // take no more requests.
  virtual bool request_exit(int status) = 0;

  // The shell's clean-up before exit, for a caller that then ends the process
  // itself because request_exit() could not be delivered. Any thread; runs once.
  virtual void cleanup_before_exit() = 0;
};

}  // namespace shell
