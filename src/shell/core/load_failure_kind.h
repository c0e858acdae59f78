#pragma once
// What went wrong when a page could not be loaded, as the shell tells the user.

namespace shell {

enum class LoadFailureKind {
  offline,      // no network at all
  unreachable,  // the server could not be reached: its name, a refused or reset
                // connection, a loop of redirections
  timed_out,
  // The secure connection failed on the server's certificate, for this reason.
  certificate_untrusted,
  certificate_wrong_host,
  certificate_revoked,
  certificate_expired,
  certificate_not_yet_valid,
  certificate_insecure,
  certificate_invalid,
  secure_connection,  // the secure connection failed before any certificate was judged
};

// Failures of the secure connection are not retried on a timer: trying the
// same certificate again in a loop would only repeat the same answer.
constexpr bool is_secure_connection_failure(LoadFailureKind kind) {
  return kind >= LoadFailureKind::certificate_untrusted;
}

}  // namespace shell
