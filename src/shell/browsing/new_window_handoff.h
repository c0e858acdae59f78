#pragma once
// A web view never opens a second one. A request for a new window (a link
// with a target, window.open) that a user's gesture made and whose address
// the desktop may get (shell/core/external_address.h) goes to the desktop's
// handler for it, at most once a gesture; every other request for a new
// window is dropped. Navigations of the view itself are the link rules'.

#include <webkit2/webkit2.h>

#include "shell/browsing/desktop_handover.h"
#include "shell/support/policy_decider.h"

namespace shell {

// Answers the view's requests for a view of its own (window.open): none is
// ever given.
void hand_new_windows_to_desktop(WebKitWebView* view, DesktopHandover& handover);

// A policy decider: takes every new-window decision (a link with a target).
PolicyDecider new_windows_to_desktop(DesktopHandover& handover);

}  // namespace shell
