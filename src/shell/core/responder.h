#pragma once
// The one answer to one request. A command body that waits answers later,
// from another thread; whoever holds the responder then answers exactly once,
// and a responder that goes away unanswered still answers, so no page promise
// is ever left pending.

#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "base/expected.h"
#include "shell/core/outcome.h"

namespace shell {

// What a page receives for a request whose responder was dropped unanswered
// (for instance a job still queued when the application ends).
inline constexpr std::string_view kUnansweredRequest = "request ended without an answer";

class Responder {
 public:
  // Delivers the outcome; called at most once, on the thread that answers.
  using Sink = std::function<void(Outcome)>;

  Responder() = default;
  explicit Responder(Sink sink) : sink_(std::move(sink)) {}
  Responder(Responder&& other) noexcept : sink_(std::exchange(other.sink_, nullptr)) {}
  Responder& operator=(Responder&& other) noexcept {
    if (this != &other) {
      drop();
      sink_ = std::exchange(other.sink_, nullptr);
    }
    return *this;
  }
  Responder(const Responder&) = delete;
  Responder& operator=(const Responder&) = delete;
  ~Responder() { drop(); }

  // Any thread. The first answer is delivered; later ones are ignored.
  void respond(Outcome outcome) {
    if (Sink sink = std::exchange(sink_, nullptr)) sink(std::move(outcome));
  }

  // Whether an answer is still owed through this responder.
  bool pending() const { return static_cast<bool>(sink_); }

 private:
  void drop() { respond(base::Unexpected(std::string(kUnansweredRequest))); }

  Sink sink_;
};

// The rejection for an exception that escaped a command body: the page reads
// it like any other error string.
std::string internal_error_text(std::string_view what);

// Runs `body` and answers its outcome; an exception becomes a rejection.
// A template, so that the hot path takes no allocation for the call.
template <typename Body>
void answer_guarded(Responder& responder, Body&& body) {
  // Exceptions are not this code base's way of reporting errors, but a
  // library may still throw; the page then learns that its request failed
  // instead of seeing a broken connection.
  try {
    responder.respond(body());
  } catch (const std::exception& error) {
    responder.respond(base::Unexpected(internal_error_text(error.what())));
  } catch (...) {
    responder.respond(base::Unexpected(internal_error_text("unknown exception")));
  }
}

}  // namespace shell
