#pragma once
// A part of the shell that takes part in a web view's policy decisions
// (navigations, new windows, responses). It answers true when it took the
// decision (used, ignored or downloaded it), so that no later part sees it;
// the order in which the parts are asked is written in one place, where the
// web view is assembled.

#include <webkit2/webkit2.h>

#include <functional>

namespace shell {

using PolicyDecider =
    std::function<bool(WebKitWebView*, WebKitPolicyDecision*, WebKitPolicyDecisionType)>;

// The navigation action of a navigation or new-window decision; nullptr for a
// response decision.
inline WebKitNavigationAction* navigation_action_of(WebKitPolicyDecision* decision,
                                                    WebKitPolicyDecisionType type) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
      type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    return nullptr;
  }
  return webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
}

}  // namespace shell
