/*
 * Prints one line to standard error and aborts, never returning.
 */
#include "shell/fatal_report.h"

#include <cstdio>
#include <cstdlib>

namespace shell {

void report_fatal(std::string_view message, std::string_view description) {
  // The precision bounds each view, which may lack a terminator.
  std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(message.size()), message.data(),
               static_cast<int>(description.size()), description.data());
  std::fflush(stderr);
  std::abort();
}

}  // namespace shell
