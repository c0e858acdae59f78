#include "shell/core/responder.h"

#include <exception>

namespace shell {

std::string internal_error_text(std::string_view what) {
  return "internal error: " + std::string(what);
}

void answer_guarded(Responder& responder, const std::function<Outcome()>& body) {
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
