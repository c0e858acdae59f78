#pragma once
// Which failed page loads are the network's, and what to tell the user about
// them. A load that was stopped or replaced by a newer one, a decision of the
// engine's policy, a download: none of these is a failure the user must hear
// about, and the engine's own handling stays.

#include <gio/gio.h>

#include <optional>
#include <string>
#include <string_view>

#include "shell/core/load_failure_kind.h"
#include "shell/core/settings.h"
#include "shell/recovery/load_failure_page.h"

namespace shell {

// The kind of a main-frame load that failed with `error`, or nothing when the
// failure is not a network failure. `network_available` is what the desktop
// says about the network: without one, a name that does not resolve or a
// host that does not answer means the computer is offline.
std::optional<LoadFailureKind> classify_load_error(const GError* error, bool network_available);

// The kind of a load that had no answer in time (LoadFailurePage::answer_limit).
LoadFailureKind classify_no_answer(bool network_available);

// The kind of a load refused for its server's certificate. With several
// reasons, the one that a user can least work around is named.
LoadFailureKind classify_certificate_errors(GTlsCertificateFlags errors);

// The shell's own sentence for `kind`, in the user's language.
const char* load_failure_sentence(LoadFailureKind kind);

// Everything the shell's page says about a failure of `kind` at `address`, in
// the user's language and writing direction: the product's title and
// sentence where `page` gives them (else `fallback_title` and the shell's
// own sentence). Its button tries `address` again, or with `way_back` set
// offers that address instead.
LoadFailureTexts describe_load_failure(const LoadFailurePage& page, std::string_view fallback_title,
                                       LoadFailureKind kind, std::string address,
                                       std::optional<std::string> way_back = std::nullopt);

}  // namespace shell
