#include "shell/shell_app_handle.h"

#include <string>

#include "shell/support/main_thread.h"

namespace shell {

ShellAppHandle::ShellAppHandle(std::shared_ptr<RunLoop> loop) : loop_(std::move(loop)) {}

void ShellAppHandle::set_emitter(Emitter emitter) { emitter_ = std::move(emitter); }

bool ShellAppHandle::emit(std::string_view event, std::string_view json_payload) {
  if (on_main_thread()) return emitter_ ? emitter_(event, json_payload) : false;
  run_on_main_thread(
      [self = weak_from_this(), event = std::string(event), payload = std::string(json_payload)] {
        if (auto handle = self.lock()) (void)handle->emit(event, payload);
      });
  return true;
}

bool ShellAppHandle::request_exit(int status) { return loop_->request_exit(status); }

void ShellAppHandle::cleanup_before_exit() { loop_->cleanup_before_exit(); }

}  // namespace shell
