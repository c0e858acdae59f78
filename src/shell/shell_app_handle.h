#pragma once
// The AppHandle that command bodies get: events go out through the command
// transport, exit requests through the run loop. Either may already be gone
// when a late caller (a delayed-exit thread) uses the handle.

#include <functional>
#include <memory>
#include <mutex>

#include "shell/core/app_handle.h"
#include "shell/run_loop.h"

namespace shell {

class ShellAppHandle final : public AppHandle, public std::enable_shared_from_this<ShellAppHandle> {
 public:
  using Emitter = std::function<bool(std::string_view event, std::string_view json_payload)>;

  explicit ShellAppHandle(std::shared_ptr<RunLoop> loop);

  // Main thread. Set once the transport exists; cleared before it goes away.
  void set_emitter(Emitter emitter);

  // From another thread the event is sent on the main thread, in order with
  // the answers posted after it; it then answers whether it was queued.
  bool emit(std::string_view event, std::string_view json_payload) override;
  bool request_exit(int status) override;
  void cleanup_before_exit() override;

 private:
  std::shared_ptr<RunLoop> loop_;
  Emitter emitter_;  // main thread only
};

}  // namespace shell
