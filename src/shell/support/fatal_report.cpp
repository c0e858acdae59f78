#include "shell/support/fatal_report.h"

#include <cstdio>
#include <cstdlib>

namespace shell {

void report_fatal(std::string_view message, std::string_view description) {
  // Not through GLib's log: the report is one line of a fixed form, message
  // first, which is what callers and the people reading it rely on; and
  // g_error() would end the process by a breakpoint trap, not an abort.
  std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(message.size()), message.data(),
               static_cast<int>(description.size()), description.data());
  std::fflush(stderr);
  std::abort();
}

void report_fatal(const FatalError& error) { report_fatal(error.message, error.description); }

}  // namespace shell
