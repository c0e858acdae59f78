#include "shell/recovery/web_process_recovery.h"

#include <memory>
#include <utility>

#include "shell/support/object_state.h"

namespace shell {
namespace {

struct Recovery {
  std::string target;
  ReloadBudget budget{kMaxReloadsPerMinute, std::chrono::minutes(1)};
};

const char* reason_text(WebKitWebProcessTerminationReason reason) {
  return reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "it used too much memory"
                                                            : "it crashed";
}

void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                               Recovery* recovery) {
  // Ended on purpose by the program itself: nothing to recover.
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
  bool reload = false;
  try {
    reload = recovery->budget.take(ReloadBudget::Clock::now());
  } catch (...) {
    // No exception may leave a GLib signal handler; without a budget, no reload.
  }
  if (!reload) {
    g_warning("the web content process ended (%s); not reloading again so soon",
              reason_text(reason));
    return;
  }
  g_warning("the web content process ended (%s); reloading the page", reason_text(reason));
  webkit_web_view_load_uri(view, recovery->target.c_str());
}

}  // namespace

bool ReloadBudget::take(Clock::time_point now) {
  while (!spent_.empty() && now - spent_.front() >= period_) spent_.pop_front();
  if (spent_.size() >= limit_) return false;
  spent_.push_back(now);
  return true;
}

void recover_web_process_crashes(WebKitWebView* view, std::string target) {
  auto& recovery =
      own_with(view, std::make_unique<Recovery>(Recovery{.target = std::move(target)}));
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_web_process_terminated),
                   &recovery);
}

}  // namespace shell
