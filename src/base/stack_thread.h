#pragma once
// Runs work on a fresh thread with a stack of a chosen size and waits for it.

#include <cstddef>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

#include "base/expected.h"

namespace base {

// Runs `work` on a new thread whose stack is `stack_bytes` and joins it. The
// error is the errno of the failed thread creation; `work` then never ran.
base::Expected<base::Ok, int> run_and_join(std::size_t stack_bytes, std::function<void()> work);

template <typename F, typename R = std::invoke_result_t<F>>
base::Expected<R, int> run_on_stack(std::size_t stack_bytes, F&& work) {
  std::optional<R> result;
  auto joined = run_and_join(stack_bytes, [&] { result.emplace(std::forward<F>(work)()); });
  if (!joined) return base::Unexpected(joined.error());
  return std::move(*result);
}

}  // namespace base
