#pragma once
// A web view never opens a second one. A request for a new window (a link
// with a target, window.open) that a user's gesture made and whose address is
// http, https or mailto goes to the desktop's default browser or mail client;
// every other request for a new window is dropped. The context menu's "Open
// Link in New Window" becomes "Open Link in Browser", for such addresses only.
// Navigations of the view itself are left alone.

#include <webkit2/webkit2.h>

#include "shell/support/policy_decider.h"

namespace shell {

// Answers the view's requests for a view of its own (window.open) and mends
// its context menu.
void hand_new_windows_to_desktop(WebKitWebView* view);

// A policy decider: takes every new-window decision.
bool hand_new_window_to_desktop(WebKitWebView* view, WebKitPolicyDecision* decision,
                                WebKitPolicyDecisionType type);

}  // namespace shell
