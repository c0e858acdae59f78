/*
 * Builds the rejection text that answer_guarded() sends for an exception.
 */
#include "shell/core/responder.h"

namespace shell {

std::string internal_error_text(std::string_view what) {
  return "internal error: " + std::string(what);
}

}  // namespace shell
