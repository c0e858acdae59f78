/*
 * Ignores navigations whose target has the request scheme. True means the decision has been taken
 * here; false leaves it untouched for the caller.
 */
#include "shell/ipc/navigation_guard.h"

#include <string>
#include <string_view>

#include "shell/core/ipc_request_target.h"

namespace shell {
namespace {

bool is_request_scheme(const char* uri) {
  if (uri == nullptr) return false;
  // The colon is part of the comparison, so a longer scheme that merely begins alike does not
  // match: "ab:" is no prefix of "abc:x".
  static const std::string prefix = std::string(kIpcScheme) + ":";
  // Schemes are case-insensitive; the engine lower-cases them, but be sure.
  return g_ascii_strncasecmp(uri, prefix.c_str(), prefix.size()) == 0;
}

}  // namespace

bool refuse_request_scheme_navigation(WebKitWebView*, WebKitPolicyDecision* decision,
                                      WebKitPolicyDecisionType type) {
  WebKitNavigationAction* action = navigation_action_of(decision, type);
  if (action == nullptr) return false;
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  if (!is_request_scheme(webkit_uri_request_get_uri(request))) return false;
  webkit_policy_decision_ignore(decision);
  return true;
}

}  // namespace shell
