#pragma once
// Waiting for the one answer to a request that may be given later, on
// another thread (a command body on its worker lane).

#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <string>

#include "shell/core/responder.h"

namespace orvik::testing {

// Calls `start(responder)`; nothing when it answers false (not handled).
// Otherwise the outcome that reached the responder, or a rejection saying
// that none came within `limit`.
template <typename Start>
std::optional<shell::Outcome> await_answer(
    Start&& start, std::chrono::milliseconds limit = std::chrono::seconds(30)) {
  auto promise = std::make_shared<std::promise<shell::Outcome>>();
  std::future<shell::Outcome> answer = promise->get_future();
  {
    shell::Responder responder(
        [promise](shell::Outcome outcome) { promise->set_value(std::move(outcome)); });
    if (!start(responder)) return std::nullopt;
  }
  if (answer.wait_for(limit) != std::future_status::ready) {
    return shell::Outcome(base::Unexpected(std::string("no answer in time")));
  }
  return answer.get();
}

}  // namespace orvik::testing
