#pragma once
// Bringing a window's page back when its web process dies, as users of a
// desktop application expect, instead of leaving the window blank.

#include <webkit2/webkit2.h>

#include <chrono>
#include <cstddef>
#include <deque>
#include <string>

namespace shell {

// At most `limit` reloads within any span of `period`, so that a page which
// takes the engine down as soon as it loads cannot keep the window looping.
class ReloadBudget {
 public:
  using Clock = std::chrono::steady_clock;

  ReloadBudget(std::size_t limit, Clock::duration period) : limit_(limit), period_(period) {}

  // Spends one reload at `now` when the budget has one left.
  bool take(Clock::time_point now);

 private:
  std::size_t limit_;
  Clock::duration period_;
  std::deque<Clock::time_point> spent_;  // the reloads within the last period
};

inline constexpr std::size_t kMaxReloadsPerMinute = 3;

// When the web process behind `view` crashes or is ended for its memory use,
// loads `target` again, at most kMaxReloadsPerMinute times a minute; beyond
// that the view stays on the crashed page. Lasts as long as the view.
void recover_web_process_crashes(WebKitWebView* view, std::string target);

}  // namespace shell
