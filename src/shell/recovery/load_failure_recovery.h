#pragma once
// What a window does when its page cannot be loaded for a network reason: it
// shows the shell's own page (load_failure_page.h) with a "Try again" button,
// and tries the same address again by itself, at once when the desktop says
// that the network is back, else after a growing wait (retry_backoff.h).
// Failures of the secure connection are tried again only by the button and a
// network change. Nothing is tried while the window is not shown. Pages the
// server does send, whatever their status, are the server's and are shown as
// sent; failures inside frames and of sub-resources are the page's own.
//
// Only addresses of the application's own are tried again. A page may send
// the window anywhere; were a foreign address tried again, the shell's page
// would keep taking the window there until it answers. For such an address
// the page offers the way back to the window's first page instead.
//
// A load the shell itself started, the window's first page or one from the
// shell's page, that has had no answer within LoadFailurePage::answer_limit
// counts as timed out: a server that takes the connection and then says
// nothing must not leave the window blank.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <string>
#include <string_view>

#include "shell/core/settings.h"
#include "shell/support/policy_decider.h"

namespace shell {

// Where a window's page may be loaded again.
struct RecoveryTargets {
  std::string start_address;  // the window's first page, always tried again
  // Whether `address` is one of the application's own, which the shell tries
  // again; any other is left for the way back to the start address.
  std::function<bool(std::string_view address)> own;
};

// Watches the main-frame loads of `view`, the top-level web view of `window`,
// for as long as the view lasts. `page` has the product's words for the
// shell's page; `fallback_title` heads it where `page` names no title. The
// policy decider it answers keeps the shell's page out of navigations and
// new windows but for the one the shell opens, and lasts as long as the view.
PolicyDecider recover_load_failures(WebKitWebView* view, GtkWindow* window,
                                    const LoadFailurePage& page, std::string fallback_title,
                                    RecoveryTargets targets);

}  // namespace shell
