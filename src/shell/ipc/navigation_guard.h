#pragma once
// Keeps documents out of the request scheme. Requests reach native code as
// fetch() calls of the page interface; a form, a link or a script that
// navigates a frame there would otherwise send a request the page's own
// origin vouches for without __SHELL__ being involved (a text/plain form can
// spell any JSON body). Such navigations are dropped before any request is
// made; the web view's policy decisions ask this guard first.

#include <webkit2/webkit2.h>

#include "shell/support/policy_decider.h"

namespace shell {

// A policy decider: takes (ignores) every navigation and new window into the
// request scheme.
bool refuse_request_scheme_navigation(WebKitWebView* view, WebKitPolicyDecision* decision,
                                      WebKitPolicyDecisionType type);

}  // namespace shell
