/*
 * Returns the current wait, then doubles it: 2, 4, 8, 16, 32, 60, 60.
 */
#include "shell/core/retry_backoff.h"

#include <algorithm>

namespace shell {

std::chrono::seconds RetryBackoff::next() {
  const std::chrono::seconds wait = step_;
  step_ = std::min(step_ * 2, kLongest);
  return wait;
}

}  // namespace shell
